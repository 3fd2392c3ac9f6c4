// gdx__SetNurbSurfClosed - the closed-in-u and closed-in-v flags of a NURB surface from
// the boundary curves of its range.
#include "bsp_private.h"
#include "mth.h"

namespace {
struct CurveGuard {
    gdx_nurb_curve *curve = nullptr;
    ~CurveGuard()
    {
        if (curve != nullptr)
            mda_FreeMem(0, curve);
    }
};

// Whether the boundary curves at the two ends of one direction's range coincide.
// fixed_u: the curves run along v at u = the u range ends.
int closed_in(gdx_nurb_surf *rec, int model, bool fixed_u, double tol, char *closed)
{
    const double *fixed = fixed_u ? rec->u_bounds : rec->v_bounds;
    const double *run = fixed_u ? rec->v_bounds : rec->u_bounds;
    // The ranges are taken inside the domains (a range given as the outer knots of an
    // unclamped direction means the whole domain).
    const int fp = fixed_u ? rec->u_degree : rec->v_degree;
    const double *FK = fixed_u ? rec->u_knots : rec->v_knots;
    const int FN = fixed_u ? rec->num_of_u_ctrl_pts : rec->num_of_v_ctrl_pts;
    const int rp = fixed_u ? rec->v_degree : rec->u_degree;
    const double *RK = fixed_u ? rec->v_knots : rec->u_knots;
    const int RN = fixed_u ? rec->num_of_v_ctrl_pts : rec->num_of_u_ctrl_pts;
    auto inside = [](double x, double lo, double hi) { return x < lo ? lo : x > hi ? hi : x; };
    const double ends[2] = {inside(fixed[0], FK[fp], FK[FN]), inside(fixed[1], FK[fp], FK[FN])};
    const double range[2] = {inside(run[0], RK[rp], RK[RN]), inside(run[1], RK[rp], RK[RN])};

    CurveGuard curves[2];
    for (int s = 0; s < 2; ++s) {
        if (int rc = gdx_NurbSurfIsoCurve(fixed_u ? GDX_ISO_FIXED_U : 0, rec, model, ends[s], &curves[s].curve))
            return rc;
        const gdx_nurb_curve *c = curves[s].curve;
        const double domain[2] = {c->knots[c->degree], c->knots[c->num_of_knots - c->order]};
        if (mth_FirstDiff(2, range, domain) >= 0) {
            gdx_nurb_curve *cut = nullptr;
            if (int rc = gdx_ExtractNurbSubCurve(0, model, c, range[0], range[1], tol, &cut))
                return rc;
            mda_FreeMem(0, curves[s].curve);
            curves[s].curve = cut;
        }
    }
    *closed = static_cast<char>(gdx__NurbCurvesEqual(GDX_EQUAL_SKIP_KNOTS, curves[0].curve, curves[1].curve, tol));
    return 0;
}
} // namespace

int gdx__SetNurbSurfClosed(int, gdx_nurb_surf *rec, double tol)
{
    if (int rc = bsp__CheckSurf(rec))
        return rc;
    const int model = bsp__RecordModel(rec);
    if (int rc = closed_in(rec, model, true, tol, &rec->u_closed))
        return rc;
    return closed_in(rec, model, false, tol, &rec->v_closed);
}
