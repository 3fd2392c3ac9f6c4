// bsp.h - the B-spline toolkit: knot vectors, basis functions, knot insertion,
// reparametrisation and the knot-removal error table.
//
// The gdx__ functions declared here are the toolkit's internal interface: they are
// called across the geometry modules (evaluation, creation, approximation, topology,
// projection, conversion) and are not part of the library's public interface.
//
// Conventions shared by every routine of the toolkit:
// - Control points are homogeneous, 4 doubles (w x, w y, w z, w) per point, stride 4;
//   a non-rational record has w = 1. Weighted sums work on all four numbers.
// - A curve of degree p (order p + 1) with n + 1 control points has n + p + 2
//   non-decreasing knots U; its domain is [U[p], U[n + 1]]. Span k is [U[k], U[k + 1]]
//   and carries the basis functions of the control points k - p ... k.
// - A surface net is an array block of num_of_v_ctrl_pts rows, row j holding the
//   u_coords = 4 num_of_u_ctrl_pts doubles of the points (i, j); the u knots go with the
//   index along a row, the v knots with the row index.
// - Degrees are at most GDX_MAX_DEG (30): the working tables are fixed arrays of 31
//   entries per dimension, and a larger degree is refused (GDX_MAXDEGEXCEEDED, ERROR,
//   argument 30) before any table is touched.
// - Knots are compared exactly, except where KNOT_TOL is named (snapping, grouping).
//   While GDX is not started the default KNOT_TOL (1e-10) applies.
// - Failures are issued with severity ERROR unless stated, and their code returned.
#pragma once

#include <cstdint>

#include "gdx.h"
#include "mpm.h"

// One entry of the knot-removal error table.
struct gdx_KnotRemovalError {
    double value;         // the knot value
    int32_t last_index;   // index in the knot vector of the last occurrence of the value
    int32_t multiplicity; // number of occurrences
    double error;         // bound of the deviation caused by removing one occurrence;
                          // DBL_MAX when the removal is refused
};

// ---- knot spans ----

// The span k (p = order - 1, n = last - order, p <= k <= n) that holds t:
// U[k] <= t < U[k + 1], or for side -1 U[k] < t <= U[k + 1] (the span that ends at a
// knot equal to t). t at or before U[p] gives the first span of non-zero length, t at or
// beyond U[n + 1] the last one. last is num_of_knots - 1. A knot vector too short for
// the order is refused (GDX_BADDATA, ERROR) with the result max(order - 1, 0).
int gdx__FindKnotSpanLinear(const double *knots, int last, int order, double t, int side);

// The number of non-empty knot spans that [range[0], range[1]] meets, at least 1.
// flags is not read. Never reads beyond the knot vector.
int gdx__CountKnotSpans(int flags, int num_of_knots, int degree, const double *knots, const double range[2]);

// Groups the n knots into distinct values: a group starts at the first knot not yet
// taken, and every following knot that exceeds that first knot by at most KNOT_TOL joins
// it. *values (doubles) and *multiplicities (ints) are malloc arrays of n entries that
// the caller frees with free; *count is the number of groups. n <= 0 gives count 0 and
// null arrays. GDX_NOMEMORY (ERROR) with both arrays null and count 0 when an array
// cannot be allocated. flags is not read.
int gdx__DistinctKnots(int flags, int n, const double *knots, int *count, double **values, int **multiplicities);

// ---- knot insertion ----

// The p + r - 1 new control points (homogeneous) of an r-fold insertion of t into span
// span, written to out; the record is only read. span may be num_of_ctrl_pts (the span
// beyond the last control point met when an unclamped end is clamped). 0, or
// GDX_BADDATA when r is not 1 ... p or the span not p ... num_of_ctrl_pts, or
// GDX_MAXDEGEXCEEDED; out is then not written. flags is not read.
int gdx__KnotInsertPoints(int flags, const gdx_nurb_curve *rec, double t, int span, int r, double *out);

// Inserts t into the curve times times, in place, without changing its shape. A t within
// KNOT_TOL of a knot takes that knot's exact value. No value is raised above
// multiplicity p (the degree): the insertion count is capped at p less the existing
// occurrences. *multiplicity (when not null) receives the multiplicity of the value
// afterwards, existing occurrences included (an end knot of a clamped curve counts its
// p + 1 occurrences, and nothing is inserted there). The range is not changed.
// GDX_BADDATA for an inconsistent record or a t outside the domain by more than
// KNOT_TOL; GDX_NOMEMORY (FATAL) when a work array cannot be allocated; the code of a
// block operation that fails. On every failure the record is unchanged. flags is not
// read.
int gdx__InsertNurbCurveKnot(int flags, gdx_nurb_curve *rec, double t, int times, int *multiplicity);

