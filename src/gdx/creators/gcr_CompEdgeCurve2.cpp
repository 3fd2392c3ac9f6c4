// gcr_CompEdgeCurve2 - creates a composite edge curve from the caller's arrays of senses
// and edge curves.
#include "gcr_surf_private.h"

int gcr_CompEdgeCurve2(int flags, db_ptr source, int n, const int *senses, const db_ptr *edge_curves, int model,
                       db_ptr *out)
{
    if (out == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *out = MDA_NULL_PTR;
    if (n < 1)
        return gcr__Refuse(GCR_EDGE_CURVE_SURF_PTRS);
    if (senses == nullptr || edge_curves == nullptr || n > (1 << 26))
        return gcr__Refuse(GCR_NULL_MEMPTR);
    if (!(flags & GCR_SKIP_CHECKS)) {
        if (int status = gcr__CheckModel(model))
            return status;
        for (int i = 0; i < n; ++i)
            if (edge_curves[i] == MDA_NULL_PTR)
                return gcr__Refuse(GCR_EDGE_CURVE_SURF_PTRS);
    }
    gdx_surf_curve *members = nullptr;
    if (int status = mda_AllocMem(0, nullptr, n * static_cast<int32_t>(sizeof *members), &members))
        return status;
    for (int i = 0; i < n; ++i) {
        members[i].sense = static_cast<char>(senses[i] & 0xff);
        members[i].edge_curve = edge_curves[i];
    }
    // The block is handed over: gcr_CompEdgeCurve frees it when it fails.
    return gcr_CompEdgeCurve(flags, source, n, members, model, out);
}
