// gdx__LimitNurbCurveKnotMult - caps the knot multiplicities of a NURB curve at the order
// for end knots and at the degree for interior knots.
#include <cstdlib>

#include "bsp_private.h"

// Caps the multiplicities in two stages. bsp__KnotSurplus marks the knots to drop and reports
// whether interior knots need more work; the curve is rebuilt without the marked ones, and
// gdx__ReduceInteriorKnotMult then works on that result. A nonnull modified is set before the
// second stage runs, so it can be 1 even when an error comes back.
int gdx__LimitNurbCurveKnotMult(int, gdx_nurb_curve *rec, int *modified)
{
    if (modified != nullptr)
        *modified = 0;
    if (int rc = bsp__CheckCurve(rec))
        return rc;
    const int K = rec->num_of_knots;
    const int N = rec->num_of_ctrl_pts;
    std::unique_ptr<char, bsp__FreeDeleter> drop(static_cast<char *>(gdx__HeapAlloc(static_cast<std::size_t>(K))));
    if (!drop)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_ERROR);
    int dropped = 0, interior = 0;
    if (int rc = bsp__KnotSurplus(rec->knots, K, rec->degree, drop.get(), &dropped, &interior))
        return rc;
    if (dropped > 0) {
        bsp__HeapDoubles W(bsp__AllocDoubles(static_cast<std::size_t>(K)));
        bsp__HeapDoubles Q(bsp__AllocDoubles(4 * static_cast<std::size_t>(N)));
        if (!W || !Q)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_ERROR);
        int k = 0, n = 0;
        for (int i = 0; i < K; ++i) {
            if (drop.get()[i])
                continue;
            W[k++] = rec->knots[i];
            // A knot index below N takes the control point of the same index with it. With 5
            // points and 9 knots, dropping index 0 leaves 4 points and 8 knots.
            if (i < N)
                std::memcpy(Q.get() + 4 * n++, rec->ctrl_pts + 4 * i, sizeof(double) * 4);
        }
        if (int rc = bsp__SetCurveArrays(rec, W.get(), k, Q.get(), n))
            return rc;
        if (modified != nullptr)
            *modified = 1;
    }
    if (interior) {
        if (modified != nullptr)
            *modified = 1;
        return gdx__ReduceInteriorKnotMult(0, rec);
    }
    return 0;
}