// Flag of gdx__InsertNurbSurfKnot: insert a u knot (into every row of the net);
// without it a v knot (into every column).
constexpr int GDX_INSERT_U_KNOT = 0x8;

// The same for one direction of a surface; u_coords follows the new u point count.
int gdx__InsertNurbSurfKnot(int flags, gdx_nurb_surf *rec, double t, int times, int *multiplicity);

// ---- reparametrisation ----

// Maps the curve's domain [U[p], U[n + 1]] affinely onto [start, end]: knots equal to
// the old domain start become start exactly, knots equal to its end become end exactly,
// every other knot x becomes o + f x; a bound equal to an old domain end follows that
// end, any other bound is mapped. Nothing changes when the domain already is
// [start, end]. GDX_BADDATA when the record is inconsistent or start < end does not
// hold (both finite); nothing changes then. flags is not read.
int gdx__ReparmNurbCurveKnots(int flags, gdx_nurb_curve *rec, double start, double end);

// The same for the u knots with [u0, u1] and u_bounds, then the v knots with [v0, v1]
// and v_bounds; both directions are checked before anything changes.
int gdx__ReparmNurbSurfKnots(int flags, gdx_nurb_surf *rec, double u0, double u1, double v0, double v1);

// ---- basis functions ----
//
// Output of the two multi-function routines: entry d (p + 1) + i holds the d-th
// derivative of the basis function of control point span - p + i at t, d = 0 ... nderiv,
// i = 0 ... p; rows above the degree are zero. The span must satisfy
// U[span] < U[span + 1] and span >= p, with U[span] <= t <= U[span + 1]. A degree above
// 30 gives GDX_MAXDEGEXCEEDED, a span or derivative order out of range GDX_BADDATA
// (ERROR); out is not written then.

// The Cox-de Boor triangle of the span at t, unchecked (the caller has checked
// 0 <= degree <= 30, span >= degree and U[span] < U[span + 1]): for q = 0 ... degree,
// ndu[r][q], r = 0 ... q, is the value N(span - q + r, q)(t) of the q + 1 non-zero
// functions of degree q, and below the diagonal ndu[q][r], r < q, is the knot
// difference U[span + r + 1] - U[span + 1 - q + r] that the step to degree q divided
// by. Column degree holds the basis values; the lower columns give the derivatives.
inline void gdx__BasisTriangle(const double *knots, int span, int degree, double t,
                               double ndu[GDX_MAX_DEG + 1][GDX_MAX_DEG + 1])
{
    double left[GDX_MAX_DEG + 1];
    double right[GDX_MAX_DEG + 1];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
}

// Basis functions with up to two derivatives: nderiv 0, 1 or 2; out holds
// (nderiv + 1)(degree + 1) doubles.
int gdx__BasisFunsAndDerivs(const double *knots, int span, int degree, double t, int nderiv, double *out);

// Basis functions with derivatives of the orders 0 ... nderiv, nderiv 0 ... 30 (the
// orders of the derivative tables); ders holds (nderiv + 1)(degree + 1) doubles.
int gdx__DersBasisFuns(const double *knots, int span, int degree, double t, int nderiv, double *ders);

// The basis function N(i, degree) at t; last is the index of the last knot. 1 at the
// first knot for i = 0 and at the last knot for the last function. A degree above 30
// (GDX_MAXDEGEXCEEDED) or an index i outside 0 ... last - degree - 1 (GDX_BADDATA) is
// issued and gives 0.
double gdx__OneBasisFunc(int degree, int last, const double *knots, int i, double t);

// ---- knot removal ----

// For every distinct knot value whose last occurrence lies between the knot indices
// first and last, the bound of the deviation that removing one occurrence would cause;
// out holds one entry per such value, *count receives the number written. GDX_BADDATA,
// returned without being issued, when first < order, last < first, last > n, or first
// or last is not the last occurrence of its value. A value whose removal needs a weight
// of 0.008 or less, or which occurs more than p + 1 times, gets the error DBL_MAX.
// flags is not read.
int gdx__KnotRemovalErrors(int flags, const gdx_nurb_curve *rec, int first, int last, gdx_KnotRemovalError *out,
                           int *count);

// ---- degree elevation ----

