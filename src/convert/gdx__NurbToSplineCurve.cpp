// gdx__NurbToSplineCurve - the spline curve of the polynomial segments of a NURB curve.
#include <cmath>
#include <vector>

#include "bsp.h"
#include "gcv_private.h"

namespace {
// 1 when every weight is 1: the homogeneous points are the points.
int PolynomialNurb(const gdx_nurb_curve *rec)
{
    // The comparison is exact, so equal weights other than 1 are refused as rational too.
    for (int i = 0; i < rec->num_of_ctrl_pts; ++i)
        if (rec->ctrl_pts[4 * i + 3] != 1.0)
            return 0;
    return 1;
}
} // namespace

// Splits a polynomial NURB curve into Bezier segments by knot insertion on a working copy, then
// converts each segment's control points to power coefficients. The breakpoints become the
// spline's t array, so segment i runs from t[i] to t[i + 1]. The input record is never changed,
// and the result takes its origin.
int gdx__NurbToSplineCurve(int flags, int model, const gdx_nurb_curve *rec, double tol, void *out)
{
    if (rec == nullptr || out == nullptr || rec->degree < 1 || rec->degree > GDX_MAX_DEG ||
        rec->order != rec->degree + 1 || rec->num_of_ctrl_pts < rec->order ||
        rec->num_of_knots != rec->num_of_ctrl_pts + rec->order || rec->knots == nullptr || rec->ctrl_pts == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (!PolynomialNurb(rec))
        return mpm_IssueMessage(0, GDX_NORAT, MPM_ERROR);

    // The working copy: the active piece over [0, 1], or the whole curve.
    gcv__Record<void> work;
    const double *K = rec->knots;
    // Bounds tighter than the knots mean just part of the curve is active. That part is cut out
    // and its parameters run over [0, 1], while a whole curve keeps its own parameters.
    if (rec->bounds[0] > K[0] || rec->bounds[1] < K[rec->num_of_knots - 1]) {
        void *piece = nullptr;
        if (const int status = gdx_ExtractNurbSubCurve(0, model, rec, rec->bounds[0], rec->bounds[1], tol, &piece))
            return status;
        work.reset(piece);
        if (const int status = gdx__ReparmNurbCurveKnots(0, static_cast<gdx_nurb_curve *>(piece), 0.0, 1.0))
            return status;
    } else {
        void *copy = nullptr;
        // Knot insertion alters the curve, hence a copy.
        if (const int status = mda_CopyEntityMem(0, model, rec, &copy))
            return status;
        work.reset(copy);
    }
    auto *w = static_cast<gdx_nurb_curve *>(work.get());
    std::vector<double> breaks;
    // The knots and the count are fetched through functions because each insertion changes them.
    const gcv__KnotDirection dir{
        w->degree, [w] { return w->knots; }, [w] { return w->num_of_ctrl_pts; },
        [w](double value, int times) { return gdx__InsertNurbCurveKnot(0, w, value, times, nullptr); }};
    if (const int status = gcv__BezierBreaks(dir, breaks))
        return status;
    // From here on neighbouring segments share their end control point, so a cubic with s segments
    // starts them at points 0, 3, 6 and so on.
    const int p = w->degree;
    const int s = static_cast<int>(breaks.size()) - 1;

    // The plane z = c: only x and y are converted.
    int coords = 3;
    double z_const = 0.0;
    if (w->xy_planar) {
        coords = 2;
    } else if (w->planar && std::fabs(w->plane_normal[0]) <= GDX_NORM_LOW &&
               std::fabs(w->plane_normal[1]) <= GDX_NORM_LOW) {
        // A normal along z means a constant z. It can be read from the first control point without
        // division because the weights are 1.
        coords = 2;
        z_const = w->ctrl_pts[2];
    }

    gcv__Matrix basis;
    {
        double **rows = nullptr;
        if (const int status = gdx__BasisConvMatrix(GDX_BEZIER_TO_POWER, p + 1, &rows))
            return status;
        basis.reset(rows);
    }

    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_SPLINE_CURVE), &raw))
        return status;
    gcv__Record<void> result(raw);
    auto *spline = static_cast<gdx_spline_curve *>(raw);
    spline->type = GDX_SPLINE_TYPE_CONVERTED;
    spline->xy_planar = w->xy_planar;
    spline->degree = p;
    spline->order = p + 1;
    spline->nsegs = s;
    if (const int status = mda_AllocMem(0, spline, static_cast<int32_t>(sizeof(double) * (s + 1)), &spline->t))
        return status;
    // One row per segment holds x, then y, then z, each with p + 1 coefficients in rising power:
    // for a cubic, y starts at 4 and z at 8.
    if (const int status = mda_AllocArray(0, spline, sizeof(double), &spline->xyz_coefs, 2, s, 3 * (p + 1)))
        return status;
    for (int i = 0; i <= s; ++i)
        spline->t[i] = breaks[i];

    double **M = basis.get();
    double pw[GDX_MAX_DEG + 1];
    for (int i = 0; i < s; ++i) {
        // The basis matrix works on [0, 1], while the spline counts from its breakpoint in real
        // parameter units. Dividing coefficient j by the length to the power j converts between
        // them: Bezier values 2 and 6 over length 2 give 2 + 4s, then 2 + 2(t - t[i]).
        gcv__Powers(breaks[i + 1] - breaks[i], p, pw);
        const double *b = w->ctrl_pts + 4 * (i * p);
        double *a = spline->xyz_coefs[i];
        for (int c = 0; c < coords; ++c)
            for (int j = 0; j <= p; ++j) {
                double sum = 0.0;
                // Power coefficient j depends on Bezier points 0 to j alone, so the rest of the
                // matrix row is skipped.
                for (int k = 0; k <= j; ++k)
                    sum += M[j][k] * b[4 * k + c];
                a[c * (p + 1) + j] = sum / pw[j];
            }
        if (coords == 2) {
            a[2 * (p + 1)] = z_const;
            for (int j = 1; j <= p; ++j)
                a[2 * (p + 1) + j] = 0.0;
        }
    }
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
