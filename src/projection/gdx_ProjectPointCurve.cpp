// gdx_ProjectPointCurve - point projection onto any curve: closed forms, a sampled start, Newton and bracketed refinement.
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <vector>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "gpj.h"
#include "gpj_private.h"
#include "mda.h"

namespace {

// Finds the nearest point of a curve to P, working in the normalised parameter from 0 to 1 and
// comparing squared distances. The entry function hands conics, arcs and trimmed curves to their
// own routines and runs other types through Projector, repeating the pass while it fails to
// converge, up to limit times. A pass takes a given or sampled start, runs Newton from it and,
// where that does not settle the matter, scans a bracket between samples ever more finely. Sample
// fills points_ and parms_ and FromSamples reads them, so Sample must run first.
double Dist2(const double a[3], const double b[3])
{
    double s = 0.0;
    for (int c = 0; c < 3; ++c)
        s += (a[c] - b[c]) * (a[c] - b[c]);
    return s;
}

// Frees the approximation workspace when Sample returns with open set. It starts false, so a
// workspace whose creation failed is not freed.
struct Guard {
    bool open = false;
    ~Guard()
    {
        if (open)
            gdx_FreeApproxWorkspace();
    }
};

// A point of the curve with its normalised parameter and squared distance to P.
struct Foot {
    double t = 0.0;
    double point[3] = {0.0, 0.0, 0.0};
    double d2 = DBL_MAX;
};

class Projector {
public:
    // Copies the range but keeps P as a pointer, so the caller's array must outlive the projector.
    Projector(db_ptr curve, int type, int degree, int closed, const gdx_CurveRange range, const double P[3],
              int limit)
        : curve_(curve), type_(type), degree_(degree), closed_(closed), P_(P), limit_(limit)
    {
        range_[0] = range[0];
        range_[1] = range[1];
        const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
        tol2_ = tol * tol;
    }

    // One pass from the normalised start t (search: from the samples). *result holds the
    // answer; returns 0, GDX_NOCONVERGE or a service's code.
    int Pass(bool search, int attempt, double t, Foot *result)
    {
        int J = 0, left = 0, right = 0;
        Foot cur;
        if (!search) {
            cur.t = std::clamp(t, 0.0, 1.0);
        } else {
            if (int status = Sample(true, attempt, &J))
                return status;
            bool done = false;
            if (int status = FromSamples(&cur, &left, &right, &done))
                return status;
            if (done || cur.d2 < tol2_) {
                *result = cur;
                return 0;
            }
        }
        // Newton from the start.
        Foot newton;
        int ns = 0;
        if (int status = Newton(cur, &newton, &ns))
            return status;
        // A positive ns means Newton converged. That is enough after a search, but a caller's
        // start may lead to a foot that is only locally nearest, so without a search the samples
        // are still consulted.
        if (newton.d2 < tol2_ || (ns > 0 && search)) {
            *result = newton;
            return 0;
        }
        // Refinement inside a bracket of samples.
        Foot best = newton;
        // FromSamples overwrites best with the start found among the samples. The Newton foot
        // stays in newton and competes again at the head of the loop.
        if (!search) {
            if (int status = Sample(false, attempt, &J))
                return status;
            bool done = false;
            if (int status = FromSamples(&best, &left, &right, &done))
                return status;
            if (done) {
                *result = best;
                return 0;
            }
        }
        const int M = static_cast<int>(parms_.size());
        // One sample of margin on each side, cut at the array ends: left 3 and right 4 give the
        // bracket from parms_[2] to parms_[5].
        double lo = left == 0 ? parms_[0] : parms_[left - 1];
        double hi = right >= M - 1 ? parms_[M - 1] : parms_[right + 1];
        const double converge = gdx__Tol(&gdx_TolRecord::CONVERGE_TOL);
        for (int k = 0;;) {
            if (newton.d2 < best.d2)
                best = newton;
            J *= 2;
            const double step = (hi - lo) / J;
            double new_lo = best.t, new_hi = hi, scan_best = DBL_MAX;
            for (int i = 0; i < J; ++i) {
                Foot f;
                f.t = std::min(lo + i * step, hi);
                if (int status = Eval(&f))
                    return status;
                if (f.d2 <= tol2_) {
                    *result = f;
                    return 0;
                }
                // With new_lo still at 0.40, a better point at 0.45 leaves new_lo 0.45 and new_hi
                // 0.40. The pair can thus be reversed, which is why it is sorted after the scan.
                if (f.d2 < best.d2) {
                    best = f;
                    new_hi = new_lo;
                    new_lo = f.t;
                } else if (f.d2 < scan_best) {
                    // No improvement on best, but the nearest such point of this scan so far: the
                    // next round looks one step to each side of it.
                    scan_best = f.d2;
                    new_lo = f.t - step;
                    new_hi = f.t + step;
                }
            }
            if (int status = Newton(best, &newton, &ns))
                return status;
            lo = std::max(0.0, std::min(new_lo, new_hi) - step);
            hi = std::min(1.0, std::max(new_lo, new_hi) + step);
            // The last Newton result is always measured (Newton writes its foot), so the
            // final choice below never compares with a stale distance.
            if (++k >= limit_ || newton.d2 <= tol2_ || ns > 0 || step <= converge)
                break;
        }
        *result = best.d2 <= newton.d2 ? best : newton;
        if (result->d2 <= tol2_ || ns > 0)
            return 0;
        return AtOpenEnd(*result) ? 0 : GDX_NOCONVERGE;
    }

private:
    // Whether f is the end of an open curve beyond which P lies: the distance grows
    // into the curve, so the end is the nearest point although no perpendicular foot
    // exists there.
    bool AtOpenEnd(const Foot &f) const
    {
        if (closed_ || (f.t != 0.0 && f.t != 1.0))
            return false;
        double D[2][3];
        if (gdx_EvalCurveDerivs(GDX_NORMALISED, curve_, f.t, 1, D) != 0)
            return false;
        // Half the derivative of the squared distance. For a curve leaving (0,0,0) with derivative
        // (1,0,0) and P at (-2,0,0), the slope at t = 0 is 1 * 2 = 2, so the end is accepted.
        const double slope = D[1][0] * (D[0][0] - P_[0]) + D[1][1] * (D[0][1] - P_[1]) + D[1][2] * (D[0][2] - P_[2]);
        return f.t == 0.0 ? slope >= 0.0 : slope <= 0.0;
    }