// Raises the degree of the curve by one in place without changing its shape over the
// domain [U[p], U[n + 1]]: every distinct knot value gains one occurrence, and the points
// follow from the blossom. An unclamped end comes back clamped at the domain end (the
// curve is the same over the domain, periodic is cleared). The weights of a non-rational
// curve stay exactly those of its first point; bounds, flags and plane normal are not
// touched. A degree of 30 or more gives GDX_MAXDEGEXCEEDED (ERROR, argument 30);
// GDX_BADDATA for an inconsistent record; GDX_NOMEMORY (FATAL) when a work array cannot
// be allocated; the code of a block operation that fails. On every failure the record is
// unchanged. flags is not read.
int gdx_ElevateNurbCurveDegree(int flags, gdx_nurb_curve *curve);

// Flag of gdx__ElevateNurbSurfDegree: raise the u degree (every row of the net);
// without it the v degree (every column).
constexpr int GDX_ELEVATE_U = 0x10;

// The same for one direction of a surface: all four numbers of every point come from the
// recurrence, rational or not; u_coords, u_order and v_order follow. A direction degree
// + 1 above 30 is refused (GDX_MAXDEGEXCEEDED); an unclamped direction comes back
// clamped with its periodic flag cleared. Other bits of flags are not read.
int gdx__ElevateNurbSurfDegree(int flags, gdx_nurb_surf *surf);

// ---- knot refinement ----

// Inserts the r + 1 knot values X[0 ... r] into the curve in one pass, in place, without
// changing its shape; num_of_knots and num_of_ctrl_pts grow by r + 1. Where a knot lies
// within tol of an inserted value, the point is copied instead of blended (callers pass
// KNOT_TOL). r = -1 inserts nothing. GDX_BADDATA (ERROR) for an inconsistent record, an
// r below -1, values that are not finite, decrease or lie outside the domain, or a value
// that would occur more than p + 1 times; GDX_NOMEMORY (FATAL) when a work array cannot
// be allocated; the code of a block operation that fails. On every failure the record is
// unchanged. flags is not read.
int gdx__NurbCurveRefineKnots(int flags, gdx_nurb_curve *rec, const double *X, double tol, int r);

// ---- compatible curves and joins ----

// Brings the curves to one knot range, one degree and one knot vector, in place, so that
// they can serve as the rails of a ruled or lofted surface: unclamped curves are clamped;
// when the first or last knots differ, every curve is mapped onto [0, 1]; curves of
// lower degree are raised to the highest; knots of different curves within KNOT_TOL of
// each other are snapped onto the smallest; then every curve gets the values it lacks,
// each interior value ending with the largest multiplicity any curve had for it. The
// shapes are kept (up to the snapping). GDX_BADDATA (ERROR) for a count below 1, a
// missing or inconsistent curve; GDX_NOMEMORY (FATAL) when a work array cannot be
// allocated; the codes of the clamp, elevation and refinement. The curves change only
// when every step succeeded. flags is not read.
int gdx__MakeNurbCurvesCompatible(int flags, int count, gdx_nurb_curve *curves[]);

// Flag of gdx__JoinNurbSurfs: b follows a in u (they meet along a column of the nets);
// without it b follows a in v (along a row).
constexpr int GDX_JOIN_ALONG_U = 0x20;

// One NURB surface of a followed by b in the joined direction, with the joined range
// [0, 1] (a on [0, r], b on [r, 1], r the share of a's range length, written to *joint
// when joint is not null) and a's range in the other direction: a's degrees, type 0,
// both periodic flags 0, rational when either is, the closed flags from the border rows
// and columns (tol). The result is an in-memory record for the model (not stored), which
// the caller frees with mda_FreeMem. GDX_BADDATA, returned without a message, and
// nothing built, when the degrees differ, either is periodic in the joined direction,
// either is not clamped there or its range there is not its knot range, the knots of
// the other direction differ, or a's last line and b's first do not coincide within tol
// with weights that differ by one factor (b's points are scaled by that factor). The
// codes of the memory services; *out is null on every failure.
int gdx__JoinNurbSurfs(int flags, const gdx_nurb_surf *a, const gdx_nurb_surf *b, double tol, int model,
                       double *joint, gdx_nurb_surf **out);

// ---- clamping and derived flags ----

// Clamps the unclamped ends of the curve in place by knot insertion: the first p and
// the last p knots take the domain ends U[p] and U[n + 1], the p - 1 control points next
// to each clamped end are replaced, and the shape on the domain and the numbers of knots
// and points stay; periodic is cleared. GDX_BADDATA or GDX_MAXDEGEXCEEDED (ERROR) for an
// inconsistent record, which is left unchanged. flags is not read.
int gdx__ClampNurbCurve(int flags, gdx_nurb_curve *rec);

