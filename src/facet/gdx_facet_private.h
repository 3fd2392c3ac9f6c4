// gdx_facet_private.h - internals of the facetting: grid-line hits, strip stitching, and
// the parameter steps and parameter-curve segments of the loop approximators.
#pragma once

#include <cstdlib>

#include "gdx.h"
#include "gdx_facet.h"

// ---- grid-line hits and strips ----

// Where the segment {u0, v0, u1, v1} crosses the boundary polygons: nloops loops of
// counts[k] uv points each (2 doubles a point, loop after loop, each loop's last point
// repeating its first; loop 0 the outer one). Every crossing gives one hit; a vertex where
// the boundary only touches the line gives two at the same s, and each end of a boundary
// run lying on the line gives a doubled hit whose kinds tell the run's direction. Two hits
// of one vertex are recognised by the vertex itself, not by their nearness on the line.
// The hits (unsorted) go to *hits, with the loop number of each in *loop_numbers when
// there is more than one loop; both arrays belong to the caller (null and *capacity 0 at
// first, malloc blocks), who frees them; they start with 2 * nloops hits and double when
// full. GDX_NOMEMORY (FATAL) when an array cannot grow: what is held is handed back.
int gdx__FacetLineLoopIntersect(const double segment[4], int nloops, const int counts[], const double uv[],
                                int *capacity, int *nhits, gdx_FacetHit **hits, int **loop_numbers);

// Stitches two neighbouring columns of chains of the current workspace into strips of
// index pairs: the left column's chains run from *left_chain up to *right_chain, the right
// column's from *right_chain up to num_chains; *left_point and *right_point are the first
// points of those chains. dv is the v tolerance of the pairing; the chain flags hold two
// ints (lower, upper) per chain of each column; the two touch marks are the left and the
// right column's line marks. A negated chain end in the right column is restored. On
// return the cursors name the next call's left column (this call's right one) and its
// right one (starting at num_points and num_chains). No pair repeats the pair before it
// and a strip of one pair is withdrawn; a side that lags behind the other in v advances
// alone while its next point stays below the other's current one. GDX_NOAPPROXDATA (ERROR) without a workspace or
// parameters, the growth failures (GDX_NOMEMORY) unchanged. GDX_BADEDGEINTER is printed
// as a warning (when the settings' warnings is set) and kept as the last message.
int gdx__FacetTriangulateStrip(int *left_point, int *right_point, int *left_chain, int *right_chain, double dv,
                               const int left_flags[], const int right_flags[], int first_mark, int second_mark);

// ---- parameter steps and parameter-curve segments ----

// Flag of gdx__SurfParmStepForDist: the step in the surface's parameter units (else
// normalised).
constexpr int GDX_FACET_STEP_PARM_UNITS = 0x1;

// The largest step from the centre of the surface's normalised parameter square whose
// model-space displacement stays below dist, searched by halving and doubling from
// *step, first in u, then in v from the u result; the smaller of the two into *step. The
// code of the centre's evaluation or of the range lookup. An evaluation that fails inside
// the search counts as a step that moved too far.
int gdx__SurfParmStepForDist(int flags, db_ptr surface, double dist, double *step);

// The chord test of the segment [t0, t1] of the parameter curve `curve` (parameters as
// gdx_EvalCurveDerivs takes them under flags) mapped onto the surface with range
// {u0, u1, v0, v1}: 1 when the surface point at the curve's midpoint (clamped into the
// range) lies within the workspace tolerance of the chord (p0, p1), else 0, with *t_mid
// and s_mid the midpoint and its surface point. accept non-zero, no workspace, or a failed
// evaluation: 1 (flat).
int gdx__ApproxParmSegmentFlat(int flags, db_ptr surface, db_ptr curve, int accept, double t0, double t1,
                               const double range[4], const double p0[3], const double p1[3], double *t_mid,
                               double s_mid[3]);

