// gcr_ExtSurf - creates an extruded surface.
#include "gcr_surf_private.h"

// Copies the extrusion vector, the generating curve's handle and the v parameter into a new
// GDX_EXT_SURF record and stores it. Refusals before the allocation return directly, since owned
// holds nothing yet; later failures go through owned.Fail. GCR_SKIP_CHECKS leaves only the null
// tests.
int gcr_ExtSurf(int flags, db_ptr source, const double extrude_vec[3], db_ptr generatrix, double v_parm, int model,
                db_ptr *out)
{
    gcr__Owned owned("gcr_ExtSurf");
    if (out == nullptr || extrude_vec == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *out = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (int status = gcr__CheckModel(model))
            return status;
        if (int status = gcr__CheckRef(model, generatrix, gdx_IsCurveType))
            return status;
        // gcr__CheckFinite has already called gcr__Refuse, so only the code is returned here.
        if (gcr__CheckFinite(3, extrude_vec) || gcr__CheckFinite(1, &v_parm))
            return GCR_INVALID_ARG;
    }
    if (int status = gcr__AllocRecord(owned, model, GDX_EXT_SURF))
        return owned.Fail(status, __LINE__);
    auto *rec = static_cast<gdx_ext_surf *>(owned.record);
    for (int k = 0; k < 3; ++k)
        rec->extrude_vec[k] = extrude_vec[k];
    rec->gen_curve = generatrix;
    rec->v_parm = v_parm;
    if (int status = owned.Store(2, source, out))
        return owned.Fail(status, __LINE__);
    return 0;
}
