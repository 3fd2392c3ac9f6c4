// gdx__ExtractSubRuledSurf - the piece of a ruled surface between two new rails: the
// rails cut (whole v range), iso curves of the exact ruled NURB surface (polynomial
// rails), or rails sampled on the surface and refitted.
#include <algorithm>
#include <cmath>

#include "gcr.h"
#include "gcv_private.h"

namespace {
// The count includes both ends, so there are 300 equal steps.
constexpr int kSamples = 301;

// Decides whether both rails qualify for the NURB way; rational curves don't. A rail that can't be
// locked also answers false, which sends the piece to sampling instead of failing the call.
bool is_polynomial_rail(db_ptr rail)
{
    const int type = gdx_TypeCode(mda_GetEntityTF(rail));
    if (type == GDX_SPLINE_CURVE)
        return true;
    if (type != GDX_NURB_CURVE)
        return false;
    void *record = nullptr;
    if (mda_Lock(0, rail, &record) != 0)
        return false;
    // The flag is read out before the unlock, since the record must not be used after it.
    const bool polynomial = static_cast<const gdx_nurb_curve *>(record)->rational == 0;
    mda_Unlock(0, rail);
    return polynomial;
}

// Way 2: a stored NURB copy of a rail, reversed when asked, cut to the u range.
int nurb_rail(db_ptr rail, int model, double tol, bool reverse, bool whole_u, double u0, double u1,
              gcv__SubSurfaceCall &call, db_ptr *out)
{
    db_ptr copy = MDA_NULL_PTR;
    int status = gdx_TypeCode(mda_GetEntityTF(rail)) == GDX_NURB_CURVE
                     ? gdx_CopyEntity(0, model, rail, &copy)
                     : gdx_ConvertCurveToNurbCurve(GDX_CONV_STORE, rail, model, tol, 3, 10, &copy);
    if (status != 0)
        return status;
    call.Temporary(copy);
    // The reversal comes before the cut, so u0 and u1 can then be applied to this rail just as to
    // the other one.
    if (reverse)
        if ((status = gdx_ReverseCurve(0, copy)))
            return status;
    // For the full u range the copy itself is the rail; it is already registered with call, so it
    // must not be registered again.
    if (whole_u) {
        *out = copy;
        return 0;
    }
    gdx_CurveRange r;
    if ((status = gdx_GetCurveRange(0, copy, r)))
        return status;
    // u is a fraction of the rail's length in its own parameters: on a range of 2 to 6, u0 = 0.25
    // and u1 = 0.5 cut from 3 to 4.
    const double L = r[1] - r[0];
    if ((status = gdx__ConvertTrimCurve(GDX_CONV_STORE, copy, r[0] + u0 * L, r[0] + u1 * L, 1, model, out)))
        return status;
    call.Temporary(*out);
    return 0;
}

// The work arrays of the sampled way, allocated once per call.
struct SampleWork {
    gdx__Scratch<double> p, errors, knots, X;
    int Alloc()
    {
        if (int status = p.Alloc(kSamples))
            return status;
        if (int status = errors.Alloc(kSamples))
            return status;
        // The least-squares fit needs m + 4 knots. With all 301 samples kept m is 300 / 3 = 100,
        // so at most 104 are used; raising kSamples means raising this size too.
        if (int status = knots.Alloc(108))
            return status;
        return X.Alloc(3 * kSamples);
    }
};

// Way 3: the rail of the surface at v, sampled at 301 points from u0 to u1 and refitted.
int sampled_rail(db_ptr surface, int model, double u0, double u1, double v, const gdx_SurfRange range, double tol,
                 double local_tol, db_ptr origin, SampleWork &work, db_ptr *out)
{
    const double period = range[1] - range[0];
    // A piece with u1 not above u0 runs through the seam. Over a range of 0 to 1, u0 = 0.75 and u1
    // = 0.25 give a delta of 0.5.
    const double delta = u1 > u0 ? u1 - u0 : u1 - u0 + period;
    double *p = work.p.get(), *X = work.X.get(), *errors = work.errors.get();
    int kept = 0;
    for (int i = 0; i < kSamples; ++i) {
        // u is where the surface is evaluated and drops by a period past the seam; s is the
        // sample's place along the piece and keeps rising from 0 to 1, as the fit's parameters
        // have to.
        double u = u0 + i * delta / (kSamples - 1), s = static_cast<double>(i) / (kSamples - 1);
        if (u > range[1])
            u -= period;
        // The last sample is set outright, so that rounding in the step can't leave the rail short
        // of u1 or its parameter off 1.
        if (i == kSamples - 1) {
            u = u1;
            s = 1.0;
        }
        double x[3];
        if (int status = gdx_EvalSurfPoint(0, surface, u, v, x))
            return status;
        // A sample within the tolerance of the last one kept is dropped, but the last
        // sample stands in for a last kept one other than the first.
        const bool near = kept > 0 && mth_Distance(3, x, X + 3 * (kept - 1)) <= local_tol;
        if (near && !(i == kSamples - 1))
            continue;
        // The last sample is stored whatever its distance, replacing its near neighbour unless
        // that is the first sample. So kept ends at 2 or more, and the last point is the surface
        // point at u1.
        if (near && kept > 1)
            --kept;
        p[kept] = s;
        std::copy(x, x + 3, X + 3 * kept);
        ++kept;
    }
    const int n = kept;
    gdx_nurb_curve *curve = nullptr;
    int status = 0;
    if (n <= 2) {
        // Every sample within the tolerance of the first: the rail is a point.
        double mean[3];
        for (int k = 0; k < 3; ++k)
            mean[k] = 0.5 * (X[k] + X[3 * (n - 1) + k]);
        if ((status = gdx_MakeNurbPoint(GDX_CONV_STORE, model, mean, out)))
            return status;
        return mda_SetEntityOrigPtr(1, *out, origin);
    }
    // Short lists are fitted without the sample parameters. Order 4 needs at least four control
    // points, so three points take order 3.
    if (n <= 12) {
        status = gdx__FitNurbCurve(0, model, X, n, n == 3 ? 3 : 4, nullptr, nullptr, 1, local_tol, &curve);
    } else {
        // A cubic least-squares fit with a third as many control points as points, its
        // interior knots placed between the sample parameters.
        const int m = (n - 1) / 3;
        double *knots = work.knots.get();
        // Four equal knots at each end clamp the cubic to the parameters 0 and 1. With n = 13, the
        // smallest count here, m is 4 and these eight are all the knots.
        for (int k = 0; k < 4; ++k) {
            knots[k] = 0.0;
            knots[m + k] = 1.0;
        }
        // Spreads the m - 4 interior knots evenly over the samples. With n = 16, m is 5 and the
        // one knot has x = 16 / 2 = 8, so j = 8, f = 0 and the knot is p[7]. Because x exceeds 3
        // and stays below n, j - 1 and j are valid indices.
        for (int k = 1; k <= m - 4; ++k) {
            const double x = static_cast<double>(k) * n / (m - 3);
            const int j = static_cast<int>(std::floor(x));
            const double f = x - j;
            knots[3 + k] = (1.0 - f) * p[j - 1] + f * p[j];
        }
        double *params_ptr = p, *knots_ptr = knots;
        status = gdx__FitNurbCurveTol(0, X, n, 3, &params_ptr, 1, &knots_ptr, 1, nullptr, 0, m, 4, local_tol, model,
                                      &curve);
        if (status == 0) {
            gdx_NurbCurveEval ev;
            // The array is shared by both rails, so values from the first rail must be cleared.
            // The loop then measures the interior points only; the first and last errors stay 0.
            std::fill(errors, errors + n, 0.0);
            status = gdx__InitNurbCurveEval(curve, &ev);
            for (int i = 1; status == 0 && i + 1 < n; ++i) {
                double c[3];
                if ((status = gdx__NurbCurveEvalPoint(&ev, 0, p[i], c)) == 0)
                    errors[i] = mth_Distance(3, c, X + 3 * i);
            }
            // The fit was held to the tight local_tol; the removal now thins the knots against the
            // looser 0.6 * tol, starting from the errors already spent at each sample.
            if (status == 0)
                status = gdx__RemoveKnotsWithinTol(0, curve, p, errors, n, 0.6 * tol);
        }
    }
    // A curve can exist even though status is set, when the evaluation or the knot removal failed
    // after a good fit, so it has to be freed here.
    if (status != 0) {
        if (curve != nullptr)
            mda_FreeMem(0, curve);
        // The fitters return some of their codes unissued.
        return status == GDX_NOMEMORY ? status : mpm_IssueMessage(0, status, MPM_ERROR);
    }
    mda_SetOrigPtr(1, curve, origin);
    if ((status = mda_AddEntity(MDA_ADD_BACKPTRS, curve, out))) {
        mda_FreeMem(0, curve);
        return status;
    }
    return 0;
}
} // namespace