// Appends the points of [*t0, t1) of the parameter curve mapped onto the surface to the
// chain being written, halving until each chord is within the workspace tolerance or its
// half falls to CONVERGE_TOL (GDX_NOCONVERGE printed as a warning when the settings'
// warnings is set; the piece is kept). Each point gets its (u, v) normalised over range.
// Leaves *t0 = t1 and p0 = p1. GDX_NOAPPROXDATA (ERROR) without a workspace; the codes of
// the curve evaluation and of the point store.
int gdx__ApproxParmCurveSegment(int flags, db_ptr surface, db_ptr curve, int accept, double *t0, double t1,
                                const double range[4], double p0[3], const double p1[3]);

// ---- seam helpers of projected loops ----
// They work on the newest points of a loop in the current workspace, whose parameters are
// normalised; in a closed direction a value w in (1, 2] stands for w - 1 reached across
// the seam, and two consecutive values 1.0 and 2.0 there form a seam jump. start is the
// loop's first point; the newest point is stored at index num_points, not yet counted.
// Without a workspace or without parameters each gives GDX_NOAPPROXDATA (ERROR).

// *cross_u, *cross_v := 1 when the step from point index - 1 to point index crosses the
// seam in u or v, else 0; u is tested only while u(index) <= 1 (then v too when the
// surface is closed in v), v alone otherwise while v(index) <= 1. The loop's first point
// never crosses. The flags word is not read. 0.
int gdx__ApproxProjLoopSeamEnds(int flags, int u_closed, int v_closed, int start, int index, int *cross_u,
                                int *cross_v);

// Unwraps the parameters around the newest point (*num_points) in each closed direction:
// the newest step is put onto the doubled interval, and where the direction's crossing
// flag is set and the loop has run around the surface the run behind it is shifted by 1,
// the wrap flag set and one point inserted per direction to form the seam jump
// (*num_points + 1, so the newest point stays at *num_points). The flags word is not
// read. The code of a failed growth at once (parameter changes made before it kept, no
// point inserted); else 0.
int gdx__ApproxProjLoopUnwrapSeam(int flags, int u_closed, int v_closed, int cross_u, int cross_v, int start,
                                  int *num_points, int *u_wrap, int *v_wrap);

// Moves the parameters of the run first .. num_points - 1 that lie near the run's fitted
// line (within an acceptance radius scaled from tol by the run's extents) onto it,
// keeping values exactly 0.0, 1.0 and 2.0 and never moving a value above 1 in an open
// direction, and re-evaluates the model point of each one moved by more than
// PARM_SPACE_PNT_TOL (a failed evaluation keeps the old point). A run of fewer than two
// points or without a line is left alone. The flags word is not read. 0.
int gdx__ApproxProjLoopStraighten(int flags, db_ptr surface, int u_closed, int v_closed, int first, double tol);

// ---- the trimmed-domain mesh ----

// The boundary loops of one curve-bounded surface in the normalised parameter square, as
// the boundary pass delivers them: nloops loops of counts[k] points, uv (2 doubles a
// point) and model points (3 doubles a point) joined loop after loop, each loop closed
// (its last point repeats its first); total points in all; outer the index of the outer
// loop or -1; the seam flags; the uv box of all points, its extent, and the largest
// deviation of the loop approximations. The arrays are malloc blocks owned by the record
// and freed with it.
struct gdx__FacetLoops {
    int nloops = 0;
    int *counts = nullptr;
    double *uv = nullptr;
    double *model = nullptr;
    int total = 0;
    int outer = -1;
    int u_seam = 0;
    int v_seam = 0;
    double min[2] = {0.0, 0.0};
    double max[2] = {0.0, 0.0};
    double extent[2] = {0.0, 0.0};
    double deviation = 0.0;
    gdx__FacetLoops() = default;
    gdx__FacetLoops(const gdx__FacetLoops &) = delete;
    gdx__FacetLoops &operator=(const gdx__FacetLoops &) = delete;
    ~gdx__FacetLoops()
    {
        std::free(counts);
        std::free(uv);
        std::free(model);
    }
};

