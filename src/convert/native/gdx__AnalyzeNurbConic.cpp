// gdx__AnalyzeNurbConic - which conic a NURB curve of degree 2 is (or a point, a straight
// run, or none), found span by span on a clamped work copy: every span a rational
// quadratic segment, all of them the same conic.
#include <cmath>

#include "gcv_native_private.h"
#include "gpj_private.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// The kind that the shape factor of a segment gives (a circle counts as an ellipse).
gdx_ConicKind shape_kind(double m)
{
    return m == 0.25 ? GDX_CONICKIND_PARABOLA : m > 0.25 ? GDX_CONICKIND_ELLIPSE : GDX_CONICKIND_HYPERBOLA;
}

struct Segment {
    double centre[3], axis1[3], axis2[3];
    double a, b, start, end;
    gdx_ConicKind shape;
};
} // namespace

int gdx__AnalyzeNurbConic(const gdx_nurb_curve *rec, int model, gdx_ConicKind *kind, double centre[3],
                          double axis1[3], double axis2[3], double *a, double *b, double *start, double *end)
{
    if (rec == nullptr || kind == nullptr || centre == nullptr || axis1 == nullptr || axis2 == nullptr ||
        a == nullptr || b == nullptr || start == nullptr || end == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *kind = GDX_CONICKIND_NONE;
    for (int i = 0; i < 3; ++i)
        centre[i] = axis1[i] = axis2[i] = 0.0;
    *a = *b = *start = *end = 0.0;

    if (gdx__IsNurbCurvePoint(rec)) {
        *kind = GDX_CONICKIND_POINT;
        return GDX_INVALIDNURBCONIC;
    }
    if (gdx__IsNurbPolylineForm(rec)) {
        *kind = GDX_CONICKIND_STRAIGHT;
        return GDX_INVALIDNURBCONIC;
    }
    // Only quadratic spans are conic segments.
    if (rec->degree != 2)
        return GDX_INVALIDNURBCONIC;

    const double mtol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double angle_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    const double normal_tol = gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL);

    // A clamped copy of the active piece; the source is not touched.
    void *raw = nullptr;
    if (const int status = gdx_ExtractNurbSubCurve(0, model, rec, rec->bounds[0], rec->bounds[1], mtol, &raw))
        return status;
    gcv__Record<void> owned(raw);
    auto *work = static_cast<gdx_nurb_curve *>(raw);
    const bool several = work->num_of_knots > 6;

    // Every inner knot raised to multiplicity 2: the spans become Bezier segments of three
    // control points each, the running index advancing by two per span.
    std::vector<double> inner;
    {
        const int p = work->degree;
        const int n = work->num_of_ctrl_pts;
        for (int i = p + 1; i < n; ++i)
            if (work->knots[i] > work->knots[p] && work->knots[i] < work->knots[n] &&
                (inner.empty() || work->knots[i] != inner.back()))
                inner.push_back(work->knots[i]);
    }
    for (const double value : inner)
        if (const int status = gdx__InsertNurbCurveKnot(0, work, value, 2, nullptr))
            return status;
    const int spans = static_cast<int>(inner.size()) + 1;
    if (work->num_of_ctrl_pts != 2 * spans + 1)
        return GDX_INVALIDNURBCONIC;

    std::vector<Segment> segs;
    for (int span = 0; span < spans; ++span) {
        double P[3][3], w[3];
        for (int k = 0; k < 3; ++k) {
            const double *h = work->ctrl_pts + 4 * (2 * span + k);
            w[k] = h[3];
            gcv__Dehomog(h, P[k]);
            if (work->xy_planar)
                P[k][2] = 0.0;
        }
        double A[3], B[3], N[3];
        mth_Sub(3, P[0], P[1], A);
        mth_Sub(3, P[2], P[1], B);
        mth_Cross(A, B, N);
        // Collinear control points make no conic segment.
        if (mth_Length(3, N) <= normal_tol)
            return GDX_INVALIDNURBCONIC;
        const double m = work->rational ? w[0] * w[2] / (4.0 * w[1] * w[1]) : 0.25;
        Segment s;
        gdx__RatQuadSegConic(P, m, s.centre, s.axis1, s.axis2, &s.a, &s.b, &s.start, &s.end);
        s.shape = shape_kind(m);
        // A segment too near a parabola, or too flat, to give finite axes is none.
        if (!(std::isfinite(s.a) && s.a > 0.0 && std::isfinite(s.b) && s.b > 0.0 && std::isfinite(s.start) &&
              std::isfinite(s.end) && std::isfinite(s.centre[0] + s.centre[1] + s.centre[2])))
            return GDX_INVALIDNURBCONIC;
        segs.push_back(s);
    }
    if (segs.empty())
        return GDX_INVALIDNURBCONIC;

    // The first segment decides; every later one must agree with it.
    const Segment &first = segs.front();
    gdx_ConicKind found = first.shape;
    if (found == GDX_CONICKIND_ELLIPSE && std::fabs(first.a - first.b) <= mtol)
        found = GDX_CONICKIND_CIRCLE;
    for (std::size_t i = 1; i < segs.size(); ++i) {
        const Segment &s = segs[i];
        const bool agree = s.shape == first.shape && std::fabs(first.a - s.a) <= mtol &&
                           (found == GDX_CONICKIND_PARABOLA || std::fabs(first.b - s.b) <= mtol) &&
                           mth_DistanceSq(3, first.centre, s.centre) <= mtol * mtol &&
                           (found == GDX_CONICKIND_CIRCLE || std::fabs(mth_Dot(3, first.axis1, s.axis2)) <= angle_tol);
        if (!agree)
            return GDX_INVALIDNURBCONIC;
    }
    const Segment &last = segs.back();
    for (int i = 0; i < 3; ++i) {
        centre[i] = first.centre[i];
        axis1[i] = first.axis1[i];
        axis2[i] = first.axis2[i];
    }
    *a = first.a;
    *b = found == GDX_CONICKIND_PARABOLA ? 1.0 : first.b;
    *start = first.start;
    *end = last.end;
    *kind = found;

    if (found != GDX_CONICKIND_CIRCLE) {
        mth_Normalize(3, axis1, axis1);
        mth_Normalize(3, axis2, axis2);
        if (found == GDX_CONICKIND_ELLIPSE) {
            if (several && mth_Dot(3, first.axis1, last.axis1) < 0.0)
                *end += *end > kPi ? -kPi : kPi;
            if (*end - *start <= angle_tol)
                *end += kTwoPi;
        }
        return 0;
    }
    if (several) {
        if (work->closed) {
            if (*start > kTwoPi)
                *start -= kTwoPi;
            *end = *start + kTwoPi;
        } else {
            double ev[1][3], E[3], d[3];
            if (const int status = gdx__EvalNurbCurve(0, work, work->knots[work->num_of_knots - 1], 0, ev))
                return status;
            std::memcpy(E, ev[0], sizeof E);
            if (work->xy_planar)
                E[2] = 0.0;
            mth_Sub(3, E, centre, d);
            const double c = std::clamp(2.0 * mth_Dot(3, d, axis1) / (*a + *b), -1.0, 1.0);
            *end = std::acos(c);
            if (mth_Dot(3, d, axis2) < 0.0)
                *end = kTwoPi - *end;
            if (std::fabs(*end) <= angle_tol)
                *end = kTwoPi;
        }
    }
    return GDX_INVALIDNURBCONIC;
}
