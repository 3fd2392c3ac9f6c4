// gcv__BezierBreaks - brings one knot direction into Bezier form and lists its
// breakpoints.
#include "gcv_private.h"

namespace {
// The number of knots from index i whose values lie within tol of U[i], stopping before
// index end.
int RunLength(const double *U, int i, int end, double tol)
{
    int r = 1;
    while (i + r < end && U[i + r] - U[i] <= tol)
        ++r;
    return r;
}
} // namespace

int gcv__BezierBreaks(const gcv__KnotDirection &dir, std::vector<double> &breaks)
{
    const int p = dir.degree;
    const double tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    for (int i = p + 1; i < dir.num_ctrl_pts();) {
        const double *U = dir.knots();
        const int n = dir.num_ctrl_pts();
        if (U[n] - U[i] <= tol)
            break;
        const int r = RunLength(U, i, n, tol);
        if (r < p)
            if (const int status = dir.insert(U[i], p - r))
                return status;
        i += RunLength(dir.knots(), i, dir.num_ctrl_pts(), tol);
    }
    const double *U = dir.knots();
    const int n = dir.num_ctrl_pts();
    breaks.assign(1, U[p]);
    for (int i = p + 1; i < n && U[n] - U[i] > tol; i += RunLength(U, i, n, tol))
        breaks.push_back(U[i]);
    breaks.push_back(U[n]);
    const int segments = static_cast<int>(breaks.size()) - 1;
    if (n != segments * p + 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}
