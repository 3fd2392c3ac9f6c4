// gdx__ApproxOffNurbSurfIsoCurve - one iso curve of an offset NURB surface, walked knot
// span by knot span; every piece is refined by recursive midpoint subdivision until its
// chord lies within the tolerance of the offset surface.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"
#include "gdx_iso_private.h"
#include "gdx_private.h"
#include "mth.h"

namespace {

// One offset iso curve of a NURB base: the base, the distance, the fixed parameter, the
// running direction and the flags (left-hand spans) of the evaluations.
struct OffNurbLine {
    const gdx_nurb_surf *rec;
    double d;
    double fixed;
    bool along_u;

    void UV(double s, double *u, double *v) const
    {
        *u = along_u ? s : fixed;
        *v = along_u ? fixed : s;
    }
    int Point(int flags, double s, double point[3]) const
    {
        double u, v;
        UV(s, &u, &v);
        return gdx__OffsetPointNurbLimit(flags, rec, d, u, v, point);
    }
    // Appends a point with its parameters over the bounds; a point that repeats the last
    // one of the chain exactly (the end of one span and the start of the next) is kept
    // once.
    int Append(const double point[3], double s) const
    {
        const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
        if (ws->num_points > ws->chain_start &&
            std::memcmp(ws->points[ws->num_points - 1], point, 3 * sizeof(double)) == 0)
            return 0;
        double u, v;
        UV(s, &u, &v);
        return gdx__ApproxAddPointParms(point, ws->tolerance, u, v, rec->u_bounds[0], rec->v_bounds[0],
                                        rec->u_bounds[1], rec->v_bounds[1]);
    }
};

// The squared distance of x from the point at fraction f of the chord ab.
double gap_sq(const double x[3], const double a[3], const double b[3], double f)
{
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double e = x[c] - (a[c] + f * (b[c] - a[c]));
        d2 += e * e;
    }
    return d2;
}

// The chord test on s_a .. s_b: 1 when the offset point at the parameter midpoint lies
// within the tolerance of the chord's midpoint, and those at the quarter parameters
// within it of the chord's quarter points (the largest deviation of a lopsided piece is
// not at its middle); *s_m and mid receive the midpoint. A failing evaluation gives 0
// and its code in *status.
int line_chord_test(const OffNurbLine &line, int flags, int accept_all, double s_a, double s_b, const double a[3],
               const double b[3], double *s_m, double mid[3], int *status)
{
    *status = 0;
    if (accept_all)
        return 1;
    const double tol_sq = gdx_ApproxWorkspaceStack->tolerance_sq;
    *s_m = 0.5 * (s_a + s_b);
    if ((*status = line.Point(flags, *s_m, mid)))
        return 0;
    if (gap_sq(mid, a, b, 0.5) > tol_sq)
        return 0;
    for (double f : {0.25, 0.75}) {
        double q[3];
        if ((*status = line.Point(flags, s_a + f * (s_b - s_a), q)))
            return 0;
        if (gap_sq(q, a, b, f) > tol_sq)
            return 0;
    }
    return 1;
}

// The chord test of the line's direction.
int chord_test(const OffNurbLine &line, int flags, int accept_all, double *s_a, double s_b, const double a[3],
               const double b[3], double *s_m, double mid[3], int *status)
{
    return line.along_u ? gdx__OffNurbChordTestU(flags, line.rec, line.d, line.fixed, accept_all, s_a, s_b, a, b, s_m,
                                                 mid, status)
                        : gdx__OffNurbChordTestV(flags, line.rec, line.d, line.fixed, accept_all, s_a, s_b, a, b, s_m,
                                                 mid, status);
}

// Halves *s_a .. s_b until the chords pass, appending the start of every accepted piece;
// on return *s_a = s_b and a holds b.
int subdivide(const OffNurbLine &line, int flags, int accept_all, double *s_a, double s_b, double a[3],
              const double b[3])
{
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    for (;;) {
        double s_m, mid[3];
        int status = 0;
        if (chord_test(line, flags, accept_all, s_a, s_b, a, b, &s_m, mid, &status)) {
            status = line.Append(a, *s_a);
            std::memcpy(a, b, 3 * sizeof(double));
            *s_a = s_b;
            return status;
        }
        if (status)
            return status;
        if (!(s_m - *s_a >= converge))
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        if ((status = subdivide(line, flags, accept_all, s_a, s_m, a, mid)))
            return status;
    }
}

OffNurbLine make_line(const gdx_nurb_surf *rec, double d, double fixed, bool along_u)
{
    return OffNurbLine{rec, d, fixed, along_u};
}

} // namespace

int gdx__OffNurbChordTestU(int flags, const gdx_nurb_surf *rec, double d, double fixed, int accept_all,
                           double *s_a, double s_b, const double a[3], const double b[3], double *s_m, double mid[3],
                           int *status)
{
    return line_chord_test(make_line(rec, d, fixed, true), flags, accept_all, *s_a, s_b, a, b, s_m, mid, status);
}

