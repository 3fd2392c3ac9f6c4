// gdx__SurfPointsByEvaluator - the points of the analytic, ruled and revolved surfaces:
// each type's derivative evaluator at order 0.
#include "gdx_swept_private.h"

// Gives each analytic, ruled or revolved type a point function with the common signature that the
// dispatch by type calls. Each one only names its evaluator, so parameter rules and errors are
// those of the evaluator.
int gdx__PlaneSurfPoint(int flags, const gdx_plane *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalPlane, flags, rec, u, v, point);
}

int gdx__CylinderSurfPoint(int flags, const gdx_cylinder *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalCylinder, flags, rec, u, v, point);
}

int gdx__ConeSurfPoint(int flags, const gdx_cone *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalCone, flags, rec, u, v, point);
}

int gdx__SphereSurfPoint(int flags, const gdx_sphere *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalSphere, flags, rec, u, v, point);
}

int gdx__TorusSurfPoint(int flags, const gdx_torus *rec, double u, double v, double point[3])
{
    // For major radius 3 and minor radius 1, u = v = 0 gives a ring radius of 4, so the point is
    // the center plus 4 times ref_vec; at order 0 only this entry of the derivative table is
    // stored.
    return gdx__PointByEvaluator(gdx__EvalTorus, flags, rec, u, v, point);
}

int gdx__RuledSurfPoint(int flags, const gdx_ruled_surf *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalRuledSurf, flags, rec, u, v, point);
}

int gdx__RevSurfPoint(int flags, const gdx_rev_surf *rec, double u, double v, double point[3])
{
    return gdx__PointByEvaluator(gdx__EvalRevSurf, flags, rec, u, v, point);
}
