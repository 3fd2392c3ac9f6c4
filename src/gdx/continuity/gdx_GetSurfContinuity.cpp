// gdx_GetSurfContinuity - the continuity orders of any surface in u and in v.
#include <algorithm>

#include "gdx_cont_private.h"

namespace {
// Finds a surface's continuity orders in u and v by switching on its entity type. NURB and spline
// surfaces go to their own scans, ruled, revolved and extruded ones take their u order from
// gdx_GetCurveContinuity on the curves they are built from, and the analytic types get constants.
// A failing status from a curve is passed up at once, and an unlisted type issues
// GDX_INVALIDENTITYTYPE with both outputs left unwritten.
constexpr const char *kName = "gdx_GetSurfContinuity";

// A ruled surface is as smooth in u as the rougher of its rails, and straight in v.
int gdx__RuledSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int *u_order, int *v_order)
{
    return gdx__ScanLocked<const gdx_ruled_surf>(surface, kName, [&](const gdx_ruled_surf *rec) {
        // The rails' orders go into locals first, so a failure on either rail leaves u_order and
        // v_order unwritten. Rails of order 2 and 0 give a u order of 0.
        int first = -1, second = -1;
        if (const int status = gdx_GetCurveContinuity(flags, rec->first_curve, tol, &first))
            return status;
        if (const int status = gdx_GetCurveContinuity(flags, rec->second_curve, tol, &second))
            return status;
        *u_order = std::min(first, second);
        *v_order = 1;
        return 0;
    });
}

// Revolved and extruded surfaces follow their generatrix in u; in v they are circles (2)
// and lines (1).
template <class R>
int SweptSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int v, int *u_order, int *v_order)
{
    return gdx__ScanLocked<const R>(surface, kName, [&](const R *rec) {
        // The generatrix writes straight into u_order, while v_order is set only once that call
        // has succeeded.
        if (const int status = gdx_GetCurveContinuity(flags, rec->gen_curve, tol, u_order))
            return status;
        *v_order = v;
        return 0;
    });
}
int gdx__RevSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int *u_order, int *v_order)
{
    return SweptSurfContinuity<gdx_rev_surf>(flags, surface, tol, 2, u_order, v_order);
}
int gdx__ExtSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int *u_order, int *v_order)
{
    return SweptSurfContinuity<gdx_ext_surf>(flags, surface, tol, 1, u_order, v_order);
}

int Fixed(int u, int v, int *u_order, int *v_order)
{
    *u_order = u;
    *v_order = v;
    return 0;
}
} // namespace

int gdx_GetSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int *u_order, int *v_order)
{
    switch (gdx_TypeCode(mda_GetEntityTF(surface))) {
    case GDX_NURB_SURF:
        return gdx__NurbSurfContinuity(flags, surface, tol, u_order, v_order);
    case GDX_SPLINE_SURF:
        return gdx__SplineSurfContinuity(flags, surface, tol, u_order, v_order);
    case GDX_RULED_SURF:
        return gdx__RuledSurfContinuity(flags, surface, tol, u_order, v_order);
    case GDX_REV_SURF:
        return gdx__RevSurfContinuity(flags, surface, tol, u_order, v_order);
    case GDX_EXT_SURF:
        return gdx__ExtSurfContinuity(flags, surface, tol, u_order, v_order);
    // The constants follow the swept surfaces: 1 for a straight direction and 2 for a circular
    // one, so a plane gives (1, 1), a cylinder (2, 1) and a torus (2, 2).
    case GDX_PLANE:
        return Fixed(1, 1, u_order, v_order);
    case GDX_CYLINDER:
    case GDX_CONE:
        return Fixed(2, 1, u_order, v_order);
    case GDX_SPHERE:
    case GDX_TORUS:
        return Fixed(2, 2, u_order, v_order);
    default:
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    }
}
