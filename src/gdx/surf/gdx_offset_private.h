// gdx_offset_private.h - internals of the offset surfaces: the offset point of each base
// type, the offset point of one spline patch, the finishing step that they share, and
// the offset point through a base evaluator.
// Internal to the geometry modules.
#pragma once

#include "gdx.h"
#include "gdx_private.h"

// A process-wide derivative workspace, or the caller's own table while GDX is not
// started (the workspaces exist only between gdx_Init and the last gdx_Terminate).
inline gdx_SurfDerivs gdx__WorkspaceOr(gdx_SurfDerivs workspace, gdx_SurfDerivs local)
{
    return workspace != nullptr ? workspace : local;
}

// Entries that the offset-point routines use of a first-order table.
constexpr int GDX__OFFSET_WORK_ENTRIES = GDX_SURF_STRIDE + 2; // S, Su, Sv and Suv (0 ... 32)

// How gdx__OffsetFromPartials treats the partials.
enum gdx__OffsetMode : int {
    // Su and Sv are made unit first; when |unit Su x unit Sv| <= NORMAL_MAG_TOL the
    // normal is taken as zero and the point is S (NURB, spline and ruled bases).
    GDX__OFFSET_UNIT_PARTIALS = 0,
    // Su x Sv as it is; when shorter than NORMAL_MAG_TOL the point is S (revolved and
    // offset bases).
    GDX__OFFSET_PLAIN = 1,
    // Su x Sv as it is; when shorter than NORMAL_MAG_TOL it is used without normalising
    // (the analytic bases, whose short normals occur only at poles and apexes).
    GDX__OFFSET_ANALYTIC = 2,
};

// point = S + d n, n the unit normal of the partials Su, Sv by the mode's rule. point may
// be any of the inputs.
void gdx__OffsetFromPartials(int mode, const double S[3], const double Su[3], const double Sv[3], double d,
                             double point[3]);

// The offset point of rec at (u, v): its first partials from its derivative evaluator
// with the caller's flags into gdx_OffsetDerivWork (the caller's stack while GDX is not
// started), finished by gdx__OffsetFromPartials with mode. The evaluator's code unchanged.
template <class Rec>
int gdx__OffsetPointByEvaluator(int (*eval)(int, const Rec *, int, double, double, gdx_SurfDerivs), int mode,
                                int flags, const Rec *rec, double d, double u, double v, double point[3])
{
    double local[GDX__OFFSET_WORK_ENTRIES][3];
    const gdx_SurfDerivs work = gdx__WorkspaceOr(gdx_OffsetDerivWork, local);
    if (int status = eval(flags, rec, 1, u, v, work))
        return status;
    gdx__OffsetFromPartials(mode, work[0], work[1], work[GDX_SURF_STRIDE], d, point);
    return 0;
}

// The offset point of a base record at (u, v), d the offset distance. Each evaluates the
// base to first order with the caller's flags into gdx_OffsetDerivWork (the extruded
// surface into a table of its own) and returns S + d n. The parameters have been checked
// against the base's range by gdx__OffsetSurfPoint; the base's own evaluator checks them
// again where it has a check. Codes of the base evaluations are returned unchanged.
int gdx__OffsetPointNurbSurf(int flags, const gdx_nurb_surf *rec, double d, double u, double v, double point[3]);
// nusegs or nvsegs below 1 is refused with GDX_BADDATA; a parameter in no breakpoint
// interval with GDX_PARMOUTOFRANGE (ERROR).
int gdx__OffsetPointSplineSurf(int flags, const gdx_spline_surf *rec, double d, double u, double v,
                               double point[3]);
int gdx__OffsetPointRuledSurf(int flags, const gdx_ruled_surf *rec, double d, double u, double v, double point[3]);
int gdx__OffsetPointRevSurf(int flags, const gdx_rev_surf *rec, double d, double u, double v, double point[3]);
// No NORMAL_MAG_TOL test: a normal shorter than 1e-13 gives GDX_DEGEN_PARM (ERROR).
int gdx__OffsetPointExtSurf(int flags, const gdx_ext_surf *rec, double d, double u, double v, double point[3]);
int gdx__OffsetPointPlane(int flags, const gdx_plane *rec, double d, double u, double v, double point[3]);
int gdx__OffsetPointCylinder(int flags, const gdx_cylinder *rec, double d, double u, double v, double point[3]);
int gdx__OffsetPointCone(int flags, const gdx_cone *rec, double d, double u, double v, double point[3]);
int gdx__OffsetPointSphere(int flags, const gdx_sphere *rec, double d, double u, double v, double point[3]);
int gdx__OffsetPointTorus(int flags, const gdx_torus *rec, double d, double u, double v, double point[3]);
// The base is itself an offset surface: its first partials come from
// gdx__EvalOffsetSurfDerivs, which works on its own stack.
int gdx__OffsetPointOffsetSurf(int flags, const gdx_offset_surf *rec, double d, double u, double v,
                               double point[3]);

// The offset point of one polynomial patch of a spline surface at the local parameters
// (su, sv): the patch is evaluated to first order into gdx_OffsetDerivWork (a direction
// of degree 0 has a zero partial), then finished as for a spline base. Degrees 0 ... 30.
void gdx__SplinePatchOffsetPoint(double ***patch, int u_degree, int v_degree, double d, double su, double sv,
                                 double point[3]);
