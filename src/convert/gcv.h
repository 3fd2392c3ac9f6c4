// gcv.h - conversion and extraction: curves and surfaces between their native forms and
// NURB form, the spline and NURB interchange with its change-of-basis matrices.
//
// Results: every converter takes a gdx_ConvertFlags word first. With GDX_CONV_STORE the
// result is added to the model and its handle is written to out, which is then a db_ptr *;
// without it the in-memory record (allocated for the model, not in its table) is written
// to out, which is then a pointer to the record pointer (gdx_nurb_curve ** and so on), and
// the caller stores it or frees it with mda_FreeMem. Nothing is written to out on failure.
// Results carry the source's origin handle and share no memory with the source; the
// sources are never changed.
#pragma once

#include "gdx.h"

// ---- conversion flags ----

constexpr int GDX_CONV_STORE = 0x1; // store the result and hand back its handle

// The flags word that every conversion and extraction takes first. Bits that a function
// does not know are passed on unchanged to the functions it calls.
using gdx_ConvertFlags = int;
constexpr int GDX_CONV_REWRITE = 0x2;          // gdx_MakeNurbPoint: rewrite the record passed in;
                                               // the plane conversion: four corner points given
constexpr int GDX_CONV_KEEP_RATIONAL = 0x8;    // a rational curve or surface stays rational
                                               // when its degree changes
constexpr int GDX_CONV_ISO_ALONG_V = 0x20;     // an iso curve runs along v at u = value
constexpr int GDX_CONV_KEEP_BASE_DEGREE = 0x40; // an offset surface keeps its base's degrees
constexpr int GDX_CONV_PREFER_SPLINE = 0x200;  // native form: a spline curve for a
                                               // non-rational curve of no simpler form
constexpr int GDX_CONV_ANALYTIC_AS_REV = 0x400; // a recognised cylinder, cone, sphere or
                                               // torus becomes a surface of revolution
constexpr int GDX_CONV_NATIVE_RAILS = 0x800;   // boundary and rail curves of a recognised
                                               // surface become native curves
constexpr int GDX_CONV_SILENT_NOT_FORM = 0x1000; // a not-this-form result is returned unissued
constexpr int GDX_CONV_KEEP_LOCK = 0x20000;    // the stored result comes back locked once
constexpr int GDX_CONV_EXT_GEN_ALONG_V = 0x2000000; // extruded NURB surface: generatrix along v
constexpr int GDX_CONV_REV_GEN_ALONG_V = 0x4000000; // revolved NURB surface: generatrix along v

// The result of the conic analysis of a NURB curve. Kinds 1 ... 3 (the gdx_ConicForm
// values) come with status 0; the others with GDX_INVALIDNURBCONIC, returned unissued.
enum gdx_ConicKind : int {
    GDX_CONICKIND_NONE = 0,
    GDX_CONICKIND_PARABOLA = 1,
    GDX_CONICKIND_ELLIPSE = 2,
    GDX_CONICKIND_HYPERBOLA = 3,
    GDX_CONICKIND_CIRCLE = 4,
    GDX_CONICKIND_STRAIGHT = 5,
    GDX_CONICKIND_POINT = 6,
};
static_assert(int{GDX_CONICKIND_PARABOLA} == int{GDX_CONIC_PARABOLA} &&
              int{GDX_CONICKIND_ELLIPSE} == int{GDX_CONIC_ELLIPSE} &&
              int{GDX_CONICKIND_HYPERBOLA} == int{GDX_CONIC_HYPERBOLA});
// The NURB curve form that the conversion of a conic of the form writes (4, 3, 5 for
// the parabola, ellipse and hyperbola; general otherwise).
constexpr int gdx_ConicNurbForm(int conic_form)
{
    return conic_form == GDX_CONIC_PARABOLA  ? GDX_NURB_PARABOLIC_ARC
           : conic_form == GDX_CONIC_ELLIPSE ? GDX_NURB_ELLIPTIC_ARC
           : conic_form == GDX_CONIC_HYPERBOLA ? GDX_NURB_HYPERBOLIC_ARC
                                               : GDX_NURB_GENERAL;
}
// 1 for a NURB surface form byte that the conversions read (0 ... 10), else 0 (11 ... 127
// and negative values are refused).
constexpr int gdx_IsNurbSurfFormKnown(int form) { return form >= GDX_NSURF_GENERAL && form <= GDX_NSURF_AS_GENERAL; }

