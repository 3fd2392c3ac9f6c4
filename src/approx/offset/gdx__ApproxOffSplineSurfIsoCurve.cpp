// gdx__ApproxOffSplineSurfIsoCurve - one iso curve of an offset spline surface, walked
// patch by patch; gdx__ApproxOffsetPatchIso, the piece inside one patch, refined by
// recursive midpoint subdivision on the offset surface.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {

// Fraction of the way to the patch's centre at which the normal of a degenerate point
// (a pole, a collapsed edge) is taken.
constexpr double kPoleNudge = 1e-7;

// The unit normal of the patch at (su, sv) from the partials made unit first; false when
// it has no direction.
bool patch_normal(double ***patch, int ud, int vd, double su, double sv, double S[3], double n[3])
{
    double table[GDX_SURF_STRIDE + 2][3] = {};
    gdx__EvalSplinePatch(patch, ud, vd, ud > 0 ? 1 : 0, vd > 0 ? 1 : 0, su, sv, table);
    std::memcpy(S, table[0], 3 * sizeof(double));
    double a[3], b[3];
    mth_Normalize(3, table[1], a);
    mth_Normalize(3, table[GDX_SURF_STRIDE], b);
    mth_Cross(a, b, n);
    if (!(mth_Length(3, n) > gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL)))
        return false;
    mth_Normalize(3, n, n);
    return true;
}

// One offset iso curve inside one patch: local fixed value t, running direction, patch
// extents (for the pole rule), and the bases and ranges of the stored parameters.
struct PatchLine {
    double ***patch;
    int ud, vd;
    double d, t;
    bool along_u;
    double lu, lv; // local extents of the patch
    double u_base, v_base;
    const double *u_range, *v_range;

    // The offset point at the running local parameter s. Where the normal vanishes, the
    // normal a little way towards the patch's centre stands for its limit; where even
    // that has no direction the point is the base point.
    void Point(double s, double point[3]) const
    {
        const double su = along_u ? s : t, sv = along_u ? t : s;
        double S[3], n[3];
        if (!patch_normal(patch, ud, vd, su, sv, S, n)) {
            double S2[3];
            if (!patch_normal(patch, ud, vd, su + kPoleNudge * (0.5 * lu - su), sv + kPoleNudge * (0.5 * lv - sv),
                              S2, n))
                n[0] = n[1] = n[2] = 0.0;
        }
        for (int c = 0; c < 3; ++c)
            point[c] = S[c] + d * n[c];
    }
    // Appends a point with the surface parameters of local s; a point that repeats the
    // last one of the chain exactly is kept once.
    int Append(const double point[3], double s) const
    {
        const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
        if (ws->num_points > ws->chain_start &&
            std::memcmp(ws->points[ws->num_points - 1], point, 3 * sizeof(double)) == 0)
            return 0;
        const double u = along_u ? u_base + s : u_base + t;
        const double v = along_u ? v_base + t : v_base + s;
        return gdx__ApproxAddPointParms(point, ws->tolerance, u, v, u_range[0], v_range[0], u_range[1], v_range[1]);
    }
};

double gap_sq(const double x[3], const double a[3], const double b[3], double f)
{
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double e = x[c] - (a[c] + f * (b[c] - a[c]));
        d2 += e * e;
    }
    return d2;
}

// The chord test of a piece: the offset point at the middle parameter within the
// tolerance of the chord's midpoint, and those at the quarter parameters within it of
// the chord's quarter points (the first step of a patch may span a whole cubic piece,
// whose curve can cross its chord at the middle).
bool line_chord_test(const PatchLine &line, double s_a, double s_b, const double a[3], const double b[3], double *s_m,
                     double mid[3])
{
    const double tol_sq = gdx_ApproxWorkspaceStack->tolerance_sq;
    *s_m = 0.5 * (s_a + s_b);
    line.Point(*s_m, mid);
    if (gap_sq(mid, a, b, 0.5) > tol_sq)
        return false;
    for (double f : {0.25, 0.75}) {
        double q[3];
        line.Point(s_a + f * (s_b - s_a), q);
        if (gap_sq(q, a, b, f) > tol_sq)
            return false;
    }
    return true;
}

