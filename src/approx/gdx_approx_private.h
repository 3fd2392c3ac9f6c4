// gdx_approx_private.h - internals of the approximation workspaces: the settings list
// descriptor, opening, and the arrays of the current workspace.
#pragma once

#include <cstdlib>

#include "eam.h"
#include "gdx_approx.h"

// Fills the descriptor of a new workspace's settings list: word 0, element size 4, a
// callback that answers 0, and a process-wide 4-byte zero as the initial element. 0.
int gdx__ApproxListSpec(int flags, eam_Desc *desc);
// The settings list's callback; never called by the library. 0.
int gdx__ApproxListCallback();

// A settings record with the defaults (no list yet); GDX_NOMEMORY (FATAL).
int gdx__NewApproxSettings(gdx_ApproxSettings **settings);
// Pops the current workspace unless flags has GDX_APPROX_NESTED; a capacity > 0 and a
// growth >= 0 replace those of the settings; then gdx__InitApproxWorkspace. The
// settings (with their list) are the new workspace's, or freed when the opening fails.
int gdx__BeginApproxWorkspace(int flags, int capacity, int growth, gdx_ApproxSettings *settings);
// Allocates a workspace, pushes it, fills it from the settings and allocates its point
// arrays. On failure the stack is as it was and the settings are freed.
int gdx__InitApproxWorkspace(gdx_ApproxSettings *settings);
// Frees a settings record and its list.
void gdx__FreeApproxSettings(gdx_ApproxSettings *settings);

// Allocates the point arrays of the current workspace when it has none: capacity
// points, capacity/2 chain ends and room for one strip group. GDX_NOMEMORY (FATAL)
// leaves the workspace without arrays.
int gdx__ApproxAllocPoints();
// Allocates the parameter array (capacity entries, zeroed) of the current workspace
// when it has none; GDX_NOMEMORY (FATAL).
int gdx__AllocApproxUV();
// Frees the strip-group arrays of the current workspace (each group's block first) and
// zeroes their counts.
void gdx__FreeApproxCurveArrays();

// ---- growth, writers and readers of the current workspace ----

// The largest point, pair, chain or strip count a workspace holds; growth stops there
// (GDX_NOMEMORY) so that no count or byte size can wrap.
constexpr int32_t GDX_APPROX_MAX_COUNT = 0x3FFFFFFF;

// Grows the point arrays by the growth increment (points, chain ends to half the new
// capacity, parameters when present), then doubles the increment; allocates them first
// when there are none. A growth <= 0 returns GDX_NOREALLOC without a message. A failed
// reallocation gives GDX_NOMEMORY (FATAL) with capacity and growth unchanged and every
// array valid.
int gdx__ApproxGrowPoints();
// Grows until n more points fit (num_points + n <= capacity). GDX_NOAPPROXDATA (ERROR)
// without a workspace; a growth failure is returned.
int gdx__ApproxEnsureCapacity(int flags, int n);
// Allocates the strip arrays when there are none: capacity pairs, capacity/2 strip ends;
// pair_capacity := capacity. GDX_NOMEMORY (FATAL) leaves the workspace unchanged.
int gdx__ApproxAllocStrips();
// Allocates the strip arrays when there are none, else doubles them (pairs to twice
// pair_capacity, strip ends to at least pair_capacity) and doubles pair_capacity. It does
// not test whether growth is needed. GDX_NOMEMORY (FATAL) keeps pair_capacity.
int gdx__ApproxGrowStrips();
// Grows the strip arrays until n more pairs fit (num_pairs + n <= pair_capacity).
int gdx__ApproxEnsurePairs(int n);
// Appends the pair (first, second) to the strip being written, growing the pairs as
// needed.
int gdx__ApproxAddPair(int first, int second);
// Closes the chain being written: when there is no chain yet or the last chain end is
// not num_points, num_points is appended to chain_ends (which grows by its own count, so
// any number of chains fits) and num_chains increases; chain_start := num_points.
// GDX_NOAPPROXDATA (ERROR) without a workspace, GDX_NOMEMORY (FATAL) when chain_ends
// cannot grow (nothing changed then).
int gdx__ApproxEndChain();
// Closes the strip being written in the same way: num_pairs is appended to strip_ends
// when there is no strip yet or the last strip end differs; strip_ends grows by its own
// count.
int gdx__ApproxEndStrip();

// Appends a model point to the chain being written through the point filter: a point
// that continues a straight run replaces the middle one (collinear merge, off when tol is
// 0 under method 3), coincident points within ZERO_TOL are merged while the settings'
// point_filter is 1. Never looks back past chain_start. Grows the arrays as needed.
int gdx__ApproxAppendPoint(const double point[3], double tol);
// With point type 2: the last point's first parameter slot := (t - t0)/(t1 - t0) clamped
// to 0..1 (0 for an empty range); parms is allocated when absent.
int gdx__ApproxStoreCurveParm(double t, double t0, double t1);
// gdx__ApproxAppendPoint, then gdx__ApproxStoreCurveParm on success.
int gdx__ApproxAddCurvePoint(const double point[3], double tol, double t, double t0, double t1);
// With point type 2: the last point's (u, v) normalised to the surface range, each value
// <= 2.220446e-16 (negative ones too) stored as 0 and one from 0.9999999999999998 up to
// 1.0000000000000002 as 1; larger values are kept (the facetting stores values across a
// seam in (1, 2]); an empty range gives 0. parms is allocated when absent.
int gdx__ApproxStoreSurfParm(double u, double v, double u_start, double v_start, double u_end, double v_end);
// gdx__ApproxAppendPoint, then gdx__ApproxStoreSurfParm on success; the first failure.
int gdx__ApproxAddPointParms(const double point[3], double tolerance, double u, double v, double u_start,
                             double v_start, double u_end, double v_end);

