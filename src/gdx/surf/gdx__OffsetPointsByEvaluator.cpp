// gdx__OffsetPointsByEvaluator - the offset points of the analytic, ruled, revolved and
// offset bases: each type's derivative evaluator to the first partials, then the offset.
#include "gdx_offset_private.h"

// Binds each base type to its derivative evaluator and to the mode that decides how a short normal
// is handled. The modes differ in gdx__OffsetFromPartials: the analytic one keeps a cross product
// below the tolerance at its own length, so the point moves by d times that length. The
// unit-partials mode normalises both partials before crossing them, and the plain mode drops a
// short normal, leaving the base point.
int gdx__OffsetPointPlane(int flags, const gdx_plane *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalPlane, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}

int gdx__OffsetPointCylinder(int flags, const gdx_cylinder *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalCylinder, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}

int gdx__OffsetPointCone(int flags, const gdx_cone *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalCone, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}

int gdx__OffsetPointSphere(int flags, const gdx_sphere *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalSphere, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}

int gdx__OffsetPointTorus(int flags, const gdx_torus *rec, double d, double u, double v, double point[3])
{
    // With both radii 2 and u at pi, the ring radius 2 + 2 cos u is 0, so the v partial and the
    // normal vanish and the point is not displaced.
    return gdx__OffsetPointByEvaluator(gdx__EvalTorus, GDX__OFFSET_ANALYTIC, flags, rec, d, u, v, point);
}

int gdx__OffsetPointRuledSurf(int flags, const gdx_ruled_surf *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalRuledSurf, GDX__OFFSET_UNIT_PARTIALS, flags, rec, d, u, v, point);
}

int gdx__OffsetPointRevSurf(int flags, const gdx_rev_surf *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalRevSurf, GDX__OFFSET_PLAIN, flags, rec, d, u, v, point);
}

int gdx__OffsetPointOffsetSurf(int flags, const gdx_offset_surf *rec, double d, double u, double v, double point[3])
{
    return gdx__OffsetPointByEvaluator(gdx__EvalOffsetSurfDerivs, GDX__OFFSET_PLAIN, flags, rec, d, u, v, point);
}