// The same for every unclamped direction of a surface (every row for u, every column
// for v); the periodic flag of each clamped direction is cleared. GDX_NOMEMORY (FATAL)
// when a work array cannot be allocated; the surface is then unchanged. flags and model
// are not read.
int gdx__ClampNurbSurfKnots(int flags, int model, gdx_nurb_surf *rec);

// planar, xy_planar and plane_normal from a plane fit (mth_FitPlane with tol) of the
// Euclidean control points: planar when the points lie in a plane and not every three
// consecutive points are degenerate (so a straight line is never planar); xy_planar
// when they lie in z = 0; the normal is zero when both flags are 0. GDX_NOMEMORY (FATAL)
// when the point array cannot be allocated, GDX_BADDATA without points. flags is not
// read.
int gdx__SetNurbCurvePlanar(int flags, gdx_nurb_curve *rec, double tol);

// Flag of gdx__SetNurbCurveClosed: make the two ends coincide (at their mid-point, the
// end weights kept) when they are closed but not equal; when the range lies inside the
// knots, the record is first replaced by its piece over the range.
constexpr int GDX_SNAP_CLOSED_ENDS = 0x8000;

// closed = 1 when the points at the two range ends lie within tol (the end control
// points when the curve is clamped and its range is its knot range, otherwise the
// evaluated ends); never closed with two control points or fewer. The codes of the
// evaluation and of the sub-curve extraction. GDX_BADDATA or GDX_MAXDEGEXCEEDED for an
// inconsistent record.
int gdx__SetNurbCurveClosed(int flags, gdx_nurb_curve *rec, double tol);

// u_closed (v_closed) = 1 when the iso curves at the two ends of the u (v) range,
// cut to the other range, have equal control points within tol (gdx__NurbCurvesEqual
// without the knots). The ranges are taken inside the knot domains. The codes of the
// iso-curve and sub-curve construction; the flags set so far stay. The record must
// belong to a model (the curves are allocated for it). flags is not read.
int gdx__SetNurbSurfClosed(int flags, gdx_nurb_surf *rec, double tol);

// Flag of gdx__NurbCurvesEqual: do not compare the knots.
constexpr int GDX_EQUAL_SKIP_KNOTS = 0x40;

// 1 when the curves have the same rational flag and degree, (unless
// GDX_EQUAL_SKIP_KNOTS) the same knots exactly, and as many control points, each pair
// within tol (over the four homogeneous numbers when rational, x, y, z otherwise);
// else 0. The control points are compared, not the geometry.
int gdx__NurbCurvesEqual(int flags, const gdx_nurb_curve *a, const gdx_nurb_curve *b, double tol);

// ---- copies, control points and new records ----
//
// Producers of new records take flag GDX_STORE: the result is added to its model
// (mda_AddEntity, flags 0) and its handle written to out, which is then a db_ptr *
// (MDA_NULL_PTR when the store fails; the result is freed). Without it out is a
// pointer to the record pointer (gdx_nurb_curve ** or gdx_nurb_surf **) and receives
// the in-memory record, allocated for the model, which the caller stores or frees with
// mda_FreeMem. Every result carries the origin handle of the record it was made from.
constexpr int GDX_STORE = 0x1;

// In-memory copies for the model (mda_CopyEntityMem with the same arguments).
int gdx__CopyNurbCurveRecord(int flags, int model, const gdx_nurb_curve *rec, gdx_nurb_curve **copy);
int gdx__CopyEntityMem(int flags, int model, const void *rec, void **copy);

// The Cartesian control point i (0 ... num_of_ctrl_pts - 1): divided by its weight when
// the curve is rational; z = 0 when the curve is xy-planar.
void gdx__GetNurbCtrlPoint(const gdx_nurb_curve *rec, int i, double point[3]);
// The Cartesian net point (column = u index, row = v index), divided by its weight when
// the surface is rational.
void gdx__GetNurbSurfCtrlPoint(const gdx_nurb_surf *rec, int column, int row, double point[3]);

// The straight segment from a to b: type GDX_NURB_LINE, degree 1, knots (0, 0, 1, 1),
// points (a, 1) and (b, 1), range [0, 1], not planar, closed, rational or periodic;
// xy_planar when both ends have |z| <= COPLANAR_TOL.
int gdx_MakeNurbLine(int flags, int model, const double a[3], const double b[3], void *out);

