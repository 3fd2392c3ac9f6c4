// gdx_iso_private.h - the workers of the iso-parameter curves of surfaces and what they
// share: the point frame of the closed forms, room and parameter helpers, the
// parameter lists of generating curves and rails, and the walk over such a list.
#pragma once

#include <vector>

#include "gdx.h"
#include "gdx_approx.h"

// Every worker takes the request of gdx__ApproxSurfIsoCurve (flags bit GDX_NORMALISED:
// value, start and end are normalised; direction 0: u fixed at value, the curve runs
// along v from start to end; otherwise v fixed, the curve runs along u) and the surface
// record its caller has locked, appends the points of the curve to the chain being
// written in the current workspace (with their parameters when the workspace's point
// type asks for them) and never closes the chain.

// The closed forms. The torus counts a curve around the axis by its own circle and a
// curve around the tube by the minor radius; the sphere by its radius; the cone and
// cylinder draw a ruling as its two ends (except under NUM_OF_POINTS); the plane draws
// straight lines. Under GDX_NORMALISED an unbounded plane (u_parm or v_parm < 0),
// cylinder or cone (top_parm < 0) is refused with its UNBOUNDED code (ERROR) before a
// point is written; in own parameters their points are drawn and the parameter of an
// unbounded direction is stored as 0.
int gdx__ApproxTorusIsoCurve(int flags, const gdx_torus *rec, int direction, double value, double start, double end);
int gdx__ApproxSphereIsoCurve(int flags, const gdx_sphere *rec, int direction, double value, double start, double end);
int gdx__ApproxConeIsoCurve(int flags, const gdx_cone *rec, int direction, double value, double start, double end);
int gdx__ApproxCylinderIsoCurve(int flags, const gdx_cylinder *rec, int direction, double value, double start,
                                double end);
int gdx__ApproxPlaneIsoCurve(int flags, const gdx_plane *rec, int direction, double value, double start, double end);
// A ruled surface: a ruling (direction 0) in closed form, a curve between the rails at
// the parameters of both rails' approximations. Values are always normalised.
int gdx__ApproxRuledSurfIsoCurve(int flags, const gdx_ruled_surf *rec, int direction, double value, double start,
                                 double end);
// A rectangular trimmed surface: the request is mapped into the trim rectangle (values
// normalised over the trimmed surface under GDX_NORMALISED, base parameters otherwise)
// and drawn on the base by the worker of its type; the parameters are stored normalised
// over the rectangle and the points run from start to end.
int gdx__ApproxRTSIsoCurve(int flags, const gdx_rect_trim_surf *rec, int direction, double value, double start,
                           double end);

// The workers of the trimmed path: base parameters, start <= end, parameters stored
// normalised over rect = {u at trim 0, u at trim 1, v at trim 0, v at trim 1} (which may
// run backwards, and on a closed base past the seam: the angles are folded back into
// the base's range before evaluation). Flags are not read.
int gdx__ApproxRTSTorusIso(int flags, const gdx_torus *rec, const double rect[4], int direction, double value,
                           double start, double end);
int gdx__ApproxRTSSphereIso(int flags, const gdx_sphere *rec, const double rect[4], int direction, double value,
                            double start, double end);
int gdx__ApproxRTSConeIso(int flags, const gdx_cone *rec, const double rect[4], int direction, double value,
                          double start, double end);
int gdx__ApproxRTSCylinderIso(int flags, const gdx_cylinder *rec, const double rect[4], int direction, double value,
                              double start, double end);
int gdx__ApproxRTSPlaneIso(int flags, const gdx_plane *rec, const double rect[4], int direction, double value,
                           double start, double end);
// The base parameters of an extruded surface are those of its point function: u
// normalised over the generatrix when v_parm > 0, else its own parameter; v the height
// along extrude_vec.
int gdx__ApproxRTSExtSurfIso(int flags, const gdx_ext_surf *rec, const double rect[4], int direction, double value,
                             double start, double end);

// ---- shared by the workers ----