// Copies the num_points points of the current workspace into out (which must hold
// them); nothing without a workspace. 0.
int gdx__CopyApproxPoints(int flags, double (*out)[3]);
// Merges column `column` (1 = u, else v) of n ascending (u, v) pairs into the ascending
// list of *m doubles: values within PARM_SPACE_PNT_TOL of a list value are that value.
// The list (a heap block, freed with std::free; null when *m is 0) is replaced by a new
// block and *m updated. GDX_NOMEMORY (FATAL) leaves a valid list: the old one when the
// merge could not start, the unshrunk merge when only the shrinking failed.
int gdx__MergeParmList(int n, const double (*pairs)[2], int column, int *m, double **list);
// Opens a nested workspace on top of the current one that inherits method, tolerance,
// the point count, point type and edge_curve_flag; mesh settings, warnings and point
// filter keep their defaults. GDX_NOAPPROXDATA (ERROR) without a workspace; a failed
// opening leaves nothing to pop.
int gdx__PushApproxWorkspace();
// Reallocates an int array to at least `want` entries (nothing when it holds them);
// on success *array and *cap are updated, on failure both are unchanged and
// GDX_NOMEMORY is returned without a message.
int gdx__ApproxReallocInts(int32_t **array, int32_t *cap, int64_t want);

// ---- surface meshes ----
// A mesh is written row by row: a row is a line of constant u whose points run along v,
// closed as a chain; every row after the first adds one index pair per point (point j of
// the previous row, point j of this row) and closes a strip. Rows of one mesh hold the
// same number of points, and the parameters of every point are stored normalised.

// A sorted list of normalised parameters, a heap block (std::free) owned by the holder.
struct gdx__ParmList {
    double *values = nullptr;
    int count = 0;
    gdx__ParmList() = default;
    gdx__ParmList(const gdx__ParmList &) = delete;
    gdx__ParmList &operator=(const gdx__ParmList &) = delete;
    ~gdx__ParmList() { std::free(values); }
};

// Room in the current workspace for rows x per_row more points and (rows - 1) x per_row
// more index pairs (the strip arrays are allocated when there are none); a chain left
// open before the mesh is closed first, so that it keeps its points. The growth
// failures (GDX_NOMEMORY, GDX_NOREALLOC); GDX_NOAPPROXDATA (ERROR) without a workspace.
int gdx__ApproxMeshReserve(int rows, int per_row);
// Closes the row that starts at point start and ends at num_points; with prev_start >= 0
// joins it to the previous row (prev_count points from prev_start) by one pair per point
// of the shorter of the two and closes the strip. The chain and strip failures.
int gdx__ApproxMeshEndRow(int prev_start, int prev_count, int start);
// Turns nu x nv points already written (u major) behind num_points into the rows of a
// mesh on the normalised lists U and V: num_points advances over each point, its (u, v)
// is stored, and the rows are closed and joined.
int gdx__ApproxMeshGridRows(const double *U, int nu, const double *V, int nv);
// n >= 2 values i / (n - 1), the first 0 and the last exactly 1. GDX_NOMEMORY (FATAL).
int gdx__ApproxMeshEvenList(int n, gdx__ParmList *list);
// Makes a list fit for a grid: it starts with exactly 0 and ends with exactly 1, values
// at or beyond the ends are dropped, and it holds at least these two. GDX_NOMEMORY
// (FATAL) with the list unchanged.
int gdx__ApproxMeshFinishList(gdx__ParmList *list);
// One trial iso line of a surface drawn into the current workspace behind its points
// (as a chain of its own) with normalised parameters over 0 .. 1; its parameters of the
// column (1 = u, else v) are merged into the list, and the workspace is cut back to the
// points, chains and chain start it had. *drawn receives the number of points the line
// gave. The caller has set point type 2. The line's or the merge's failure; a warning
// that the line issued and returned (its last message, severity at most WARNING) is
// not a failure here.
using gdx__MeshIsoLineFn = int (*)(const void *record, int direction, double t);
int gdx__ApproxMeshTrialLine(gdx__MeshIsoLineFn line, const void *record, int direction, double t, int column,
                             gdx__ParmList *list, int *drawn);

// The mesh routines of the surface types: a grid of points appended to the current
// workspace (see above) by the workspace's method and counts. The flags word is not
// read. GDX_NOAPPROXDATA (ERROR) without a workspace; an unbounded cone, cylinder,
// plane or extruded surface gives its UNBOUNDED code (ERROR) before anything is
// written; growth, evaluation and iso-line failures are returned as they come, after
// the lists are freed and any nested workspace popped (rows already written stay).
int gdx__ApproxTorusMesh(int flags, const gdx_torus *rec);
int gdx__ApproxSphereMesh(int flags, const gdx_sphere *rec);
int gdx__ApproxConeMesh(int flags, const gdx_cone *rec);
int gdx__ApproxCylinderMesh(int flags, const gdx_cylinder *rec);
// The plane: one closed chain around the boundary of its rectangle and one pair {first
// point, last point} in a strip of its own.
int gdx__ApproxPlaneMesh(int flags, const gdx_plane *rec);
// The extruded and revolved surfaces: one row at each parameter of the generating
// curve's approximation, drawn by the iso-curve workers (a line along the extrusion, a
// circle with the same count for every row); the revolved mesh puts the workspace's
// method and point counts back on every path.
int gdx__ApproxExtSurfMesh(int flags, const gdx_ext_surf *rec);
int gdx__ApproxRevSurfMesh(int flags, const gdx_rev_surf *rec);
int gdx__ApproxRuledSurfMesh(int flags, const gdx_ruled_surf *rec);
// The offset surface: evenly spaced lists under NUM_OF_POINTS, else lists from trial
// iso curves of the offset surface drawn in a nested workspace.
int gdx__ApproxOffsetSurfMesh(int flags, const gdx_offset_surf *rec);
int gdx__ApproxSplineSurfMesh(int flags, const gdx_spline_surf *rec);
// The number of grid values along a circular direction (0 u, else v) of a closed-form
// mesh by the workspace's method: the fixed count (num_u_points or num_v_points), the
// points per segment (u_pnts_per_seg or v_pnts_per_seg), or under GDX_TOLERANCE the arc
// count of the radius over the angular span (gdx__ArcNumPoints). Then at least minimum.
// The failures of gdx__ArcNumPoints.
int gdx__ApproxMeshCircleCount(int direction, double span, double radius, int minimum, int *count);
// A point of an analytic surface in its own parameters (flags 0).
using gdx__MeshPointFn = int (*)(const void *record, double u, double v, double point[3]);
// The closed-form grid of rows x per_row points: u from u_range[0] to u_range[1] in
// rows - 1 equal steps, within each row v likewise over v_range, every point stored with
// its parameters normalised over the ranges.
int gdx__ApproxMeshClosedForm(gdx__MeshPointFn point, const void *record, int rows, int per_row,
                              const double u_range[2], const double v_range[2]);
