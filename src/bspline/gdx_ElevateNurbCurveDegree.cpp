// gdx_ElevateNurbCurveDegree - raises the degree of a NURB curve by one, in place.
#include "bsp_private.h"
#include "gdx_private.h"

// Builds the elevated knots and control points in scratch buffers, using the old arrays as input,
// then resizes the curve's own two blocks and copies the results in. The knot vector is worked out
// first, since its length fixes the number of points. The curve's shape and parametrisation stay
// the same. Callers needing a larger rise repeat the call, as gdx_JoinNurbCurves does.
int gdx_ElevateNurbCurveDegree(int, gdx_nurb_curve *curve)
{
    if (curve == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (curve->degree >= GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    if (int rc = bsp__CheckKnotVector(curve->degree, curve->order, curve->num_of_knots, curve->num_of_ctrl_pts,
                                      curve->knots, curve->ctrl_pts))
        return rc;
    const int p = curve->degree;
    const int n = curve->num_of_ctrl_pts;
    const int c = curve->num_of_knots;
    const double *U = curve->knots;
    // With no output array this call only counts; the later call fills V. A degree 1 curve with
    // knots 0, 0, 1, 1 becomes 0, 0, 0, 1, 1, 1, so 6 knots give 6 - 3 = 3 points.
    const int new_knots = bsp__ElevatedKnots(U, p, n, nullptr);
    const int new_pts = new_knots - (p + 2);
    // The block sizes are later cast to int32_t; the 4.0 makes this test run in double, so it
    // cannot overflow itself.
    if (4.0 * sizeof(double) * new_pts > 0x7fffffff)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);

    bsp__HeapDoubles V(static_cast<double *>(gdx__HeapAlloc(sizeof(double) * static_cast<std::size_t>(new_knots))));
    if (!V)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    bsp__HeapDoubles Q(
        static_cast<double *>(gdx__HeapAlloc(sizeof(double) * 4 * static_cast<std::size_t>(new_pts))));
    if (!Q)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::unique_ptr<int[], bsp__FreeDeleter> spans(
        static_cast<int *>(gdx__HeapAlloc(sizeof(int) * static_cast<std::size_t>(new_pts))));
    if (!spans)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);

    bsp__ElevatedKnots(U, p, n, V.get());
    bsp__ElevationSpans(U, c, V.get(), new_pts, spans.get());
    // Taken now because U may dangle once the knot block is resized.
    const bool clamped_start = U[0] == U[p];
    const bool clamped_end = U[n] == U[c - 1];
    const bsp__ElevateDirection dir{U, p, n, V.get(), new_pts, spans.get(), clamped_start, clamped_end};
    bsp__ElevateLine(dir, curve->ctrl_pts, 4, Q.get(), 4);
    if (!curve->rational) {
        // The weights of a non-rational curve stay exactly those of its first point.
        const double w = curve->ctrl_pts[3];
        for (int i = 0; i < new_pts; ++i)
            Q[4 * i + 3] = w;
    }

    // Both blocks get their new sizes before the record changes, so a failure leaves the
    // curve as it was.
    double *knots = nullptr;
    if (int rc = mda_ReallocMem(0, curve, curve->knots, static_cast<int32_t>(sizeof(double) * new_knots), &knots))
        return rc;
    // Stored at once: the block may have moved, and the next resize can still fail and return.
    curve->knots = knots;
    double *pts = nullptr;
    if (int rc =
            mda_ReallocMem(0, curve, curve->ctrl_pts, static_cast<int32_t>(sizeof(double) * 4 * new_pts), &pts))
        return rc;
    curve->ctrl_pts = pts;
    std::memcpy(curve->knots, V.get(), sizeof(double) * static_cast<std::size_t>(new_knots));
    std::memcpy(curve->ctrl_pts, Q.get(), sizeof(double) * 4 * static_cast<std::size_t>(new_pts));
    curve->degree = p + 1;
    curve->order = p + 2;
    curve->num_of_ctrl_pts = new_pts;
    curve->num_of_knots = new_knots;
    // An unclamped end comes back clamped at the domain end.
    if (!clamped_start || !clamped_end)
        curve->periodic = 0;
    return 0;
}
