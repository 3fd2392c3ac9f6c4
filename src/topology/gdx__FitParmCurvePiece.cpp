// gdx__FitParmCurvePiece - the model-space piece of a parameter-curve interval, fitted to
// samples of the surface along it, with the interpolate-and-thin fallback.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bsp.h"
#include "gdx_private.h"
#include "topology_private.h"

namespace {
// A malloc array of doubles that is freed on every path.
struct Doubles {
    // Owned by this struct. Exchange arrays by swapping the pointers; a copied struct would free
    // the same array twice.
    double *p = nullptr;
    ~Doubles() { std::free(p); }
    void Drop()
    {
        std::free(p);
        p = nullptr;
    }
    // Frees the old array first, so earlier contents are lost and the new ones are uninitialised.
    // At least one double is requested, because malloc(0) may return null and would look like
    // exhausted memory.
    int Alloc(std::size_t n)
    {
        Drop();
        p = static_cast<double *>(std::malloc(sizeof(double) * std::max<std::size_t>(n, 1)));
        return p ? 0 : mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
};

// Owns a NURB record obtained from the library and frees it with mda_FreeMem, not free. Release
// gives up ownership, which is how a finished curve leaves the function without being freed on
// return.
struct Curve {
    gdx_nurb_curve *p = nullptr;
    ~Curve() { Drop(); }
    void Drop()
    {
        if (p)
            mda_FreeMem(0, p);
        p = nullptr;
    }
    gdx_nurb_curve *Release()
    {
        gdx_nurb_curve *c = p;
        p = nullptr;
        return c;
    }
};

// The state shared by sampling, refinement and fallback. samples and tparm run in parallel: entry
// i of both describes the same point, so they must be resized and reordered together with n.
struct Work {
    db_ptr source = MDA_NULL_PTR;
    db_ptr surface = MDA_NULL_PTR;
    double a = 0.0, b = 0.0;
    int n = 0;
    Doubles samples; // n x 3
    Doubles tparm;   // n: the source's parameter of each sample
};

// Refills both arrays for the current w.n, so the caller sets n first. Samples that did not settle
// are still used.
int sample(Work &w)
{
    if (int status = w.samples.Alloc(3 * static_cast<std::size_t>(w.n)))
        return status;
    if (int status = w.tparm.Alloc(static_cast<std::size_t>(w.n)))
        return status;
    const int status = gdx__SampleParmCurveOnSurf(0, w.source, w.a, w.b, w.surface, w.n, 0.05, 3,
                                                  reinterpret_cast<double(*)[3]>(w.samples.p), &w.tparm.p);
    return status == GDX_NOCONVERGE ? 0 : status;
}

// The surface point of the source at parameter t (uv checked against the range).
int source_point(const Work &w, const gdx_SurfRange range, double t, double p[3])
{
    double c[1][3];
    if (int status = gdx_EvalCurveDerivs(0, w.source, t, 0, c))
        return status;
    double u = c[0][0], v = c[0][1];
    if (int status = gdx__CheckUV(0, &u, &v, range[0], range[1], range[2], range[3]))
        return status;
    return gdx_EvalSurfPoint(0, w.surface, u, v, p);
}

// Starting from 0 makes an empty list give 0.
double max_of(const double *e, int n)
{
    double m = 0.0;
    for (int i = 0; i < n; ++i)
        m = std::max(m, e[i]);
    return m;
}

// Issues a lower-level status again under the same code, fatal only when memory ran out.
int reissue(int status)
{
    return mpm_IssueMessage(0, status, status == GDX_NOMEMORY ? MPM_FATAL : MPM_ERROR);
}

// Interpolate the samples by a polyline, thin it, and (above degree 1) interpolate its
// remaining points by a cubic or quadratic raised to the fit degree and thin that.
int fallback(Work &w, double tol, int degree, int model, double entry_tol, Curve &out, double *deviation)
{
    const int n = w.n;
    const double(*pts)[3] = reinterpret_cast<const double(*)[3]>(w.samples.p);
    Doubles s, knots, errors;
    if (int status = s.Alloc(static_cast<std::size_t>(n)))
        return status;
    if (int status = knots.Alloc(static_cast<std::size_t>(n) + 4))
        return status;
    if (int status = errors.Alloc(static_cast<std::size_t>(n)))
        return status;
    // The samples get chord-length parameters scaled to 0..1: points at x = 0, 1, 4 get 0, 0.25,
    // 1. If all points coincide the total is 0 and even spacing avoids the division.
    s.p[0] = 0.0;
    for (int i = 1; i < n; ++i) {
        const double d[3] = {pts[i][0] - pts[i - 1][0], pts[i][1] - pts[i - 1][1], pts[i][2] - pts[i - 1][2]};
        s.p[i] = s.p[i - 1] + std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    }
    const double total = s.p[n - 1];
    for (int i = 1; i < n; ++i)
        s.p[i] = total > 0.0 ? s.p[i] / total : static_cast<double>(i) / (n - 1);
    // Sets the last parameter to exactly 1, so that rounding cannot move it off the end knot.
    s.p[n - 1] = 1.0;
    // An order 2 knot vector is the parameters with both ends doubled: 0, 0.25, 1 becomes 0, 0,
    // 0.25, 1, 1.
    knots.p[0] = 0.0;
    std::memcpy(knots.p + 1, s.p, sizeof(double) * static_cast<std::size_t>(n));
    knots.p[n + 1] = 1.0;
    std::fill(errors.p, errors.p + n, 0.0);
    Curve poly;
    if (int status = gdx__FitNurbCurve(GDX_FIT_GIVEN_PARMS, model, w.samples.p, n, 2, s.p, knots.p, 1, entry_tol,
                                       &poly.p))
        return reissue(status);
    // When a smoother curve follows, the polyline is thinned to only a tenth of the tolerance,
    // because the second thinning adds its own error on top.
    if (int status = gdx__RemoveKnotsWithinTol(0, poly.p, s.p, errors.p, n, degree == 1 ? tol : 0.1 * tol))
        return reissue(status);
    const double first_error = max_of(errors.p, n);
    if (degree == 1) {
        *deviation = first_error;
        out.p = poly.Release();
        return 0;
    }
    int count = n;
    Doubles cp;
    // In an order 2 curve control point i lies on the curve at knot i + 1, so the remaining points
    // and their parameters can be read straight from the polyline. If nothing was removed, cp
    // stays empty and the samples with their old parameters serve instead.
    if (poly.p->num_of_ctrl_pts < n) {
        count = poly.p->num_of_ctrl_pts;
        if (int status = cp.Alloc(3 * static_cast<std::size_t>(count)))
            return status;
        for (int i = 0; i < count; ++i) {
            gdx__GetNurbCtrlPoint(poly.p, i, cp.p + 3 * i);
            s.p[i] = poly.p->knots[i + 1];
        }
    }
    const double *points = cp.p ? cp.p : w.samples.p;
    poly.Drop();
    // A thinned polyline of fewer points than the order is interpolated at its own order.
    const int o = std::min(degree <= 2 ? 3 : 4, count);
    if (int status = knots.Alloc(static_cast<std::size_t>(count + o)))
        return status;
    for (int k = 0; k < o; ++k) {
        knots.p[k] = 0.0;
        knots.p[count + k] = 1.0;
    }
    // Each interior knot is the mean of o - 1 consecutive parameters, which keeps the knots spread
    // like the points. With five points at 0, 0.25, 0.5, 0.75, 1 and order 4, the single interior
    // knot is (0.25 + 0.5 + 0.75) / 3 = 0.5.
    for (int m = 0; m < count - o; ++m) {
        double sum = 0.0;
        for (int k = m + 1; k <= m + o - 1; ++k)
            sum += s.p[k];
        knots.p[o + m] = sum / (o - 1);
    }
    Curve fit;
    // From here on a failure is reported as GDX_NOCONVERGE with the polyline's error as deviation,
    // and out stays empty.
    auto fail = [&](double dev) {
        *deviation = dev;
        return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
    };
    if (gdx__FitNurbCurve(GDX_FIT_GIVEN_PARMS, model, points, count, o, s.p, knots.p, 1, entry_tol, &fit.p) != 0)
        return fail(first_error);
    // Elevation raises the degree without changing the shape, so the interpolation still holds; a
    // cubic needs two rounds to reach degree 5.
    while (fit.p->degree < degree)
        if (gdx_ElevateNurbCurveDegree(0, fit.p) != 0)
            return fail(first_error);
    std::fill(errors.p, errors.p + count, 0.0);
    if (gdx__RemoveKnotsWithinTol(0, fit.p, s.p, errors.p, count, tol) != 0)
        return fail(first_error);
    // The thinned polyline lies within its own error of the samples, the curve within its
    // error of the polyline's points.
    *deviation = first_error + max_of(errors.p, count);
    out.p = fit.Release();
    return 0;
}
} // namespace

// Samples the surface along a..b, then makes up to limit passes. A pass that fits either ends the
// search or adds knots; one that fails usually adds samples for the next. When the passes run out,
// the last samples go to fallback. On success the caller owns *piece; on failure it stays null.
int gdx__FitParmCurvePiece(db_ptr surface, db_ptr parm_curve, double a, double b, int piece_class, double tol,
                           int limit, int degree, int model, gdx_nurb_curve **piece, double *deviation)
{
    *piece = nullptr;
    *deviation = 0.0;
    gdx__ModelTolGuard mspt;
    // Read before Set below changes the tolerance, since the later thresholds are scaled from this
    // value.
    const double entry = mspt.Saved();
    Work w;
    w.surface = surface;
    w.a = a;
    w.b = b;
    // Deletes the temporary converted curve on return. It has to live that long because resampling
    // and source_point keep evaluating w.source.
    struct Source {
        db_ptr handle = MDA_NULL_PTR;
        ~Source()
        {
            if (handle != MDA_NULL_PTR)
                gdx_DeleteEntityTree(0, handle);
        }
    } converted;
    w.source = parm_curve;
    if (piece_class == GDX_PIECE_STRAIGHT_DATA) {
        if (int status = gdx__ParmCurveToNurb(0, model, parm_curve, surface, a, b, &converted.handle))
            return status;
        w.source = converted.handle;
    }
    gdx_SurfRange range;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    int c = 0;
    // c is the number of control points to start with. A tolerance more than 1000 times the entry
    // value starts coarse: degree 3 gives 60 samples and 7 control points, otherwise 90 and 13.
    if (tol * 0.001 > entry) {
        w.n = 60;
        c = degree + 4;
    } else {
        w.n = 90;
        c = degree + 10;
    }
    if (int status = sample(w))
        return status;
    if (tol * 0.01 < entry)
        mspt.Set(tol * 0.01);
    const int order = degree + 1;
    // Both arrays carry over between passes, and the two given flags tell the fit which of them to
    // take as input rather than compute.
    Doubles params, knots;
    int params_given = 0, knots_given = 0;
    struct Flags {
        int *p = nullptr;
        ~Flags() { std::free(p); }
    } span_flags;
    Curve curve;
    for (int pass = 1; pass <= limit; ++pass) {
        curve.Drop();
        int status = 0;
        // Fewer than about 1.75 samples per control point count as a singular system without
        // trying the fit; for c = 7 the limit is 49 / 4 = 12. The failure branch below then raises
        // the sample count.
        if (w.n < (7 * c) / 4) {
            status = GDX_SINGULAREQS;
        } else {
            // This much smaller tolerance applies to the fit alone; the braces end it before the
            // knots are refined.
            gdx__ModelTolGuard inner;
            inner.Set(1e-5 * entry);
            status = gdx__FitNurbCurveTol(0, w.samples.p, w.n, 3, &params.p, params_given, &knots.p,
                                          knots_given && knots.p ? 1 : 0, nullptr, 0, c, order, 0.001 * entry, model,
                                          &curve.p);
        }
        if (status == 0) {
            params_given = knots_given = 1;
            knots.Drop();
            if (span_flags.p == nullptr) {
                const int m = c + degree + 1;
                span_flags.p = static_cast<int *>(std::malloc(sizeof(int) * 5 * static_cast<std::size_t>(m)));
                if (span_flags.p == nullptr)
                    return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
                // Element 0 holds the array's length and elements 1 to m, one per knot, start at
                // 2. Degree 3 with c = 7 gives m = 11 and a length of 55.
                span_flags.p[0] = 5 * m;
                for (int k = 1; k <= m; ++k)
                    span_flags.p[k] = 2;
                for (int k = m + 1; k < 5 * m; ++k)
                    span_flags.p[k] = 0;
            }
            double dev = 0.0;
            int added = 0;
            if (int rs = gdx__RefineFitKnots(0, curve.p, w.samples.p, params.p, w.n, 0.9 * tol * tol, &span_flags.p,
                                             &knots.p, &dev, &added))
                return rs;
            // No added knots means the curve is accepted. Otherwise c grows by the same number, to
            // stay in step with the new knot array that the next pass is given.
            if (added == 0) {
                *deviation = dev;
                *piece = curve.Release();
                return 0;
            }
            c += added;
            continue;
        }
        if (status == GDX_COINPNTS) {
            // On the first pass coincident points are answered with a line from the first sample
            // to the last, with the deviation left at 0. On a later pass, or if the line fails
            // too, this is an error and fallback is not tried.
            if (pass == 1) {
                const double *last = w.samples.p + 3 * (w.n - 1);
                if (gdx_MakeNurbLine(0, model, w.samples.p, last, &curve.p) == 0) {
                    *piece = curve.Release();
                    return 0;
                }
            }
            mpm_DiscardPending(0);
            return mpm_IssueMessage(0, GDX_COINPNTS, MPM_ERROR);
        }
        if (status == GDX_NOMEMORY)
            return status;
        // Any other failure: refit at new parameters over the same knots, with more
        // samples, placed in the knot spans that have none when there are such spans.
        params_given = 0;
        // Knots may still be missing after a failed first pass, which is why the fit call also
        // tests knots.p.
        knots_given = 1;
        int empty = 0;
        // Spans order - 1 to c - 1 cover the curve's parameter range. Repeated knots form no span,
        // and a sample exactly on a knot counts for neither neighbour.
        if (knots.p && params.p && c >= order)
            for (int j = order; j <= c; ++j) {
                const double k0 = knots.p[j - 1], k1 = knots.p[j];
                if (!(k1 > k0))
                    continue;
                bool inside = false;
                for (int i = 0; i < w.n && !inside; ++i)
                    inside = params.p[i] > k0 && params.p[i] < k1;
                empty += inside ? 0 : 1;
            }
        // With too few samples overall, or no empty span to aim at, the whole interval is sampled
        // again more densely, 60 becoming 105. The old params belong to the old samples and must
        // go.
        if (w.n < (7 * c) / 4 || empty == 0) {
            w.n = (7 * w.n) / 4;
            params.Drop();
            if (int rs = sample(w))
                return rs;
            continue;
        }
        // With ascending params an empty span fits between at most one pair of neighbouring
        // samples, so three new points per span is the most that can be written.
        const int grown = w.n + 3 * empty;
        Doubles ns, nt;
        if (int rs = ns.Alloc(3 * static_cast<std::size_t>(grown)))
            return rs;
        if (int rs = nt.Alloc(static_cast<std::size_t>(grown)))
            return rs;
        int out = 0;
        for (int i = 0; i < w.n; ++i) {
            std::memcpy(ns.p + 3 * out, w.samples.p + 3 * i, sizeof(double) * 3);
            nt.p[out++] = w.tparm.p[i];
            if (i + 1 == w.n)
                break;
            const double s0 = params.p[i], s1 = params.p[i + 1];
            for (int j = order; j <= c; ++j) {
                const double k0 = knots.p[j - 1], k1 = knots.p[j];
                if (!(k1 > k0) || k0 < s0 || k1 > s1)
                    continue;
                bool inside = false;
                for (int q = 0; q < w.n && !inside; ++q)
                    inside = params.p[q] > k0 && params.p[q] < k1;
                if (inside)
                    continue;
                // Rising fractions, visited span by span, keep the merged samples in order along
                // the curve.
                for (const double f : {0.2, 0.5, 0.8}) {
                    const double s = k0 + f * (k1 - k0);
                    const double t0 = w.tparm.p[i], t1 = w.tparm.p[i + 1];
                    // Maps the fit parameter linearly to the source's parameter between the two
                    // neighbours: with s from 0.2 to 0.6 and t from 1 to 3, s = 0.4 gives t = 2.
                    const double t = s1 > s0 ? t0 + (s - s0) * (t1 - t0) / (s1 - s0) : t0;
                    if (int rs = source_point(w, range, t, ns.p + 3 * out))
                        return rs;
                    nt.p[out++] = t;
                }
            }
        }
        // The old arrays move into ns and nt and are freed at the end of this pass.
        std::swap(w.samples.p, ns.p);
        std::swap(w.tparm.p, nt.p);
        w.n = out;
        params.Drop();
    }
    curve.Drop();
    Curve result;
    // Works on the samples of the last pass, including those added to fill empty spans.
    if (int status = fallback(w, tol, degree, model, entry, result, deviation))
        return status;
    *piece = result.Release();
    return 0;
}
