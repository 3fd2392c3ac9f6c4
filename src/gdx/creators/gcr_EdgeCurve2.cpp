// gcr_EdgeCurve2 - creates an edge curve from the caller's arrays of surfaces and
// parameter-space curves.
#include "gcr_surf_private.h"

// Pairs the caller's surfaces and parameter-space curves into one allocated array of faces and
// passes it to gcr_EdgeCurve, which creates the entity. The caller's arrays are only read.
// GCR_SKIP_CHECKS drops the first group of tests, but the count and null tests that guard the copy
// loop run regardless.
int gcr_EdgeCurve2(int flags, db_ptr source, db_ptr mod_curve, int n, const db_ptr *surfaces, int n_parm,
                   const db_ptr *parm_curves, int mod_pref_flag, int model, db_ptr *out)
{
    if (out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *out = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (int status = gcr__CheckModel(model))
            return status;
        if (n < 1 || (n_parm >= 1 && n_parm != n))
            return gcr__Refuse(GCR_EDGE_CURVE_SURF_PTRS);
        if (mod_pref_flag != ZOX_FALSE && mod_pref_flag != ZOX_TRUE)
            return gcr__Refuse(GCR_EDGE_CURVE_MOD_PREF);
    }
    // The upper limit bounds n before it is multiplied into a 32-bit byte count.
    if (n < 1 || n > (1 << 26) || surfaces == nullptr || (n_parm >= 1 && parm_curves == nullptr))
        return gcr__Refuse(n < 1 ? GCR_EDGE_CURVE_SURF_PTRS : GCR_NULL_MEMPTR);
    gdx_edge_curve_face *faces = nullptr;
    if (int status = mda_AllocMem(0, nullptr, n * static_cast<int32_t>(sizeof *faces), &faces))
        return status;
    for (int i = 0; i < n; ++i) {
        faces[i].surf = surfaces[i];
        faces[i].parm = n_parm >= 1 ? parm_curves[i] : MDA_NULL_PTR;
    }
    // The block is handed over: gcr_EdgeCurve frees it when it fails.
    return gcr_EdgeCurve(flags, source, mod_curve, n, faces, mod_pref_flag, model, out);
}