// ---- curve approximation ----
// The approximators append the points of one curve (and with point type 2 each point's
// curve parameter, normalised over the range the type uses) to the chain the caller is
// writing in the current workspace; closing the chain is the caller's job. They leave
// chain_start as they found it (a composite whose gaps started new chains leaves it at
// the start of the last one). Without a workspace GDX_NOAPPROXDATA (ERROR); a failure
// is returned with the points added so far in place and the workspace open.

// Lowers MODEL_SPACE_PNT_TOL to 1% of a chord tolerance for the guard's lifetime when it
// is larger than that tolerance (a tolerance of 0 changes nothing); the saved value is
// put back when the guard goes out of scope, so nested guards restore in reverse order.
class gdx__ApproxPointTolGuard {
public:
    explicit gdx__ApproxPointTolGuard(double tolerance)
    {
        if (gdx_Tolerances != nullptr && tolerance != 0.0 && gdx_Tolerances->MODEL_SPACE_PNT_TOL > tolerance) {
            saved_ = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = 0.01 * tolerance;
            active_ = true;
        }
    }
    gdx__ApproxPointTolGuard(const gdx__ApproxPointTolGuard &) = delete;
    gdx__ApproxPointTolGuard &operator=(const gdx__ApproxPointTolGuard &) = delete;
    ~gdx__ApproxPointTolGuard()
    {
        if (active_ && gdx_Tolerances != nullptr)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_;
    }

private:
    double saved_ = 0.0;
    bool active_ = false;
};

// Keeps a workspace's point type for the guard's lifetime: whatever type is set while it
// lives, the saved one is put back when it goes out of scope.
class gdx__ApproxPointTypeGuard {
public:
    explicit gdx__ApproxPointTypeGuard(gdx_ApproxWorkspace *ws) : ws_(ws), saved_(ws->point_type) {}
    ~gdx__ApproxPointTypeGuard() { ws_->point_type = saved_; }
    gdx__ApproxPointTypeGuard(const gdx__ApproxPointTypeGuard &) = delete;
    gdx__ApproxPointTypeGuard &operator=(const gdx__ApproxPointTypeGuard &) = delete;

private:
    gdx_ApproxWorkspace *ws_;
    int32_t saved_;
};

// The most points one curve approximation writes; a count above it is refused with
// GDX_TOOMANYPNTS (ERROR).
constexpr int GDX_APPROX_MAX_CURVE_POINTS = 10000000;

// The curve-type dispatcher on a locked record: the point-tolerance guard with the
// workspace tolerance, then the type's approximator. GDX_ENTITYNOTCURVE (ERROR) for other
// types; a composite edge curve resets max_deviation, u_closed and v_closed first and
// goes to gdx__ApproxOpenSurfCmpEdgCrv when its surface is closed in neither direction
// (or with GDX_FACET_OPEN_SURF), to gdx__ApproxClosedSurfCmpEdgCrv (with u_closed and
// v_closed as its wrap flags) when it is closed in u or v.
int gdx__ApproxCurve(int flags, const void *curve);
// Locks the curve, gdx__ApproxCurve, unlocks it (not modified), then closes the chain,
// also after a failed approximation. The approximation's status, or the lock's.
int gdx__ApproxCurveEntity(int flags, db_ptr curve);

int gdx__ApproxConicRec(int flags, const gdx_conic *rec);
int gdx__ApproxNurbCurve(int flags, const gdx_nurb_curve *rec);
int gdx__ApproxArc(int flags, const gdx_arc *rec);
int gdx__ApproxSplineCurveRec(int flags, const gdx_spline_curve *rec);
int gdx__ApproxPolyline(int flags, const gdx_polyline *rec);
int gdx__ApproxCompCurve(int flags, const gdx_comp_curve *rec);
int gdx__ApproxOffsetCurveRec(int flags, const gdx_offset_curve *rec);
int gdx__ApproxTrimCurveRec(int flags, const gdx_trim_curve *rec);
// The piece t0..t1 of a base curve record (a stored entity, reached by its own handle)
// in the given sense.
int gdx__ApproxTrimCurve(int flags, const void *base, int sense, double t0, double t1);
// The chordal branches of conics and spline curves (tolerance and per-segment methods).
int gdx__ApproxConic(const gdx_conic *rec);
int gdx__ApproxSplineCurve(const gdx_spline_curve *rec);

