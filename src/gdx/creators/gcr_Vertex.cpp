// gcr_Vertex - creates a vertex.
#include "gcr_surf_private.h"

// Copies three coordinates into a new GDX_VERTEX record and stores it. Null arguments are refused
// whatever the flags; the model and finiteness checks are skipped with GCR_SKIP_CHECKS. Once the
// record exists, failures go through owned.Fail.
int gcr_Vertex(int flags, db_ptr source, const double xyz[3], int model, db_ptr *out)
{
    gcr__Owned owned("gcr_Vertex");
    if (out == nullptr || xyz == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *out = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (int status = gcr__CheckModel(model))
            return status;
        if (int status = gcr__CheckFinite(3, xyz))
            return status;
    }
    if (int status = gcr__AllocRecord(owned, model, GDX_VERTEX))
        return owned.Fail(status, __LINE__);
    auto *rec = static_cast<gdx_vertex *>(owned.record);
    for (int k = 0; k < 3; ++k)
        rec->xyz_loc[k] = xyz[k];
    if (int status = owned.Store(0, source, out))
        return owned.Fail(status, __LINE__);
    return 0;
}
