// gdx__ExtractSubSurface - the piece of a surface over a parameter rectangle: one
// extractor per surface type.
#include "gcv_private.h"

// Dispatches on the type code read from the surface's handle and passes the parameter rectangle
// unchanged to the extractor for that type, whose status becomes the return value. The outputs get
// their defaults before the dispatch, so an unsupported type leaves a null piece and a
// reparametrized flag of 1. Range checks on u and v are not made here. The tolerance reaches just
// the ruled and offset extractors.
int gdx__ExtractSubSurface(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                           double tol, int *reparametrized, db_ptr *result)
{
    // Both outputs are required here, although the sphere, spline and torus extractors accept a
    // null reparametrized pointer.
    if (result == nullptr || reparametrized == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *result = MDA_NULL_PTR;
    *reparametrized = 1;
    switch (gdx_TypeCode(mda_GetEntityTF(surface))) {
    case GDX_NURB_SURF:
        return gdx__ExtractSubNurbSurf(flags, surface, model, u0, u1, v0, v1, reparametrized, result);
    case GDX_SPLINE_SURF:
        return gdx__ExtractSubSplineSurf(flags, surface, model, u0, u1, v0, v1, reparametrized, result);
    case GDX_RULED_SURF:
        return gdx__ExtractSubRuledSurf(flags, surface, model, u0, u1, v0, v1, tol, reparametrized, result);
    case GDX_REV_SURF:
        return gdx__ExtractSubRevSurf(flags, surface, model, u0, u1, v0, v1, reparametrized, result);
    case GDX_EXT_SURF:
        return gdx__ExtractSubExtSurf(flags, surface, model, u0, u1, v0, v1, reparametrized, result);
    case GDX_PLANE:
        return gdx__ExtractSubPlaneSurf(flags, surface, model, u0, u1, v0, v1, reparametrized, result);
    // Cylinder and cone share one extractor, which receives no type code and has to tell them
    // apart from the surface itself.
    case GDX_CYLINDER:
    case GDX_CONE:
        return gdx__ExtractSubConeCylSurf(flags, surface, model, u0, u1, v0, v1, reparametrized, result);
    case GDX_SPHERE:
        return gdx__ExtractSubSphereSurf(flags, surface, model, u0, u1, v0, v1, reparametrized, result);
    case GDX_TORUS:
        return gdx__ExtractSubTorusSurf(flags, surface, model, u0, u1, v0, v1, reparametrized, result);
    case GDX_OFFSET_SURF:
        return gdx__ExtractSubOffsetSurf(flags, surface, model, u0, u1, v0, v1, tol, reparametrized, result);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    }
}