// The points of one segment in a conic form (gdx__EvalConicForm) after its first, which
// is already the last workspace point: parameters are stored as t + offset over range.
int gdx__ApproxPolySegment(const double *coeffs, int degree, double t_start, double t_end, double offset,
                           const double range[2], int form);
// 1 when the chord P0-P1 of [t0, t1] is accepted: a non-zero flag at once, otherwise when
// the form's point Pm at the parameter midpoint *tm lies within the workspace tolerance
// of the chord's midpoint; else 0.
int gdx__ConicFormChordTest(const double *coeffs, int form, int degree, int flag, double t0, double t1,
                            const double P0[3], const double P1[3], double *tm, double Pm[3]);
// Halves [*t0, t1] until its chords pass the chord test, adding the start point of every
// accepted chord; ends with *t0, P0 := t1, P1. GDX_NOCONVERGE (ERROR) when a piece
// shorter than CONVERGE_TOL still fails.
int gdx__ApproxConicFormSubdiv(const double *coeffs, int form, int degree, int flag, double *t0, double t1,
                               double P0[3], const double P1[3], double offset, const double range[2]);
// The same pair for NURB spans: the chord test on the curve evaluated with eval_flags,
// parameters stored as they are over range.
int gdx__ChordMidpointOk(const gdx_nurb_curve *rec, int eval_flags, double t0, double t1, const double P0[3],
                         const double P1[3], double *tm, double Pm[3], int *status);
int gdx__ApproxNurbSpan(const gdx_nurb_curve *rec, int eval_flags, double *t0, double t1, double P0[3],
                        const double P1[3], const double range[2]);

// The point count of a circular arc from start to end (angles) whose chords stay within
// the workspace tolerance (at least 3, and 4 for a full turn), and the angular step.
// GDX_NOCONVERGE (ERROR) when the tolerance gives no usable angle, GDX_TOOMANYPNTS
// (ERROR) above GDX_APPROX_MAX_CURVE_POINTS, GDX_NOAPPROXDATA without a workspace.
int gdx__ArcNumPoints(double start, double end, double radius, double *step, int *count);

// Writes a point straight into the point array (no filter), growing it as needed, and
// with point type 2 its parameter t normalised over [t0, t1].
int gdx__ApproxPutCurvePoint(const double point[3], double t, double t0, double t1);

// ---- offset curves ----
// The offset of a base curve C by a signed distance d inside the plane of a normal n is
// C(t) + d (n x T), T the unit tangent of C, over the base parameters t0 .. t1 (an offset
// curve shares its base's parameter). The offset approximators append the points of the
// offset to the chain being written, the twins of the curve approximators above with
// every curve point replaced by its offset point; they never build the offset curve.
// Stored parameters are normalised over the piece approximated: t0 .. t1 clipped to the
// base's range. Where the base's tangent turns (a polyline vertex, a knot of full
// multiplicity, a polynomial break) the offset breaks: both one-sided offset points are
// written when they lie apart by more than the tolerance, and the chord between them is
// a straight segment. A tangent that vanishes leaves the point on the base.

// The dispatcher on the base curve record (locked by the caller): n is used as a unit
// vector. A trim curve is approximated through the piece of its base that it stands for.
// GDX_NOAPPROXDATA (ERROR) without a workspace, GDX_ENTITYNOTCURVE (ERROR) for a record
// that is no curve, GDX_BADDATA (ERROR) for a normal of no length or values that are not
// finite, GDX_PARMOUTOFRANGE (ERROR) for a range that misses the base, GDX_OFFSETISPNT
// (ERROR) for a polyline of one vertex, GDX_NOCONVERGE (ERROR) where halving a chord
// below CONVERGE_TOL does not bring it within the tolerance (at a cusp of the offset);
// the codes of growth, locks, evaluation and conversion as they come.
int gdx__ApproxOffsetCurve(int flags, const void *base, const double normal[3], double distance, double t0,
                           double t1);
// Per base type, with a unit normal, from the dispatcher.
int gdx__ApproxOffsetConic(int flags, const gdx_conic *rec, const double normal[3], double distance, double t0,
                           double t1);
int gdx__ApproxOffsetNurbCurve(int flags, const gdx_nurb_curve *rec, const double normal[3], double distance,
                               double t0, double t1);
int gdx__ApproxOffsetArc(int flags, const gdx_arc *rec, const double normal[3], double distance, double t0,
                         double t1);
int gdx__ApproxOffsetSplineCurve(int flags, const gdx_spline_curve *rec, const double normal[3], double distance,
                                 double t0, double t1);
int gdx__ApproxOffsetPolyline(int flags, const gdx_polyline *rec, const double normal[3], double distance,
                              double t0, double t1);
int gdx__ApproxOffsetCompCurve(int flags, const gdx_comp_curve *rec, const double normal[3], double distance,
                               double t0, double t1);
// A base that is itself an offset curve: its base offset by the summed distance (the
// inner distance counted against the outer normal's side of the inner normal).
int gdx__ApproxOffsetOfOffsetCurve(int flags, const gdx_offset_curve *rec, const double normal[3], double distance,
                                   double t0, double t1);
// The chordal branches of conics (in the conic's own plane, normal given there) and
// spline curves (over lo .. hi inside the break points).
int gdx__ApproxOffsetConicLocal(const gdx_conic *rec, const double normal[3], double distance, double t0,
                                double t1);
int gdx__ApproxOffsetSplineSegs(const gdx_spline_curve *rec, const double normal[3], double distance, double lo,
                                double hi);
// The offset points of one conic-form segment after its first (the twin of
// gdx__ApproxPolySegment): under GDX_TOLERANCE the chordal walk in steps of span/degree,
// else u_pnts_per_seg points.
int gdx__ApproxOffsetSpan(const double *coeffs, int degree, double t_start, double t_end, double offset,
                          const double range[2], int form, const double normal[3], double distance);