// The chord test of the line's direction.
bool chord_test(const PatchLine &line, double s_a, double s_b, const double a[3], const double b[3], double *s_m,
                double mid[3])
{
    const auto test = line.along_u ? gdx__OffsetPatchChordTestU : gdx__OffsetPatchChordTestV;
    return test(line.patch, line.ud, line.vd, line.d, line.t, 0, &s_a, s_b, a, b, line.u_base, line.v_base,
                line.u_range, line.v_range, line.lu, line.lv, s_m, mid) != 0;
}

int subdivide(const PatchLine &line, double *s_a, double s_b, double a[3], const double b[3])
{
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    for (;;) {
        double s_m, mid[3];
        if (chord_test(line, *s_a, s_b, a, b, &s_m, mid)) {
            const int status = line.Append(a, *s_a);
            std::memcpy(a, b, 3 * sizeof(double));
            *s_a = s_b;
            return status;
        }
        if (!(s_m - *s_a >= converge))
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        if (int status = subdivide(line, s_a, s_m, a, mid))
            return status;
    }
}

int patch_iso(const PatchLine &line, double start, double end)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double L = end - start;
    if (!(std::fabs(L) >= gdx__Tol(&gdx_TolRecord::ZERO_TOL)))
        return 0;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    if (ws->method != GDX_TOLERANCE) {
        const int count = ws->settings->u_pnts_per_seg > 1 ? ws->settings->u_pnts_per_seg : 2;
        for (int k = 1; k < count; ++k) {
            const double s = k == count - 1 ? end : start + k * L / (count - 1);
            double point[3];
            line.Point(s, point);
            if (int status = line.Append(point, s))
                return status;
        }
        return 0;
    }
    // The walk starts from the last point of the chain; a chain of that one point gives
    // it back, to be appended again with its parameters by the first accepted piece.
    double a[3];
    const int in_chain = ws->num_points - ws->chain_start;
    if (in_chain >= 1) {
        std::memcpy(a, ws->points[ws->num_points - 1], sizeof a);
        if (in_chain == 1)
            --ws->num_points;
    } else {
        line.Point(start, a);
    }
    // The first step: the piece divided by the degree of the other direction (u_degree
    // for a line along v); the chord test refines it.
    const int deg = line.along_u ? line.vd : line.ud;
    double h = deg > 1 ? L / deg : L;
    if (h < converge)
        h = L;
    double s_a = start, s_b = start + h < end ? start + h : end, b[3];
    line.Point(s_b, b);
    for (;;) {
        double s_m, mid[3];
        if (chord_test(line, s_a, s_b, a, b, &s_m, mid)) {
            if (int status = line.Append(a, s_a))
                return status;
            std::memcpy(a, b, sizeof a);
            s_a = s_b;
        } else if (int status = subdivide(line, &s_a, s_b, a, b)) {
            return status;
        }
        if (!(s_b < end))
            break;
        s_b = s_b + h < end ? s_b + h : end;
        line.Point(s_b, b);
    }
    return line.Append(b, end);
}

} // namespace

int gdx__OffsetPatchChordTestU(double ***patch, int u_degree, int v_degree, double d, double fixed, int accept_all,
                               double *s_a, double s_b, const double a[3], const double b[3], double u_base,
                               double v_base, const double u_range[2], const double v_range[2], double local_u,
                               double local_v, double *s_m, double mid[3])
{
    if (accept_all)
        return 1;
    const PatchLine line{patch, u_degree, v_degree, d, fixed, true, local_u, local_v, u_base, v_base, u_range, v_range};
    return line_chord_test(line, *s_a, s_b, a, b, s_m, mid) ? 1 : 0;
}

int gdx__OffsetPatchChordTestV(double ***patch, int u_degree, int v_degree, double d, double fixed, int accept_all,
                               double *s_a, double s_b, const double a[3], const double b[3], double u_base,
                               double v_base, const double u_range[2], const double v_range[2], double local_u,
                               double local_v, double *s_m, double mid[3])
{
    if (accept_all)
        return 1;
    const PatchLine line{patch, u_degree, v_degree, d, fixed, false, local_u, local_v,
                         u_base, v_base, u_range, v_range};
    return line_chord_test(line, *s_a, s_b, a, b, s_m, mid) ? 1 : 0;
}

