// gdx__ApproxSplineSurfPatchIso - the points of one iso line inside one patch of a spline
// surface: a walk in steps with recursive midpoint subdivision, or a fixed count.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {
// The patch point of a line running along u (v fixed at t) or along v (u fixed at t) at
// the running parameter s, all in local patch parameters.
void PatchPoint(bool along_u, double ***patch, int u_degree, int v_degree, double t, double s, double point[3])
{
    double out[1][3];
    if (along_u)
        gdx__EvalSplinePatch(patch, u_degree, v_degree, 0, 0, s, t, out);
    else
        gdx__EvalSplinePatch(patch, u_degree, v_degree, 0, 0, t, s, out);
    std::memcpy(point, out[0], sizeof out[0]);
}

// The squared distance of x from the point at fraction f of the chord ab.
double ChordGapSq(const double x[3], const double a[3], const double b[3], double f)
{
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double d = x[c] - (a[c] + f * (b[c] - a[c]));
        d2 += d * d;
    }
    return d2;
}

// The chord test of a piece: the patch point at the middle parameter within the
// tolerance of the chord's midpoint, and the points at the quarter parameters within it
// of the chord's quarter points, so that a piece whose curve crosses its chord at the
// middle (an S-shaped piece of a cubic) is not taken for straight.
bool ChordTest(bool along_u, double ***patch, int u_degree, int v_degree, double t, double s_a, double s_b,
               const double point_a[3], const double point_b[3], double *s_mid, double mid_point[3])
{
    const double tol_sq = gdx_ApproxWorkspaceStack->tolerance_sq;
    *s_mid = 0.5 * (s_a + s_b);
    PatchPoint(along_u, patch, u_degree, v_degree, t, *s_mid, mid_point);
    if (ChordGapSq(mid_point, point_a, point_b, 0.5) > tol_sq)
        return false;
    for (double f : {0.25, 0.75}) {
        double q[3];
        PatchPoint(along_u, patch, u_degree, v_degree, t, s_a + f * (s_b - s_a), q);
        if (ChordGapSq(q, point_a, point_b, f) > tol_sq)
            return false;
    }
    return true;
}

// Appends a point with the surface parameters of local running parameter s.
int AddPatchPoint(bool along_u, const double point[3], double t, double s, double u_base, double v_base,
                  const double u_range[2], const double v_range[2])
{
    const double u = along_u ? u_base + s : u_base + t;
    const double v = along_u ? v_base + t : v_base + s;
    return gdx__ApproxAddPointParms(point, gdx_ApproxWorkspaceStack->tolerance, u, v, u_range[0], v_range[0],
                                    u_range[1], v_range[1]);
}

int Subdivide(bool along_u, double ***patch, int u_degree, int v_degree, double t, double *s_a, double s_b,
              double point_a[3], const double point_b[3], double u_base, double v_base, const double u_range[2],
              const double v_range[2])
{
    for (;;) {
        double s_mid, mid[3];
        if (ChordTest(along_u, patch, u_degree, v_degree, t, *s_a, s_b, point_a, point_b, &s_mid, mid)) {
            const int status = AddPatchPoint(along_u, point_a, t, *s_a, u_base, v_base, u_range, v_range);
            std::memcpy(point_a, point_b, sizeof(double[3]));
            *s_a = s_b;
            return status;
        }
        if (s_mid - *s_a < gdx__Tol(&gdx_TolRecord::CONVERGE_TOL))
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        if (int status = Subdivide(along_u, patch, u_degree, v_degree, t, s_a, s_mid, point_a, mid, u_base, v_base,
                                   u_range, v_range))
            return status;
    }
}
} // namespace

int gdx__PatchChordTestU(double ***patch, int u_degree, int v_degree, double t, double s_a, double s_b,
                         const double point_a[3], const double point_b[3], double *s_mid, double mid_point[3])
{
    return ChordTest(true, patch, u_degree, v_degree, t, s_a, s_b, point_a, point_b, s_mid, mid_point) ? 1 : 0;
}