// The trimmed-domain mesh of one piece of a curve-bounded surface (a record the caller
// has locked, with an explicit outer bound) in the current workspace: its boundary loops
// in the parameter square, grid lines of constant u clipped against them and drawn as
// iso-curve chains, the leftmost and rightmost boundary points as the first and last
// columns, neighbouring columns stitched into strips. Every point carries its (u, v);
// aux_flag and point_type are put back (on failure too) and on success chain_start is set
// to the point count seen at entry. *deviation := the boundary pass's largest deviation. GDX_NOAPPROXDATA (ERROR)
// without a workspace; the codes of gdx__FacetMeshLoops and of the boundary pass.
int gdx__ApproxCBSMesh(int flags, const gdx_curve_bounded_surf *cbs, double *deviation);
// The mesh of the given loops on the surface (their arrays may be reordered, grown and
// their u values snapped onto grid lines): the outer loop is moved to the front (by its
// index, or with outer -1 as the loop whose box is the box of all points) and turned
// counter-clockwise. Under the tolerance method grid lines and chain points are added
// wherever the surface's bending needs them to keep the facets within the workspace
// tolerance. GDX_BADBNDRY (ERROR) when no outer loop can be told, GDX_ZEROAREASURFACE
// (ERROR) for an outer loop without area, GDX_NOMEMORY (FATAL); the codes of the steps,
// intersections, iso curves, evaluations and stitching. On failure the points written
// stay in the workspace.
int gdx__FacetMeshLoops(db_ptr surface, gdx__FacetLoops &loops);

// The parameter steps du and dv (normalised) that move the surface point by
// MODEL_SPACE_PNT_TOL, searched by halving and doubling from the start of the box
// {start, end}: du along u at the box's middle v, dv along v at its middle u; a step
// that reaches the box's end gives the box's extent. The flags word is not read. 0
// (evaluations are not checked).
int gdx__FacetParmStepsForTol(int flags, db_ptr surface, const double start[2], const double end[2], double *du,
                              double *dv);

// The edge sorts of the mesh: keys[first..last] of one domain edge ordered by v (stable,
// among keys whose u agree within ZERO_TOL), then neighbours closer than dv in v (or whose
// indices run the wrong way along the edge) exchanged so that the outer loop's indices
// fall (left edge) or rise (right edge) as v rises; outer_count is the outer loop's
// point count. Nothing when count < 2.
void gdx__FacetSortLeftEdgeKeys(int count, int first, int last, double dv, int outer_count, gdx_FacetKey keys[]);
void gdx__FacetSortRightEdgeKeys(int count, int first, int last, double dv, int outer_count, gdx_FacetKey keys[]);

// The edge chain writers: keys first .. first + count - 1 appended to the current
// workspace as the chains of the left (gdx__FacetCopyFirstChain) or right edge column,
// a new chain wherever the boundary leaves the edge; keys closer than tol above the
// previous one in v are skipped. The point arrays grow as needed. last is not read.
// GDX_NOAPPROXDATA (ERROR) without a workspace with parameters; the growth failures.
int gdx__FacetCopyFirstChain(int count, int first, int last, double tol, int outer_count, const gdx_FacetKey keys[],
                             const double *uv, const double *model);
int gdx__FacetCopyChainPoints(int count, int first, int last, double tol, int outer_count, const gdx_FacetKey keys[],
                              const double *uv, const double *model);

// Shared by the mesh and its parameter steps: a normalised value folded back into 0..1
// (below 0: + 1; above 1: - 1), and the surface point at (u, v) so folded (the code of
// gdx_EvalSurfPoint).
double gdx__FacetWrapParm(double t);
int gdx__FacetSurfPointWrapped(db_ptr surface, double u, double v, double p[3]);
// Closes the chain being written in the current workspace, an empty one too (one chain
// per call), its end negated when asked; chain_start follows. GDX_NOAPPROXDATA (ERROR)
// without a workspace, GDX_NOMEMORY (FATAL).
int gdx__FacetEndChain(bool negated);

// ---- the facetting driver ----

// The curve-bounded-surface branch of the surface approximation: a private copy of the
// surface prepared for facetting (parameter curves, explicit or closed loops, pieces),
// each piece meshed when the workspace settings' mesh_flag is 1 and always given its
// clipped iso lines and boundary chains. *deviation := the largest boundary deviation of
// all pieces. The copy and the pieces are deleted on every path (a failed deletion gives
// ZOX_CLEANUP_ERR in place of the status). GDX_UNCLOSED_LOOP (ERROR) when a loop cannot be
// closed; the codes of the copy, the preparation, the locks and the passes.
int gdx__ApproxCBS(int flags, const gdx_curve_bounded_surf *cbs, double *deviation);
// The iso-line pass of one piece: u_mesh_curves - 2 lines of constant u and
// v_mesh_curves - 2 of constant v between the box's ends (shifted by half a step on a
// seam), clipped against the boundary loops, one chain per inside interval; then every
// loop as one chain. *deviation := the boundary pass's deviation. aux_flag and point_type
// are put back. The codes of the boundary pass, the intersections, the iso curves and the
// growth.
int gdx__ApproxCBSIsoLines(int flags, const gdx_curve_bounded_surf *cbs, double *deviation);