// The chord test and halving of offset conic-form segments and offset NURB spans (the
// twins of gdx__ConicFormChordTest / gdx__ApproxConicFormSubdiv and gdx__ChordMidpointOk /
// gdx__ApproxNurbSpan).
int gdx__OffsetSplineChordTest(const double *coeffs, int form, int degree, const double normal[3], double distance,
                               int flag, double t0, double t1, const double P0[3], const double P1[3], double *tm,
                               double Pm[3]);
int gdx__ApproxOffsetSplineBisect(const double *coeffs, int form, int degree, const double normal[3],
                                  double distance, int flag, double *t0, double t1, double P0[3], const double P1[3],
                                  double offset, const double range[2]);
int gdx__OffsetNurbChordTest(const gdx_nurb_curve *rec, const double normal[3], double distance, int eval_flags,
                             double t0, double t1, const double P0[3], const double P1[3], double *tm, double Pm[3],
                             int *status);
int gdx__ApproxOffsetNurbSubdiv(const gdx_nurb_curve *rec, const double normal[3], double distance, int eval_flags,
                                double *t0, double t1, double P0[3], const double P1[3], const double range[2]);

// Offset points. gdx__OffsetCurvePoint: point and first derivative of any curve at t
// (gdx_EvalCurveDerivs with the flags), point = C + d (normal x unit T) with the normal
// as given; a zero tangent is used unchanged. The evaluation's code.
int gdx__OffsetCurvePoint(int flags, db_ptr curve, const double normal[3], double distance, double t,
                          double point[3]);
// A NURB record at t (flags: GDX_LEFT_U for the left-hand limit): C + d (normal x unit
// T). The evaluation's code.
int gdx__OffsetNurbCurvePoint(int flags, const gdx_nurb_curve *rec, const double normal[3], double distance,
                              double t, double point[3]);
// A curve in a conic form (gdx__EvalConicFormTan) at t: C + d unit(normal x T); a normal
// parallel to T (1 - |normal . T| <= 2^-52) is replaced by the z axis, or the x axis
// when that is parallel too. 0.
int gdx__OffsetConicFormPoint(const double *coeffs, int degree, int form, const double normal[3], double distance,
                              double t, double point[3]);

// ---- the approximation driver's internals ----

// Pops the workspace that is current when the guard is made, when it goes out of scope
// or at Pop(): with it any workspace left open above it, so that the stack below is as
// it was.
class gdx__ApproxWorkspaceGuard {
public:
    gdx__ApproxWorkspaceGuard() : ws_(gdx_ApproxWorkspaceStack) {}
    gdx__ApproxWorkspaceGuard(const gdx__ApproxWorkspaceGuard &) = delete;
    gdx__ApproxWorkspaceGuard &operator=(const gdx__ApproxWorkspaceGuard &) = delete;
    ~gdx__ApproxWorkspaceGuard() { Pop(); }
    void Pop()
    {
        bool open = false;
        for (const gdx_ApproxWorkspace *w = gdx_ApproxWorkspaceStack; w && ws_ && !open; w = w->previous)
            open = w == ws_;
        while (open) {
            open = gdx_ApproxWorkspaceStack != ws_;
            gdx_FreeApproxWorkspace();
        }
        ws_ = nullptr;
    }

private:
    gdx_ApproxWorkspace *ws_;
};

// Approximates a surface or curve-bounded surface into the current workspace, locked for
// the call.
int gdx__ApproxSurfaceEntity(int flags, db_ptr surface);
// The surface-type dispatcher: the point-tolerance rule with the workspace's tolerance,
// then the approximator of the record's type; a rectangular trimmed surface is
// approximated as its piece made stand-alone (gdx_ConvertRTSToSurface with 10 times the
// current MODEL_SPACE_PNT_TOL), deleted afterwards (a failed unlock or deletion
// ZOX_CLEANUP_ERR). GDX_ENTITYNOTSURFACE (ERROR) for other types.
int gdx__ApproxSurface(int flags, void *surface);
// The face, shell and solid branches of the driver.
int gdx__ApproxShell(int flags, const gdx_LinearApproxParms *parms, db_ptr shell, int model, int *count,
                     void ***results);
int gdx__ApproxSolid(int flags, const gdx_LinearApproxParms *parms, db_ptr solid, int model, int *count,
                     void ***results);
// Rewrites the strips of the current workspace so that every quadrilateral whose corners
// are not coplanar within COPLANAR_TOL is split along its first diagonal.
int gdx__SplitNonPlanarQuads();

// What the driver knows of the approximated entity when it builds the result.
struct gdx__ApproxResultSpec {
    int flags;             // the driver's flags (GDX_LINAPPROX_...)
    int model;             // where the result and its member polylines are made
    int entity_type;       // type code of the approximated entity
    int uv_data;           // the request's uv_data
    const double *range;   // surface range u0, u1, v0, v1, or null
    db_ptr origin;         // origin handle given to the result records
    db_ptr entity;         // the approximated entity, named by GDX_LINAPPROXNODATA
};
// Turns the current workspace into one unstored result record (*record, type code in
// *type) as the driver's output table says; the workspace is left open (its strips may
// be rewritten by gdx__SplitNonPlanarQuads). In a polygon shell from strips two corners
// are one point only when they coincide to the precision of their coordinates (not within
// MODEL_SPACE_PNT_TOL), and only polygons without area are left out; a quadrilateral one
// of whose triangles has no area becomes the other one. GDX_LINAPPROXNODATA (ERROR) without points;
// GDX_BADDATA (ERROR) for a point mesh whose chains differ in length; GDX_NOMEMORY
// (FATAL). On failure nothing is left behind.
int gdx__ApproxWorkspaceToRecord(const gdx__ApproxResultSpec &spec, void **record, int *type);
// A face approximated as the curve-bounded surface it makes with the given sense, through
// gdx_LinearApprox with the same flags, parameters, model and outputs; the surface is
// deleted afterwards.
int gdx__ApproxFace(int flags, const gdx_LinearApproxParms *parms, db_ptr face, int sense, int model, int *count,
                    void ***results);