// The piece of the curve over [s0, s1], a clamped curve with the knot range [s0, s1]
// (each end with p + 1 copies; an end within KNOT_TOL of a knot takes that knot's
// value), the same shape there: s0 and s1 are inserted p times into a clamped copy and
// the knots and points between them kept. When both ends are within KNOT_TOL of the
// ends of the (clamped) knot vector the result is the clamped copy. The range is the
// source range clipped to the new knot ends; equal weights make the result
// non-rational; closed (with tol) and planar are recomputed. GDX_BADSUBPARMS (ERROR,
// with the record's handle) unless s0 + KNOT_TOL < s1 and both lie in the domain within
// KNOT_TOL; GDX_BADDATA for degree 0 or an inconsistent record; the codes of the copy,
// the insertions and the store.
int gdx_ExtractNurbSubCurve(int flags, int model, const gdx_nurb_curve *rec, double s0, double s1, double tol,
                            void *out);

// The same for a surface over [u0, u1] x [v0, v1] (both ranges checked as the curve's);
// the closed flags of the result are recomputed with tol; no rational reduction.
int gdx__ExtractNurbSurfRange(int flags, const gdx_nurb_surf *rec, double u0, double u1, double v0, double v1,
                              double tol, int model, void *out);

// Flag of gdx_NurbSurfIsoCurve: t is a u value and the curve runs along v; without it t
// is a v value and the curve runs along u.
constexpr int GDX_ISO_FIXED_U = 0x20;

// The iso-parameter curve at t: the knots, degree, closed and periodic flags and range
// of the running direction; its points the net combined with the basis of the fixed
// direction at t (the border row or column when t is a clamped end); rational only when
// its weights differ by more than ZERO_TOL; planar and xy_planar from a plane fit;
// type GDX_NURB_LINE with two points. GDX_BADDATA for t outside the fixed direction's
// domain by more than KNOT_TOL (a t within it is taken as the end); GDX_NOMEMORY (FATAL).
int gdx_NurbSurfIsoCurve(int flags, const gdx_nurb_surf *rec, int model, double t, void *out);

// ---- removal of every removable knot ----

// Removes every interior knot value of a curve, in increasing order and as often as the
// removal keeps the curve within tol (the distance bound over the four homogeneous
// numbers) and, for a rational curve, every new weight above ZERO_TOL; *removed receives
// the number of knots removed. Nothing changes when none can go, or without interior
// knots. The knot and point blocks are replaced at the end. GDX_BADDATA or
// GDX_MAXDEGEXCEEDED for an inconsistent record, or the code of the block replacement.
// flags is not read.
int gdx__RemoveNurbCurveKnots(int flags, gdx_nurb_curve *rec, double tol, int *removed);
// The same for a surface: first the u knots (every row must stay within tol), then the v
// knots (every column); new weights must not fall below ZERO_TOL. *removed: the total of
// both directions.
int gdx__RemoveNurbSurfKnots(int flags, gdx_nurb_surf *rec, double tol, int *removed);

// A parameter for a point near leg leg (1 ... num_of_ctrl_pts - 1, from control point
// leg - 1 to control point leg) of the control polygon: with d0, d1 the distances of the
// point from the two Cartesian control points (d0 times the weight of point leg - 1 and
// d1 times that of point leg when the curve is rational), U[leg] + (U[leg + p] -
// U[leg]) d0 / (d0 + d1). A heuristic between the knots, not a projection. GDX_BADDATA
// (ERROR) for a leg outside the polygon or an inconsistent record, GDX_DEGNURBCURVE
// (ERROR) when d0 + d1 is not above the smallest normal double; *t is then not written.
int gdx__ParmFromCtrlLeg(const gdx_nurb_curve *rec, const double point[3], int leg, double *t);

// One NURB curve (type GDX_NURB_JOINED, range [0, 1]) of the curves placed end to end:
// each curve over its range (the sub-curve when the range lies inside its knots), the
// pieces mapped onto consecutive intervals of [0, 1] in proportion to their knot
// lengths, raised to the highest degree, each joint a knot of multiplicity d at the
// mid-point of the two ends (a later piece scaled so that its first weight is the one
// written before). Rational when any piece is; xy-planar (planar, normal (0, 0, 1)) when
// every piece is, otherwise planar from the plane fit; closed recomputed with tol; the
// origin of the first curve. flags GDX_STORE as for the sub-curve. GDX_NOCOMPOSITE
// (ERROR) for a count below 1 (a single curve is a copy on [0, 1]); GDX_BADDATA (ERROR)
// for a missing or inconsistent curve or when a piece does not start within tol of the
// end of the one before; GDX_NOMEMORY (FATAL) when a work array cannot be allocated;
// the codes of the extraction, copy, elevation, flags and store. The pieces and an
// unfinished result are freed on every failure.
int gdx_JoinNurbCurves(int flags, int model, int count, gdx_nurb_curve *const curves[], double tol, void *out);

