// topology_private.h - the services of edge curves and composite edge curves that the
// creators and the curve-bounded-surface code share.
#pragma once

#include <functional>

#include "gdx.h"

// Flags of gdx__EvalEdgeCurve.
constexpr int GDX_EC_NORMALISED = 0x1; // t in [0, 1] over the parameter range
constexpr int GDX_EC_REVERSED = 0x10;  // the edge curve taken reversed: its model curve is read mirrored

// The model-space point of an edge curve at t: the average of the surface points at the
// parameter-space points of every surface use that has a surface and a parameter curve
// (each point's (u, v) kept inside its surface's range); parameter curves already run
// the way their use runs, so the reversed flag does not mirror them. When the model-space
// curve is the preferred geometry its point (at the mirrored parameter for a reversed use) is projected onto the
// surface of every use (a grid search, 20 Newton steps; an unsettled projection gives its
// best foot) and the feet are averaged; with no surface the model point itself is
// returned. GDX_EC_MISSING_PARM (ERROR) when no surface use
// has a parameter curve, GDX_INVALIDENTITYTYPE (ERROR) for a handle that is no edge curve;
// lock and evaluation codes are returned.
int gdx__EvalEdgeCurve(int flags, db_ptr edge_curve, double t, double point[3]);

// The rectangle of a rectangular trimmed surface record over a plane, cylinder, cone or
// extruded surface, fitted to the extent of n composite edge curves along the base's
// bounded directions and widened by a tenth on each side: measured in the parameter space
// of the loops' first surface uses when the first member of the first loop prefers its
// parameter curve, in model space otherwise (feet on the base's lines: a plane's ref_vec
// and axis x ref_vec, a cylinder's or cone's axis, an extruded surface's extrusion from
// the generatrix). A plane base gets u0, u1 and v0, v1, the others v0, v1; a cone whose
// widened range would pass its apex keeps the side with more of the loops, ending at the
// apex. GDX_ENTITYNOTSURFACE (ERROR) for any other base; the codes of the boxes and
// projections; a failed unlock ZOX_CLEANUP_ERR. flags is not read; the record is written
// only on success.
int gdx__UpdateRTSBounds(int flags, gdx_rect_trim_surf *rec, int n, const db_ptr *loops);

// ---- model curves of parameter curves ----

// Sets MODEL_SPACE_PNT_TOL for the guard's lifetime (Lower only when the value is smaller
// than the current one) and puts the value found at construction back, bit for bit, when
// the guard goes out of scope; nested guards restore in reverse order.
class gdx__ModelTolGuard {
public:
    gdx__ModelTolGuard() : saved_(gdx_Tolerances ? gdx_Tolerances->MODEL_SPACE_PNT_TOL : 0.0) {}
    gdx__ModelTolGuard(const gdx__ModelTolGuard &) = delete;
    gdx__ModelTolGuard &operator=(const gdx__ModelTolGuard &) = delete;
    ~gdx__ModelTolGuard()
    {
        if (gdx_Tolerances)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_;
    }
    void Set(double value)
    {
        if (gdx_Tolerances)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = value;
    }
    void Lower(double value)
    {
        if (gdx_Tolerances && value < gdx_Tolerances->MODEL_SPACE_PNT_TOL)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = value;
    }
    double Saved() const { return saved_; }

private:
    double saved_;
};

// The surface image of a parameter curve sampled over [t0, t1] at n >= 2 points evenly
// spaced in model-space chord length: each sample is the surface point (flags 0) at the
// curve's (u, v) clamped into the surface range. A pass measures the chords against their
// mean; when every one is within tol of it (relative) the parameters are accepted,
// otherwise they are moved by the cumulative length and the next of at most passes
// passes runs. points receives the n samples and, when *parameters is not null, the
// curve parameters (both of the caller). 0; GDX_NOCONVERGE (not issued) when the last
// pass was still uneven (the samples of that pass are written); GDX_BADDATA (ERROR) for
// passes < 1, n < 2 or missing arrays; GDX_NOMEMORY (FATAL); the codes of the range and
// evaluations. An image that is a single point gives the uniform parameters and 0. flags
// is not read.
int gdx__SampleParmCurveOnSurf(int flags, db_ptr parm_curve, double t0, double t1, db_ptr surface, int n, double tol,
                               int passes, double (*points)[3], double **parameters);

// A stored parameter-space NURB curve that follows the parameter curve over [t0, t1]:
// the piece (the curve itself when [t0, t1] is its range, else a stored sub-curve, deleted
// afterwards) approximated within PARM_SPACE_PNT_TOL / 10 in a workspace of its own (a
// polyline gives its vertices), the points clamped into the surface range and cleared of
// neighbours within PARM_SPACE_PNT_TOL, then a straight line (two points) or an
// interpolating quadratic whose interior control points are pulled back towards the
// range where its spans would leave it, its knots mapped onto [t0, t1]. The caller
// deletes *out. flags is not read. The codes of the steps; GDX_NOMEMORY (FATAL).
int gdx__ParmCurveToNurb(int flags, int model, db_ptr parm_curve, db_ptr surface, double t0, double t1, db_ptr *out);

