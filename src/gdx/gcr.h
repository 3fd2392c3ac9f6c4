// gcr.h - the entity creators' sub-module of GDX: its message codes and catalog, and its
// start, and the creators.
#pragma once

#include <cstdint>
#include "gdx.h"
#include "mpm.h"

struct zox_MsgCatalog;

constexpr int32_t GCR_MODULE_ID = 21;

// GCR catalog (module 21). INVALID_PTR, NULL_MEMPTR and INVALID_ARG are the argument
// checks' refusals (a reference that is not an entity of the right kind, a missing
// block or out-handle, a block, number, knot vector or range that does not fit). The
// messages of the cone, cylinder, ellipse, hyperbola, parabola, plane, sphere, spline,
// torus, offset-curve, mesh, shell, face, loop and solid creators are defined but not
// issued.
constexpr mpm_MsgCode GCR_INVALID_MODEL = 0x150001;
constexpr mpm_MsgCode GCR_INVALID_PTR = 0x150002;
constexpr mpm_MsgCode GCR_NULL_MEMPTR = 0x150003;
constexpr mpm_MsgCode GCR_INVALID_ARG = 0x150004;
constexpr mpm_MsgCode GCR_ARC_RADIUS = 0x150005;
constexpr mpm_MsgCode GCR_ARC_START_ANGLE = 0x150006;
constexpr mpm_MsgCode GCR_ARC_END_ANGLE = 0x150007;
constexpr mpm_MsgCode GCR_ARC_ANGLE_DIFF = 0x150008;
constexpr mpm_MsgCode GCR_CBS_OPEN_CEC = 0x150009;
constexpr mpm_MsgCode GCR_COMP_CURVE_NUM_CURVES = 0x15000A;
constexpr mpm_MsgCode GCR_CONE_RADIUS = 0x15000B;
constexpr mpm_MsgCode GCR_CONE_SIDE_ANGLE = 0x15000C;
constexpr mpm_MsgCode GCR_CONE_U_REF_VECTOR = 0x15000D;
constexpr mpm_MsgCode GCR_CYLINDER_RADIUS = 0x15000E;
constexpr mpm_MsgCode GCR_CYLINDER_U_REF_VECTOR = 0x15000F;
constexpr mpm_MsgCode GCR_ELLIPSE_RADIUS_1 = 0x150010;
constexpr mpm_MsgCode GCR_ELLIPSE_RADIUS_2 = 0x150011;
constexpr mpm_MsgCode GCR_ELLIPSE_T0 = 0x150012;
constexpr mpm_MsgCode GCR_ELLIPSE_T1 = 0x150013;
constexpr mpm_MsgCode GCR_HYPER_SEMI_AXIS = 0x150014;
constexpr mpm_MsgCode GCR_HYPER_SEMI_IMAG_AXIS = 0x150015;
constexpr mpm_MsgCode GCR_HYPER_T0 = 0x150016;
constexpr mpm_MsgCode GCR_HYPER_T1 = 0x150017;
constexpr mpm_MsgCode GCR_NURB_CTRL_PNTS = 0x150018;
constexpr mpm_MsgCode GCR_NURB_DEGREE = 0x150019;
constexpr mpm_MsgCode GCR_NURB_U_CTRL_PNTS = 0x15001A;
constexpr mpm_MsgCode GCR_NURB_V_CTRL_PNTS = 0x15001B;
constexpr mpm_MsgCode GCR_NURB_U_DEGREE = 0x15001C;
constexpr mpm_MsgCode GCR_NURB_V_DEGREE = 0x15001D;
constexpr mpm_MsgCode GCR_NURB_WEIGHT_ZERO = 0x15001E;
constexpr mpm_MsgCode GCR_OFF_CURVE_BOUNDS = 0x15001F;
constexpr mpm_MsgCode GCR_OFF_CURVE_TAN_CONT = 0x150020;
constexpr mpm_MsgCode GCR_OFF_SURF_CONT = 0x150021;
constexpr mpm_MsgCode GCR_PARA_T1 = 0x150022;
constexpr mpm_MsgCode GCR_PLANE_U_REF_VECTOR = 0x150023;
constexpr mpm_MsgCode GCR_REV_SURF_END_ANGLE = 0x150024;
constexpr mpm_MsgCode GCR_REV_SURF_ANGLE_DIFF = 0x150025;
constexpr mpm_MsgCode GCR_SPHERE_RADIUS = 0x150026;
constexpr mpm_MsgCode GCR_SPHERE_U_REF_VECTOR = 0x150027;
constexpr mpm_MsgCode GCR_SPLINE_DEGREE = 0x150028;
constexpr mpm_MsgCode GCR_SPLINE_NUM_OF_SEGS = 0x150029;
constexpr mpm_MsgCode GCR_SPLINE_SURF_U_DEGREE = 0x15002A;
constexpr mpm_MsgCode GCR_SPLINE_SURF_V_DEGREE = 0x15002B;
constexpr mpm_MsgCode GCR_SPLINE_SURF_NUM_U_SEGS = 0x15002C;
constexpr mpm_MsgCode GCR_SPLINE_SURF_NUM_V_SEGS = 0x15002D;
constexpr mpm_MsgCode GCR_TORUS_MIN_RADIUS = 0x15002E;
constexpr mpm_MsgCode GCR_TORUS_MAJ_RADIUS = 0x15002F;
constexpr mpm_MsgCode GCR_TORUS_U_REF_VECTOR = 0x150030;
constexpr mpm_MsgCode GCR_TRIM_CURVE_PARM = 0x150031;
constexpr mpm_MsgCode GCR_TRIM_CURVE_OPEN_SENSE = 0x150032;
constexpr mpm_MsgCode GCR_TRIM_SURF_U_PARMS = 0x150033;
constexpr mpm_MsgCode GCR_TRIM_SURF_V_PARMS = 0x150034;
constexpr mpm_MsgCode GCR_TRIM_SURF_U_OPEN_SENSE = 0x150035;
constexpr mpm_MsgCode GCR_TRIM_SURF_V_OPEN_SENSE = 0x150036;
constexpr mpm_MsgCode GCR_POLY_NUM_OF_PNTS = 0x150037;
constexpr mpm_MsgCode GCR_EDGE_CURVE_NEED_PARMS = 0x150038;
constexpr mpm_MsgCode GCR_EDGE_CURVE_SURF_PTRS = 0x150039;
constexpr mpm_MsgCode GCR_EDGE_CURVE_MOD_PREF = 0x15003A;
constexpr mpm_MsgCode GCR_FACE_NUM_OF_LOOPS = 0x15003B;
constexpr mpm_MsgCode GCR_LOOP_NUM_OF_EDGES = 0x15003C;
constexpr mpm_MsgCode GCR_SHELL_NUM_OF_FACES = 0x15003D;
constexpr mpm_MsgCode GCR_SOLID_NUM_OF_SHELLS = 0x15003E;
constexpr mpm_MsgCode GCR_MODIFIED_KNOTS = 0x15003F;
constexpr mpm_MsgCode GCR_RECT_MESH_NUM_U_POINTS = 0x150040;
constexpr mpm_MsgCode GCR_RECT_MESH_NUM_V_POINTS = 0x150041;
constexpr mpm_MsgCode GCR_POLY_SHELL_NUM_POINTS = 0x150042;
constexpr mpm_MsgCode GCR_POLY_SHELL_NUM_POLYGONS = 0x150043;