// ---- spline and NURB interchange ----

// The type byte of every spline record made here.
constexpr int GDX_SPLINE_TYPE_CONVERTED = 6;

// Kinds of the change-of-basis matrix for degree p = n - 1 over the unit interval.
constexpr int GDX_BEZIER_TO_POWER = 0; // M[j][k] = (-1)^(j-k) C(p, j) C(j, k); a_j = sum M[j][k] b_k
constexpr int GDX_POWER_TO_BEZIER = 1; // N = M^-1, N[j][k] = C(j, k) / C(p, k); b_j = sum N[j][k] a_k

// The lower-triangular matrix of the kind for n = degree + 1 (1 ... 31) rows: *rows is a
// table of n row pointers, row j holding its j + 1 entries, all in one block of
// n (n + 1) / 2 doubles. The caller frees it with gdx__FreeBasisMatrix. GDX_BADDATA
// (ERROR) for a kind or n out of range, GDX_NOMEMORY (FATAL); *rows is null then.
int gdx__BasisConvMatrix(int kind, int n, double ***rows);
// Frees a matrix of gdx__BasisConvMatrix (the block through the first row pointer, then
// the table); null does nothing. 0.
int gdx__FreeBasisMatrix(int flags, double **rows);

// The NURB curve of the same shape as a spline curve record: form 0, degree p, the Bezier
// pieces of the s segments joined with knots of multiplicity p at the interior breakpoints
// and p + 1 at the ends (p s + 1 control points, weights 1), bounds [t[0], t[s]]. Where two
// segments do not meet exactly, the shared control point is the mid-point of their ends.
// Knots that can be removed within 10 ZERO_TOL (joints smoother than the knots say) are
// removed. planar, xy_planar, plane_normal and closed are derived from the points. tol is
// not used.
// GDX_BADDATA (ERROR) for an inconsistent record (no segment, degree outside 1 ... 30,
// order not degree + 1, breakpoints not increasing), GDX_NOMEMORY (FATAL), or the model
// database's code; nothing is kept then.
int gdx__ParmSplToNurbCurve(int flags, int model, const gdx_spline_curve *rec, double tol, void *out);
// The same for a stored spline curve (locked for the call). GDX_ENTITYNOTCURVE (ERROR) for
// another type; the lock's code; a failed unlock ZOX_CLEANUP_ERR.
int gdx_ConvertSplineToNurbCurve(int flags, int model, db_ptr spline, double tol, void *out);

// The spline curve of the polynomial segments of a NURB curve record (type 6, degree p,
// one segment per distinct interior knot plus one): when the bounds lie inside the knot
// range the active piece is cut out (within tol) and mapped onto [0, 1]; otherwise the
// breakpoints are the knot values. Interior knots within KNOT_TOL of each other count as
// one. A curve in the plane z = c (xy_planar, or planar with normal along z) gets the
// constant z polynomials of c. Weights are not part of a spline: a curve with a weight
// other than 1 is refused with GDX_NORAT (ERROR). GDX_BADDATA (ERROR) for an inconsistent record,
// GDX_NOMEMORY (FATAL), the codes of the cutting and the knot insertion.
int gdx__NurbToSplineCurve(int flags, int model, const gdx_nurb_curve *rec, double tol, void *out);
// The same for a stored NURB curve (locked for the call). GDX_ENTITYNOTCURVE (ERROR) for
// another type; the lock's code; a failed unlock ZOX_CLEANUP_ERR.
int gdx_ConvertNurbToSplineCurve(int flags, int model, db_ptr nurb, double tol, void *out);