// Moves the interior control points of a degree-2 curve in (u, v) towards the range
// {u0, u1, v0, v1} where they lie outside it, so that the spans stay inside wherever the
// quadratic's extremum is in reach (the margin 1.01). Coordinates are read as x / w.
void gdx__ContainQuadraticInRange(gdx_nurb_curve *curve, const double range[4]);

// The model-space piece of the interval [a, b] of a parameter curve (class as
// gdx__ClassifyCurveIntervals gives it) by sampling the surface along it and fitting a
// non-rational NURB curve of the fit degree within tol in at most limit passes, with the
// interpolate-and-thin fallback. *piece is an unstored record of the model; *deviation
// the largest measured distance from the samples. MODEL_SPACE_PNT_TOL is lowered to
// tol / 100 for the piece (and further inside each fit) and restored on every path.
// GDX_COINPNTS (ERROR) for coincident samples after the first pass, GDX_NOCONVERGE
// (ERROR) when the fallback fails, GDX_NOMEMORY (FATAL), and the codes of the sampling,
// refinement, checks and conversions.
int gdx__FitParmCurvePiece(db_ptr surface, db_ptr parm_curve, double a, double b, int piece_class, double tol,
                           int limit, int degree, int model, gdx_nurb_curve **piece, double *deviation);

// The exact road for bounded planes and rectangular trimmed planes (and, for a NURB
// parameter curve on a NURB surface, gdx__ParmCurveToModelOnBilinear): the control points
// mapped by the surface's affine map S(u, v). Flags GDX_STORE: *out is a db_ptr *, else a
// gdx_nurb_curve **. GDX_NOPLANE (not issued) when the surface does not qualify; the codes
// of the conversion, locks and store.
int gdx__ParmCurveToModelOnPlane(int flags, db_ptr parm_curve, int model, db_ptr surface, void *out);
// The exact road for a non-rational degree-1 NURB surface on a 2 x 2 net whose corners
// form a planar parallelogram; GDX_NOPLANE (not issued) for any other net.
int gdx__ParmCurveToModelOnBilinear(int flags, int model, const gdx_nurb_curve *parm, const gdx_nurb_surf *surf,
                                    void *out);

// Flags of gdx__ECGenerateModelCurve.
constexpr int GDX_EC_REGENERATE = 0x8; // replace an existing model curve

// Gives one edge curve its model-space curve from the parameter curve of its use on
// surface (0: its first entry), reversed for a use of sense 0, unless it has one already
// (GDX_EC_REGENERATE replaces it). *known and end carry the (u, v) end of the previous
// parameter curve of the walk, which decides between the two parameter curves of a seam
// edge curve. GDX_EC_SURF_NOT_FOUND_GEN_PARM, GDX_EC_NEED_PARM_TO_GEN_MODEL (ERROR), the
// codes of the construction; the old model curve stays when the new one fails. With
// replaced given, a model curve that the new one replaces is not deleted but handed back
// (its reference from the edge curve dropped), for the caller to delete or put back.
int gdx__ECGenerateModelCurve(int flags, db_ptr surface, char sense, double tol, int limit, int degree, int *known,
                              double end[3], db_ptr edge_curve, db_ptr *replaced = nullptr);

// ---- curve chains (records in gcc.h) ----
// Every operation returns 0 or a message code; the flags arguments are not read. Points
// meet when their distance is at most the tolerance. A list that an operation was filling
// when it failed keeps the chains appended so far; the caller frees it.

#include "gcc.h"

// The chains of every bound of a curve-bounded surface, in bound order (kind
// GCC_MODEL_CHAIN or GCC_PARM_CHAIN, else GCC_INVALID_OPTION); out->owner the surface's
// origin handle. The first failure ends the walk.
int gcc__GDXCBSToCCOList(int kind, db_ptr cbs, CCO_LIST *out);
// One cell per member of a composite edge curve, in order. GCC_INVALID_OPTION for a kind
// without bit 1 or 2, GCC_EMPTY_GDX_CEC, GCC_CEC_SENSE_NOT_SET (a sense byte other than 0
// or 1), GCC_NO_ECMODEL (kind 1) or GCC_NO_ECPARM (kind 2, no parameter curve on surface).
int gcc__GDXCECToCCO(int kind, db_ptr comp_edge_curve, db_ptr surface, CCO *out);
// A new curve-bounded surface on the surface, one bound per chain (gcc__CCOToGDXCEC).
// Option 4: no implicit outer, first not outer; 2: implicit outer; else first is outer.
// GCC_EMPTY_CCO for an empty list.
int gcc__CCOListToGDXCBS(int option, CCO_LIST *list, db_ptr surface, db_ptr *cbs);
// A new composite edge curve of the chain's edge curves. A cell whose sense is 0 has its
// use reversed: in a parameter chain its parameter curve is reversed in place, in a model
// chain the parameter curves of its edge curve's entries are; the entry sense is then the
// complement of cec_sense. mod_pref_flag becomes 1 for a model chain, 0 otherwise.
int gcc__CCOToGDXCEC(int flags, CCO *chain, db_ptr *cec);
// A new composite curve of the cells' curves, each in the chain's running direction.
int gcc__CCOToCompCurve(int kind, CCO *chain, db_ptr *curve);
// Polyline points (3 doubles each, std::malloc, the caller frees) of a parameter chain
// within the chord tolerance tol.
int gcc__CCOLinearApprox(int flags, CCO *chain, double tol, double **points, int *count);

