// gcv__ConvertNurbSurfByFormCode - runs the converter of one NURB surface form.
#include "gcv_private.h"

// Passes a NURB surface to the converter that matches a form code the caller has already chosen.
// The switch tests no geometry, so whether the surface really has that form is left to the
// converter, whose status is returned unchanged.
int gcv__ConvertNurbSurfByFormCode(int flags, int form, db_ptr surface, int model, void *out)
{
    switch (form) {
    case GDX_NSURF_PLANE:
        return gdx__ConvertNurbToPlane(flags, model, surface, out);
    case GDX_NSURF_CYLINDER:
        return gdx__ConvertNurbToCylinder(flags, model, surface, out);
    case GDX_NSURF_CONE:
        return gdx__ConvertNurbToCone(flags, model, surface, out);
    case GDX_NSURF_SPHERE:
        return gdx__ConvertNurbToSphere(flags, model, surface, out);
    case GDX_NSURF_TORUS:
        return gdx__ConvertNurbToTorus(flags, model, surface, out);
    case GDX_NSURF_REVOLVED:
        return gdx__ConvertNurbToRevSurf(flags, model, surface, out);
    case GDX_NSURF_EXTRUDED:
        return gdx__ConvertNurbToExtSurf(flags, model, surface, out);
    case GDX_NSURF_RULED:
        return gdx__ConvertNurbToRuledSurf(flags, model, surface, out);
    case GDX_NSURF_SPLINE_DATA:
        return gdx__ConvertNurbToSplineSurfDb(flags, model, surface, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL),
                                              out);
    // A code without a converter is reported as an error, and out is not written.
    default:
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    }
}
