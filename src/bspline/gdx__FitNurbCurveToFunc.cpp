// gdx__FitNurbCurveToFunc - a stored non-rational NURB curve of a given degree fitted
// within a tolerance to a curve known only by an evaluation function.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bsp_private.h"
#include "gcv.h"
#include "gpj.h"
#include "mth.h"

namespace {

struct FreeRecord {
    void operator()(gdx_nurb_curve *rec) const { mda_FreeMem(0, rec); }
};
using Record = std::unique_ptr<gdx_nurb_curve, FreeRecord>;

struct FreeMalloc {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Owned = std::unique_ptr<T[], FreeMalloc>;

// The sample set of gdx__SampleFuncForFit, freed on every path.
struct SampleSet {
    int count = 0, closed = 0, planar = 0, line = 0;
    double length = 0.0;
    double *points = nullptr, *params = nullptr, *errors = nullptr;
    SampleSet() = default;
    SampleSet(const SampleSet &) = delete;
    ~SampleSet()
    {
        std::free(points);
        std::free(params);
        std::free(errors);
    }
    const double *Point(int i) const { return points + 3 * static_cast<std::size_t>(i); }
};

// What the fit has to keep to, for the final check.
struct FitContext {
    gdx_CurveEvalFunc fn;
    double t0, t1;
    int degree;
    double tol, ptol;
    int model;
};

// The fit of a short curve (length at most 10 tol) to its few samples, on [0, 1].
int FitShort(const FitContext &cx, const SampleSet &set, gdx_nurb_curve **out)
{
    const int d = cx.degree, n = set.count;
    double *params = set.params;
    if (n <= d + 2) {
        const int order = n <= d + 1 ? n : d + 1;
        double knots[2 * (5 + 1) + 1];
        int k = 0;
        for (int i = 0; i < order; ++i)
            knots[k++] = 0.0;
        if (n == d + 2) {
            double sum = 0.0;
            for (int i = 1; i <= d; ++i)
                sum += params[i];
            knots[k++] = sum / d;
        }
        for (int i = 0; i < order; ++i)
            knots[k++] = 1.0;
        return gdx__FitNurbCurve(GDX_FIT_GIVEN_PARMS, cx.model, set.points, n, order, params, knots, 2, cx.ptol, out);
    }
    double *knots = nullptr;
    return gdx__LsqFitNurbCurve(GDX_FIT_AVERAGED_KNOTS, set.points, n, 3, &params, 1, &knots, -1, d + 2, d + 1,
                                cx.ptol, cx.model, out);
}

// Makes the curve tangent-continuous at each joint the rebuild left (an interior knot
// of multiplicity d or more), and records in errors what each move used up. joints[k]
// is the index of the data point on the k-th joint.
void RepairJoints(const FitContext &cx, gdx_nurb_curve *c, const int *joints, int njoints, double *errors, int count)
{
    const int d = cx.degree;
    const double *U = c->knots;
    double *P = c->ctrl_pts;
    const double tol = cx.tol;
    int k = 0;
    for (int i = d + 1; i < c->num_of_knots && U[i] < cx.t1; ++i) {
        int m = 1;
        while (i + m < c->num_of_knots && U[i + m] == U[i])
            ++m;
        if (m >= d && k < njoints && i >= 2) {
            const int s = i;
            double *A = P + 4 * (s - 2), *J = P + 4 * (s - 1), *B = P + 4 * s;
            double dir[3], Ap[3], Bp[3], t = 0.0;
            for (int c3 = 0; c3 < 3; ++c3)
                dir[c3] = 0.5 * (B[c3] - A[c3]);
            mth_ProjectPntLine(0x2, J, dir, A, Ap, &t);
            mth_ProjectPntLine(0x2, J, dir, B, Bp, &t);
            const double dA = mth_Distance(3, A, Ap), dB = mth_Distance(3, B, Bp);
            const int j = joints[k];
            auto set_around = [&](double before, double after) {
                for (int q = j - 2; q < j; ++q)
                    if (q >= 0)
                        errors[q] = before;
                for (int q = j + 1; q <= j + 2; ++q)
                    if (q < count)
                        errors[q] = after;
            };
            double Jn[3] = {J[0], J[1], J[2]};
            if (dA <= tol && dB <= tol) {
                set_around(0.4 * dA, 0.4 * dB);
            } else {
                double v[3];
                if (dA >= dB)
                    mth_Sub(3, A, Ap, v);
                else
                    mth_Sub(3, B, Bp, v);
                const double len = std::sqrt(mth_Dot(3, v, v));
                for (int c3 = 0; c3 < 3; ++c3) {
                    const double shift = len > 0.0 ? 0.5 * tol * v[c3] / len : 0.0;
                    Ap[c3] += shift;
                    Jn[c3] += shift;
                    Bp[c3] += shift;
                }
                errors[j] = 0.5 * tol;
                set_around(0.4 * std::fabs(dA - 0.5 * tol), 0.4 * std::fabs(dB - 0.5 * tol));
            }
            for (int c3 = 0; c3 < 3; ++c3) {
                A[c3] = Ap[c3];
                J[c3] = Jn[c3];
                B[c3] = Bp[c3];
            }
            ++k;
        }
        i += m - 1;
    }
}

// The general construction: a reduced polyline through the samples, rebuilt span by span
// as an interpolating curve of degree d, made tangent-continuous at its joints (unless
// repair is false), thinned by knot removal and mapped onto [0, 1].
int FitGeneral(const FitContext &cx, const SampleSet &set, bool repair, gdx_nurb_curve **out)
{
    *out = nullptr;
    const int d = cx.degree, n = set.count;
    // The polyline through the samples, thinned within 50 tol.
    Owned<double> pknots(bsp__AllocDoubles(static_cast<std::size_t>(n) + 2));
    Owned<double> errors(bsp__AllocDoubles(static_cast<std::size_t>(n)));
    if (!pknots || !errors)
        return bsp__NoMemory();
    pknots[0] = cx.t0;
    std::memcpy(pknots.get() + 1, set.params, sizeof(double) * static_cast<std::size_t>(n));
    pknots[n + 1] = cx.t1;
    std::memcpy(errors.get(), set.errors, sizeof(double) * static_cast<std::size_t>(n));
    gdx_nurb_curve *raw = nullptr;
    if (int rc = gdx__FitNurbCurve(GDX_FIT_GIVEN_PARMS, cx.model, set.points, n, 2, set.params, pknots.get(), 2,
                                   cx.ptol, &raw))
        return rc;
    Record poly(raw);
    if (int rc = gdx__RemoveKnotsWithinTol(0, poly.get(), set.params, errors.get(), n, 50.0 * cx.tol))
        return rc;

    // The rebuild: for each span (a, b] of the reduced polyline the samples inside it (or
    // d new evaluations where it holds d samples or fewer), knots averaged over each
    // window of d parameters, then d copies of b and the sample at b.
    const int nbreaks = poly->num_of_knots - 2; // the polyline's knots t0 ... t1 less the doubled ends
    const std::size_t room = static_cast<std::size_t>(nbreaks) * (d + 1) + n + 2;
    Owned<double> pts(bsp__AllocDoubles(3 * room));
    Owned<double> prm(bsp__AllocDoubles(room));
    Owned<double> knots(bsp__AllocDoubles(room + d + 2));
    Owned<int> joints(static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(nbreaks + 1))));
    if (!pts || !prm || !knots || !joints)
        return bsp__NoMemory();
    int np = 0, nk = 0, njoints = 0;
    auto add = [&](const double *p, double t) {
        std::memcpy(pts.get() + 3 * static_cast<std::size_t>(np), p, 3 * sizeof(double));
        prm[np++] = t;
    };
    add(set.Point(0), cx.t0);
    for (int i = 0; i <= d; ++i)
        knots[nk++] = cx.t0;
    const double *PU = poly->knots;
    double a = cx.t0;
    int next = 1; // the first sample beyond a
    for (int kb = 2; kb < poly->num_of_knots; ++kb) {
        const double b = PU[kb];
        if (b <= a)
            continue;
        // Samples in (a, b]: next ... last.
        int last = next;
        while (last + 1 < n && set.params[last + 1] <= b)
            ++last;
        const int j = last - next + 1;
        const int first_new = np;
        if (j > d) {
            for (int q = next; q < last; ++q)
                add(set.Point(q), set.params[q]);
        } else {
            double vals[2 * 5 + 2];
            int nv = 0;
            vals[nv++] = a;
            for (int q = next; q < last; ++q)
                vals[nv++] = set.params[q];
            vals[nv++] = b;
            for (int split = 0; split < d - j + 1; ++split) {
                int g = 0;
                for (int q = 1; q + 1 < nv; ++q)
                    if (vals[q + 1] - vals[q] > vals[g + 1] - vals[g])
                        g = q;
                std::memmove(vals + g + 2, vals + g + 1, sizeof(double) * static_cast<std::size_t>(nv - g - 1));
                vals[g + 1] = 0.5 * (vals[g] + vals[g + 2]);
                ++nv;
            }
            for (int q = 1; q + 1 < nv; ++q) {
                double f[6] = {};
                if (int rc = cx.fn(vals[q], 0, f))
                    return rc;
                add(f, vals[q]);
            }
        }
        const int s = np - first_new;
        for (int w = 0; w + d <= s; ++w) {
            double sum = 0.0;
            for (int q = 0; q < d; ++q)
                sum += prm[first_new + w + q];
            knots[nk++] = sum / d;
        }
        for (int q = 0; q < d; ++q)
            knots[nk++] = b;
        joints[njoints++] = np;
        add(set.Point(last), b);
        a = b;
        next = last + 1;
        if (b >= cx.t1)
            break;
    }
    knots[nk++] = cx.t1;
    --njoints; // the last one is the end of the curve
    poly.reset();
    if (nk != np + d + 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = gdx__FitNurbCurve(GDX_FIT_GIVEN_PARMS, cx.model, pts.get(), np, d + 1, prm.get(), knots.get(), 2,
                                   cx.ptol, &raw))
        return rc;
    Record curve(raw);

