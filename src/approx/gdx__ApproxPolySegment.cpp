// gdx__ApproxPolySegment - the points of one segment given in a conic form (a power-basis
// polynomial or a parabola, ellipse or hyperbola): chordal subdivision within the chord
// tolerance, or a fixed number of points per segment.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gdx_approx_private.h"
#include "gdx_eval_private.h"

namespace {

void Copy3(double to[3], const double from[3])
{
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

// The per-segment count of an ellipse, whose parameter is its angle: points per quarter
// turn begun.
int QuarterCount(double span, int p)
{
    const double pi = std::numbers::pi;
    const double angle_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    const double a = std::fabs(span);
    int n = a < pi / 2 + angle_tol ? p : a < pi + angle_tol ? 2 * p - 1 : a < 3 * pi / 2 + angle_tol ? 3 * p - 2 : 4 * p - 3;
    if (std::fabs(a - 2 * pi) <= angle_tol)
        n = std::max(n, 4);
    return n;
}

int FixedPoints(const double *coeffs, int degree, double t_start, double t_end, double offset,
                const double range[2], int form)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    const int p = std::max(ws->settings->u_pnts_per_seg, 2);
    const int count = form == GDX_CONIC_ELLIPSE ? QuarterCount(t_end - t_start, p) : p;
    const double span = t_end - t_start;
    double step = span / (count - 1);
    if (std::fabs(step) < converge)
        step = span;
    for (int k = 1; k < count; ++k) {
        double t = t_start + k * step;
        const double left = span > 0 ? t_end - t : t - t_end;
        const bool end = k == count - 1 || left <= converge;
        if (end)
            t = t_end;
        double point[3];
        gdx__EvalConicForm(coeffs, degree, t, point, form);
        if (int status = gdx__ApproxAddCurvePoint(point, ws->tolerance, t + offset, range[0], range[1]))
            return status;
        if (end)
            break;
    }
    return 0;
}

} // namespace

int gdx__ConicFormChordTest(const double *coeffs, int form, int degree, int flag, double t0, double t1,
                            const double P0[3], const double P1[3], double *tm, double Pm[3])
{
    if (flag)
        return 1;
    *tm = 0.5 * (t0 + t1);
    gdx__EvalConicForm(coeffs, degree, *tm, Pm, form);
    const double d[3] = {Pm[0] - 0.5 * (P0[0] + P1[0]), Pm[1] - 0.5 * (P0[1] + P1[1]), Pm[2] - 0.5 * (P0[2] + P1[2])};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= gdx_ApproxWorkspaceStack->tolerance_sq ? 1 : 0;
}

int gdx__ApproxConicFormSubdiv(const double *coeffs, int form, int degree, int flag, double *t0, double t1,
                               double P0[3], const double P1[3], double offset, const double range[2])
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    double tm = *t0, Pm[3];
    while (!gdx__ConicFormChordTest(coeffs, form, degree, flag, *t0, t1, P0, P1, &tm, Pm)) {
        // A piece that can no longer be halved (also where the doubles run out).
        if (std::fabs(tm - *t0) < converge || tm == *t0 || tm == t1)
            return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
        if (int status = gdx__ApproxConicFormSubdiv(coeffs, form, degree, flag, t0, tm, P0, Pm, offset, range))
            return status;
    }
    if (int status = gdx__ApproxAddCurvePoint(P0, ws->tolerance, *t0 + offset, range[0], range[1]))
        return status;
    Copy3(P0, P1);
    *t0 = t1;
    return 0;
}

int gdx__ApproxPolySegment(const double *coeffs, int degree, double t_start, double t_end, double offset,
                           const double range[2], int form)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (std::fabs(t_end - t_start) < gdx__Tol(&gdx_TolRecord::ZERO_TOL))
        return 0;
    if (ws->method != GDX_TOLERANCE)
        return FixedPoints(coeffs, degree, t_start, t_end, offset, range, form);

    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    // The segment starts at the last point written; alone in its chain it is taken out
    // and offered again through the point filter with the first chord.
    double P0[3], P1[3];
    if (ws->num_points > ws->chain_start) {
        Copy3(P0, ws->points[ws->num_points - 1]);
        if (ws->num_points == ws->chain_start + 1)
            --ws->num_points;
    } else {
        gdx__EvalConicForm(coeffs, degree, t_start, P0, form);
    }
    const double span = t_end - t_start;
    double step = degree > 1 ? span / degree : span;
    if (step < converge)
        step = span;
    // Straight polynomial pieces need no midpoint test.
    const int flag = form == GDX_CONIC_POLYNOMIAL && degree <= 1 ? 1 : 0;
    double t0 = t_start;
    double t1 = t_start + step;
    if (span > 0 && t1 > t_end)
        t1 = t_end;
    gdx__EvalConicForm(coeffs, degree, t1, P1, form);
    for (;;) {
        double tm, Pm[3];
        if (gdx__ConicFormChordTest(coeffs, form, degree, flag, t0, t1, P0, P1, &tm, Pm)) {
            if (int status = gdx__ApproxAddCurvePoint(P0, ws->tolerance, t0 + offset, range[0], range[1]))
                return status;
            Copy3(P0, P1);
            t0 = t1;
        } else if (int status = gdx__ApproxConicFormSubdiv(coeffs, form, degree, flag, &t0, t1, P0, P1, offset,
                                                           range)) {
            return status;
        }
        if (!(t1 + GDX_NORM_LOW < t_end))
            break;
        double next = t1 + step;
        // Large parameters can swallow the step: then the segment end is next.
        if (next > t_end || next <= t1)
            next = t_end;
        t1 = next;
        gdx__EvalConicForm(coeffs, degree, t1, P1, form);
    }
    return gdx__ApproxAddCurvePoint(P1, ws->tolerance, t_end + offset, range[0], range[1]);
}