extern const zox_MsgCatalog gcr_Catalog;

// Registers the GCR catalog; 0.
int gcr_Init(int flags);

// ---- the creators ----
//
// Every creator takes a flags word, the source handle (the entity the new one is made
// from, recorded as its origin; 0 for none), the type's own arguments, the model and the
// out-handle, and returns 0 or the code of the failure (the GCR messages are issued with
// severity ERROR). Flag 0x10000 skips the GDX model test and the argument checks (the
// counts that index the arrays are checked whatever the flags). Arrays marked "block"
// are independent plain memory blocks that the creator takes over: chained to the entity
// on success, freed on failure (each exactly once). On failure nothing is stored and the
// out-handle is null, except where a creator says it leaves it alone.
//
// Argument checks (unless 0x10000): degrees 1 ... 30; at least 2 and at least order
// control points; blocks large enough for their counts; every number finite; knots
// non-decreasing with a domain of positive length; bounds forward inside the domain
// within KNOT_TOL (or exactly the first and last knots, the whole domain of unclamped
// knots). Knots, points and bounds that fail give GCR_INVALID_ARG.

// A NURB curve of the given form and degree with n homogeneous control points (w x, w y,
// w z, w: ctrl_pts block of 4 n doubles) and degree + n + 1 knots (knots block); bounds
// null for [knots[degree], knots[n]]. Weights must be positive and finite whatever the
// flags (GCR_NURB_WEIGHT_ZERO); equal weights make a non-rational curve with weights 1.
// Unless 0x10000 the knots are repaired (snapped to the bounds, cut to them, multiplicities
// capped), each change reported with GCR_MODIFIED_KNOTS (severity ERROR, a report: the
// creation goes on). Flag 0x20000: a parameter-space curve (closed within
// PARM_SPACE_PNT_TOL). GCR_NURB_DEGREE, GCR_NURB_CTRL_PNTS, GCR_INVALID_ARG,
// GCR_NULL_MEMPTR (a null block), GDX_BADDATA from the repair.
int gcr_NurbCurve(int flags, db_ptr source, char form, int degree, int n, double *knots, double *ctrl_pts,
                  const double bounds[2], int model, db_ptr *out);

