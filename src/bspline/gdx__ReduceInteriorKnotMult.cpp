// gdx__ReduceInteriorKnotMult - lowers every interior knot of a NURB curve that occurs
// more than degree times by one occurrence, joining the two pieces that meet there.
#include "bsp_private.h"

int gdx__ReduceInteriorKnotMult(int, gdx_nurb_curve *rec)
{
    if (int rc = bsp__CheckCurve(rec))
        return rc;
    const int p = rec->degree;
    const int K = rec->num_of_knots;
    const int N = rec->num_of_ctrl_pts;
    if (p + 1 >= N)
        return 0;
    bsp__HeapDoubles W(bsp__AllocDoubles(static_cast<std::size_t>(K)));
    bsp__HeapDoubles Q(bsp__AllocDoubles(4 * static_cast<std::size_t>(N)));
    if (!W || !Q)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    const double *U = rec->knots;
    std::memcpy(Q.get(), rec->ctrl_pts, sizeof(double) * 4 * static_cast<std::size_t>(N));
    // Points and knots that go: marked in the copies, compacted afterwards.
    std::unique_ptr<char, bsp__FreeDeleter> gone(static_cast<char *>(gdx__HeapAlloc(static_cast<std::size_t>(K + N))));
    if (!gone)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    char *knot_gone = gone.get();
    char *point_gone = gone.get() + K;
    std::memset(gone.get(), 0, static_cast<std::size_t>(K + N));
    int reduced = 0;
    for (int a = p + 1; a < N;) {
        int m = 1;
        while (a + m < N && U[a + m] == U[a])
            ++m;
        if (m > p) {
            // The end of the left piece and the start of the right piece meet at their
            // average.
            double *left = Q.get() + 4 * (a - p + m - 2);
            const double *right = left + 4;
            for (int c = 0; c < 4; ++c)
                left[c] = 0.5 * (left[c] + right[c]);
            point_gone[a - p + m - 1] = 1;
            knot_gone[a] = 1;
            ++reduced;
        }
        a += m;
    }
    if (reduced == 0)
        return 0;
    int k = 0, n = 0;
    for (int i = 0; i < K; ++i)
        if (!knot_gone[i])
            W[k++] = U[i];
    for (int i = 0; i < N; ++i)
        if (!point_gone[i]) {
            if (n != i)
                std::memcpy(Q.get() + 4 * n, Q.get() + 4 * i, sizeof(double) * 4);
            ++n;
        }
    return bsp__SetCurveArrays(rec, W.get(), k, Q.get(), n);
}