// Makes two new rails and builds a ruled surface between them. The three ways differ only in how
// they get the rails; each leaves them in first and second, and the code after the branches is
// common. *reparametrized stays 1 whichever way is taken.
int gdx__ExtractSubRuledSurf(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                             double tol, int *reparametrized, db_ptr *result)
{
    if (reparametrized != nullptr)
        *reparametrized = 1;
    gcv__SubSurfaceCall call("gdx__ExtractSubRuledSurf", 498, result);
    void *record = nullptr;
    if (int status = call.Lock(surface, &record))
        return status;
    const auto *rec = static_cast<const gdx_ruled_surf *>(record);
    const db_ptr origin = rec->header.origin;
    double local_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    gdx_SurfRange range;
    int u_closed = 0, v_closed = 0;
    if (int status = gdx_GetSurfaceRange(0, surface, range))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status =
            gcv__CheckSubParms(surface, GCV_SUB_IN_RANGE | GCV_SUB_WRAP, u_closed, range[0], range[1], &u0, &u1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gcv__CheckSubParms(surface, GCV_SUB_IN_RANGE, 0, range[2], range[3], &v0, &v1))
        return call.Finish(status, flags, MDA_NULL_PTR);
    gdx_CurveRange F, S;
    if (int status = gdx_GetCurveRange(0, rec->first_curve, F))
        return call.Finish(status, flags, MDA_NULL_PTR);
    if (int status = gdx_GetCurveRange(0, rec->second_curve, S))
        return call.Finish(status, flags, MDA_NULL_PTR);
    const double Lf = F[1] - F[0], Ls = S[1] - S[0];
    // A reversed surface pairs the end of the first curve with the start of the second, so u on
    // the first rail is measured from its end.
    const bool reversed = rec->end_flag != 0;

    auto composite_like = [](db_ptr rail) {
        const int type = gdx_TypeCode(mda_GetEntityTF(rail));
        return type == GDX_POLYLINE || type == GDX_COMP_CURVE || type == GDX_OFFSET_CURVE;
    };
    // Sampling is the fallback. A polyline, composite or offset rail always takes it, even over
    // the whole v range; otherwise the exact cut is preferred, and the NURB way serves a partial v
    // range between two polynomial rails.
    int way = 3;
    if (!composite_like(rec->first_curve) && !composite_like(rec->second_curve)) {
        if (v0 == range[2] && v1 == range[3])
            way = 1;
        else if (is_polynomial_rail(rec->first_curve) && is_polynomial_rail(rec->second_curve))
            way = 2;
    }

    db_ptr first = MDA_NULL_PTR, second = MDA_NULL_PTR;
    int status = 0;
    if (way == 1) {
        // For a reversed first rail on 0 to 10, u0 = 0.2 and u1 = 0.5 give a cut from 8 back to 5,
        // with 0 instead of 1 as the argument after the bounds. The new rail then runs in the
        // direction of u, like the second.
        status = reversed ? gdx__ConvertTrimCurve(GDX_CONV_STORE, rec->first_curve, F[0] + (1.0 - u0) * Lf,
                                                  F[0] + (1.0 - u1) * Lf, 0, model, &first)
                          : gdx__ConvertTrimCurve(GDX_CONV_STORE, rec->first_curve, F[0] + u0 * Lf, F[0] + u1 * Lf,
                                                  1, model, &first);
        call.Temporary(first);
        if (status == 0)
            status =
                gdx__ConvertTrimCurve(GDX_CONV_STORE, rec->second_curve, S[0] + u0 * Ls, S[0] + u1 * Ls, 1, model,
                                      &second);
        call.Temporary(second);
    } else if (way == 2) {
        const bool whole_u = u0 == range[0] && u1 == range[1];
        status = nurb_rail(rec->first_curve, model, local_tol, reversed, whole_u, u0, u1, call, &first);
        if (status == 0)
            status = nurb_rail(rec->second_curve, model, local_tol, false, whole_u, u0, u1, call, &second);
        db_ptr W = MDA_NULL_PTR;
        void *ra = nullptr, *rb = nullptr;
        mda_LockGuard la, lb;
        // The chain stops at the first failure, so the surface is built only while both rail
        // records are locked.
        if (status == 0 && (status = la.Lock(0, first, &ra)) == 0 && (status = lb.Lock(0, second, &rb)) == 0)
            status = gdx__RuledNurbSurfFromCurves(GDX_CONV_STORE, model, static_cast<const gdx_nurb_curve *>(ra),
                                                  static_cast<const gdx_nurb_curve *>(rb), local_tol, &W);
        // The releases run on failure too and take the status so far as an argument; the locks go
        // in the reverse of the order they were taken.
        status = lb.Release(status, 0, "gdx__ExtractSubRuledSurf", 498);
        status = la.Release(status, 0, "gdx__ExtractSubRuledSurf", 498);
        call.Temporary(W);
        // The whole iso curves of W: its u already runs over the cut rails only.
        if (status == 0 && v0 != range[2]) {
            status = gdx_ExtractIsoCurve(GDX_CONV_STORE, W, model, v0, 0.0, 10, reinterpret_cast<void **>(&first));
            call.Temporary(first);
        }
        if (status == 0 && v1 != range[3]) {
            status = gdx_ExtractIsoCurve(GDX_CONV_STORE, W, model, v1, 0.0, 10, reinterpret_cast<void **>(&second));
            call.Temporary(second);
        }
    } else {
        // Sampling and fitting get at most a hundredth of the caller's tolerance: a tol of 0.01
        // caps local_tol at 0.0001, leaving room for the knot removal.
        local_tol = std::min(local_tol, tol * 0.01);
        SampleWork work;
        status = work.Alloc();
        if (status == 0)
            status = sampled_rail(surface, model, u0, u1, v0, range, tol, local_tol, origin, work, &first);
        call.Temporary(first);
        if (status == 0)
            status = sampled_rail(surface, model, u0, u1, v1, range, tol, local_tol, origin, work, &second);
        call.Temporary(second);
    }
    if (status != 0)
        return call.Finish(status, flags, MDA_NULL_PTR);
    // The || stops at the first failure and leaves its code in status; the second rail is then not
    // touched.
    if ((status = mda_SetEntityOrigPtr(1, first, origin)) || (status = mda_SetEntityOrigPtr(1, second, origin)))
        return call.Finish(status, flags, MDA_NULL_PTR);
    db_ptr piece = MDA_NULL_PTR;
    status = gcr_RuledSurf(0, origin, 0, first, second, model, &piece);
    return call.Finish(status, flags, piece);
}