// Whether a status returned by an approximator ends the request: anything but a message
// that was issued last with severity WARNING or lower. A code returned without being
// issued is a failure.
bool gdx__ApproxStatusFails(int status);
// Releases the results of a request: stored entities deleted, in-memory records freed,
// then the array.
void gdx__ApproxFreeResults(int flags, int count, void **results);

// ---- iso-line nets of surfaces ----

// A normalised value mapped onto [start, end]: at most 2^-52 gives exactly start, at
// least 1 - 2^-52 exactly end.
inline double gdx__MapUnitParm(double value, double start, double end)
{
    if (value <= GDX_NORM_LOW)
        return start;
    if (value >= GDX_NORM_HIGH)
        return end;
    return start + value * (end - start);
}
// A normalised value snapped to exactly 0 or 1 within 2^-52.
inline double gdx__SnapUnit(double s)
{
    return s <= GDX_NORM_LOW ? 0.0 : s >= GDX_NORM_HIGH ? 1.0 : s;
}
// x normalised over [start, end] and snapped; 0 for an empty range.
inline double gdx__NormaliseParm(double x, double start, double end)
{
    return end - start > 0.0 ? gdx__SnapUnit((x - start) / (end - start)) : 0.0;
}

// Puts chain_start of a workspace back on every path: to its value at construction, or
// with begin_chain to num_points at construction, which then also becomes chain_start.
class gdx__ChainStartGuard {
public:
    gdx__ChainStartGuard(gdx_ApproxWorkspace *ws, bool begin_chain)
        : ws_(ws), saved_(begin_chain ? ws->num_points : ws->chain_start)
    {
        ws_->chain_start = saved_;
    }
    ~gdx__ChainStartGuard() { ws_->chain_start = saved_; }
    gdx__ChainStartGuard(const gdx__ChainStartGuard &) = delete;
    gdx__ChainStartGuard &operator=(const gdx__ChainStartGuard &) = delete;

private:
    gdx_ApproxWorkspace *ws_;
    int32_t saved_;
};

// The iso-line nets, one per surface type, on the current workspace: u_mesh_curves
// lines of constant u, then v_mesh_curves lines of constant v (the revolved surface
// draws its v lines first), each closed as a chain. With the settings' mesh_flag the
// surface goes to its mesh routine instead. GDX_NOAPPROXDATA without a workspace; the
// cone, cylinder and plane refuse an unbounded record (GDX_UNBOUNDEDCONE,
// GDX_UNBOUNDEDCYLINDER, GDX_UNBOUNDEDPLANE, ERROR) before anything is written; growth
// and evaluation failures are returned as they come, the lines written so far kept.
int gdx__ApproxTorus(int flags, const gdx_torus *rec);
int gdx__ApproxSphere(int flags, const gdx_sphere *rec);
int gdx__ApproxCone(int flags, const gdx_cone *rec);
int gdx__ApproxCylinder(int flags, const gdx_cylinder *rec);
int gdx__ApproxPlane(int flags, const gdx_plane *rec);
int gdx__ApproxExtSurf(int flags, const gdx_ext_surf *rec);
int gdx__ApproxRevSurf(int flags, const gdx_rev_surf *rec);
int gdx__ApproxRuledSurf(int flags, const gdx_ruled_surf *rec);
int gdx__ApproxSplineSurf(int flags, const gdx_spline_surf *rec);
int gdx__ApproxNurbSurf(int flags, const gdx_nurb_surf *rec);

// One iso line appended to the chain being written (the caller opens and closes it):
// direction 0 fixes u at t and runs along v from s0 to s1, any other direction fixes v
// and runs along u. With GDX_NORMALISED t, s0 and s1 are 0..1 over the ranges (the break
// points of a spline surface, the bounds of a NURB surface). Stored parameters are
// normalised over the ranges.
// Spline: patch by patch; a gap above MODEL_SPACE_PNT_TOL between neighbouring patches
// adds the next patch's start point and GDX_UDISCONTINUOUS / GDX_VDISCONTINUOUS
// (WARNING); GDX_PARMOUTOFRANGE (ERROR) when t lies in no span or the spans end before
// s1; GDX_NOCONVERGE (ERROR) from the subdivision.
int gdx__ApproxSplineSurfIso(int flags, const gdx_spline_surf *rec, int direction, double t, double s0, double s1);
// NURB: the iso curve extracted and approximated over s0..s1; nothing when s1 - s0 <
// ZERO_TOL; a discontinuity of the curve approximation adds GDX_UISODISCONTINUOUS (v
// fixed) or GDX_VISODISCONTINUOUS (WARNING). The curve record is freed on every path.
int gdx__ApproxNurbSurfIso(int flags, const gdx_nurb_surf *rec, int direction, double t, double s0, double s1);
// The point of a NURB surface at knot parameters (u, v), GDX_LEFT_U / GDX_LEFT_V taking
// the left-hand span at a knot; the corner of a clamped net is its corner control point.
// 0.
int gdx__EvalNurbSurfPoint(int flags, const gdx_nurb_surf *rec, double u, double v, double point[3]);