    int Eval(Foot *f) const
    {
        double D[1][3];
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curve_, f->t, 0, D))
            return status;
        std::copy(D[0], D[0] + 3, f->point);
        f->d2 = Dist2(P_, f->point);
        return 0;
    }

    // The return value carries only an evaluation error. Whether the iteration converged is told
    // by *ns, positive for yes, so callers must look at both.
    int Newton(const Foot &start, Foot *out, int *ns) const
    {
        *out = start;
        if (start.d2 <= tol2_) {
            // Only when a search landed exactly on the tolerance.
            *ns = 1;
            return Eval(out);
        }
        *ns = gdx__NewtonProjectPointCurve(GDX_PROJ_NORMALISED, curve_, closed_, range_, P_, start.t, limit_,
                                           gdx__Tol(&gdx_TolRecord::PNT_PROJ_TOL),
                                           gdx__Tol(&gdx_TolRecord::ANGLE_TOL), &out->t, out->point);
        out->d2 = Dist2(P_, out->point);
        return 0;
    }

    // The samples of the curve's linear approximation with their normalised parameters.
    int Sample(bool initial, int attempt, int *J)
    {
        const int base = degree_ < 1 ? 1 : degree_ == 1 ? 4 : 2 * degree_;
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        Guard guard;
        if (int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 500, 300, 0, &desc))
            return status;
        guard.open = true;
        if (int status = gdx_SetApproxAuxFlag(0))
            return status;
        if (int status = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
            return status;
        int status = 0;
        // The first sampling grows with the attempt: a closed cubic has base 6 and gets J = 6 * 1
        // * 2 + 1 = 13, then 25 on the second attempt.
        if (initial) {
            *J = base * attempt * 2 + (closed_ ? 1 : 0);
            // Here the count is per segment, in the other branch for the whole curve. Degree 1
            // needs only the two ends of a segment, yet J keeps its larger value for the later
            // scan.
            if (type_ == GDX_NURB_CURVE || type_ == GDX_SPLINE_CURVE || degree_ == 1) {
                status = gdx_SetApproxMethod(GDX_NUM_OF_POINTS_PER_SEG);
                if (status == 0)
                    status = gdx_SetApproxTolerance(0.0);
                if (status == 0)
                    status = gdx_SetApproxPntsPerSeg(degree_ == 1 ? 2 : std::max(*J, 2));
            } else {
                status = gdx_SetApproxMethod(GDX_NUM_OF_POINTS);
                if (status == 0)
                    status = gdx_SetApproxNumPnts(std::max(*J, 2));
            }
        } else {
            *J = base + (closed_ ? 1 : 0);
            status = gdx_SetApproxMethod(GDX_NUM_OF_POINTS_PER_SEG);
            if (status == 0)
                status = gdx_SetApproxTolerance(0.0);
            if (status == 0)
                status = gdx_SetApproxPntsPerSeg(std::max(*J, 2));
        }
        if (status == 0)
            status = gdx__ApproxCurveEntity(0, curve_);
        if (status)
            return status;
        // The samples must be copied out before returning, since the guard then frees the
        // workspace that holds them.
        const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
        const int M = ws->num_points;
        if (M < 1 || ws->parms == nullptr)
            return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
        try {
            points_.resize(M);
            parms_.resize(M);
        } catch (...) {
            // Freed by hand before the message is issued; open is then cleared so that the guard
            // does not free a second time.
            gdx_FreeApproxWorkspace();
            guard.open = false;
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
        for (int i = 0; i < M; ++i) {
            std::copy(ws->points[i], ws->points[i] + 3, points_[i].begin());
            parms_[i] = ws->parms[i][0];
        }
        return 0;
    }

    // The start from the current samples; *done when the samples alone decide (one
    // sample, or a closed curve collapsed to a point).
    int FromSamples(Foot *f, int *left, int *right, bool *done)
    {
        const int M = static_cast<int>(parms_.size());
        *done = false;
        if (M == 1) {
            f->t = parms_[0];
            std::copy(points_[0].begin(), points_[0].end(), f->point);
            f->d2 = Dist2(P_, f->point);
            *done = true;
            return 0;
        }
        // The test stops at the first neighbours farther apart than the tolerance. If there are
        // none, parameter 0 stands for the whole curve.
        if (closed_) {
            bool collapsed = true;
            for (int i = 1; i < M && collapsed; ++i)
                collapsed = Dist2(points_[i - 1].data(), points_[i].data()) <= tol2_;
            if (collapsed) {
                f->t = 0.0;
                std::copy(points_[0].begin(), points_[0].end(), f->point);
                f->d2 = Dist2(P_, f->point);
                *done = true;
                return 0;
            }
        }
        // The cast below reads the vector as rows of three doubles, which holds only if std::array
        // adds no padding.
        static_assert(sizeof(std::array<double, 3>) == 3 * sizeof(double));
        return gdx__ProjectPointCurveStart(P_, curve_, degree_, closed_, M,
                                           reinterpret_cast<const double(*)[3]>(points_.data()), parms_.data(), left,
                                           right, &f->t, &f->d2, f->point);
    }

    db_ptr curve_;
    int type_, degree_, closed_;
    const double *P_;
    int limit_;
    double range_[2];
    double tol2_;
    std::vector<std::array<double, 3>> points_;
    std::vector<double> parms_;
};

} // namespace

