// gdx__ConvertRuledSurfToNurbSurf - the NURB form of a ruled surface: its rails as NURB
// curves (a collapsed rail as a point curve of the other's shape), ruled in v.
#include "gcv_private.h"

namespace {

// A rail in NURB form, which may be made a private copy and reversed.
struct Rail : gcv__NurbCurveUse {
    // A private copy that may be changed.
    int Own(int model)
    {
        if (owned)
            return 0;
        gdx_nurb_curve *copy = nullptr;
        if (const int status = gdx__CopyNurbCurveRecord(0, model, rec, &copy))
            return status;
        owned.reset(copy);
        rec = copy;
        return lock.Release(0);
    }
    int Reverse(int model)
    {
        if (const int status = Own(model))
            return status;
        gdx_nurb_curve *r = owned.get();
        return gdx__ReverseNurbArrays(r->knots, r->num_of_knots, r->degree, r->ctrl_pts, r->num_of_ctrl_pts, 4,
                                      nullptr, 0, r->bounds);
    }
};

// The point curve of the other rail's shape at the middle of the collapsed rail.
int PointLike(db_ptr collapsed, const gdx_nurb_curve *shape, int model, gcv__Record<gdx_nurb_curve> &out)
{
    gdx_CurveRange range;
    if (const int status = gdx_GetCurveRange(0, collapsed, range))
        return status;
    double P[1][3];
    if (const int status = gdx_EvalCurveDerivs(0, collapsed, 0.5 * (range[0] + range[1]), 0, P))
        return status;
    gdx_nurb_curve *copy = nullptr;
    if (const int status = gdx__CopyNurbCurveRecord(0, model, shape, &copy))
        return status;
    out.reset(copy);
    return gdx_MakeNurbPoint(GDX_CONV_REWRITE, model, P[0], &copy);
}

} // namespace

int gdx__ConvertRuledSurfToNurbSurf(int flags, const gdx_ruled_surf *rec, int model, double tol, int limit,
                                    void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double t = std::min(gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), tol);
    int second_point = 0, first_point = 0;
    if (const int status = gdx__IsCurveDegenerate(0, rec->second_curve, t, &second_point))
        return status;
    if (!second_point)
        if (const int status = gdx__IsCurveDegenerate(0, rec->first_curve, t, &first_point))
            return status;
    Rail first, second;
    gcv__Record<gdx_nurb_curve> point;
    const gdx_nurb_curve *a = nullptr, *b = nullptr;
    if (second_point) {
        if (const int status = first.Get(rec->first_curve, model, tol, limit))
            return status;
        if (const int status = PointLike(rec->second_curve, first.rec, model, point))
            return status;
        a = first.rec;
        b = point.get();
    } else {
        if (const int status = second.Get(rec->second_curve, model, tol, limit))
            return status;
        if (rec->end_flag)
            if (const int status = second.Reverse(model))
                return status;
        if (first_point) {
            if (const int status = PointLike(rec->first_curve, second.rec, model, point))
                return status;
            a = point.get();
        } else {
            if (const int status = first.Get(rec->first_curve, model, tol, limit))
                return status;
            a = first.rec;
        }
        b = second.rec;
    }
    gdx_nurb_surf *surf = nullptr;
    if (const int status = gdx__RuledNurbSurfFromCurves(0, model, a, b, tol, &surf))
        return status;
    gcv__Record<void> record(surf);
    return gcv__HandBack(flags, record, rec->header.origin, out);
}