    // Joints and closed ends, then the final thinning within 0.6 tol.
    Owned<double> used(bsp__AllocDoubles(static_cast<std::size_t>(np)));
    if (!used)
        return bsp__NoMemory();
    std::fill(used.get(), used.get() + np, 0.0);
    if (repair)
        RepairJoints(cx, curve.get(), joints.get(), njoints, used.get(), np);
    if (set.closed && np >= 4) {
        double f0[6] = {}, f1[6] = {};
        if (int rc = cx.fn(cx.t0, 1, f0))
            return rc;
        if (int rc = cx.fn(cx.t1, 1, f1))
            return rc;
        double u0[3], u1[3], dir[3];
        mth_Normalize(3, f0 + 3, u0);
        mth_Normalize(3, f1 + 3, u1);
        for (int c3 = 0; c3 < 3; ++c3)
            dir[c3] = 0.5 * (u0[c3] + u1[c3]);
        double *P = curve->ctrl_pts;
        const int N = curve->num_of_ctrl_pts;
        double foot[3], t = 0.0;
        mth_ProjectPntLine(0x2, P, dir, P + 4, foot, &t);
        used[1] = 0.3 * mth_Distance(3, P + 4, foot);
        std::memcpy(P + 4, foot, sizeof foot);
        mth_ProjectPntLine(0x2, P + 4 * (N - 1), dir, P + 4 * (N - 2), foot, &t);
        used[np - 2] = 0.3 * mth_Distance(3, P + 4 * (N - 2), foot);
        std::memcpy(P + 4 * (N - 2), foot, sizeof foot);
    }
    if (int rc = gdx__RemoveKnotsWithinTol(0, curve.get(), prm.get(), used.get(), np, 0.6 * cx.tol))
        return rc;
    if (cx.t0 != 0.0 || cx.t1 != 1.0)
        if (int rc = gdx__ReparmNurbCurveKnots(0, curve.get(), 0.0, 1.0))
            return rc;
    *out = curve.release();
    return 0;
}