// A polyline through n points (points block of 3 n doubles). GCR_POLY_NUM_OF_PNTS for n
// below 1.
int gcr_Polyline(int flags, db_ptr source, int n, double *points, int model, db_ptr *out);
// The same from the caller's array, copied; the out-handle is left to gcr_Polyline.
int gcr_Polyline2(int flags, db_ptr source, int n, const double (*points)[3], int model, db_ptr *out);

// A circular arc of radius about center ((0, 0) when null) in the plane z = z_depth,
// from start_angle to end_angle (radians), placed by matrix (copied; null for none).
// GCR_ARC_RADIUS (radius not above ZERO_TOL), GCR_ARC_START_ANGLE (outside [0, 2 pi]),
// GCR_ARC_END_ANGLE (not above start + ANGLE_TOL), GCR_ARC_ANGLE_DIFF (span above 2 pi +
// ANGLE_TOL), GCR_INVALID_ARG (a number not finite).
int gcr_Arc(int flags, db_ptr source, const double center[2], double z_depth, double radius, double start_angle,
            double end_angle, const mth_Matrix34 *matrix, int model, db_ptr *out);

// A trim curve of base from t0 to t1 (sense 1) or the other way (sense 0). Unless
// 0x10000, parameters outside the base's range are wrapped by whole periods on a closed
// base or snapped to the range on an open one (GCR_TRIM_CURVE_PARM, a printed warning),
// and on an open base a sense that disagrees with the parameters is corrected
// (GCR_TRIM_CURVE_OPEN_SENSE, a printed warning). GCR_INVALID_PTR for a base that is not
// a curve of the model, GCR_INVALID_ARG for a parameter that is not finite or a closed
// base of zero length. The out-handle is written only when the curve is stored.
int gcr_TrimCurve(int flags, db_ptr source, int sense, double t0, double t1, db_ptr base, int model, db_ptr *out);

// A composite of the n curves (curves block of n handles), each used in its own
// direction (senses block of n bytes: 1) or reversed (0), over the parameter lengths of
// the parm_range block (n doubles); the senses and parm_range blocks are optional (null).
// After storing, the planar, closed and continuity fields are derived (tolerances for the
// joints); with flag 0x1 the per-joint orders are kept in trans_code (the order up to 2 of
// the joint between members i - 1 and i in entry i - 1, the closing joint's in the last
// entry, -1 there for an open composite). GCR_COMP_CURVE_NUM_CURVES for n below 1,
// GCR_INVALID_PTR for a member that is not a curve of the model, GCR_INVALID_ARG for a
// sense other than 0 or 1 or a parameter length that is not positive and finite. When a
// derived field cannot be computed the stored composite is deleted again and the out-
// handle cleared.
int gcr_CompCurve(int flags, db_ptr source, const gdx_ContTolerances *tolerances, int n, db_ptr *curves,
                  char *senses, double *parm_range, int model, db_ptr *out);
