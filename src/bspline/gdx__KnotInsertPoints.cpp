// gdx__KnotInsertPoints - the new control points of an r-fold knot insertion (the
// insertion triangle).
#include "bsp_private.h"

int gdx__KnotInsertPoints(int, const gdx_nurb_curve *rec, double t, int span, int r, double *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckKnotVector(rec->degree, rec->order, rec->num_of_knots, rec->num_of_ctrl_pts, rec->knots,
                                      rec->ctrl_pts))
        return rc;
    const int p = rec->degree;
    const int k = span;
    // r > p would index the triangle below its first point; a span beyond
    // num_of_ctrl_pts would read past the last control point.
    if (r < 1 || r > p || k < p || k > rec->num_of_ctrl_pts)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double *U = rec->knots;
    const double *P = rec->ctrl_pts;
    const int e = k >= rec->num_of_ctrl_pts ? 1 : 0;

    double R[GDX_MAX_DEG + 2][4];
    for (int j = 0; j <= p - e; ++j)
        std::memcpy(R[j], P + 4 * (k - p + j), sizeof R[j]);
    for (int j = 1; j <= r; ++j) {
        for (int i = 0; i <= p - e - j; ++i) {
            const double alpha = (t - U[k - p + j + i]) / (U[k + 1 + i] - U[k - p + j + i]);
            for (int c = 0; c < 4; ++c)
                R[i][c] = alpha * R[i + 1][c] + (1.0 - alpha) * R[i][c];
        }
        std::memcpy(out + 4 * (j - 1), R[0], sizeof R[0]);
        std::memcpy(out + 4 * (p + r - 1 - j), R[p - j], sizeof R[0]);
    }
    for (int i = 0; i <= p - r - 2; ++i)
        std::memcpy(out + 4 * (r + i), R[1 + i], sizeof R[0]);
    return 0;
}