// Grows the point arrays of the current workspace until n more points fit.
// GDX_NOAPPROXDATA without a workspace, GDX_TOOMANYPNTS (ERROR) for a count above
// GDX_APPROX_MAX_CURVE_POINTS, or the code of the growth (arrays unchanged).
int gdx__IsoMakeRoom(int n);
// Writes a point at num_points of the current workspace, which has room for it.
void gdx__IsoWritePoint(const double point[3]);
// gdx__IsoWritePoint, then the point's (u, v), already normalised, stored over the unit
// square (gdx__ApproxStoreSurfParm); its code.
int gdx__IsoPutUnitPoint(const double point[3], double u, double v);
// Value k of n >= 2 evenly spaced values from start to end: start + k (end - start) /
// (n - 1), the last exactly end.
double gdx__IsoStep(double start, double end, int k, int n);
// x normalised over [a, b] in the order given (b < a allowed), 0 for a = b.
double gdx__IsoNormalise(double x, double a, double b);
// The normalised value x mapped onto [a, b] in the order given: x <= 2^-52 gives a,
// x >= 1 - 2^-52 gives b, otherwise a + x (b - a).
double gdx__IsoMapUnit(double x, double a, double b);
// The point count of a circular iso curve of radius over the angle span, by the method
// of the current workspace: num_u_points (NUM_OF_POINTS and NUM_OF_POINTS_OR_LINEAR),
// u_pnts_per_seg (NUM_OF_POINTS_PER_SEG), or the arc count of gdx__ArcNumPoints at the
// workspace tolerance (TOLERANCE; its code, GDX_NOCONVERGE, is returned). At least 2.
int gdx__IsoCircleCount(double span, double radius, int *n);
// The distance of p from the line through point along axis (of any non-zero length;
// a zero axis gives the distance from point).
double gdx__IsoAxisDistance(const double p[3], const double point[3], const double axis[3]);
// The point count of a straight iso curve: num_u_points under NUM_OF_POINTS, else 2.
int gdx__IsoLineCount(int *n);

// One evaluation of a closed form: the point at base parameters (u, v).
using gdx__IsoPointFn = int (*)(int flags, const void *rec, double u, double v, double point[3]);

// n evenly spaced points of a closed-form iso curve: the running parameter c goes from
// start to end (gdx__IsoStep), the point at (value, c) for direction 0 and at (c, value)
// otherwise comes from point(flags, rec, ...), is written, and its parameters (u, v) are
// stored: over range {u0, v0, u1, v1} by gdx__ApproxStoreSurfParm, or with signed set
// normalised over {u0, v0, u1, v1} by gdx__IsoNormalise (ranges that run backwards
// kept). fold_u and fold_v fold an angle outside [0, 2 pi] back by one turn before
// evaluation (the stored parameter keeps it). Room is made first; the first failing
// evaluation or store ends it with its code.
struct gdx__IsoSampling {
    gdx__IsoPointFn point;
    const void *rec;
    int flags;
    int direction;
    double value, start, end;
    int n;
    double range[4];
    bool signed_ranges;
    bool fold_u, fold_v;
};
int gdx__IsoSampleClosedForm(const gdx__IsoSampling &s);
// The closed form of a record type as an iso point function.
template <class Rec, int (*Eval)(int, const Rec *, double, double, double[3])>
int gdx__IsoPointOf(int flags, const void *rec, double u, double v, double point[3])
{
    return Eval(flags, static_cast<const Rec *>(rec), u, v, point);
}
// The sampling of n points of one iso curve of rec; the caller sets the range and folds.
inline gdx__IsoSampling gdx__IsoSamplingOf(gdx__IsoPointFn point, const void *rec, int flags, int direction,
                                           double value, double start, double end, int n)
{
    gdx__IsoSampling s{};
    s.point = point;
    s.rec = rec;
    s.flags = flags;
    s.direction = direction;
    s.value = value;
    s.start = start;
    s.end = end;
    s.n = n;
    return s;
}
// The same over the rectangle {u0, u1, v0, v1} of a rectangular trim of the base, whose
// ranges may run backwards (signed), with the flags word left clear.
inline gdx__IsoSampling gdx__RTSIsoSampling(gdx__IsoPointFn point, const void *rec, const double rect[4],
                                            int direction, double value, double start, double end, int n)
{
    gdx__IsoSampling s = gdx__IsoSamplingOf(point, rec, 0, direction, value, start, end, n);
    s.range[0] = rect[0];
    s.range[1] = rect[2];
    s.range[2] = rect[1];
    s.range[3] = rect[3];
    s.signed_ranges = true;
    return s;
}

// The normalised curve parameters of the approximation of curve in a nested workspace
// (aux_flag 0, point type 2; the parameter of each point in order). With
// drop_close, a parameter that does not exceed the one stored before it by more than
// ZERO_TOL is left out (the first is kept). The nested workspace is popped on every
// path; the code of a failing step is returned.
int gdx__IsoCurveParms(db_ptr curve, bool drop_close, std::vector<double> *parms);
// The parameter list of two rails: the first rail's parameters (mirrored, 1 - t in
// reverse order, when mirror_first), and the second's merged into them by
// gdx__MergeParmList. Nested workspace popped on every path.
int gdx__IsoRailParms(db_ptr first, bool mirror_first, db_ptr second, std::vector<double> *parms);
// The walk over an ascending list from start to end: start, every list value strictly
// between start and end, and end, in increasing order (a list value not above the last
// one taken is passed over). start and end are first kept inside the list's first and
// last values; a list of fewer than two values keeps them inside [0, 1] instead.
// GDX_NOMEMORY (FATAL).
int gdx__IsoListWalk(const std::vector<double> &list, double start, double end, std::vector<double> *visited);

