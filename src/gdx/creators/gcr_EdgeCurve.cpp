// gcr_EdgeCurve - creates an edge curve from its model-space curve and its surface uses.
#include "gcr_surf_private.h"

// Takes over a block of surface uses and stores it, with an optional model-space curve, as an edge
// curve. The checks cover the count, the preference flag, the block and then the handles in it,
// and GCR_SKIP_CHECKS leaves them out. The block is held by a gcr__Owned from entry until it is
// chained to the new record.
int gcr_EdgeCurve(int flags, db_ptr source, db_ptr mod_curve, int n, gdx_edge_curve_face *faces, int mod_pref_flag,
                  int model, db_ptr *out)
{
    gcr__Owned owned("gcr_EdgeCurve");
    owned.blocks[0] = gcr__IsOwnableBlock(faces) ? faces : nullptr;
    if (out == nullptr)
        return owned.Fail(gcr__Refuse(GCR_NULL_MEMPTR), __LINE__);
    *out = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS)) {
        int status = gcr__CheckModel(model);
        if (!status && n < 1)
            status = gcr__Refuse(GCR_EDGE_CURVE_SURF_PTRS);
        if (!status && mod_pref_flag != ZOX_FALSE && mod_pref_flag != ZOX_TRUE)
            status = gcr__Refuse(GCR_EDGE_CURVE_MOD_PREF);
        if (!status)
            status = gcr__CheckBlock(faces, int64_t{8} * n);
        // Without a model-space curve every use must bring its own parm curve; with one, parm may
        // be null.
        for (int i = 0; !status && mod_curve == MDA_NULL_PTR && i < n; ++i)
            if (faces[i].parm == MDA_NULL_PTR)
                status = gcr__Refuse(GCR_EDGE_CURVE_NEED_PARMS);
        if (!status && mod_curve != MDA_NULL_PTR)
            status = gcr__CheckRef(model, mod_curve, gdx_IsCurveType);
        for (int i = 0; !status && i < n; ++i) {
            status = gcr__CheckRef(model, faces[i].surf, gdx_IsSurfaceType);
            if (!status && faces[i].parm != MDA_NULL_PTR)
                status = gcr__CheckRef(model, faces[i].parm, gdx_IsCurveType);
        }
        if (status)
            return owned.Fail(status, __LINE__);
    }
    // Runs whatever the flags, so a missing block or a count below 1 never reaches the record. A
    // null faces gives GCR_NULL_MEMPTR, other cases GCR_INVALID_ARG.
    if (owned.blocks[0] == nullptr || n < 1)
        return owned.Fail(gcr__Refuse(faces ? GCR_INVALID_ARG : GCR_NULL_MEMPTR), __LINE__);
    if (int status = gcr__AllocRecord(owned, model, GDX_EDGE_CURVE))
        return owned.Fail(status, __LINE__);
    auto *rec = static_cast<gdx_edge_curve *>(owned.record);
    if (int status = owned.Chain(0, &rec->faces))
        return owned.Fail(status, __LINE__);
    rec->num_faces = n;
    rec->mod_curve = mod_curve;
    rec->mod_pref_flag = static_cast<char>(mod_pref_flag);
    rec->approx_curv = MDA_NULL_PTR;
    if (int status = owned.Store(2, source, out))
        return owned.Fail(status, __LINE__);
    return 0;
}