// The NURB surface of the patches of a spline surface record: knots of multiplicity
// degree at the interior breakpoints and order at the ends, nusegs u_degree + 1 by
// nvsegs v_degree + 1 control points (weights 1; points on a shared patch edge are the
// mean of the patches' values), bounds from the end breakpoints, form 0, knots that can
// be removed within 10 ZERO_TOL removed, closed flags derived from the net. tol is not
// used. GDX_BADDATA (ERROR), GDX_NOMEMORY (FATAL), or the
// model database's code.
int gdx__ConvertSplineToNurbSurf(int flags, int model, const gdx_spline_surf *rec, double tol, void *out);
// The spline surface of the patches of a NURB surface record (type 6): the active range
// is cut out (within tol) and mapped onto [0, 1] x [0, 1] when a bound differs from the
// end knots; interior knots within KNOT_TOL of each other count as one. A surface with a
// weight other than 1 is refused with GDX_NORAT (ERROR). GDX_BADDATA (ERROR), GDX_NOMEMORY (FATAL),
// the codes of the cutting and the knot insertion.
int gdx__ConvertNurbToSplineSurf(int flags, int model, const gdx_nurb_surf *rec, double tol, void *out);

// ---- sub-curves and trim-curve conversion ----
//
// A sub-curve is the piece of a curve between two of its own parameters s0 < s1, in the
// curve's direction and of the curve's type. Conic, arc and offset pieces keep the
// source's parameters ([s0, s1] becomes their range); polyline pieces are numbered from
// 0, one unit per vertex; NURB pieces keep the knot values; spline pieces are the spline
// form of the NURB piece; a composite piece is a composite of the member pieces (or the
// one member piece itself), its parm_range entries the pieces' parameter lengths; a trim
// piece is a trim curve of a copy of the base with the narrower range. Results follow the
// conventions at the top of this header; offset, trim and composite pieces refer to
// stored copies of what their source refers to (freed with the piece by
// gdx__FreeEntityRecordTree or gdx_DeleteEntityTree).

// The piece [s0, s1] of a stored curve (locked for the call). GDX_INVALIDMODEL (ERROR)
// unless model is a GDX model; the lock's code; a failed unlock ZOX_CLEANUP_ERR; the
// codes of gdx__ExtractSubCurve.
int gdx_ExtractSubCurve(int flags, db_ptr curve, int model, double s0, double s1, double tol, void *out);
// The same on a curve record (tol: closure and cutting tolerance). GDX_INVALIDMODEL,
// GDX_INVALIDENTITYTYPE (ERROR) for a record that is no curve, GDX_BADSUBPARMS (ERROR,
// naming the source) unless s0 < s1 both lie in the curve's range (a value outside by at
// most PARM_SPACE_PNT_TOL is taken as the end), the codes of the workers' steps. Nothing
// is left stored on failure.
int gdx__ExtractSubCurve(int flags, const void *curve, int model, double s0, double s1, double tol, void *out);

// The curve that a trim curve stands for: its base from t0 to t1 in the trim's direction
// (sense 1 forward, 0 backward), as a curve of the base's own type; on a closed base a
// range whose order disagrees with the sense (sense 1 with t1 <= t0, sense 0 with
// t1 >= t0) runs through the base's seam. The result starts at the base's point at t0
// and ends at its point at t1. The trim curve is locked for the call; GDX_ENTITYNOTCURVE
// (ERROR) for a handle that is no trim curve; a failed unlock ZOX_CLEANUP_ERR.
int gdx_ConvertTrimCurve(int flags, db_ptr trim, int model, void *out);
// The same from the base handle and the trim's fields. GDX_ENTITYNOTCURVE (ERROR) for a
// base that is no curve; a worker that cannot release what it locked or made reports
// ZOX_CLEANUP_ERR in place of its status; the codes of the cutting, joining, copying,
// storing and reversal steps. Nothing is left stored on failure.
int gdx__ConvertTrimCurve(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out);

// ---- curves to NURB curves ----
//
// Every converter fills a complete gdx_nurb_curve (form byte per gdx_NurbCurveForm) whose
// origin is the source's; results follow the conventions at the top of this header.
// Conics, arcs, polylines and composites of such members convert exactly; conic and arc
// results run over [0, 1], polyline results over [0, n - 1] (their vertex parameters).