// The points of one iso line inside one spline patch after its first, in local patch
// parameters: t fixed, the line from start to end (direction as above); u_base and
// v_base are the patch's break points, the ranges the surface's, for the stored
// parameters. Under GDX_TOLERANCE a walk whose pieces pass the chord test, else
// u_pnts_per_seg points. The flags word is not read.
int gdx__ApproxSplineSurfPatchIso(int flags, int direction, double ***patch, int u_degree, int v_degree, double t,
                                  double start, double end, double u_base, double v_base, const double u_range[2],
                                  const double v_range[2]);
// Recursive midpoint subdivision of the piece *s_a .. s_b of a line running along u (v
// fixed at t) or along v (u fixed at t): the starts of the accepted pieces are appended;
// on return *s_a = s_b and point_a holds point_b. GDX_NOCONVERGE (ERROR) for a failing
// piece shorter than twice CONVERGE_TOL.
int gdx__ApproxPatchIsoU(double ***patch, int u_degree, int v_degree, double t, double *s_a, double s_b,
                         double point_a[3], const double point_b[3], double u_base, double v_base,
                         const double u_range[2], const double v_range[2]);
int gdx__ApproxPatchIsoV(double ***patch, int u_degree, int v_degree, double t, double *s_a, double s_b,
                         double point_a[3], const double point_b[3], double u_base, double v_base,
                         const double u_range[2], const double v_range[2]);
// 1 when the patch point at the middle parameter lies within the workspace tolerance of
// the chord's midpoint, and the points at the quarter parameters within it of the
// chord's quarter points; *s_mid and mid_point receive the middle parameter and point.
int gdx__PatchChordTestU(double ***patch, int u_degree, int v_degree, double t, double s_a, double s_b,
                         const double point_a[3], const double point_b[3], double *s_mid, double mid_point[3]);
int gdx__PatchChordTestV(double ***patch, int u_degree, int v_degree, double t, double s_a, double s_b,
                         const double point_a[3], const double point_b[3], double *s_mid, double mid_point[3]);

// The point of a surface record at (u, v) in its own parameters; 0 or a code.
using gdx__SurfPointFn = int (*)(const void *rec, double u, double v, double point[3]);
// The common frame of the analytic nets on the current workspace: the arrays grown once
// for all lines, then u_mesh_curves lines of constant u with u_points points each and
// v_mesh_curves lines of constant v with v_points points each, spaced evenly over range
// {u0, u1, v0, v1} (accumulated values past the end clamped to it), each closed as a
// chain; with store_parms the normalised parameters are stored too.
int gdx__ApproxAnalyticNet(const void *rec, gdx__SurfPointFn point_at, const double range[4], int u_points,
                           int v_points, bool store_parms);
// The point count of a circular arc of the radius over the angular span at the workspace
// tolerance (gdx__ArcNumPoints).
int gdx__ApproxArcCount(double radius, double span, int *count);
// The count of a closed-form line under a count method: u_pnts_per_seg under
// GDX_NUM_OF_POINTS_PER_SEG, else num_u_points.
int gdx__ApproxRoundCount(const gdx_ApproxWorkspace *ws);

// A nested workspace opened for a sampling job, popped on every path: Open pushes it
// (gdx__PushApproxWorkspace), Pop or the destructor pops it once.
class gdx__NestedWorkspace {
public:
    gdx__NestedWorkspace() = default;
    ~gdx__NestedWorkspace() { Pop(); }
    gdx__NestedWorkspace(const gdx__NestedWorkspace &) = delete;
    gdx__NestedWorkspace &operator=(const gdx__NestedWorkspace &) = delete;
    int Open()
    {
        const int status = gdx__PushApproxWorkspace();
        open_ = status == 0;
        return status;
    }
    void Pop()
    {
        if (open_)
            gdx_FreeApproxWorkspace();
        open_ = false;
    }

private:
    bool open_ = false;
};

// The first parameter slots of the current workspace's points, copied into a new heap
// array of *n doubles (freed with std::free); GDX_NOMEMORY (FATAL).
int gdx__CopyApproxCurveParms(int *n, double **out);
// Room for lines_a lines of points_a points and lines_b lines of points_b points more in
// the current workspace (gdx__ApproxEnsureCapacity); a total beyond the point arrays'
// reach is refused with GDX_TOOMANYPNTS (ERROR).
int gdx__ApproxReserveNet(int64_t lines_a, int64_t points_a, int64_t lines_b, int64_t points_b);

// ---- iso-parameter curves of surfaces ----

// One iso-parameter curve of a surface appended to the chain being written in the
// current workspace, with each point's parameters (normalised over the surface's ranges)
// when the point type asks for them; the chain is left open for the caller to close.
// Flags bit GDX_NORMALISED: value, start and end are normalised 0..1 over the surface's
// ranges. direction 0: u is fixed at value and the curve runs along v from start to end;
// any other value: v is fixed and the curve runs along u (taken as 1 for every type).
// The surface is locked for the call and chain_start set to num_points first, so that
// the point filter does not look into earlier chains. NURB and spline surfaces are drawn
// by their single-iso-line routines, the other types in closed form or along their
// generating curves. GDX_ENTITYNOTSURFACE (ERROR) for an entity that is not a surface;
// offset surfaces are drawn by gdx__ApproxOffsetSurfIsoCurve; trimmed surfaces on bases
// other than the closed forms and extruded surfaces give GDX_ENTITYNOTSUPPORTED (ERROR); the codes of the lock, the
// workspace and the evaluations are returned unchanged (points already written stay).
int gdx__ApproxSurfIsoCurve(int flags, db_ptr surface, int direction, double value, double start, double end);
// The iso curves of the swept surfaces, for a record the caller has locked; values are
// always normalised (the flags are not read). Extruded: direction 0 a line along the
// extrusion (v_parm extrude_vec when v_parm > 0, else extrude_vec) from start to end,
// otherwise the generatrix moved by value of it, drawn at the parameters of its own
// approximation. Revolved: direction 1 the generatrix turned to start_angle + value
// (end_angle - start_angle), drawn at its own approximation's parameters; any other
// direction the circle of the generatrix point at u = value from start to end of the
// sweep. The revolved worker writes nothing for start = end and leaves chain_start at
// num_points after drawing.
int gdx__ApproxExtSurfIsoCurve(int flags, const gdx_ext_surf *rec, int direction, double value, double start,
                               double end);