// The same from the caller's arrays, copied (each sense as the low byte of its int); the
// out-handle is left to gcr_CompCurve.
int gcr_CompCurve2(int flags, db_ptr source, const gdx_ContTolerances *tolerances, int n, const db_ptr *curves,
                   const int *senses, const double *parm_range, int model, db_ptr *out);

// A polyline of the n points (n x 2 doubles when planar2d is non-zero, the points then
// at z = 0, else n x 3), without the middle points of collinear runs (COLLINEAR_TOL) and
// with two points within ZERO_TOL of each other made one; closed when its ends lie within
// closing_tol. No model test and no argument checks (n >= 1, finite points expected).
// With flag 0x1 the polyline is stored and out is a db_ptr * receiving its handle;
// without it out is a gdx_polyline ** receiving the unstored record, which the caller
// owns (mda_FreeMem). Codes of the allocations and of the store.
int gdx__CreatePolylineFromPoints(int flags, db_ptr source, int n, int planar2d, const double *points, int model,
                                  double closing_tol, void *out);

// ---- surface and topology creators ----
//
// The common rules above hold. Handle arguments must name stored entities of the model
// of the types each creator names, else GCR_INVALID_PTR; numbers must be finite
// (GCR_INVALID_ARG).

// A NURB surface of degrees (u_degree, v_degree) over a net of n_v rows of n_u
// homogeneous points (ctrl_pts: an array block of n_v x 4 n_u doubles, row j = v index
// j), with n_u + u_degree + 1 u knots and n_v + v_degree + 1 v knots (blocks; null for
// the default clamped vector 0 .. 0, 1 .. 1, 2 .. 2, ... with each interior value degree
// times, the last group cut short when n - 1 is no multiple of the degree) and bounds
// (null for the knot domain). Forms outside 0 ... 12 are stored as 0. Bounds that are the
// first and last knots of an unclamped direction mean its whole domain: the surface is
// clamped there (its shape kept). Unless 0x10000 (or both knot vectors were omitted) the
// knots are repaired as for gcr_NurbCurve, each change reported with GCR_MODIFIED_KNOTS.
// GCR_NURB_U_DEGREE, GCR_NURB_V_DEGREE, GCR_NURB_U_CTRL_PNTS, GCR_NURB_V_CTRL_PNTS
// (fewer than 2 or than the order), GCR_NURB_WEIGHT_ZERO (whatever the flags),
// GCR_INVALID_ARG, GCR_NULL_MEMPTR, GDX_BADDATA from the repair.
int gcr_NurbSurf(int flags, db_ptr source, int u_degree, int v_degree, int form, int n_u, int n_v, double **ctrl_pts,
                 double *u_knots, double *v_knots, const double u_bounds[2], const double v_bounds[2], int model,
                 db_ptr *out);

// The part [u0, u1] x [v0, v1] of base, running from u0 to u1 (u_sense 1) or the other
// way (0), and likewise in v. Unless 0x10000 all four bounds must lie in the base's
// ranges (GCR_TRIM_SURF_U_PARMS, GCR_TRIM_SURF_V_PARMS), and in a direction in which the
// base is open a sense that disagrees with the bounds is corrected
// (GCR_TRIM_SURF_U_OPEN_SENSE, GCR_TRIM_SURF_V_OPEN_SENSE, printed warnings). The
// out-handle is written only when the surface is stored.
int gcr_RectTrimSurf(int flags, db_ptr source, int u_sense, int v_sense, double u0, double u1, double v0, double v1,
                     db_ptr base, int model, db_ptr *out);

// The surface swept by generatrix turning about the axis through revolve_pnt along
// revolve_vec from start_angle to end_angle. GCR_REV_SURF_END_ANGLE (end below start +
// ANGLE_TOL), GCR_REV_SURF_ANGLE_DIFF (span above 2 pi + ANGLE_TOL).
int gcr_RevSurf(int flags, db_ptr source, const double revolve_pnt[3], const double revolve_vec[3],
                double start_angle, double end_angle, db_ptr generatrix, int model, db_ptr *out);

// The surface swept by generatrix along extrude_vec over the length v_parm (negative:
// unbounded).
int gcr_ExtSurf(int flags, db_ptr source, const double extrude_vec[3], db_ptr generatrix, double v_parm, int model,
                db_ptr *out);