// The NURB form of a stored curve (locked for the call, released unmodified): the codes
// of gdx__ConvertCurveToNurbCurve; the lock's code; a failed unlock ZOX_CLEANUP_ERR.
int gdx_ConvertCurveToNurbCurve(int flags, db_ptr curve, int model, double tol, int degree, int limit, void *out);
// The NURB form of a curve record, by type: conics, arcs, polylines and composites
// exactly; spline curves through their polynomial pieces; trim curves as the NURB form of
// their trimmed piece. degree and limit matter where a curve is refitted, tol for the
// spline, composite and trim curves. GDX_ENTITYNOTCURVE (ERROR) for a record that is no
// curve. NURB records (degree change and refit) are refused with GDX_ENTITYNOTSUPPORTED
// (ERROR) for now.
int gdx__ConvertCurveToNurbCurve(int flags, const void *curve, int model, double tol, int degree, int limit,
                                 void *out);
// The point curve at point: form 8, degree 1, two equal control points (point, 1), knots
// 0 0 1 1, range [0, 1], not closed, planar or rational; xy_planar when |z| <=
// COPLANAR_TOL. With GDX_CONV_REWRITE out is a gdx_nurb_curve ** naming a record that is
// rewritten in place instead: every control point becomes the point times its own weight,
// form 8, planar 0, periodic 0, plane_normal zero, xy_planar as above; the degree, knots,
// weights and range stay. GDX_BADDATA (ERROR) for a missing record, the model database's
// codes.
int gdx_MakeNurbPoint(int flags, int model, const double point[3], void *out);
// The degree-1 NURB curve through n >= 2 points (two_d: n x 2 doubles, every point at
// height z; else n x 3): form 0, knots 0 0 1 ... n - 1 n - 1, range [0, n - 1], weights
// 1; planar and normal (0, 0, 1) for two_d input (xy_planar when |z| <= COPLANAR_TOL),
// otherwise from a plane fit (COPLANAR_TOL); closed when the end points lie within
// closing_tol. GDX_BADDATA (ERROR) for n < 2 or missing points, the model database's codes.
int gdx__PolylineToNurbCurve(int flags, int model, int two_d, double z, int n, const double *points,
                             double closing_tol, void *out);

// ---- planar offset of NURB curves ----

// The planar offset of a NURB curve record: every point at the signed distance along
// unit(normal x T), T the curve's tangent. Lines (form 1) are moved and circular arcs
// (form 2) scaled about their centre exactly; any other curve becomes form 7, its
// control polygon offset and its knots refined (midpoints of failing spans, at most limit
// passes) until sampled points lie at the distance within tol. The range is the input's;
// the origin the input's. MTH_ZERO_VECTOR, returned unissued, when an end tangent or a
// control-polygon leg is parallel to the normal; GDX_NOCONVERGE (ERROR) when the limit is
// reached (or is below 1); GDX_DEGNURBCURVE (ERROR) from the circle fit, and for an arc
// offset towards its centre by its radius or more (it would collapse or turn inside
// out); GDX_NOMEMORY (FATAL); the model database's codes. The input is not changed.
int gdx__OffsetNurbCurveToNurb(int flags, const gdx_nurb_curve *rec, int model, const double normal[3],
                               double distance, double tol, int limit, void *out);
// The centre and radius of a NURB curve of circular-arc form, from the normal lines (in
// the curve's plane_normal) at its first knot and at its last (on a closed curve at a
// third of the domain). GDX_DEGNURBCURVE (ERROR) for a vanishing end derivative or normal
// lines that do not meet.
int gdx__NurbCurveCircleFit(int flags, const gdx_nurb_curve *rec, double centre[3], double *radius);
// Scales the control points about centre by factor (weights kept; x and y only for an
// xy-planar curve whose first control point has z exactly 0). 0.
int gdx__ScaleNurbCurveAbout(int flags, gdx_nurb_curve *rec, double factor, const double centre[3]);