// ---- loop curves on open surfaces ----

// Flags of the composite-edge-curve approximators: the loop is closed for facetting (its
// last point takes the first point's parameters); the loop goes to the open-surface
// approximator whatever the closure of its surface.
constexpr int GDX_FACET_LOOP_CLOSED = 0x400;
constexpr int GDX_FACET_OPEN_SURF = 0x800;

// Appends one boundary loop (a composite edge curve on a surface closed in neither
// direction: the surface of its first member's first surface use) to the chain being
// written in the current workspace, as model points with their (u, v) normalised over
// the surface's range, and leaves the chain open (chain_start at the loop's first point).
// A member is drawn from its parameter curve (approximated in parameter space with the
// parameter step of the workspace tolerance, then mapped and refined in model space) when
// it has one and no preferred model curve (or the settings' edge_curve_flag is 0), else
// from its model curve projected onto the surface. A member's start that meets the
// previous end within MODEL_SPACE_PNT_TOL replaces it, except on a collapsed side. With
// GDX_FACET_LOOP_CLOSED the last point takes the first point's parameters; a last point
// on a collapsed side, or farther from the first point than MODEL_SPACE_PNT_TOL and the
// workspace tolerance, is followed by a copy of the first point. *max_deviation: the
// largest distance of a projected point from its model curve point (0 without model
// paths). GDX_NOAPPROXDATA (ERROR) without a workspace, GDX_EC_MISSING_PARM (ERROR)
// when the first member has no surface use, GDX_EC_MISSING_MOD_CURVE (ERROR) for a member
// with neither curve; the codes of locks, evaluations, approximations and projections
// (but GDX_NOCONVERGE) unchanged, the points written so far kept. ZOX_CLEANUP_ERR when
// the projection grid cannot be freed.
int gdx__ApproxOpenSurfCmpEdgCrv(int flags, const gdx_comp_edge_curve *cec, double *max_deviation);

// Appends the model curve's approximation to the current workspace with every point
// replaced by its projection onto the surface in model number `model` (normalised (u, v)
// stored; values within PARM_SPACE_PNT_TOL of 0 and 1 snapped), and closes it as a chain.
// Each projection starts from the previous point's parameters (a search for the first
// point and after a projection that did not converge, which is kept); a last point within
// MODEL_SPACE_PNT_TOL of the first starts from the first point's and closes the loop,
// whose ends then get the same parameters. A point on a collapsed side of the surface
// takes the other parameter from its predecessor, and a copy of it with the successor's
// is inserted, so that the pole is met once on each side. On a closed direction values
// are kept on the side of the seam the loop runs on. *cache: the projection grid, made
// by the first search and freed by the caller (mda_FreeMem). *max_deviation: the largest
// projection distance. The flags word is not read. GDX_NOAPPROXDATA (ERROR) without a
// workspace; the codes of the closure and pole queries, the approximation, projections
// other than GDX_NOCONVERGE and the growth.
int gdx__ApproxOpenSurfLoop(int flags, int model, db_ptr surface, gdx_rect_mesh **cache, db_ptr curve,
                            double *max_deviation);

// Appends the points of the parameter curve on the surface at the count ascending curve
// parameters t (normalised with GDX_NORMALISED, which also reaches the curve evaluation)
// and closes them as a chain (the chain count one above its value at entry). Each point's
// (u, v) is clamped into the surface range and stored normalised. Under GDX_TOLERANCE the
// interval between two parameters is halved until its chords lie within the workspace
// tolerance of the surface curve; under GDX_NUM_OF_POINTS_PER_SEG it has ceil(length /
// tolerance) pieces, at most u_pnts_per_seg - 1 (that many with a tolerance of 0), under
// the other methods one; GDX_NUM_OF_POINTS writes its points unfiltered. The point filter
// never merges points across a given parameter. GDX_NOAPPROXDATA (ERROR) without a
// workspace; the codes of the range, the evaluations and the growth.
int gdx__ApproxParmCurveOnSurf(int flags, db_ptr surface, db_ptr curve, const double t[], int count);