// The ruled surface between two curves; end_flag is kept as given.
int gcr_RuledSurf(int flags, db_ptr source, int end_flag, db_ptr first_curve, db_ptr second_curve, int model,
                  db_ptr *out);

// The surface off_distance along the unit normal of base. With tolerances, the base must
// be at least tangent-continuous in both directions (GCR_OFF_SURF_CONT).
int gcr_OffsetSurf(int flags, db_ptr source, const gdx_ContTolerances *tolerances, double off_distance, db_ptr base,
                   int model, db_ptr *out);

// A vertex at xyz.
int gcr_Vertex(int flags, db_ptr source, const double xyz[3], int model, db_ptr *out);

// One surface use of an edge curve: the surface and the edge's parameter-space curve on
// it (null for none yet); the element of the faces block (8 bytes).
static_assert(sizeof(gdx_edge_curve_face) == 8);
// One member of a composite edge curve: sense 1 in its own direction, 0 reversed (a
// byte padded to a word), and the edge curve (8 bytes).
static_assert(sizeof(gdx_surf_curve) == 8);

// An edge curve: the model-space curve mod_curve (or null) and n surface uses (faces
// block of n pairs; every parm non-null when mod_curve is null); mod_pref_flag 1 when the
// model-space curve is the preferred geometry. GCR_EDGE_CURVE_SURF_PTRS (n below 1),
// GCR_EDGE_CURVE_MOD_PREF (a flag other than 0 or 1), GCR_EDGE_CURVE_NEED_PARMS.
int gcr_EdgeCurve(int flags, db_ptr source, db_ptr mod_curve, int n, gdx_edge_curve_face *faces, int mod_pref_flag,
                  int model, db_ptr *out);
// The same from the caller's arrays, copied: n surfaces, and n_parm parameter curves (0
// for none yet, else n: GCR_EDGE_CURVE_SURF_PTRS otherwise).
int gcr_EdgeCurve2(int flags, db_ptr source, db_ptr mod_curve, int n, const db_ptr *surfaces, int n_parm,
                   const db_ptr *parm_curves, int mod_pref_flag, int model, db_ptr *out);

// A composite edge curve of n members (surf_curves block of n pairs), closed when the
// start of the first member and the end of the last, each in its sense, lie within
// MODEL_SPACE_PNT_TOL. GCR_EDGE_CURVE_SURF_PTRS for n below 1 or a null member; the codes
// of the end-point evaluations.
int gcr_CompEdgeCurve(int flags, db_ptr source, int n, gdx_surf_curve *surf_curves, int model, db_ptr *out);
// The same from the caller's arrays, copied (each sense as the low byte of its int).
int gcr_CompEdgeCurve2(int flags, db_ptr source, int n, const int *senses, const db_ptr *edge_curves, int model,
                       db_ptr *out);

// A curve-bounded surface: the base surface bounded by n closed composite edge curves
// (loops block of n handles; the first is the outer boundary when first_is_outer, and
// with implicit_outer the base's parameter rectangle is the outer boundary). The model
// test and the loop test always run, whatever the flags. An unbounded plane, cylinder,
// cone or extruded surface is bounded by a new rectangular trimmed surface fitted to the
// loops, onto which the edge curves' first surface uses are moved; a base with no
// direction vector or a trimmed surface with unbounded limits has its own bounds refitted
// to the loops. GCR_CBS_OPEN_CEC (a loop that is not closed), GDX_INVALIDENTITYTYPE (a
// loop that is not a composite edge curve).
int gcr_CurveBoundedSurf(int flags, db_ptr source, db_ptr surface, int implicit_outer, int first_is_outer, int n,
                         db_ptr *loops, int model, db_ptr *out);
// The same from the caller's array of n loops, copied.
int gcr_CurveBoundedSurf2(int flags, db_ptr source, db_ptr surface, int implicit_outer, int first_is_outer, int n,
                          const db_ptr *loops, int model, db_ptr *out);

// An edge from start_vertex to end_vertex along edge_curve (sense 1: the way its model
// curve runs, 0: against it), with origin recorded when not null. Only the model is
// checked (unless 0x10000): GCR_INVALID_MODEL.
int gcr_Edge(int flags, db_ptr origin, db_ptr start_vertex, db_ptr end_vertex, db_ptr edge_curve, char sense,
             int model, db_ptr *edge);