int gdx__PatchChordTestV(double ***patch, int u_degree, int v_degree, double t, double s_a, double s_b,
                         const double point_a[3], const double point_b[3], double *s_mid, double mid_point[3])
{
    return ChordTest(false, patch, u_degree, v_degree, t, s_a, s_b, point_a, point_b, s_mid, mid_point) ? 1 : 0;
}

int gdx__ApproxPatchIsoU(double ***patch, int u_degree, int v_degree, double t, double *s_a, double s_b,
                         double point_a[3], const double point_b[3], double u_base, double v_base,
                         const double u_range[2], const double v_range[2])
{
    return Subdivide(true, patch, u_degree, v_degree, t, s_a, s_b, point_a, point_b, u_base, v_base, u_range,
                     v_range);
}

int gdx__ApproxPatchIsoV(double ***patch, int u_degree, int v_degree, double t, double *s_a, double s_b,
                         double point_a[3], const double point_b[3], double u_base, double v_base,
                         const double u_range[2], const double v_range[2])
{
    return Subdivide(false, patch, u_degree, v_degree, t, s_a, s_b, point_a, point_b, u_base, v_base, u_range,
                     v_range);
}

int gdx__ApproxSplineSurfPatchIso(int, int direction, double ***patch, int u_degree, int v_degree, double t,
                                  double start, double end, double u_base, double v_base, const double u_range[2],
                                  const double v_range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const bool along_u = direction != 0;
    const double L = end - start;
    if (std::fabs(L) < gdx__Tol(&gdx_TolRecord::ZERO_TOL))
        return 0;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    if (ws->method != GDX_TOLERANCE) {
        const int count = ws->settings->u_pnts_per_seg;
        double h = L / (count - 1);
        if (h < converge)
            h = L;
        double p = start;
        for (int k = 1; k < count; ++k) {
            p += h;
            if (p + converge > end)
                p = end;
            double point[3];
            PatchPoint(along_u, patch, u_degree, v_degree, t, p, point);
            if (int status = AddPatchPoint(along_u, point, t, p, u_base, v_base, u_range, v_range))
                return status;
        }
        return 0;
    }

    // The walk starts from the last point of the chain; a chain of that one point gives
    // it back, to be appended again with the first accepted piece.
    double point_a[3];
    const int in_chain = ws->num_points - ws->chain_start;
    if (in_chain >= 1) {
        std::memcpy(point_a, ws->points[ws->num_points - 1], sizeof point_a);
        if (in_chain == 1)
            --ws->num_points;
    } else {
        PatchPoint(along_u, patch, u_degree, v_degree, t, start, point_a);
    }
    // First step: the piece divided by the degree of the other direction (u_degree for a
    // line along v); the chord test refines it.
    const int d = along_u ? v_degree : u_degree;
    double h = d > 1 ? L / d : L;
    if (h < converge)
        h = L;
    double s_a = start, s_b = start + h, point_b[3];
    if (s_b > end)
        s_b = end;
    PatchPoint(along_u, patch, u_degree, v_degree, t, s_b, point_b);
    for (;;) {
        double s_mid, mid[3];
        if (ChordTest(along_u, patch, u_degree, v_degree, t, s_a, s_b, point_a, point_b, &s_mid, mid)) {
            if (int status = AddPatchPoint(along_u, point_a, t, s_a, u_base, v_base, u_range, v_range))
                return status;
            std::memcpy(point_a, point_b, sizeof point_a);
            s_a = s_b;
        } else if (int status = Subdivide(along_u, patch, u_degree, v_degree, t, &s_a, s_b, point_a, point_b, u_base,
                                          v_base, u_range, v_range)) {
            return status;
        }
        if (!(s_b + GDX_NORM_LOW < end))
            break;
        s_b = s_b + h < end ? s_b + h : end;
        PatchPoint(along_u, patch, u_degree, v_degree, t, s_b, point_b);
    }
    return AddPatchPoint(along_u, point_b, t, end, u_base, v_base, u_range, v_range);
}