// ---- iso-parameter curves ----
//
// GDX_CONV_ISO_ALONG_V holds u at the value and runs the curve along v; without it v is
// held and the curve runs along u. Iso curves come in their natural type: straight lines
// as polylines (one point where they collapse: poles, apexes, points on an axis), circles
// as arcs whose angle is the surface parameter, the generatrix of a swept surface moved
// into place, a NURB curve of a NURB surface, a spline curve of a spline surface, a fitted
// cubic on offset surfaces and between rational rails of ruled surfaces.

// The stored curve of the surface at the fixed value from the running parameter start to
// end (reversed when end < start), whatever GDX_CONV_STORE says: a straight iso line is
// a polyline of two points (one when they lie within MODEL_SPACE_PNT_TOL); a curve that
// keeps the surface parameter is the sub-curve of the whole iso curve; on ruled surfaces
// along u and on offset surfaces the piece between the projections of the surface points
// (the whole iso curve for the whole range; a one-point polyline for a piece shorter than
// PARM_SPACE_PNT_TOL); a rectangular trimmed surface through its base (a closed base by a
// trim of its iso curve in the trim's sense). An offset surface unbounded in the running
// direction is fitted over [start, end] alone. tol is the fit tolerance of offset
// surfaces. GDX_INVALID_PARM_RANGE (ERROR) for a trimmed surface unbounded in the running
// direction; the codes of the range, the evaluations, the extraction, the projections,
// the trim conversion and the reversal; a failed release of the surface or of the whole
// iso curve ZOX_CLEANUP_ERR. Nothing is left stored on failure.
int gdx_ExtractSubIsoCurve(int flags, db_ptr surface, int model, double value, double start, double end, double tol,
                           int limit, db_ptr *curve);
// The whole iso curve of a stored surface at the value (locked for the call); with
// GDX_CONV_STORE *result receives the handle (a db_ptr), else the unstored record. A
// rectangular trimmed surface takes the value as a parameter of its base and cuts the
// base's iso curve to its trim bounds, reversed where its sense runs backwards.
// GDX_INVALIDENTITYTYPE (ERROR) for non-surfaces; the codes of the per-type workers.
int gdx_ExtractIsoCurve(int flags, db_ptr surface, int model, double value, double tol, int limit, void **result);

// ---- NURB surfaces of revolution and extrusion ----
//
// Builders of NURB surfaces swept from a NURB curve record, which they never change. The
// curve direction takes the curve's degree, control points, knots, closed and periodic
// flags and bounds; the direction across (the sweep) runs over [0, 1]. Without
// GDX_CONV_REV_GEN_ALONG_V (GDX_CONV_EXT_GEN_ALONG_V for gdx__ExtrudeNurbCurve) the curve
// runs along u, with it along v. With GDX_CONV_STORE the surface is stored and out is a
// db_ptr *, otherwise out is a gdx_nurb_surf ** receiving the unstored record. Nothing
// is kept on failure.

// The exact surface of revolution of the curve about the axis through point along
// direction (right-handed) from angle a0 to a1 (radians): form 6, rational, degree 2
// across with E = 1 ... 4 rational quadratic arcs (one per quarter turn begun), 2 E + 1
// control points; a sweep within 1e-5 of a full turn closes the direction across, its
// last row repeating the first. GDX_BADDATA (returned, not issued) unless
// 0 < a1 - a0 <= 2 pi + 1e-5 and the direction is not zero; the allocator's codes.
int gdx__RevolveNurbCurve(int flags, int model, const double point[3], const double direction[3],
                          const gdx_nurb_curve *curve, double a0, double a1, void *out);
// A polynomial approximation of degree 2 ... 4 across of the revolution of the curve by
// sweep (0 < sweep <= 2 pi) from the curve's position, within about tol: each control
// point's circle is sampled and fitted by least squares with fixed uniform knots, the
// counts read from gdx__ArcApproxCounts for the largest radius. Form 0, rational as the
// curve (each row across carrying its control point's weight), closed across when the
// sweep is exactly 2 pi; origin the curve's. GDX_BADDATA (returned, not issued) for a
// degree or sweep out of range or a curve on the axis (within MODEL_SPACE_PNT_TOL);
// GDX_NOMEMORY (FATAL); the codes of the fit and of the allocator.
int gdx__RevolveNurbCurvePolynomial(int flags, int model, const double point[3], const double direction[3],
                                    const gdx_nurb_curve *curve, double sweep, int degree, double tol, void *out);