// ---- boundary loops in the parameter square ----
// The loops of one curve-bounded surface are kept joined: counts[k] points for loop k, the
// loops one after another in xyz (3 doubles a point) and uv (2 doubles a point, normalised
// over the base surface's range; in a closed direction a value w in (1, 2] stands for
// w - 1 reached across the seam), total points in all. The arrays are malloc blocks owned
// by the caller; the operations that insert points grow them (GDX_NOMEMORY, FATAL, with
// the arrays still valid).

// Approximates every bound of the curve-bounded surface (gdx__ApproxCurveEntity with
// GDX_FACET_LOOP_CLOSED, in a nested workspace) into the joined arrays (*uv, *xyz,
// *counts with at least one entry per bound, *total), with the number of loops stored,
// the outer loop index (the seam loop on a closed surface, else -1), the seam flags (1
// when a loop running around the u or v seam was stored), the box of the uv points and
// its extent, and the largest deviation of the loop approximations. A bound of fewer than
// two points is left out. On a surface closed in one direction the loops that run around
// the seam are turned to begin at it and merged into one seam loop, each merged loop
// joined to the one before along the seam; an odd number of them is joined to the
// natural boundary by corner points. On a surface closed in both directions the outer
// loop is chosen by its area, or built, once all bounds are in (gdx__FacetChooseOuterLoop,
// which may replace the arrays). The outputs are cleared first and set only on
// success. GDX_BADDATA (ERROR) for a record without its bounds, GDX_NOAPPROXDATA (ERROR)
// without a workspace, GDX_ZEROAREASURFACE (ERROR) when the uv box has no extent in u or
// v (also without points), GDX_NOMEMORY (FATAL); the codes of the closure test, the loop
// approximations and the seam helpers; on failure nothing is handed out and the nested
// workspace is popped.
int gdx__FacetApproxParmLoops(int flags, const gdx_curve_bounded_surf *cbs, int *num_loops, int **counts,
                              double **uv, double **xyz, int *total, int *outer, int *u_seam, int *v_seam,
                              double uv_min[2], double uv_max[2], double uv_extent[2], double *deviation);

// Stores the count points of the current workspace's loop (closed, parameters stored)
// behind the joined arrays, which hold room for them. A loop that runs around no seam is
// appended as it is (a new loop). One that runs around the u seam (else the v seam) is
// written from its seam point (a value at 2, or the first point of a step of exactly 1)
// round to it, without its repeated closing point; the first such loop becomes the seam
// loop (*seam_loop, its seam flag set), every later one is merged behind the seam loop's
// points (the loops stored after it move back). A loop without a seam point that has a
// way back below 1 is not stored. A loop around both seams is turned at the u seam only.
// The flags word is not read. GDX_NOAPPROXDATA (ERROR) without a workspace or
// parameters; else 0.
int gdx__FacetCopyLoopSeamWrap(int flags, int u_closed, int v_closed, int count, int *total, int counts[],
                               double *xyz, double *uv, int *num_loops, int *seam_loop, int *u_seam, int *v_seam);

// Fills the segment from point index to point index + 1 of loop `loop` with the interior
// points of the surface's iso curve on it: along_u, the line of the points' u (direction
// 0), else of their v, over the other coordinate; values above 1 are drawn one lower and
// raised again. A segment without extent in the other coordinate fills the segment that
// reaches point index instead. The loop's count and *total grow by the points inserted.
// The codes of the nested workspace, the iso curve and the growth.
int gdx__FacetLoopCloseAlongSeam(int flags, db_ptr surface, int along_u, int along_v, int index, int loop,
                                 int *total, int counts[], double **xyz, double **uv);