int gdx__OffNurbChordTestV(int flags, const gdx_nurb_surf *rec, double d, double fixed, int accept_all,
                           double *s_a, double s_b, const double a[3], const double b[3], double *s_m, double mid[3],
                           int *status)
{
    return line_chord_test(make_line(rec, d, fixed, false), flags, accept_all, *s_a, s_b, a, b, s_m, mid, status);
}

int gdx__ApproxOffNurbSurfIsoCurve(int flags, const gdx_nurb_surf *rec, double d, int direction, double value,
                                   double start, double end)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    const bool along_u = direction != 0;
    const double *fb = along_u ? rec->v_bounds : rec->u_bounds;
    const double *rb = along_u ? rec->u_bounds : rec->v_bounds;
    if (flags & GDX_NORMALISED) {
        value = gdx__MapUnitParm(value, fb[0], fb[1]);
        start = gdx__MapUnitParm(start, rb[0], rb[1]);
        end = gdx__MapUnitParm(end, rb[0], rb[1]);
    }
    const double *K = along_u ? rec->u_knots : rec->v_knots;
    const int nK = along_u ? rec->num_of_u_knots : rec->num_of_v_knots;
    const int p = along_u ? rec->u_degree : rec->v_degree;
    const double *FK = along_u ? rec->v_knots : rec->u_knots;
    const int nFK = along_u ? rec->num_of_v_knots : rec->num_of_u_knots;
    const int fp = along_u ? rec->v_degree : rec->u_degree;
    const int left_flag = along_u ? GDX_LEFT_U : GDX_LEFT_V;
    const double eps = GDX_NORM_LOW;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    const OffNurbLine line = make_line(rec, d, value, along_u);

    const int k_first = gdx__FindKnotSpan(0, K, nK, p + 1, start) + 1;
    const int k_last = gdx__FindKnotSpan(0, K, nK, p + 1, end) + 1;
    const bool tolerance = ws->method == GDX_TOLERANCE;
    const int pps = ws->settings->u_pnts_per_seg > 1 ? ws->settings->u_pnts_per_seg : 2;

    double s_a = start, a[3], b[3];
    if (tolerance)
        if (int status = line.Point(0, start, a))
            return status;
    int eval_flags = 0;
    bool first_points = true; // the span's first value is drawn (first span, after a jump)
    for (int k = k_first; k <= k_last; ++k) {
        if (K[k - 1] == K[k])
            continue;
        const double E = k == k_last ? end : (K[k] < end ? K[k] : end);
        const bool marked = E < end && k + p < nK && K[k + p] == K[k];
        if (marked)
            eval_flags |= left_flag;
        if (!(E > s_a)) {
            if (E >= end)
                break;
            continue;
        }
        if (tolerance) {
            double h = (E - s_a) / p + eps;
            if (h < converge)
                h = E - s_a;
            double s_b = s_a + h < E ? s_a + h : E;
            if (int status = line.Point(eval_flags, s_b, b))
                return status;
            for (;;) {
                double s_m, mid[3];
                int status = 0;
                if (chord_test(line, eval_flags, 0, &s_a, s_b, a, b, &s_m, mid, &status)) {
                    if ((status = line.Append(a, s_a)))
                        return status;
                    std::memcpy(a, b, sizeof a);
                    s_a = s_b;
                } else if (status || (status = subdivide(line, eval_flags, 0, &s_a, s_b, a, b))) {
                    return status;
                }
                if (!(s_b + eps < E))
                    break;
                s_b = s_b + h + eps < E ? s_b + h + eps : E;
                if ((status = line.Point(eval_flags, s_b, b)))
                    return status;
            }
            if (int status = line.Append(a, E))
                return status;
            if (E >= end)
                return 0;
            if (marked) {
                double right[3];
                if (int status = line.Point(0, E, right))
                    return status;
                if (mth_DistanceSq(3, right, a) > ws->tolerance_sq) {
                    const int fixed_span = gdx__FindKnotSpan(0, FK, nFK, fp + 1, value);
                    mpm_IssueMessage(0, along_u ? GDX_UDISCONTINUOUS : GDX_VDISCONTINUOUS, MPM_WARNING, fixed_span,
                                     k, k + 1);
                    std::memcpy(a, right, sizeof a);
                }
                eval_flags &= ~left_flag;
            }
            s_a = E;
        } else {
            const int j0 = first_points ? 0 : 1;
            for (int j = j0; j < pps; ++j) {
                const double s = j == pps - 1 ? E : s_a + j * (E - s_a) / (pps - 1);
                if (int status = line.Point(eval_flags, s, b))
                    return status;
                if (int status = line.Append(b, s))
                    return status;
            }
            first_points = false;
            if (marked) {
                eval_flags &= ~left_flag;
                first_points = true;
            }
            s_a = E;
            if (E >= end)
                return 0;
        }
    }
    return 0;
}