int gdx__ApproxRevSurfIsoCurve(int flags, const gdx_rev_surf *rec, int direction, double value, double start,
                               double end);

// ---- offset surfaces: nets and iso curves ----
// An offset surface is its base S moved by the signed distance d along the base's unit
// normal N = unit(Su x Sv). The nets draw u_mesh_curves lines of constant u, then
// v_mesh_curves lines of constant v, each closed as a chain; the iso curves append one
// line to the chain being written (request as gdx__ApproxSurfIsoCurve, locked records).

// The net of an offset surface on the current workspace, or its mesh with the settings'
// mesh_flag. The base is locked for the call. Bases: NURB, spline, ruled, revolved and
// extruded surfaces, planes, spheres, tori (drawn as the sphere or torus of the changed
// radius, on a copy of the record) and offset surfaces (the distances added); a cone,
// cylinder, rectangular trimmed surface, or a sphere or torus under an offset of an
// offset: GDX_ENTITYNOTSURFACE (ERROR), nothing drawn. A radius that the offset makes
// zero or negative: GDX_BADDATA (ERROR). GDX_NOAPPROXDATA without a workspace; the
// failures of the lines are returned with the lines drawn so far kept.
int gdx__ApproxOffsetSurf(int flags, const gdx_offset_surf *rec);
int gdx__ApproxOffsetOffsetSurf(int flags, const gdx_offset_surf *inner, double d);
int gdx__ApproxOffsetTorus(int flags, const gdx_torus *rec, double d);
int gdx__ApproxOffsetSphere(int flags, const gdx_sphere *rec, double d);
// The nets per base type (the flags word is not read).
int gdx__ApproxOffsetPlane(int flags, const gdx_plane *rec, double d);
int gdx__ApproxOffsetExtSurf(int flags, const gdx_ext_surf *rec, double d);
int gdx__ApproxOffsetRevSurf(int flags, const gdx_rev_surf *rec, double d);
int gdx__ApproxOffsetRuledSurf(int flags, const gdx_ruled_surf *rec, double d);
int gdx__ApproxOffsetSplineSurf(int flags, const gdx_spline_surf *rec, double d);
int gdx__ApproxOffsetNurbSurf(int flags, const gdx_nurb_surf *rec, double d);
// The unit normal unit(Su x Sv) of any surface record at (u, v) (flags as for
// gdx__EvalSurfDerivsByType); GDX_DEGEN_PARM (ERROR) when Su x Sv has no direction, and
// the evaluation's code unchanged.
int gdx__SurfUnitNormal(int flags, const void *surface, double u, double v, double normal[3]);

// One iso curve of an offset surface (request as gdx__ApproxSurfIsoCurve, the record
// locked by the caller): the base is locked and drawn by the offset worker of its type
// with d = off_distance. Bases without a worker (torus, sphere, cone, cylinder,
// rectangular trimmed surface): GDX_ENTITYNOTSURFACE (ERROR), nothing written.
int gdx__ApproxOffsetSurfIsoCurve(int flags, const gdx_offset_surf *rec, int direction, double value, double start,
                                  double end);
// The same for an offset of an offset: the inner distance added to d.
int gdx__ApproxOffOffsetSurfIsoCurve(int flags, const gdx_offset_surf *inner, double d, int direction, double value,
                                     double start, double end);
// The offset point S + d N of a base record at (u, v) by its type (flags as the type's
// offset-point routine: GDX_NORMALISED, GDX_LEFT_U, GDX_LEFT_V). Where the normal of a NURB
// base vanishes (a pole) the limit normal of the neighbouring points is used, so that
// the offset surface stays continuous there. GDX_ENTITYNOTSURFACE (ERROR) for a type
// without offset points.
int gdx__OffsetPointSurface(int flags, const void *surface, double d, double u, double v, double point[3]);
// The offset point of a NURB base with the pole rule above; the parameters are raw knot
// values, or normalised over the bounds with GDX_NORMALISED.
int gdx__OffsetPointNurbLimit(int flags, const gdx_nurb_surf *rec, double d, double u, double v, double point[3]);
// The chord test on normalised (u, v) pairs a, b of an offset surface: 1 when the offset
// point Q at the parameter midpoint lies within the workspace tolerance of the chord's
// midpoint (always with accept_all); uv_mid and mid_point receive the midpoint and Q. A
// failing evaluation gives 0 with its code in *status (0 otherwise).
int gdx__ApproxMidpointWithinTol(int flags, const void *surface, double d, int accept_all, const double uv_a[2],
                                 const double uv_b[2], const double point_a[3], const double point_b[3],
                                 double uv_mid[2], double mid_point[3], int *status);
// Halves the piece a .. b until its chords pass, appending the start of every accepted
// piece with its parameters over [0, 1] x [0, 1]; on return uv_a, point_a hold b.
// GDX_NOCONVERGE (ERROR) when a failing piece is shorter than CONVERGE_TOL in both
// parameters; an evaluation's or append's code.
int gdx__ApproxSubdivideToTol(int flags, const void *surface, double d, int accept_all, double uv_a[2],
                              const double uv_b[2], double point_a[3], const double point_b[3]);