int gdx__ApproxOffsetPatchIso(int flags, int direction, double ***patch, int u_degree, int v_degree, double d,
                              double t, double start, double end, double u_base, double v_base,
                              const double u_range[2], const double v_range[2])
{
    (void)flags;
    if (gdx_ApproxWorkspaceStack == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // Without the patch's extents the pole rule looks towards the local origin's side.
    const PatchLine line{patch, u_degree, v_degree, d, t, direction != 0, 1.0, 1.0, u_base, v_base, u_range, v_range};
    return patch_iso(line, start, end);
}

int gdx__ApproxOffSplineSurfIsoCurve(int flags, const gdx_spline_surf *rec, double d, int direction, double value,
                                     double start, double end)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (rec->nusegs < 1 || rec->nvsegs < 1)
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    const double model_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double jump_sq = model_tol * model_tol;
    const double u_range[2] = {rec->ubrkpt[0], rec->ubrkpt[rec->nusegs]};
    const double v_range[2] = {rec->vbrkpt[0], rec->vbrkpt[rec->nvsegs]};
    gdx__ChainStartGuard keeper(ws, false);

    const bool along_u = direction != 0;
    const double *fb = along_u ? rec->vbrkpt : rec->ubrkpt;
    const int nf = along_u ? rec->nvsegs : rec->nusegs;
    const double *rb = along_u ? rec->ubrkpt : rec->vbrkpt;
    const int nr = along_u ? rec->nusegs : rec->nvsegs;
    if (flags & GDX_NORMALISED) {
        value = gdx__MapUnitParm(value, fb[0], fb[nf]);
        start = gdx__MapUnitParm(start, rb[0], rb[nr]);
        end = gdx__MapUnitParm(end, rb[0], rb[nr]);
    }
    int j = 0;
    while (j < nf && !(fb[j] <= value && value <= fb[j + 1]))
        ++j;
    if (j == nf)
        return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
    const double tl = value - fb[j];

    bool started = false;
    for (int i = 0; i < nr; ++i) {
        if (!(rb[i] < end && start <= rb[i + 1]))
            continue;
        const double ls = rb[i] < start ? start - rb[i] : 0.0;
        const double le = (rb[i + 1] < end ? rb[i + 1] : end) - rb[i];
        const int iu = along_u ? i : j, iv = along_u ? j : i;
        const PatchLine line{rec->poly_surf[iu][iv].patches,
                             rec->u_degree,
                             rec->v_degree,
                             d,
                             tl,
                             along_u,
                             rec->ubrkpt[iu + 1] - rec->ubrkpt[iu],
                             rec->vbrkpt[iv + 1] - rec->vbrkpt[iv],
                             rec->ubrkpt[iu],
                             rec->vbrkpt[iv],
                             u_range,
                             v_range};
        double point[3];
        line.Point(ls, point);
        const double s = rb[i] + ls, tf = fb[j] + tl;
        const double u = along_u ? s : tf, v = along_u ? tf : s;
        if (!started) {
            if (ws->num_points + 1 >= ws->capacity)
                if (int status = gdx__ApproxGrowPoints())
                    return status;
            std::memcpy(ws->points[ws->num_points], point, sizeof point);
            ++ws->num_points;
            if (int status = gdx__ApproxStoreSurfParm(u, v, u_range[0], v_range[0], u_range[1], v_range[1]))
                return status;
            started = true;
        } else if (mth_DistanceSq(3, point, ws->points[ws->num_points - 1]) > jump_sq) {
            if (int status = gdx__ApproxAddPointParms(point, ws->tolerance, u, v, u_range[0], v_range[0],
                                                      u_range[1], v_range[1]))
                return status;
            mpm_IssueMessage(0, along_u ? GDX_UDISCONTINUOUS : GDX_VDISCONTINUOUS, MPM_WARNING, j, i, i + 1);
        }
        if (int status = patch_iso(line, ls, le))
            return status;
        if (end <= rb[i + 1])
            return 0;
    }
    return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
}
