// gcr_CompEdgeCurve - creates a composite edge curve and decides whether it is closed.
#include <cmath>

#include "gcr_surf_private.h"
#include "topology_private.h"

// Takes over a block of sense and edge curve pairs and stores it as a composite edge curve. The
// closed flag is measured rather than passed in: the start of the first member and the end of the
// last are evaluated and their distance is compared with a tolerance. The joints between
// neighbouring members are not compared.
int gcr_CompEdgeCurve(int flags, db_ptr source, int n, gdx_surf_curve *surf_curves, int model, db_ptr *out)
{
    gcr__Owned owned("gcr_CompEdgeCurve");
    // A block that fails this test leaves the slot null, and the call is refused further down even
    // when the checks are skipped.
    owned.blocks[0] = gcr__IsOwnableBlock(surf_curves) ? surf_curves : nullptr;
    if (out == nullptr)
        return owned.Fail(gcr__Refuse(GCR_NULL_MEMPTR), __LINE__);
    *out = MDA_NULL_PTR;
    // Without members there is no first start and no last end to compare, whatever the
    // flags.
    if (n < 1)
        return owned.Fail(gcr__Refuse(GCR_EDGE_CURVE_SURF_PTRS), __LINE__);
    if (!(flags & GCR_SKIP_CHECKS)) {
        int status = gcr__CheckModel(model);
        if (!status)
            status = gcr__CheckBlock(surf_curves, int64_t{8} * n);
        for (int i = 0; !status && i < n; ++i)
            if (surf_curves[i].edge_curve == MDA_NULL_PTR)
                status = gcr__Refuse(GCR_EDGE_CURVE_SURF_PTRS);
        for (int i = 0; !status && i < n; ++i)
            status = gcr__CheckRef(model, surf_curves[i].edge_curve, nullptr, GDX_EDGE_CURVE);
        if (status)
            return owned.Fail(status, __LINE__);
    }
    if (owned.blocks[0] == nullptr)
        return owned.Fail(gcr__Refuse(surf_curves ? GCR_INVALID_ARG : GCR_NULL_MEMPTR), __LINE__);

    // The start of the first member and the end of the last, each in its sense.
    const gdx_surf_curve &first = surf_curves[0];
    // With n = 1 this is the first member again, so a single edge curve counts as closed when its
    // own two ends meet.
    const gdx_surf_curve &last = surf_curves[n - 1];
    double start[3], end[3];
    // A sense of 0 adds GDX_EC_REVERSED; the parameter stays 0 for the start and 1 for the end
    // either way.
    if (int status = gdx__EvalEdgeCurve(first.sense ? GDX_EC_NORMALISED : GDX_EC_NORMALISED | GDX_EC_REVERSED,
                                        first.edge_curve, 0.0, start))
        return owned.Fail(status, __LINE__);
    if (int status = gdx__EvalEdgeCurve(last.sense ? GDX_EC_NORMALISED : GDX_EC_NORMALISED | GDX_EC_REVERSED,
                                        last.edge_curve, 1.0, end))
        return owned.Fail(status, __LINE__);
    const double d = std::sqrt((start[0] - end[0]) * (start[0] - end[0]) + (start[1] - end[1]) * (start[1] - end[1]) +
                               (start[2] - end[2]) * (start[2] - end[2]));

    if (int status = gcr__AllocRecord(owned, model, GDX_COMP_EDGE_CURVE))
        return owned.Fail(status, __LINE__);
    auto *rec = static_cast<gdx_comp_edge_curve *>(owned.record);
    rec->num_of_edge_curves = n;
    // A gap of exactly the tolerance still counts as closed. gcr_CurveBoundedSurf refuses loops
    // whose flag is 0.
    rec->closed = static_cast<char>(d <= gcr__Tol().MODEL_SPACE_PNT_TOL);
    if (int status = owned.Chain(0, &rec->surf_curves))
        return owned.Fail(status, __LINE__);
    if (int status = owned.Store(2, source, out))
        return owned.Fail(status, __LINE__);
    return 0;
}
