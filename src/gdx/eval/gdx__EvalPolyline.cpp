// gdx__EvalPolyline - the point and the segment vector of a polyline, parametrised by
// the vertex index.
#include "gdx_eval_private.h"

// Finds the segment and the fraction u along it, then blends the segment's two end points. The
// first derivative is the plain segment vector, so it jumps at vertices and is per vertex step
// even for normalised input. A single point gives a zero vector.
int gdx__EvalPolyline(int flags, const gdx_polyline *rec, double t, int n, gdx_CurveDerivs out)
{
    if (rec == nullptr || out == nullptr || n < 0 || rec->num_of_pnts < 1 || rec->points == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int N = rec->num_of_pnts;
    const int m = N - 1;
    if (int status = gdx__CheckParm(flags, &t, 0.0, m))
        return status;

    int a = 0;
    int b = 0;
    double u = 0.0;
    if (N >= 2) {
        int i;
        if (flags & GDX_NORMALISED) {
            if (t <= GDX_NORM_LOW) {
                i = 0;
                u = 0.0;
            } else if (t >= GDX_NORM_HIGH) {
                i = m;
                u = 0.0;
            } else {
                // With 5 points m = 4 and h = 0.25, so t = 0.6 gives i = 2 and u = 0.4.
                const double h = 1.0 / m;
                i = static_cast<int>(t / h);
                u = (t - i * h) / h;
            }
        } else {
            i = static_cast<int>(t);
            u = t - i;
        }
        // The last vertex starts no segment, so it is taken as the end of the last one.
        if (i >= m) {
            a = m - 1;
            b = m;
            u = 1.0;
        } else if ((flags & GDX_LEFT_U) && i > 0 && u == 0.0) {
            a = i - 1;
            b = i;
            u = 1.0;
        } else {
            a = i;
            b = i + 1;
        }
    }
    // A single point is both ends of its one segment.
    const double *Pa = rec->points[a];
    const double *Pb = rec->points[b];
    for (int c = 0; c < 3; ++c)
        out[0][c] = (1.0 - u) * Pa[c] + u * Pb[c];
    if (n >= 1)
        for (int c = 0; c < 3; ++c)
            out[1][c] = Pb[c] - Pa[c];
    for (int k = 2; k <= n; ++k)
        out[k][0] = out[k][1] = out[k][2] = 0.0;
    return 0;
}
