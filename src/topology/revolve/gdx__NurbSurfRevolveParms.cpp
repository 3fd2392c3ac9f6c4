// gdx__NurbSurfRevolveParms - recognises a NURB surface as a surface of revolution: its
// axis, angular direction, swept angle and generatrix.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "bsp.h"
#include "gdx_approx.h"
#include "mth.h"
#include "topology_private.h"

namespace {
constexpr double kFractions[5] = {0.117, 0.316, 0.48, 0.712, 0.922};
constexpr double kTwoPi = 2.0 * std::numbers::pi;

void sub(const double *a, const double *b, double *out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] - b[k];
}
double dot(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void cross(const double *a, const double *b, double *out)
{
    const double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}
bool unit(double *v)
{
    const double l = std::sqrt(dot(v, v));
    if (!(l > 0.0) || !std::isfinite(l))
        return false;
    for (int k = 0; k < 3; ++k)
        v[k] /= l;
    return true;
}

// The grid point of line `line` (fixed parameter index) at index k along the tested
// direction: along v when along_v (point (line, k)), else along u (point (k, line)).
const double *grid_point(const double *grid, bool along_v, int line, int k)
{
    return along_v ? grid + 3 * (k * 5 + line) : grid + 3 * (line * 5 + k);
}

// The centre of the circle through three points as the closest point of the two chord
// bisectors; false for coincident or collinear points or parallel bisectors.
bool circle_centre(const double *p0, const double *p1, const double *p2, double centre[3])
{
    double d1[3], d2[3], m1[3], m2[3];
    sub(p1, p0, d1);
    sub(p2, p1, d2);
    if (!unit(d1) || !unit(d2))
        return false;
    for (int k = 0; k < 3; ++k) {
        m1[k] = 0.5 * (p0[k] + p1[k]);
        m2[k] = 0.5 * (p1[k] + p2[k]);
    }
    const double minus_d1[3] = {-d1[0], -d1[1], -d1[2]};
    double n[3], b1[3], b2[3];
    cross(d2, minus_d1, n);
    if (!unit(n))
        return false;
    cross(n, minus_d1, b1);
    cross(n, d2, b2);
    return mth_LineLineClosest(0x2, gdx_Tolerances->PARALLEL_LINES_TOL, m1, b1, m2, b2, nullptr, nullptr,
                               centre) == 0;
}

// Every line of the grid along the tested direction must be a circle about the axis: its
// points at one height along the axis and one distance from it, within tol.
bool lines_are_circles(const double *grid, bool along_v, const double axis_pnt[3], const double axis_dir[3],
                       double tol)
{
    for (int line = 0; line < 5; ++line) {
        double hmin = HUGE_VAL, hmax = -HUGE_VAL, rmin = HUGE_VAL, rmax = -HUGE_VAL;
        for (int k = 0; k < 5; ++k) {
            double d[3];
            sub(grid_point(grid, along_v, line, k), axis_pnt, d);
            const double h = dot(d, axis_dir);
            double r2[3];
            for (int c = 0; c < 3; ++c)
                r2[c] = d[c] - h * axis_dir[c];
            const double r = std::sqrt(dot(r2, r2));
            hmin = std::min(hmin, h), hmax = std::max(hmax, h);
            rmin = std::min(rmin, r), rmax = std::max(rmax, r);
        }
        if (hmax - hmin > tol || rmax - rmin > tol)
            return false;
    }
    return true;
}

// The revolve test along one direction: the axis through the farthest pair of kept
// centres, and the last kept centre (for the orientation and span).
bool test_direction(const double *grid, bool along_v, double tol, double axis_pnt[3], double axis_dir[3],
                    double last_centre[3], int *last_line)
{
    const double mspt = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    std::vector<double> kept;
    for (int line = 0; line < 5; ++line) {
        double sum[3] = {0, 0, 0};
        int n = 0;
        for (int k = 0; k + 2 < 5; ++k) {
            double c[3];
            if (!circle_centre(grid_point(grid, along_v, line, k), grid_point(grid, along_v, line, k + 1),
                               grid_point(grid, along_v, line, k + 2), c))
                continue;
            for (int q = 0; q < 3; ++q)
                sum[q] += c[q];
            ++n;
        }
        if (n == 0)
            continue;
        const double avg[3] = {sum[0] / n, sum[1] / n, sum[2] / n};
        if (!kept.empty() && mth_IsCoincident(0, mspt, 3, avg, kept.data() + kept.size() - 3))
            continue;
        kept.insert(kept.end(), avg, avg + 3);
        *last_line = line;
    }
    const int count = static_cast<int>(kept.size() / 3);
    if (count < 2)
        return false;
    int i = 0, j = 0;
    if (!mth_PointsOnLine(kept.data(), count, 3, mspt, tol, &i, &j))
        return false;
    for (int k = 0; k < 3; ++k) {
        axis_pnt[k] = kept[3 * i + k];
        last_centre[k] = kept[3 * (count - 1) + k];
    }
    sub(kept.data() + 3 * j, kept.data() + 3 * i, axis_dir);
    if (!unit(axis_dir))
        return false;
    // The centres alone line up for any surface with equal cross-sections (an elliptic
    // cylinder among them): the lines must be circles about the axis as well.
    return lines_are_circles(grid, along_v, axis_pnt, axis_dir, tol);
}

int eval_point(const gdx_nurb_surf *rec, double u, double v, double p[3])
{
    return gdx__EvalNurbSurfGrid(0, rec, &u, 1, &v, 1, p);
}
} // namespace