// The sample and control point counts of the least-squares polynomial approximation of
// degree 2 ... 4 of a unit circular arc of the sweep (0 < sweep <= 2 pi) within tol,
// interpolated between the tabulated tolerance and sweep marks: control points at least
// degree + 1, samples at least control points + 5. GDX_BADDATA (returned, not issued)
// out of range, the counts not written. flags is not read.
int gdx__ArcApproxCounts(int flags, int degree, double sweep, double tol, int *samples, int *ctrl_pts);
// The surface of extrusion of the curve by vector: form 7, degree 1 across (knots
// 0 0 1 1), the curve along u (row 0) and its copy moved by vector (row 1), rational as
// the curve. The origin is left to the caller. The allocator's codes.
int gdx__ExtrudeToNurbSurf(int flags, int model, const double vector[3], const gdx_nurb_curve *curve, void *out);
// The same, with GDX_CONV_EXT_GEN_ALONG_V the curve along v; the origin is the curve's.
int gdx__ExtrudeNurbCurve(int flags, int model, const double vector[3], const gdx_nurb_curve *curve, void *out);
// ---- sub-surfaces ----
//
// A sub-surface is a new stored surface covering the rectangle [u0, u1] x [v0, v1] of a
// surface, in the source's own parameters. In a closed direction an end below its start
// asks for the piece across the seam (angles of the analytic surfaces: a wrapping range
// is end - start + 2 pi long); in an open direction it is refused. *reparametrized is 0
// when the new surface has the source's parameters on the rectangle, 1 when it has
// parameters of its own (a caller mapping points back must then re-project onto the
// source). Plane pieces are bilinear NURB surfaces; cylinder, cone, sphere and torus
// pieces are revolved surfaces of a profile curve; NURB, spline, extruded, revolved,
// ruled and offset pieces keep their type. The new surface carries the source's origin
// handle and shares no entity with it; the source is locked for the call and never
// changed. On failure nothing is left in the model and *surface is null.

// The piece of a stored surface, by its type. tol matters for ruled and offset surfaces
// (the precision of refitted rails). GDX_ENTITYNOTSUPPORTED (ERROR) for any other type
// (a rectangular trimmed surface, a null handle); GDX_BADSUBPARMS (ERROR, naming the
// source) for a rectangle that the type does not allow; GDX_BADDATA2 (ERROR) for an
// offset surface resting on a base that has no sub-surface; ZOX_CLEANUP_ERR when an
// unlock or the deletion of an intermediate entity fails; the codes of the creators,
// evaluations, curve pieces and joins.
int gdx__ExtractSubSurface(int flags, db_ptr surface, int model, double u0, double u1, double v0, double v1,
                           double tol, int *reparametrized, db_ptr *result);
// A rectangular trimmed surface made stand-alone: the piece of its base over the trim
// rectangle, taken in ascending base order and reversed in each direction whose sense is
// 0, so that it runs as the trimmed surface runs and has its orientation (a piece of a
// cylinder, cone or sphere runs along the base's v in its u: its directions are the
// trimmed surface's exchanged, one of them reversed). *reparametrized is the
// extractor's, and 1 whenever a direction was reversed. GDX_ENTITYNOTSURFACE (ERROR) for another
// type; the codes of gdx__ExtractSubSurface and of the reversal; a failed unlock
// ZOX_CLEANUP_ERR.
int gdx_ConvertRTSToSurface(int flags, db_ptr rts, int model, double tol, int *reparametrized, db_ptr *result);
// ---- surfaces to NURB surfaces, and NURB surfaces back to analytic surfaces ----
//
// The NURB form of any surface: plane, cylinder, cone, sphere and torus exactly with
// rational quadratic circles (forms 1 ... 5, bounds [0, 1] x [0, 1]), ruled, revolved and
// extruded surfaces exactly from their curves (forms 8, 6, 7), NURB surfaces re-formed to
// the degrees, spline surfaces through their patches, offset surfaces through the offset
// of their base's NURB form, rectangular trimmed surfaces through the piece of their
// base. Results follow the conventions at the top of this header and carry the source's
// origin (unless they record one already).