// ---- knot repair of new records ----
//
// The routines with a modified argument set *modified (when not null) to 0 on entry and
// to 1 when they changed the record. The range (bounds, u_bounds, v_bounds) is kept:
// the knots are fitted to it, with one exception: a range given as the first and last
// knots of an unclamped curve or surface direction (as hosts pass it) stands for the
// whole domain, so that direction is clamped and its range set to its domain. Blocks are
// replaced new-first: a failure leaves either the old or the new arrays in place.

// Snaps knots onto the range ends (from the front, knots within tol of range[0] and
// below range[1] become range[0], the scan passing knots below it; from the back the
// same for range[1]) and then every cluster of knots within tol of its first knot onto
// that knot, clusters starting at a range end excepted. 0. flags is not read.
int gdx__SnapKnotsToRange(int flags, int n, double *knots, const double range[2], double tol, int *modified);

// Cuts the knot vector at range ends that lie at a knot of multiplicity p or more, at
// an empty end span, or in the span before or after the domain (which is then
// extended by one span), so that such an end has p + 1 knots equal to it; a range end
// at an interior knot of lower multiplicity is cut too when the other end is. The shape
// on the range is kept. periodic is cleared when both new ends are clamped.
// GDX_BADDATA, returned without being issued, when the range does not run forward or
// reaches more than one span beyond the domain; the codes of the insertions and blocks.
// flags is not read.
int gdx__RestrictNurbCurveToRange(int flags, gdx_nurb_curve *rec, int *modified);
// The same in both directions of a surface, both checked before anything changes; the
// periodic flag of a direction is cleared when both its new ends are clamped.
int gdx__RestrictNurbSurfToRange(int flags, gdx_nurb_surf *rec, int *modified);

// Caps multiplicities (groups of knots within KNOT_TOL) at the order: a group of m
// knots loses m - order occurrences with the control points of the same indices (whose
// basis functions vanish). When an interior group had order occurrences or more,
// gdx__ReduceInteriorKnotMult follows. GDX_NOMEMORY (ERROR) when a work array cannot be
// allocated. flags is not read.
int gdx__LimitNurbCurveKnotMult(int flags, gdx_nurb_curve *rec, int *modified);
// The same for the u knots (columns) and the v knots (rows) of a surface, then
// gdx__ReduceSurfInteriorKnotMult when either direction had such an interior group.
int gdx__LimitNurbSurfKnotMult(int flags, gdx_nurb_surf *rec, int *modified);

// Every run of more than p equal interior knots loses one occurrence, and the two
// control points that meet there are replaced by their average (over the four
// homogeneous numbers): a curve broken there becomes continuous (its shape changes).
// GDX_NOMEMORY (FATAL). flags is not read.
int gdx__ReduceInteriorKnotMult(int flags, gdx_nurb_curve *rec);
// The same for every u run (in every row) and every v run (in every column) of a
// surface.
int gdx__ReduceSurfInteriorKnotMult(int flags, gdx_nurb_surf *rec);

// The knot repair of a new curve, as the creator runs it unless told to skip its
// checks: the knots are checked (finite, non-decreasing, a forward finite range:
// GDX_BADDATA, ERROR), then gdx__SnapKnotsToRange with the bounds and KNOT_TOL,
// gdx__RestrictNurbCurveToRange and gdx__LimitNurbCurveKnotMult, in this order; after
// each step that changed the record GCR_MODIFIED_KNOTS is issued with severity ERROR
// (a report: the repair goes on). The first failing step's code is returned (the
// creator then frees the record); 0 otherwise, also when a repair was reported.
int gdx__RepairNurbCurveKnots(int flags, gdx_nurb_curve *rec);
// The same for a surface: the snap of the u knots with u_bounds, of the v knots with
// v_bounds, then gdx__RestrictNurbSurfToRange and gdx__LimitNurbSurfKnotMult. The
// creator runs gdx__SetNurbSurfClosed before this repair.
int gdx__RepairNurbSurfKnots(int flags, gdx_nurb_surf *rec);