// With points and a seam flag set: a copy of the seam loop's first point is put behind its
// last (the loops after it move back), and the segment between them filled along the seam
// (along u when they share u, else along v).
int gdx__FacetLoopInsertSlot(int flags, db_ptr surface, int u_flag, int v_flag, int seam_loop, int num_loops,
                             int *total, int counts[], double **xyz, double **uv);

// Joins the seam loop (running once around the u seam when u_flag, else the v seam) to
// the natural boundary: behind the point where it comes back to the seam a corner on the
// side v = 1 or 0 (u: on u = 1 or 0) and the point of its start on that side are inserted,
// and the seam line between filled (gdx__FacetLoopCloseAlongSeam). A point repeated behind
// the return point is dropped first. Nothing when the loop has no seam points. The codes
// of the surface evaluation, the growth and the seam filling.
int gdx__FacetLoopSeamInsert(int flags, db_ptr surface, int u_flag, int v_flag, int seam_loop, int num_loops,
                             int *total, int counts[], double **xyz, double **uv);

// With neither seam flag set: *outer := the first loop whose signed uv area exceeds
// ZERO_TOL; a single loop of area above -PARM_SPACE_PNT_TOL is kept as it is. Otherwise
// the outer loop is built from the sides and seams of the parameter square
// (gdx__FacetBuildOuterBoundary), which may grow or replace the arrays; its codes.
int gdx__FacetChooseOuterLoop(int flags, db_ptr surface, int *u_flag, int *v_flag, int *outer, int *num_loops,
                              int *total, int **counts, double **xyz, double **uv);

// Inserts n points (xyz 3 doubles, uv 2 doubles each) at index at of the joined arrays,
// which grow; *total grows by n. GDX_BADDATA (ERROR) for an index outside 0 .. *total,
// GDX_NOMEMORY (FATAL).
int gdx__FacetInsertLoopPoints(int at, int n, const double *xyz, const double *uv, int *total, double **xyz_all,
                               double **uv_all);

// ---- outer boundaries on surfaces closed in both directions ----

// Builds the outer loop of a surface closed in u and in v whose loops enclose no positive
// area, in the joined arrays (*sizes, *xyz, *uv, *loop_count, *total). When no loop point
// reaches the seam lines u = 1 or v = 1 the four sides of the parameter square, drawn as
// iso lines counter-clockwise from (0, 0), are appended as a new loop (*outer_index = the
// old loop count). Otherwise the loop is assembled from pieces of the seam lines and of
// the loops that cross them (gdx__FacetOuterAcrossSeams): the arrays are replaced, the
// outer loop first (*outer_index = 0). The iso lines are drawn behind the current
// workspace's points, which stay as they were, as do its counts and point type. On every
// exit the three block pointers are the current ones. The flags word is not read.
// GDX_NOAPPROXDATA (ERROR) without a workspace, GDX_BADDATA (ERROR) for a surface not
// closed both ways or loops whose seam crossings cannot be paired, GDX_NOMEMORY (FATAL);
// the codes of the closure query and the iso lines.
int gdx__FacetBuildOuterBoundary(int flags, db_ptr surface, int *loop_count, int *outer_index, int *total,
                                 int **sizes, double **xyz, double **uv);

// The seam-crossing road of gdx__FacetBuildOuterBoundary: the workspace is open with
// point type GDX_POINTS_AND_PARMS; saved_points and saved_chains are its counts, put back
// after each iso line. The loops used up in the outer loop are dropped; the others
// follow it in their old order. On failure the blocks are left as they were.
int gdx__FacetOuterAcrossSeams(db_ptr surface, int saved_points, int saved_chains, int *loop_count,
                               int *outer_index, int *total, int **sizes, double **xyz, double **uv);

// The run of loop points that contains point index and lies on the seam line of
// coordinate c (0 u, 1 v) through it (c exactly 0.0: slot 0, exactly 1.0: slot 1; other
// values do nothing): lo[slot], hi[slot] := the other coordinate at the run's two ends,
// folded back below 1 (or, on neither side above 1, a value at 0 or 1 turned to the other
// seam value), in ascending order. uv holds the loop's n points, the walks wrap round it.
// The flags word is not read. Always 0.
int gdx__UVLoopSeamNeighbours(int flags, const double (*uv)[2], int n, int index, int c, double lo[2], double hi[2]);