int gcc__CCOFromCells(int flags, db_ptr owner, int n, const CCO_CELL *cells, CCO *out);
// Option GCC_CELLS_APPEND, GCC_CELLS_PREPEND or GCC_CELLS_COPY; GCC_INVALID_OPTION else.
int gcc__CCOCopyCells(int option, const CCO *from, CCO *to);
int gcc__CopyCell(int flags, const CCO_CELL *from, CCO_CELL *to);
int gcc__CCOFree(void *unused, CCO *chain);
int gcc__CCOListFree(int flags, CCO_LIST *list);
int gcc__CCOListAppendCCO(int flags, db_ptr owner, const CCO *chain, CCO_LIST *list);
// GCC_INVALID_CCOLIST_INDEX for an index outside 0 .. count - 1.
int gcc__CCOListDeleteCCO(int flags, CCO_LIST *list, int index);
int gcc__CCOListConcat(int flags, const CCO_LIST *list, CCO *out);
int gcc__CCOReverse(int flags, CCO *chain);
// GCC_END_START ... GCC_NO_MATCH, tested in that order (not a status).
int gcc__CellEndMatch(int flags, double tol, const CCO *a, const CCO *b);
// Joins the chains end to end; a chain whose start meets its end is complete and takes
// no further chains.
int gcc__CCOListJoin(int flags, CCO_LIST *list, double tol);
// Appends the continuous runs of the chain to out (whose count is reset). GCC_EMPTY_CCO.
int gcc__CCOSplitAtDiscont(int flags, db_ptr owner, double tol, const CCO *chain, CCO_LIST *out);
int gcc__CCOListFormContCCO(int flags, CCO_LIST *list, double tol);
int gcc__CCOClosedSenseOrder(int flags, CCO *chain, double tol, int *closed);
// 1 when the chain is straight, 0 when not (or empty); a code of gdx_IsCurveLinear.
int gcc__IsCCOLinear(int flags, double tol, const CCO *chain);

// ---- closing parameter loops in the parameter box ----
// All chains are parameter chains, points (u, v, 0). The box is the surface's range
// {u0, u1, v0, v1}. Its sides: 1 u = u0, 2 v = v1, 3 u = u1, 4 v = v0; its corners,
// clockwise: 0 (u0, v1), 1 (u1, v1), 2 (u1, v0), 3 (u0, v0). A line cell has no curve and
// no edge curve, sense 1 and cec_sense 1; closing pieces are one-cell chains of line
// cells, owner 0.

// The closed parameter loops of the chains: pole cells that cover their side only partly
// dropped, seam cells moved to the seam side that fits their loop, the chains that end
// on the box closed along it, joined, and the loops that were closed already appended.
// A closed loop that runs round the surface along both sides of a seam (a band) is opened
// at those seam cells when chains crossing the seam are closed, and its runs are closed
// with them, so that no region is bounded twice. out stays empty when there is nothing to close (a single closed chain, or no chain
// ending on the box). GCC_EMPTY_CCO for an empty list; GCC_CCO_INTERNAL_DISCONT (ERROR)
// for a chain with one end on the box, an interior chain whose ends do not meet, or a
// result loop that does not close; the codes of the steps.
int gcc__CCOListToUVClosedCCOList(int flags, CCO_LIST *in, db_ptr surface, double tol, CCO_LIST *out);

// Options of gcc__CCORemoveSeamPoleCells (exact values; any other drops nothing).
constexpr int GCC_DROP_SEAM_FULL = 1;
constexpr int GCC_DROP_POLE_FULL = 2;
constexpr int GCC_DROP_SEAM_POLE_FULL = 4;
constexpr int GCC_DROP_SEAM_POLE_PARTIAL = 8;
constexpr int GCC_DROP_SEAM_PARTIAL = 16;
constexpr int GCC_DROP_POLE_PARTIAL = 32;