// The distance from x to the segment [a, b].
double SegmentDistance(const double *a, const double *b, const double *x)
{
    double ab[3], ax[3];
    mth_Sub(3, b, a, ab);
    mth_Sub(3, x, a, ax);
    const double dd = mth_Dot(3, ab, ab);
    const double s = dd > 0.0 ? std::clamp(mth_Dot(3, ax, ab) / dd, 0.0, 1.0) : 0.0;
    double foot[3];
    for (int c3 = 0; c3 < 3; ++c3)
        foot[c3] = a[c3] + s * ab[c3];
    return mth_Distance(3, foot, x);
}

// Whether the curve (on [0, 1]) stays within tol of the function. A point or a line is
// measured against 57 evenly spaced function points. A fitted curve is measured at every
// sample parameter and at the thirds between neighbours (which the rebuild's midpoint
// splits never meet), at 24 stations where the function turns sharply between them,
// first at the matching curve parameter; where that is too far, the
// function point must lie within tol of the curve near that parameter and the curve
// point within tol of the function polyline near it (so that a curve bridging a gap in
// the function is not taken for a fit).
int WithinTol(const FitContext &cx, const SampleSet &set, const gdx_nurb_curve *c, bool straight, bool *ok)
{
    *ok = false;
    const double scale = 1.0 / (cx.t1 - cx.t0);
    if (straight) {
        const double *a = c->ctrl_pts, *b = c->ctrl_pts + 4 * (c->num_of_ctrl_pts - 1);
        for (int i = 0; i <= 56; ++i) {
            double f[6] = {};
            if (int rc = cx.fn(i == 56 ? cx.t1 : cx.t0 + (cx.t1 - cx.t0) * i / 56.0, 0, f))
                return rc;
            if (!(SegmentDistance(a, b, f) <= cx.tol))
                return 0;
        }
        *ok = true;
        return 0;
    }
    // Data parameters in the function's own terms (the few-sample case keeps positions).
    const bool positions = set.errors == nullptr;
    auto tparm = [&](int i) { return positions ? cx.t0 + set.params[i] * (cx.t1 - cx.t0) : set.params[i]; };
    constexpr int kPieces = 48;
    // One station t of sample interval i: *pass false when it is out of tol.
    auto station = [&](int i, double t, bool *pass) {
        *pass = false;
        double f[6] = {};
        if (int rc = cx.fn(t, 0, f))
            return rc;
        const double s = std::clamp((t - cx.t0) * scale, 0.0, 1.0);
        double C[1][3] = {};
        if (int rc = gdx__EvalNurbCurve(0, c, s, 0, C))
            return rc;
        if (mth_Distance(3, C[0], f) <= cx.tol) {
            *pass = true;
            return 0;
        }
        // Near the matching parameter: between the neighbouring samples.
        const double ta = tparm(std::max(i - 1, 0)), tb = tparm(std::min(i + 2, set.count - 1));
        const double lo = (ta - cx.t0) * scale, hi = (tb - cx.t0) * scale;
        double ts = s, foot[3] = {C[0][0], C[0][1], C[0][2]};
        gdx__ProjectPointNurbCurve(0, c, f, s, 12, 1e-3 * cx.tol, 1e-6, &ts, foot);
        if (!(mth_Distance(3, foot, f) <= cx.tol) || ts < lo - 1e-12 || ts > hi + 1e-12)
            return 0;
        double best = 1e300, from[6] = {}, to[6] = {};
        for (int k = 0; k <= kPieces; ++k) {
            if (int rc = cx.fn(k == kPieces ? tb : ta + (tb - ta) * k / kPieces, 0, to))
                return rc;
            if (k > 0)
                best = std::min(best, SegmentDistance(from, to, C[0]));
            std::memcpy(from, to, sizeof from);
        }
        *pass = best <= cx.tol;
        return 0;
    };
    // Thirds of each interval, and 24 stations where the function turns by more than
    // about 18 degrees across it (a corner the sampling did not resolve).
    double cur[6] = {}, nxt[6] = {};
    if (int rc = cx.fn(tparm(0), 1, cur))
        return rc;
    for (int i = 0; i < set.count; ++i) {
        int parts = 1;
        if (i + 1 < set.count) {
            if (int rc = cx.fn(tparm(i + 1), 1, nxt))
                return rc;
            parts = mth_CosAngle(cur + 3, nxt + 3, 3) < 0.95 ? 24 : 3;
        }
        for (int q = 0; q < parts; ++q) {
            const double t = q == 0 ? tparm(i) : tparm(i) + (tparm(i + 1) - tparm(i)) * q / parts;
            bool pass = false;
            if (int rc = station(i, t, &pass))
                return rc;
            if (!pass)
                return 0;
        }
        std::memcpy(cur, nxt, sizeof cur);
    }
    *ok = true;
    return 0;
}

} // namespace