// ---- offset surfaces ----
// The offset iso-curve workers: the request above on the locked base record of an
// offset surface, d the signed offset distance. The ruled, revolved and extruded
// workers take normalised values always; the plane, NURB and spline workers read
// GDX_NORMALISED. GDX_NOAPPROXDATA without a workspace; GDX_NOCONVERGE (ERROR) from a
// subdivision whose piece can no longer be halved (points appended so far stay).
int gdx__ApproxOffPlaneIsoCurve(int flags, const gdx_plane *rec, double d, int direction, double value,
                                double start, double end);
int gdx__ApproxOffRuledSurfIsoCurve(int flags, const gdx_ruled_surf *rec, double d, int direction, double value,
                                    double start, double end);
int gdx__ApproxOffRevSurfIsoCurve(int flags, const gdx_rev_surf *rec, double d, int direction, double value,
                                  double start, double end);
int gdx__ApproxOffExtSurfIsoCurve(int flags, const gdx_ext_surf *rec, double d, int direction, double value,
                                  double start, double end);
// NURB: span by span, with the left-hand side at knots of full multiplicity; a jump of
// the offset surface there above the tolerance adds GDX_UDISCONTINUOUS (curve along u) or
// GDX_VDISCONTINUOUS (WARNING) and a straight segment across it. Direction 0 runs along
// v, any other value along u.
int gdx__ApproxOffNurbSurfIsoCurve(int flags, const gdx_nurb_surf *rec, double d, int direction, double value,
                                   double start, double end);
// Spline: patch by patch as gdx__ApproxSplineSurfIso; GDX_PARMOUTOFRANGE (ERROR) when no
// patch completes the request. Direction 0 runs along v, any other value along u.
int gdx__ApproxOffSplineSurfIsoCurve(int flags, const gdx_spline_surf *rec, double d, int direction, double value,
                                     double start, double end);
// The chord tests of offset iso curves on s_a .. s_b (1 when the chord passes): the
// offset point at the middle parameter within the tolerance of the chord's midpoint and
// those at the quarter parameters within it of the chord's quarter points; accept_all
// passes at once. *s_m and mid receive the middle parameter and its point, *status the
// code of a failing evaluation (the test then gives 0). U runs in u with v fixed, V in v
// with u fixed. On a NURB base in the surface's own parameters, the flags (left-hand
// spans) passed to the evaluations:
int gdx__OffNurbChordTestU(int flags, const gdx_nurb_surf *rec, double d, double fixed, int accept_all,
                           double *s_a, double s_b, const double a[3], const double b[3], double *s_m, double mid[3],
                           int *status);
int gdx__OffNurbChordTestV(int flags, const gdx_nurb_surf *rec, double d, double fixed, int accept_all,
                           double *s_a, double s_b, const double a[3], const double b[3], double *s_m, double mid[3],
                           int *status);
// Inside one spline patch in local parameters (local_u, local_v the patch's extents, for
// the limit normal at a pole; u_base, v_base, u_range, v_range as gdx__ApproxOffsetPatchIso).
// The patch evaluation cannot fail.
int gdx__OffsetPatchChordTestU(double ***patch, int u_degree, int v_degree, double d, double fixed, int accept_all,
                               double *s_a, double s_b, const double a[3], const double b[3], double u_base,
                               double v_base, const double u_range[2], const double v_range[2], double local_u,
                               double local_v, double *s_m, double mid[3]);
int gdx__OffsetPatchChordTestV(double ***patch, int u_degree, int v_degree, double d, double fixed, int accept_all,
                               double *s_a, double s_b, const double a[3], const double b[3], double u_base,
                               double v_base, const double u_range[2], const double v_range[2], double local_u,
                               double local_v, double *s_m, double mid[3]);
// The offset iso curve inside one spline patch after its first point, in local
// parameters; u_base, v_base the patch's break points, the ranges the surface's.
int gdx__ApproxOffsetPatchIso(int flags, int direction, double ***patch, int u_degree, int v_degree, double d,
                              double t, double start, double end, double u_base, double v_base,
                              const double u_range[2], const double v_range[2]);
// The unit normal q of the plane in which the generating curve of a revolved or extruded
// base is offset: unit(T x N) of the generatrix tangent T and the surface normal N at the
// generatrix start (or at the first of a few further parameters where both exist), so
// that C + d (q x unit T) lies on the side of S + d N. GDX_DEGEN_PARM (ERROR) when no
// such parameter is found; the evaluations' codes.
int gdx__OffsetSweptPlaneNormal(const void *surface, db_ptr gen_curve, double q[3]);
// The normalised parameters of the planar offset of gen_curve (normal q, distance d,
// over its whole range) approximated in a nested workspace, popped on every path; with
// drop_close a parameter within ZERO_TOL of the one kept before it is left out.
int gdx__OffsetGenCurveParms(db_ptr gen_curve, const double q[3], double d, bool drop_close,
                             std::vector<double> *parms);