// The chains of in without the seam or pole cells that the option selects: a reduced
// chain is split into its continuous runs, and when anything changed (*changed 1) out is
// joined with tol. GCC_INVALID_OPTION (no bit of 0x3f), GCC_EMPTY_CCO (empty list).
int gcc__CCOListRemoveSeamPole(int option, CCO_LIST *in, db_ptr surface, double tol, CCO_LIST *out, int *changed);
// One chain without the selected cells: *reduced 1 and out the kept cells in order
// (owner of the chain) when some but not all were dropped; else *reduced 0 and out
// empty. GCC_INVALID_OPTION, GCC_EMPTY_CCO.
int gcc__CCORemoveSeamPoleCells(int option, CCO *chain, db_ptr surface, double tol, CCO *out, int *reduced);
// The box side on which the cell's segment start - end lies (0 none), *full 1 when it
// runs corner to corner; for a straight cell on a side, *seam 1 when the surface is
// closed across that side, else *pole 1 when the side collapses to a point. A line cell
// counts as straight.
int gcc__CellSeamPoleTest(int flags, const CCO_CELL *cell, db_ptr surface, double tol, int *side, int *seam,
                          int *pole, int *full);
// Seam cells whose direction does not fit their loop moved to the other seam side
// (gdx__ShiftSeamParmCurve), new end points, and the chains re-formed; *changed 1 when a
// cell moved. GCC_EMPTY_CCO.
int gcc__CCOListShiftSeamCurves(int flags, CCO_LIST *list, db_ptr surface, double tol, int *changed);
// Sorts the chains by their ends: both on the box (and apart) to crossing, neither to
// loops, one to stray. GCC_EMPTY_CCO; GCC_PARM_OUT_OF_BOUNDS (ERROR) for an end more than
// tol outside the box.
int gcc__CCOListClassifyBounds(int flags, const double box[4], CCO_LIST *list, double tol, CCO_LIST *crossing,
                               CCO_LIST *loops, CCO_LIST *stray);
// The closing pieces along the box for the crossing chains, the loops deciding the side
// of a single crossing chain. GCC_EMPTY_CCO for no crossing chain; GCC_NOMEMORY (FATAL).
int gcc__CCOListCloseOnBounds(int flags, const double box[4], CCO_LIST *crossing, CCO_LIST *loops, double tol,
                              CCO_LIST *pieces);
// *reverse 1 when the single crossing chain is closed from its end to its start rather
// than the other way. GCC_EMPTY_CCO (FATAL) for an empty chain.
int gcc__CCOUVDetermineStart(int flags, const double box[4], CCO *chain, CCO_LIST *others, double tol,
                             int *reverse);
// Both ends of every chain (2 * count points) clockwise round the box from (u0, v0), up
// the side u = u0, rotated so that the pairs (0, 1), (2, 3), ... are the gaps to close.
// GCC_EMPTY_CCO; GCC_CCO_INTERNAL_DISCONT for an end that is not on the box.
int gcc__CCOCollectEnds(int flags, const double box[4], CCO_LIST *list, double tol, double (*points)[3]);
// For each pair p = points[k], q = points[k + 1] (k even) the line chains along the box
// clockwise from p to q, each stored from its later to its earlier point, appended to
// pieces; nothing for a pair within tol. GCC_CCO_INTERNAL_DISCONT for an odd n.
int gcc__CCOCloseAlongBox(int flags, const double (*points)[3], int n, const double box[4], double tol,
                          CCO_LIST *pieces);
// The next corner clockwise from a point on the box. 0.
int gcc__BoxSide(int flags, const double point[3], const double box[4], double tol, int *corner);
// The one-cell line chain from one point to another (owner 0). GCC_NOMEMORY (FATAL).
int gcc__LineCell(int flags, const double from[3], const double to[3], CCO *out);

// ---- closed parameter loops into curve-bounded pieces ----

