// gdx_facet_private.h - internals of the facetting: grid-line hits, strip stitching, and
// the parameter steps and parameter-curve segments of the loop approximators.
#pragma once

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