// ---- loop curves on closed surfaces ----
// A loop on a surface closed in u or v is written on the doubled interval of each closed
// direction: a value w in (1, 2] stands for w - 1 reached across the seam, and two
// consecutive points with the values 1.0 and 2.0 there are one model point seen from the
// two sides of the seam (a seam jump). A wrap flag is 1 when the loop runs around the
// surface in that direction.

// Appends one boundary loop (a composite edge curve whose surface, the first surface use
// of its first member, is closed in u or v) to the chain being written in the current
// workspace, as model points with their normalised (u, v) on the doubled interval, and
// leaves the chain open (chain_start at the loop's first point). The loop is drawn from
// its parameter curves (members of composite parameter curves one by one, approximated
// with the parameter step of the workspace tolerance and mapped onto the surface) unless
// its first member prefers its model curve (and the settings' edge_curve_flag is set) or
// has no parameter curve: then from the model curves projected onto the surface
// (gdx__ApproxProjSurfLoopCurve). The loop is then closed, turned to begin at its seam
// point on the side it leaves from when it runs once around the surface, and cleared of
// seam jumps that belong to no wrap; every point on a collapsed side is the pole's one
// model point. *u_wrap, *v_wrap: the wrap flags; *max_deviation: the largest projection
// distance (0 on the parameter route). The flags word is not read. GDX_NOAPPROXDATA
// (ERROR) without a workspace, GDX_BADDATA (ERROR) for a loop without members,
// GDX_EC_MISSING_PARM (ERROR) when a member has no surface use or, on the parameter
// route, no parameter curve, GDX_NOMEMORY (FATAL); the codes of the locks, the closure
// test, the approximations and evaluations unchanged. aux_flag is put back on every path.
int gdx__ApproxClosedSurfCmpEdgCrv(int flags, const gdx_comp_edge_curve *cec, int *u_wrap, int *v_wrap,
                                   double *max_deviation);

// Appends the model points of n parameter points uv (normalised, possibly unwrapped onto
// the doubled interval) of a loop on the closed surface and closes one chain. members[m]
// is the parameter curve of member m, whose points end before index member_ends[m]
// (ascending, the last one n); curve_parms[k] is point k's normalised curve parameter, 0
// at a member's first point. With GDX_NORMALISED the curve parameters are normalised
// (the evaluations of the count methods then are too). Between the points the segments
// are refined by the workspace's method (chord test under GDX_TOLERANCE); a step between
// 1.0 and 2.0 gives a seam jump and sets the wrap flag of its direction. The input may
// be changed where a run across the seam ends. *u_wrap, *v_wrap are cleared first.
// GDX_NOAPPROXDATA (ERROR) without a workspace, GDX_BADDATA (ERROR) for n < 1 or a
// missing array; the codes of the range, the evaluations and the growth.
int gdx__ApproxParmPointsOnClosedSurf(int flags, db_ptr surface, double (*uv)[2], const int member_ends[],
                                      const db_ptr members[], const double curve_parms[], int n, int *u_wrap,
                                      int *v_wrap);

// Appends one boundary loop on a surface closed in u or v drawn from its members' model
// curves: each model curve approximated (reversed for a member used against its sense)
// and every point projected onto the surface, the projections giving the chain's model
// points and normalised (u, v) on the doubled interval; a step across the seam gets a
// seam point inserted on the seam line, a pole is met by one model point on the
// collapsed side at the parameters of both neighbours, a loop running once around the
// surface is turned to begin at its seam point with a seam jump. Closes one chain.
// *max_deviation: the largest distance of a curve point from its projection. The flags
// word is not read. GDX_NOAPPROXDATA (ERROR) without a workspace with parameters,
// GDX_EC_MISSING_MOD_CURVE (ERROR) for a member without model curve, GDX_NOMEMORY
// (FATAL); the codes of the closure test, locks, the approximation, projections other
// than GDX_NOCONVERGE, evaluations and growth, the points written so far kept.
// ZOX_CLEANUP_ERR when the projection grid cannot be freed.
int gdx__ApproxProjSurfLoopCurve(int flags, db_ptr surface, const gdx_comp_edge_curve *cec, int *u_wrap,
                                 int *v_wrap, double *max_deviation);
