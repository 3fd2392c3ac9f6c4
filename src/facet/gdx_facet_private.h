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
// and a strip of one pair is withdrawn. GDX_NOAPPROXDATA (ERROR) without a workspace or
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