// t and *out_t are normalised with GDX_PROJ_NORMALISED and in the curve's own range otherwise.
// limit goes to Newton and also bounds the refinement rounds and the passes. When the passes end
// in GDX_NOCONVERGE the outputs still receive the last foot; on their other errors the outputs
// stay untouched.
int gdx_ProjectPointCurve(int flags, db_ptr curve, const double P[3], double t, int limit, double out_point[3],
                          double *out_t)
{
    if (P == nullptr || out_point == nullptr || out_t == nullptr || limit < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_CurveRange range;
    if (int status = gdx_GetCurveRange(0, curve, range))
        return status;
    const int type = mda_TFType(mda_GetEntityTF(curve));
    // These routines take no start, so t is ignored for them.
    switch (type) {
    case GDX_CONIC:
        return gdx__ProjectPointInfiniteConic(flags, curve, P, limit, out_point, out_t);
    case GDX_ARC:
        return gdx__ProjectPointArc(flags, curve, P, out_point, out_t);
    case GDX_TRIM_CURVE:
        return gdx__ProjectPointTrimCurve(flags, curve, P, limit, out_point, out_t);
    default:
        break;
    }
    int closed = 0;
    if (!(flags & GDX_PROJ_OPEN))
        if (int status = gdx_IsCurveClosed(0, curve, &closed))
            return status;
    int degree = 0;
    if (int status = gdx_GetCurveDegree(0, curve, &degree))
        return status;

    Projector projector(curve, type, degree, closed, range, P, limit);
    const bool normalised = (flags & GDX_PROJ_NORMALISED) != 0;
    const double start = normalised ? t : gdx__ProjNorm(t, range[0], range[1]);
    bool search = (flags & GDX_PROJ_SEARCH) != 0;
    int status = 0;
    Foot result;
    // Only GDX_NOCONVERGE leads to another pass. Limit 3 allows three passes, and from the second
    // on the given start is dropped for a search.
    for (int attempt = 1;; ++attempt) {
        // A NaN would pass through std::clamp unchanged, so a start that is not finite becomes 0.
        status = projector.Pass(search, attempt, std::isfinite(start) ? start : 0.0, &result);
        if (status != GDX_NOCONVERGE || attempt + 1 > limit)
            break;
        search = true;
    }
    if (status != 0 && status != GDX_NOCONVERGE)
        return status;
    std::copy(result.point, result.point + 3, out_point);
    const double s = result.t <= GDX_NORM_LOW ? 0.0 : result.t >= GDX_NORM_HIGH ? 1.0 : result.t;
    *out_t = normalised ? s : gdx__ProjDenorm(s, range[0], range[1]);
    return status;
}