// One new curve-bounded surface on the base surface per group of closed parameter
// loops (an outer loop counter-clockwise and its holes clockwise); *pieces a std::malloc
// array of *count handles that the caller frees (null with count 0 when the surface has
// an implicit outer boundary or its loops need no closing). The codes of the steps; the
// pieces made so far are deleted when a later one fails.
int gdx__CBSCloseParmLoops(int flags, db_ptr cbs, double tol, db_ptr **pieces, int *count);
// The largest parameter gap between consecutive parameter curves of the loops (a gap
// above limit counts only up to the nearest side of the range); a gap whose ends lie
// model_tol or more apart on the surface is not counted and sets *status 2 (else 1).
int gdx__CBSMaxParmLoopGap(int flags, db_ptr cbs, double limit, double model_tol, double *gap, int *status);
// Gives every cell without a curve a two-point polyline from its start to its end and a
// new edge curve on the surface (given, or the first surface of the first chain's first
// edge curve): mode 1 the polyline is the model curve (mod_pref_flag 1), mode 2 the
// parameter curve (mod_pref_flag 0). GCC_INVALID_OPTION (mode), GCC_NOPARENT (ERROR) for
// a chain without edge curves when no surface is given.
int gcc__CCOListFillMissingCurves(int mode, db_ptr surface, CCO_LIST *list);
// The loops in groups, each an outer loop (counter-clockwise) followed by its holes
// (clockwise): *groups a std::malloc array of *count lists (copies) that the caller frees
// with gcc__CCOListFree and std::free. GCC_EMPTY_CCO (ERROR) for an empty list.
int gcc__CCOListGroupLoops(int flags, CCO_LIST *list, CCO_LIST **groups, int *count);
// The nest table {group count; per group: member count, outer loop, holes}, 2 count + 1
// entries of the caller. A loop inside an even number of others is an outer loop, one
// inside an odd number a hole of the innermost outer loop around it; every loop is in
// exactly one group; groups in the order of their first loop.
int gcc__CCOListNestLoops(int flags, CCO_LIST *list, int *table);

// ---- deletion of parameter curves ----
// Deletes the parameter curves of the edge curve's entries on the surface (surface null:
// every entry): each loses the edge curve's back-reference, the entry is cleared and the
// curve deleted unless something else still references it. GDX_EC_SURF_NOT_FOUND_DEL_PARM
// (ERROR) when no entry is on the surface; entries without a curve are no error.
int gdx__ECDeleteParmCurves(int flags, db_ptr surface, db_ptr edge_curve);
// The same for every member of a composite edge curve, in order; stops at the first failure.
int gdx__CECDeleteParmCurves(int flags, db_ptr surface, db_ptr comp_edge_curve);

// ---- revolve analysis and seam rotation ----
// Whether a NURB surface is a surface of revolution, from circles through a 5 x 5 sample
// grid (every sample line along the angular direction checked to be a circle about the
// found axis within tol): *flag 1 when the angle runs along v, 0 along u; the axis point
// and unit direction (the angle growing counter-clockwise about it); the swept angle
// (exactly 2 pi when closed in that direction). *generatrix (when not null) receives the
// unstored iso curve at the start of the angular range; the caller frees it. A bilinear
// surface is never revolved. Codes of the grid evaluation and the iso curve.
int gdx__NurbSurfRevolveParms(int flags, int model, const gdx_nurb_surf *rec, double tol, int *is_revolved,
                              gdx_nurb_curve **generatrix, int *flag, double axis_pnt[3], double axis_dir[3],
                              double *span);
// The points of a model chain in the frame of to_local: each cell's curve copied, moved,
// approximated (points per segment), its points in the chain's running direction; the
// cell count, the points per cell and all points (std::malloc, the caller frees both).
// GCC_NOMEMORY (FATAL).
int gcc__CCOApproxLocal(int flags, const CCO *chain, const mth_Matrix34 *to_local, int *cells,
                        int **points_per_cell, int *total, double **points);
// The free angle that model chains leave about the axis, measured from ref_dir: *found 1
// with *angle 0 when the seam is free, or the middle of the free gap across the seam;
// *blocked when the gap is narrower than 1e-5 rad; *count the loops through the axis.
// The angle-range failures of a loop around, through or across the axis give not found
// (their messages discarded); other failures are returned.
int gcc__CCOListRotateAngleModel(int flags, const CCO_LIST *list, const double axis_pnt[3], const double axis_dir[3],
                                 const double ref_dir[3], int *found, double *angle, int *blocked, int *count);
// The same from parameter chains along the angular parameter (flag 1: v, else u) of the
// surface, the gap between the first two covered intervals giving the angle.
int gcc__CCOListRotateAngleParm(int flags, const CCO_LIST *list, db_ptr surface, const double axis_pnt[3],
                                const double axis_dir[3], int flag, int *found, double *angle, int *blocked);
// The angle about the axis at a value of the surface's angular parameter: the parameter
// itself for the analytic and revolved surfaces (counted from the start of a revolved
// surface's sweep), by evaluation for the others. GDX_ENTITYNOTSURFACE.
int gdx__SurfParmToRevAngle(int flags, double parameter, db_ptr surface, const double axis_pnt[3],
                            const double axis_dir[3], int flag, double *angle);
// The angle by evaluation, in [0, 2 pi), from the surface point at the start of the
// angular range (an angle within ANGLE_TOL of 2 pi is 0). GDX_CURVE_POINT_ON_REV_AXIS.
int gdx__RevAnglePointOnCurve(int flags, double parameter, db_ptr surface, const double axis_pnt[3],
                              const double axis_dir[3], int flag, double *angle);