int gdx__NurbSurfRevolveParms(int, int model, const gdx_nurb_surf *rec, double tol, int *is_revolved,
                              gdx_nurb_curve **generatrix, int *flag, double axis_pnt[3], double axis_dir[3],
                              double *span)
{
    *is_revolved = 0;
    if (generatrix)
        *generatrix = nullptr;
    if (rec->u_degree == 1 && rec->v_degree == 1)
        return 0;
    const double u0 = rec->u_bounds[0], u1 = rec->u_bounds[1];
    const double v0 = rec->v_bounds[0], v1 = rec->v_bounds[1];
    double U[5], V[5];
    for (int k = 0; k < 5; ++k) {
        U[k] = u0 + kFractions[k] * (u1 - u0);
        V[k] = v0 + kFractions[k] * (v1 - v0);
    }
    double grid[75];
    if (int status = gdx__EvalNurbSurfGrid(GDX_GRID_V_MAJOR, rec, U, 5, V, 5, grid))
        return status;
    double centre[3];
    int line = 0;
    bool along_v = true;
    if (!test_direction(grid, true, tol, axis_pnt, axis_dir, centre, &line)) {
        along_v = false;
        if (!test_direction(grid, false, tol, axis_pnt, axis_dir, centre, &line))
            return 0;
    }
    // Three points on the circle of the last kept line: at the start of the angular range,
    // a third into it and at its end.
    const double a0 = along_v ? v0 : u0, a1 = along_v ? v1 : u1;
    const double other = along_v ? U[line] : V[line];
    double Q[3][3];
    const double at[3] = {a0, a0 + (a1 - a0) / 3.0, a1};
    for (int k = 0; k < 3; ++k)
        if (int status = along_v ? eval_point(rec, other, at[k], Q[k]) : eval_point(rec, at[k], other, Q[k]))
            return status;
    double a[3], b[3], c[3], n[3];
    sub(Q[0], centre, a);
    sub(Q[1], centre, b);
    sub(Q[2], centre, c);
    if (!unit(a))
        return 0;
    cross(a, b, n);
    if (dot(n, axis_dir) < 0.0)
        for (int k = 0; k < 3; ++k)
            axis_dir[k] = -axis_dir[k];
    const bool closed = along_v ? rec->v_closed != 0 : rec->u_closed != 0;
    double sweep = closed ? kTwoPi : 0.0;
    if (sweep != kTwoPi) {
        if (!unit(c))
            return 0;
        const double alpha = std::acos(std::clamp(dot(a, c), -1.0, 1.0));
        cross(a, c, n);
        sweep = dot(n, axis_dir) > 0.0 ? alpha : kTwoPi - alpha;
    }
    if (generatrix) {
        // The generatrix: the iso curve at the start of the angular range.
        const int iso_flags = along_v ? 0 : GDX_ISO_FIXED_U;
        if (int status = gdx_NurbSurfIsoCurve(iso_flags, rec, model, a0, generatrix))
            return status;
    }
    *flag = along_v ? 1 : 0;
    *span = sweep;
    *is_revolved = 1;
    return 0;
}
