// gcv__FinishCompCurve - the derived fields of a composite curve made by the extractions:
// closure, joint continuity and plane.
#include "gcv_private.h"

// Derives the closure, continuity and plane fields by evaluating the composite itself. A failing
// step returns at once, so fields set by earlier steps keep their new values.
int gcv__FinishCompCurve(gdx_comp_curve *rec, double tol)
{
    gdx_CurveRange range;
    if (const int status = gdx__CompCurveRange(0, rec, range))
        return status;
    double ends[2][3];
    if (const int status = gdx__EvalCompCurve(0, rec, range[0], 0, &ends[0]))
        return status;
    // The end point is taken with GDX_LEFT_U because the curve lies only to the left of the
    // range's end.
    if (const int status = gdx__EvalCompCurve(GDX_LEFT_U, rec, range[1], 0, &ends[1]))
        return status;
    // A gap of exactly tol still counts as closed.
    rec->closed = mth_Distance(3, ends[0], ends[1]) <= tol ? 1 : 0;

    const gdx_ContTolerances cont = {tol, gdx__Tol(&gdx_TolRecord::TANGENT_TOL),
                                     gdx__Tol(&gdx_TolRecord::CURVATURE_TOL),
                                     gdx__Tol(&gdx_TolRecord::DERIVATIVE_TOL)};
    int order = 0;
    if (const int status = gdx__CompCurveJointContinuity(0, rec, &cont, &order))
        return status;
    rec->continuity = static_cast<char>(order);

    int planar = 0;
    int xy_planar = 0;
    double d = 0.0;
    double normal[3] = {0.0, 0.0, 0.0};
    // The results go through int locals because the record keeps these flags as chars.
    if (const int status =
            gdx__GetCurvePlane(0, rec, gdx__Tol(&gdx_TolRecord::COPLANAR_TOL), &planar, &xy_planar, &d, normal))
        return status;
    rec->planar = static_cast<char>(planar);
    rec->xy_planar = static_cast<char>(xy_planar);
    for (int k = 0; k < 3; ++k)
        rec->plane_normal[k] = normal[k];
    return 0;
}