// *near 1 when the point's angular parameter (v for flag 1, else u) lies within
// PARM_SPACE_PNT_TOL of an end of the surface's range.
int gdx__ParmNearSurfBound(int flags, db_ptr surface, int flag, const double point[3], int *near);
// Turns a stored surface in place by angle about the axis (right-handed).
int gdx__RotateSurfAboutAxis(int flags, const double axis_pnt[3], const double axis_dir[3], double angle,
                             db_ptr surface);

// ---- faces into curve-bounded surfaces ----
// Each builds from a face loop (loop handle, or the locked loop record) used with sense
// (1: the loop's own order, 0: reversed) on the face's surface face_surf a composite edge
// curve whose edge curves lie on cbs_surf (copies of the edge curves' model and parameter
// curves, reversed for sense 0). flags GDX_STORE: *out is a db_ptr * and the result is
// stored; else a gdx_comp_edge_curve ** that receives the unstored record. A loop without
// edges, or of one closed edge without a model curve, gives a null result and 0. What was
// made is deleted on failure.
// One edge curve per edge with a model curve (gdx__LoopToCompEdgeCurve through
// gdx__FaceLoopToCEC); a loop that lost an edge without a model curve is closed only
// when its model curves still meet all round.
int gdx__LoopToCompEdgeCurve(int flags, const gdx_loop *loop, int sense, db_ptr face_surf, db_ptr cbs_surf,
                             int model, void *out);
int gdx__FaceLoopToCEC(int flags, db_ptr loop, int sense, db_ptr face_surf, db_ptr cbs_surf, int model, void *out);
// One edge curve for the whole loop: its model curve a composite of the model-curve copies
// (a single copy alone), its parameter curve a composite of the parameter curves when
// every member has one on face_surf (else none, and the model curve is preferred).
int gdx__FaceLoopToCurves(int flags, db_ptr loop, int sense, db_ptr face_surf, db_ptr cbs_surf, int model,
                          void *out);

// ---- parameter curves of edge curves ----

// Seam correction: a straight parameter curve lying on a side of the parameter rectangle
// of a surface closed across that side (u min or u max when closed in u, v min or v max
// when closed in v, within PARM_SPACE_PNT_TOL; straight within 10 x PARM_SPACE_PNT_TOL)
// whose direction fits a loop of the other orientation than loop_sense (non-zero: the
// loop runs counter-clockwise, so along u min with decreasing v, along u max with
// increasing v, along v min with increasing u, along v max with decreasing u) is moved
// in place by the period onto the opposite side. *moved 1 when it was moved, else 0.
// Surfaces closed in neither direction leave the curve alone. The codes of the queries
// and of the transformation; GDX_BADDATA (ERROR) for a missing *moved. flags is not read.
int gdx__ShiftSeamParmCurve(int flags, db_ptr parm_curve, db_ptr surface, int loop_sense, int *moved);

// Calls visit for every edge of every loop of a face of a gdx model with the face's
// record, the loop's index in the face and its record, and the edge's index in the loop
// and its record, each locked while it is visited; the walk stops at the first non-zero
// code, which is returned once the locks are released (their release messages name
// source and line). A null face gives 0, a face of another model GDX_INVALIDMODEL (ERROR),
// and the codes of the locks.
using gdx__FaceEdgeVisitFn =
    std::function<int(const gdx_face &face, int l, const gdx_loop &loop, int e, const gdx_edge &edge)>;
int gdx__VisitFaceEdges(db_ptr face, const char *source, int line, const gdx__FaceEdgeVisitFn &visit);

// Flags of gdx__ECGenerateParmCurve.
constexpr int GDX_ECGEN_DEGREE_LIMITED_PLANE = 0x10; // the projection's exact plane road only within the fit degree
constexpr int GDX_ECGEN_CLEAR_MOD_PREF = 0x100000;   // mod_pref_flag becomes 0 afterwards

// Makes the first missing parameter curve of the edge curve on surface (one entry per
// call: a seam edge curve needs two calls) by projecting its model curve onto the
// surface within tol (limit refit passes, fit degree): one projected curve becomes the
// entry's parameter curve, several a composite curve of them; it is reversed when sense
// is 0 (it runs the way the use runs) and each projected curve gets the seam correction
// for loop_sense. Entries that all have their curves leave the edge curve unchanged
// (status 0). GDX_EC_NEED_MODEL_TO_GEN_PARM (no model curve), GDX_EC_SURF_NOT_FOUND_GEN_PARM
// (no entry on surface), ERROR. The curve projection onto surfaces is not built yet: a
// missing curve gives GDX_ENTITYNOTSUPPORTED (ERROR) and nothing is made.
int gdx__ECGenerateParmCurve(int flags, db_ptr surface, char sense, int loop_sense, double tol, int limit, int degree,
                             db_ptr edge_curve);