// The NURB form of a stored surface (locked for the call, released unmodified): the lock's
// code, the codes of gdx__ConvertSurfaceToNurbSurf.
int gdx__ConvertSurfaceDbToNurbSurf(int flags, db_ptr surface, int model, double tol, int u_degree, int v_degree,
                                    int limit, void *out);
// The NURB form of a surface record, by type. u_degree and v_degree matter for NURB and
// offset surfaces; tol for NURB, spline, ruled, revolved, extruded, offset and trimmed
// surfaces; limit for NURB, ruled, revolved, extruded and offset surfaces.
// GDX_ENTITYNOTSURFACE (ERROR) for a record that is no surface.
int gdx__ConvertSurfaceToNurbSurf(int flags, const void *surface, int model, double tol, int u_degree, int v_degree,
                                  int limit, void *out);
// The nine homogeneous control points of the full circle of radius about centre in the
// plane of the normal, starting at centre + radius ref (ref a unit vector perpendicular to
// normal) and running counter-clockwise about normal one quarter per span of the knots
// 0 0 0 .25 .25 .5 .5 .75 .75 1 1 1; the corner points carry the weight sqrt(2) / 2. 0.
int gdx__NurbCircleCtrlPts(const double centre[3], const double normal[3], const double ref[3], double radius,
                           double out[9][4]);

// The native surface that a stored NURB surface stands for, chosen by its form byte:
// forms 1 ... 8 through their converters (a surface whose data do not fit the form is
// recognised from the data instead), 9 the spline surface of its patches, 0 and 10 by
// recognition. GDX_INVALIDMODEL (ERROR) unless model is a GDX model; GDX_INVALIDENTITYTYPE
// (ERROR) for a form byte outside 0 ... 10; the lock's code; the converters' codes.
int gdx__ConvertNurbSurfByForm(int flags, db_ptr surface, int model, void *out);
// The same, with the form recognised from the data (gdx__NurbSurfFormFromData) and its
// converter run quietly; a surface of no form, or one that its recognised form does not
// reproduce, is copied (a NURB surface of the model).
int gdx__ConvertNurbSurfByData(int flags, db_ptr surface, int model, void *out);
// The gdx_NurbSurfForm (0 ... 9) that the data of a stored NURB surface show, not written
// into the surface: a flat bilinear patch (within MODEL_SPACE_PNT_TOL) is a plane; rational
// circles along one direction and lines along the other a cylinder, a cone with an apex,
// or else a revolved surface; rational quadratics with circular iso curves both ways a
// torus (closed both ways) or a sphere, one way a revolved surface; a straight direction
// an extrusion (boundary curves one translation apart) or a ruled surface; polynomial
// patches 9 under GDX_CONV_PREFER_SPLINE; anything else 0. The converters then check that
// the form reproduces the surface. The lock's code; GDX_ENTITYNOTSURFACE (ERROR) for
// another type.
int gdx__NurbSurfFormFromData(int flags, db_ptr surface, int *form);
// The axis of a cylindrical NURB surface from the normal lines at the first knots and 0.2
// of the knot range away across the axis: radius, height, base (the foot of the corner on
// the axis), top (base moved along the straight direction to its far end), corner (the
// surface point at the first knots) and direction (1 when u runs along the axis, 2 when
// v does). The code of the normal evaluation; GDX_NURBNOTCYLINDER (returned, not issued)
// when the normal lines do not meet. flags is not read.
int gdx__NurbSurfCylinderAxis(int flags, const gdx_nurb_surf *rec, double *radius, double *height, double base[3],
                              double top[3], double corner[3], int *direction);
