// gdx__ApproxPolySegment - the points of one segment given in a conic form (a power-basis
// polynomial or a parabola, ellipse or hyperbola): chordal subdivision within the chord
// tolerance, or a fixed number of points per segment.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gdx_approx_chord.h"
#include "gdx_approx_private.h"
#include "gdx_eval_private.h"

namespace {

// The point of the segment's form at t (both sides alike).
struct FormPoint {
    const double *coeffs;
    int degree;
    int form;
    int operator()(double t, int /*side*/, double point[3]) const
    {
        gdx__EvalConicForm(coeffs, degree, t, point, form);
        return 0;
    }
};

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

} // namespace

int gdx__ConicFormChordTest(const double *coeffs, int form, int degree, int flag, double t0, double t1,
                            const double P0[3], const double P1[3], double *tm, double Pm[3])
{
    FormPoint eval{coeffs, degree, form};
    int status = 0;
    return gdx__ChordTest(eval, flag != 0, t0, t1, P0, P1, tm, Pm, &status);
}

int gdx__ApproxConicFormSubdiv(const double *coeffs, int form, int degree, int flag, double *t0, double t1,
                               double P0[3], const double P1[3], double offset, const double range[2])
{
    FormPoint eval{coeffs, degree, form};
    return gdx__ChordSubdivide(eval, flag != 0, t0, t1, P0, P1, offset, range);
}

int gdx__ApproxPolySegment(const double *coeffs, int degree, double t_start, double t_end, double offset,
                           const double range[2], int form)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (std::fabs(t_end - t_start) < gdx__Tol(&gdx_TolRecord::ZERO_TOL))
        return 0;
    FormPoint eval{coeffs, degree, form};
    if (ws->method != GDX_TOLERANCE) {
        const int p = std::max(ws->settings->u_pnts_per_seg, 2);
        const int count = form == GDX_CONIC_ELLIPSE ? QuarterCount(t_end - t_start, p) : p;
        return gdx__ChordSegmentPoints(eval, t_start, t_end, count, true, 0, offset, range);
    }

    const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
    // The segment starts at the last point written; alone in its chain it is taken out
    // and offered again through the point filter with the first chord.
    double P0[3];
    if (ws->num_points > ws->chain_start) {
        gdx__ChordCopy(P0, ws->points[ws->num_points - 1]);
        if (ws->num_points == ws->chain_start + 1)
            --ws->num_points;
    } else {
        eval(t_start, 0, P0);
    }
    const double span = t_end - t_start;
    double step = degree > 1 ? span / degree : span;
    if (step < converge)
        step = span;
    // Straight polynomial pieces need no midpoint test.
    const bool straight = form == GDX_CONIC_POLYNOMIAL && degree <= 1;
    const gdx__ChordSteps steps{step, GDX_NORM_LOW, 0.0, 0};
    if (int status = gdx__ChordWalk(eval, straight, t_start, t_end, steps, P0, offset, range))
        return status;
    return gdx__ApproxAddCurvePoint(P0, ws->tolerance, t_end + offset, range[0], range[1]);
}
