// gdx__ConvertOffsetToNurbCurve - an offset curve in NURB form: the planar offset of its
// base's NURB form over the offset's range.
#include <cmath>

#include "gcv_private.h"
#include "gpj.h"

namespace {
constexpr const char *kSourceName = "gdx__ConvertOffsetToNurbCurve";
constexpr int kCleanupLine = 201;
constexpr int kSamplesPerSpan = 8;

// The parameter of the point of the NURB record nearest to x: the nearest of a few
// samples per knot span, then the Newton inversion from there (its best point is taken
// whatever its status).
double nearest_parameter(const gdx_nurb_curve *rec, const double x[3])
{
    const double lo = rec->knots[rec->degree];
    const double hi = rec->knots[rec->num_of_ctrl_pts];
    const int spans = gdx__CountKnotSpans(0, rec->num_of_knots, rec->degree, rec->knots, rec->bounds);
    const int n = kSamplesPerSpan * std::max(spans, 1);
    double best_t = lo;
    double best = HUGE_VAL;
    for (int i = 0; i <= n; ++i) {
        const double t = lo + (hi - lo) * i / n;
        double p[1][3];
        if (gdx__EvalNurbCurve(0, rec, t, 0, p) != 0)
            continue;
        const double d = mth_Distance(3, p[0], x);
        if (d < best) {
            best = d;
            best_t = t;
        }
    }
    double t = best_t;
    double foot[3];
    gdx__ProjectPointNurbCurve(0, rec, x, best_t, 10, gdx__Tol(&gdx_TolRecord::PNT_PROJ_TOL),
                               gdx__Tol(&gdx_TolRecord::ANGLE_TOL), &t, foot);
    return t;
}

// The offset of the NURB piece of base over [a, b].
int offset_piece(int flags, const gdx_offset_curve *rec, const gdx_nurb_curve *base, int model, double a, double b,
                 double tol, int limit, void *out)
{
    const gdx_nurb_curve *input = base;
    gcv__Record<void> piece;
    const double ktol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    if (a > base->knots[base->degree] + ktol || b < base->knots[base->num_of_ctrl_pts] - ktol) {
        void *raw = nullptr;
        if (const int status = gdx_ExtractNurbSubCurve(0, model, base, a, b, tol, &raw))
            return status;
        piece.reset(raw);
        input = static_cast<const gdx_nurb_curve *>(raw);
    }
    if (const int status =
            gdx__OffsetNurbCurveToNurb(flags, input, model, rec->plane_normal, rec->off_distance, tol, limit, out))
        return status;
    return gcv__SetResultOrigin(flags, out, rec->header.origin);
}
} // namespace

int gdx__ConvertOffsetToNurbCurve(int flags, const gdx_offset_curve *rec, int model, double tol, int limit,
                                  void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (gdx_TypeCode(mda_GetEntityTF(rec->curve)) == GDX_NURB_CURVE) {
        // The stored base is only read: the offset's range is cut from it.
        void *raw = nullptr;
        mda_LockGuard lock;
        if (const int status = lock.Lock(0, rec->curve, &raw))
            return status;
        const int status = offset_piece(flags, rec, static_cast<const gdx_nurb_curve *>(raw), model, rec->t0, rec->t1,
                                        tol, limit, out);
        return lock.Release(status, 0, kSourceName, kCleanupLine);
    }
    db_ptr temp = MDA_NULL_PTR;
    if (const int status = gdx_ConvertCurveToNurbCurve(GDX_CONV_STORE, rec->curve, model, tol, 3, limit, &temp))
        return status;
    double ends[2][3];
    int status = gdx_EvalCurveDerivs(0, rec->curve, rec->t0, 0, &ends[0]);
    if (status == 0)
        status = gdx_EvalCurveDerivs(0, rec->curve, rec->t1, 0, &ends[1]);
    int closed = 0;
    if (status == 0)
        status = gdx_IsCurveClosed(0, temp, &closed);
    if (status == 0) {
        void *raw = nullptr;
        mda_LockGuard lock;
        if ((status = lock.Lock(0, temp, &raw)) == 0) {
            const auto *nurb = static_cast<const gdx_nurb_curve *>(raw);
            const double ta = nearest_parameter(nurb, ends[0]);
            const double tb = nearest_parameter(nurb, ends[1]);
            double a = ta;
            double b = tb;
            if (closed) {
                // An end that lands on the seam keeps the bound it had.
                const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
                a = std::fabs(ta - nurb->bounds[1]) >= zero ? ta : nurb->bounds[0];
                b = std::fabs(tb - nurb->bounds[0]) >= zero ? tb : nurb->bounds[1];
            }
            status = offset_piece(flags, rec, nurb, model, a, b, tol, limit, out);
            status = lock.Release(status, 0, kSourceName, kCleanupLine);
        }
    }
    if (gdx_DeleteEntityTree(0, temp) != 0) {
        if (status == 0) {
            if (flags & GDX_CONV_STORE)
                gdx_DeleteEntityTree(0, *static_cast<db_ptr *>(out));
            else
                gdx__FreeEntityRecordTree(0, *static_cast<void **>(out));
        }
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, kSourceName, kCleanupLine);
    }
    return status;
}
