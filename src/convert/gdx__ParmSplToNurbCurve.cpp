// gdx__ParmSplToNurbCurve - the NURB curve of a spline curve: one Bezier piece per
// polynomial segment.
#include <cstring>

#include "bsp.h"
#include "gcv_private.h"

namespace {
// 1 when the record can be read as a spline curve of degree 1 ... 30.
int SplineConsistent(const gdx_spline_curve *rec)
{
    // The null test comes first because the rest reads through rec. The degree limit also keeps
    // the fixed pw array of the conversion, GDX_MAX_DEG + 1 long, large enough.
    if (rec == nullptr || rec->nsegs < 1 || rec->degree < 1 || rec->degree > GDX_MAX_DEG ||
        rec->order != rec->degree + 1 || rec->t == nullptr || rec->xyz_coefs == nullptr)
        return 0;
    // The negated comparison turns away equal, falling and NaN breakpoints alike, so each segment
    // length used later is positive. It reads t[nsegs], so t must hold nsegs + 1 values.
    for (int i = 0; i < rec->nsegs; ++i)
        if (!(rec->t[i] < rec->t[i + 1]) || rec->xyz_coefs[i] == nullptr)
            return 0;
    return 1;
}
} // namespace

int gdx__ParmSplToNurbCurve(int flags, int model, const gdx_spline_curve *rec, double /*tol*/, void *out)
{
    if (!SplineConsistent(rec) || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int p = rec->degree;
    const int s = rec->nsegs;
    // Neighbouring pieces share their joint point, so each segment adds p points to the first one.
    // A cubic with 2 segments has 3 * 2 + 1 = 7 points and 7 + 3 + 1 = 11 knots.
    const int num_pts = p * s + 1;
    const int num_knots = num_pts + p + 1;

    gcv__Matrix basis;
    {
        double **rows = nullptr;
        if (const int status = gdx__BasisConvMatrix(GDX_POWER_TO_BEZIER, p + 1, &rows))
            return status;
        basis.reset(rows);
    }

    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_CURVE), &raw))
        return status;
    // The holder takes the record before the knots and points are allocated, so the status returns
    // below need no clean-up of their own.
    gcv__Record<void> result(raw);
    auto *nurb = static_cast<gdx_nurb_curve *>(raw);
    nurb->type = GDX_NURB_GENERAL;
    nurb->degree = p;
    nurb->order = p + 1;
    nurb->num_of_ctrl_pts = num_pts;
    nurb->num_of_knots = num_knots;
    if (const int status = mda_AllocMem(0, nurb, static_cast<int32_t>(sizeof(double) * num_knots), &nurb->knots))
        return status;
    if (const int status = mda_AllocMem(0, nurb, static_cast<int32_t>(sizeof(double) * 4 * num_pts), &nurb->ctrl_pts))
        return status;
    if (rec->xy_planar) {
        nurb->planar = 1;
        nurb->xy_planar = 1;
        nurb->plane_normal[2] = 1.0;
    }

    // Knots: the ends order-fold, every interior breakpoint degree-fold.
    double *U = nurb->knots;
    // A cubic with breakpoints 0, 2, 5 gets 0 0 0 0 2 2 2 5 5 5 5, which fills exactly the 11
    // knots allocated.
    int at = 0;
    for (int k = 0; k <= p; ++k)
        U[at++] = rec->t[0];
    for (int i = 1; i < s; ++i)
        for (int k = 0; k < p; ++k)
            U[at++] = rec->t[i];
    for (int k = 0; k <= p; ++k)
        U[at++] = rec->t[s];
    nurb->bounds[0] = rec->t[0];
    nurb->bounds[1] = rec->t[s];

    // Control points: the Bezier points of the segments scaled to the unit interval.
    double **N = basis.get();
    double pw[GDX_MAX_DEG + 1];
    for (int i = 0; i < s; ++i) {
        // The coefficients apply to the distance from t[i]. Multiplying the k-th by the k-th power
        // of the segment length restates them on 0 to 1: the line a + b * x over a length of 2
        // becomes a + 2b * u, with Bezier points a and a + 2b.
        gcv__Powers(rec->t[i + 1] - rec->t[i], p, pw);
        const double *coef = rec->xyz_coefs[i];
        for (int j = 0; j <= p; ++j) {
            // Coefficients lie axis by axis, p + 1 to each, so the y coefficient of power 2 in a
            // cubic is coef[6]. Bezier point j depends on powers up to j only, hence the bound of
            // the inner loop.
            double b[3] = {0.0, 0.0, 0.0};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k <= j; ++k)
                    b[c] += N[j][k] * coef[c * (p + 1) + k] * pw[k];
            // The last point of one segment and the first of the next fall in the same slot: in a
            // cubic, i = 0, j = 3 and i = 1, j = 0 both give point 3. The second visit averages
            // the two values, so segments must be handled in rising order.
            double *P = nurb->ctrl_pts + 4 * (i * p + j);
            if (j == 0 && i > 0)
                for (int c = 0; c < 3; ++c)
                    P[c] = 0.5 * (P[c] + b[c]);
            else
                for (int c = 0; c < 3; ++c)
                    P[c] = b[c];
            P[3] = 1.0;
        }
    }

    // Joints where the segments are smoother than the knots say lose their knots.
    int removed = 0;
    // Knots go before the planar and closed tests, so those judge the curve that is handed out.
    if (const int status = gdx__RemoveNurbCurveKnots(0, nurb, 10.0 * gdx__Tol(&gdx_TolRecord::ZERO_TOL), &removed))
        return status;
    if (!rec->xy_planar)
        if (const int status = gdx__SetNurbCurvePlanar(0, nurb, gdx__Tol(&gdx_TolRecord::COPLANAR_TOL)))
            return status;
    if (const int status = gdx__SetNurbCurveClosed(0, nurb, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL)))
        return status;
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