int gdx__FitNurbCurveToFunc(int flags, int model, gdx_CurveEvalFunc fn, double t0, double t1, int degree, double tol,
                            double point_tol, int parameter_mode, db_ptr *curve)
{
    if (curve != nullptr)
        *curve = MDA_NULL_PTR;
    if (degree < 2 || degree > 5 || fn == nullptr || curve == nullptr || parameter_mode != 1 ||
        !std::isfinite(tol) || !(tol > 0.0) || !std::isfinite(t0) || !std::isfinite(t1) || !(t0 < t1))
        return GDX_BADDATA;
    point_tol = std::min(tol, point_tol);
    const FitContext cx{fn, t0, t1, degree, tol, point_tol, model};
    SampleSet set;
    if (int rc = gdx__SampleFuncForFit(0, fn, t0, t1, degree, tol, point_tol, parameter_mode, &set.count, &set.points,
                                       &set.params, &set.length, &set.closed, &set.planar, &set.line, &set.errors))
        return rc;
    gdx_nurb_curve *raw = nullptr;
    Record rec;
    bool straight = false;
    if (set.length == 0.0) {
        if (int rc = gdx_MakeNurbPoint(0, model, set.Point(0), &raw))
            return rc;
        rec.reset(raw);
        straight = true;
    } else if (set.length <= point_tol || set.line) {
        if (int rc = gdx_MakeNurbLine(0, model, set.Point(0), set.Point(set.count - 1), &raw))
            return rc;
        rec.reset(raw);
        straight = true;
    } else if (set.length <= 10.0 * tol) {
        if (int rc = FitShort(cx, set, &raw))
            return rc;
        rec.reset(raw);
    } else {
        if (int rc = FitGeneral(cx, set, true, &raw))
            return rc;
        rec.reset(raw);
    }
    bool ok = false;
    if (int rc = WithinTol(cx, set, rec.get(), straight, &ok))
        return rc;
    if (!ok && !straight && set.errors != nullptr) {
        // The tangent repair at the joints can move the curve further than tol: without
        // it the joints stay where the interpolation put them.
        rec.reset();
        if (int rc = FitGeneral(cx, set, false, &raw))
            return rc;
        rec.reset(raw);
        if (int rc = WithinTol(cx, set, rec.get(), straight, &ok))
            return rc;
    }
    if (!ok)
        return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
    if (int rc = mda_AddEntity(flags, rec.get(), curve))
        return rc;
    rec.release();
    return 0;
}