// Status of gdx__ECSplitCCParmCurves (no message code): the surface was turned about its
// axis and every face on it got new parameter curves; the caller starts over.
constexpr int GDX_EC_SPLIT_SURF_TURNED = 4;
// The turn of the surface away from a degenerate piece, radians.
constexpr double GDX_EC_SPLIT_TURN = -0.523598775;

// New edge curves, one per piece of the first composite parameter curve of the edge
// curve that maps onto at least PARM_SPACE_PNT_TOL of its model curve: each has the
// matching sub-curve of the model curve, the piece as its parameter curve on that entry's
// surface, and on every other surface the matching sub-curve of that entry's parameter
// curve (a composite one there is deleted, and null in the new and the old edge curve).
// *count and *new_edge_curves (std::malloc, the caller frees; null with 0) receive them,
// in the order of the pieces; the split edge curve is otherwise left as it was. A
// degenerate piece on a surface of revolution turns the surface by GDX_EC_SPLIT_TURN,
// regenerates the parameter curves of every face on it and returns
// GDX_EC_SPLIT_SURF_TURNED without edge curves; on any other surface the piece is dropped.
// Turns nested more than 12 deep give GDX_NOTCORRECTED (ERROR). GDX_NOMEMORY (FATAL), the
// codes of the steps. flags is not read.
int gdx__ECSplitCCParmCurves(int flags, db_ptr edge_curve, int *count, db_ptr **new_edge_curves);

// Flag of gdx__CECAddEC: replace the entry at index (else insert a new one there).
constexpr int GDX_CEC_REPLACE = 0x1;
// Puts an edge curve with its sense into a composite edge curve at index: replacing the
// entry (the old edge curve loses the reference and is deleted unless something else
// still references it) or inserting it before the entry at index (index = count
// appends). GDX_INVALID_INDEX (ERROR) for an index outside the entries; the codes of the
// lock, the references and the memory.
int gdx__CECAddEC(int flags, db_ptr comp_edge_curve, db_ptr edge_curve, char sense, int index);

// Flags of gdx__DeleteEntityRefs.
constexpr int GDX_REFS_DELETE = 0x1; // detach from every parent, then delete the entity tree
constexpr int GDX_REFS_DETACH = 0x2; // detach from every parent only
// Every field of every parent that holds the entity is set to null (the back-references
// go with them). A null handle gives 0. GDX_INVALID_OPTION (ERROR) without either flag,
// GDX_INVALIDMODEL (ERROR) outside a GDX model; the codes of the parents' lookup, the
// replacement and the deletion.
int gdx__DeleteEntityRefs(int flags, db_ptr entity);

// The intervals of a model curve that the n intervals breaks[0 .. n] of a parameter curve
// on surface map onto: the surface points of the parameter curve at the breaks projected
// onto the model curve, each interval in ascending order; on a closed curve or surface an
// interval whose middle maps outside it runs through the curve's seam to the end of its
// range, and one whose ends and middle map within 1e-5 of one point is the whole range
// (this map only).
// *out (std::malloc, n + 1 doubles, the caller frees): interval k is [out[k], out[k + 1]]
// as written last. GDX_NOMEMORY (FATAL), GDX_BADDATA (ERROR) for n < 1; the codes of the
// queries and projections (a projection that did not settle gives its best point).
int gdx__MapParmRangeToModelCurve(int flags, db_ptr parm_curve, db_ptr model_curve, db_ptr surface, int n,
                                  const double *breaks, double **out);
// The same the other way: the model curve's points at the breaks projected onto the
// surface and their (u, v) onto the parameter curve (with MODEL_SPACE_PNT_TOL 1e-4 times
// its value for that projection).
int gdx__MapModelRangeToParmCurve(int flags, db_ptr model_curve, db_ptr parm_curve, db_ptr surface, int n,
                                  const double *breaks, double **out);

// ---- face edges after splits ----

// End codes of gdx__EdgesCreateVertex.
constexpr int GDX_EDGE_END = 0;
constexpr int GDX_EDGE_START = 1;

// The n new edges (sense 1, along the split edge curves' model curves, in the order of
// split_ecs) that stand for old_edge, *new_edges (std::malloc, the caller frees): their
// ends take the old edge's vertices where they meet them within MODEL_SPACE_PNT_TOL and a
// new vertex at every joint, and they take the old edge's place in every loop that used
// it: in the order in which the loop runs along them, each with the sense that makes it
// run the loop's way (split_ecs may follow the old model curve either way: where their
// ends allow both, as two halves of a closed curve do, they follow loop, the loop being
// walked). GDX_NOMEMORY (FATAL), GDX_BADDATA (ERROR) for n < 1, the codes of the steps.
// flags is not read.
int gdx__EdgesFromSplitECs(int flags, db_ptr old_edge, db_ptr loop, int n, const db_ptr *split_ecs,
                           db_ptr **new_edges);
