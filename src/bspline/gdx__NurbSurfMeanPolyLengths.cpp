// gdx__NurbSurfMeanPolyLengths - the mean control-polygon lengths of a surface along u and v.
#include <cmath>

#include "bsp_private.h"

namespace {

// The step between sampled lines out of n: every fifth or so of a large net, else all.
int SampleStep(int n) { return n >= 8 ? (n - 1) / 5 + 1 : 1; }

double Gap(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The mean polygon length of the lines 0, s, 2 s, ... and the last of `lines`, each line
// having `along` points; point(line, k) gives the k-th point of a line.
template <class Point> double MeanLength(int lines, int along, Point point)
{
    const int step = SampleStep(lines);
    double total = 0.0;
    int count = 0;
    for (int line = 0;; line += step) {
        if (line > lines - 1)
            line = lines - 1;
        double prev[3], cur[3];
        point(line, 0, prev);
        double length = 0.0;
        for (int k = 1; k < along; ++k) {
            point(line, k, cur);
            length += Gap(prev, cur);
            prev[0] = cur[0], prev[1] = cur[1], prev[2] = cur[2];
        }
        total += length;
        ++count;
        if (line == lines - 1)
            break;
    }
    return total / count;
}

} // namespace

int gdx__NurbSurfMeanPolyLengths(int /*flags*/, const gdx_nurb_surf *surf, double *u_length, double *v_length)
{
    if (int rc = bsp__CheckSurf(surf))
        return rc;
    const int nu = surf->num_of_u_ctrl_pts;
    const int nv = surf->num_of_v_ctrl_pts;
    const double u = MeanLength(nv, nu, [&](int row, int k, double p[3]) { gdx__GetNurbSurfCtrlPoint(surf, k, row, p); });
    const double v = MeanLength(nu, nv, [&](int col, int k, double p[3]) { gdx__GetNurbSurfCtrlPoint(surf, col, k, p); });
    if (u_length)
        *u_length = u;
    if (v_length)
        *v_length = v;
    return 0;
}