// How a loop of a face on surface uses the edge: *count its entries naming the edge in
// the last such loop (2 for a seam edge used twice), *sense the sense of the last of them;
// 0 and 1 when no face on the surface uses it. flags is not read.
int gdx__EdgeGetSenseForSurf(int flags, db_ptr surface, db_ptr edge, int *count, int *sense);
// Mode 1 replaces the loop's entry at index (0 .. count - 1) by {sense, edge}; any other
// mode inserts it before the entry at index (0 .. count; count appends). GDX_INVALID_INDEX
// (ERROR) outside those; the codes of the lock, the references and the memory.
int gdx__LoopAddEdge(int mode, db_ptr loop, db_ptr edge, char sense, int index);
// One new vertex at the average of the given ends (GDX_EDGE_START or GDX_EDGE_END each)
// of the edges, shared by them: each end's vertex field takes it, and a vertex it
// replaces is deleted when nothing refers to it any more. GDX_BADDATA (ERROR) for count
// < 1. flags is not read.
int gdx__EdgesCreateVertex(int flags, int count, const db_ptr *edges, const int *ends);
// ---- preparation of curve-bounded surfaces for facetting ----

// The parameter curve on surface of every edge curve of one bound, in order
// (gdx__ECGenerateParmCurve with flags, the entry's sense, loop sense 1, tol, limit and
// degree); an edge curve that has its curve keeps it. The first failure is returned.
int gdx__CECGenerateParmCurves(int flags, db_ptr surface, double tol, int limit, int degree, db_ptr comp_edge_curve);

// Flags of gdx__CBSImproveCECCont.
constexpr int GDX_IMPROVE_KEEP_OPEN = 0x1; // no rebuild when a loop is open
constexpr int GDX_IMPROVE_TEST_ONLY = 0x2; // test the loops, never rebuild
// Modes of gdx__CBSImproveCECCont.
constexpr int GDX_IMPROVE_MODEL = 0; // model chains, MODEL_SPACE_PNT_TOL
constexpr int GDX_IMPROVE_PARM = 1;  // parameter chains, PARM_SPACE_PNT_TOL

// Tests whether every bound of the CBS closes, its chains (model or parameter, by mode)
// put into running order; *all_closed 0 when one does not. Unless GDX_IMPROVE_TEST_ONLY,
// and only when every loop closes (a loop that stays open is never rebuilt: whatever
// the flags, the caller sees *all_closed 0 and the CBS unchanged), the CBS is rebuilt on
// the same surface from its chains (implicit_outer 0, first_is_outer 1), every parent of
// the old one is pointed at the new one, the old one is deleted with its unshared
// sub-entities and *cbs receives the new handle. GCC_INVALID_OPTION for another mode;
// the codes of the chains, the creators and the model database.
int gdx__CBSImproveCECCont(int flags, db_ptr *cbs, int mode, int *all_closed);
// gdx__CBSImproveCECCont in mode GDX_IMPROVE_MODEL.
int gdx__CBSImproveModelCECCont(int flags, db_ptr *cbs, int *all_closed);
// gdx__CBSImproveCECCont in mode GDX_IMPROVE_PARM.
int gdx__CBSImproveParmCECCont(int flags, db_ptr *cbs, int *all_closed);

// Flags of gdx__CBSPrepareLoops that skip the seam rotation (any of them).
constexpr int GDX_PREPARE_SKIP_ROTATION = 0x04 | 0x08 | 0x40 | 0x80;

// Prepares the loops of a CBS for facetting in its base surface's parameter rectangle:
// turns a surface of revolution off the seam of its loops (gdx_CBSRotateSurfFromSeam,
// unless flags has a bit of GDX_PREPARE_SKIP_ROTATION), or else closes the parameter
// loops into new curve-bounded pieces (gdx__CBSCloseParmLoops with a closing tolerance
// of at least PARM_SPACE_PNT_TOL, widened to the largest parameter gap of the loops),
// whose edge curves then get model curves (tol, limit, degree). *status is a
// gdx_CBSPrepareStatus; *pieces (std::malloc, the caller frees it and owns the pieces)
// and *count the pieces, null and 0 without. A loop that stays open in the parameter
// rectangle is never handed back as ready: GDX_UNCLOSED_LOOP (ERROR) instead. The
// rotation's MTH_ORIGIN_POINT and MTH_SELFINTERSECT_LOOP mean that the surface could not
// be turned: the loops are then closed as for any other surface. On failure no piece is
// left behind. The codes of the steps.
int gdx__CBSPrepareLoops(int flags, db_ptr cbs, double tol, int limit, int degree, int *status, db_ptr **pieces,
                         int *count);

// Sets mod_pref_flag of every edge curve of every bound to value (0: points from the
// parameter curves, 1: from the model curve). flags is not read.
int gdx__CBSChangeModPrefFlag(int flags, char value, db_ptr cbs);
