// gpj_private.h - the grid search of the point-on-surface projection: candidate starts
// from the projection grid, their refinement, and the acceptance of unconverged feet.
#pragma once

#include "gdx_approx.h"
#include "gpj.h"
#include "gdx_private.h"

#include <functional>

// The most candidate starts one grid search yields.
constexpr int GDX_PROJ_MAX_STARTS = 5;

// Sides of a grid collapsed to a point, in this order: line 0, the last line, position 0,
// the last position.
struct gdx__GridPoles {
    int line0, line_last, pos0, pos_last;
};

// 1 when S(u, v) (normalised parameters) is an acceptable foot of P: P lies on the
// surface normal through S within MODEL_SPACE_PNT_TOL / 10, or, with GDX_PROJ_NORMALISED,
// beyond an open boundary side or corner on which S lies. Else 0 (also for a zero normal
// or a failed evaluation).
int gdx__CheckProjection(int flags, const void *surface, int u_closed, int v_closed, const double P[3], double u,
                         double v);
// The sampling of the current workspace for the projection grid of the record: method
// NUM_OF_POINTS_PER_SEG, tolerance 0, points per segment in u and v from the degrees.
int gdx__ProjectPointGridDensity(int flags, const void *surface);
// The collapsed sides of the grid (side polyline no longer than MODEL_SPACE_PNT_TOL); a
// closed direction copies its first side's flag to its last.
int gdx__ProjectPointGridPoles(int flags, int u_closed, int v_closed, int M, int nu, int nv, const double (*points)[3],
                               gdx__GridPoles *poles);
// Up to max_count starts (normalised (u, v)) in ascending order of their squared
// distance, with the grid index they came from (-1 when already refined).
int gdx__ProjectPointGridNearest(int flags, const void *surface, int M, int nu, int nv, const double (*points)[3],
                                 const double (*parms)[2], const gdx__GridPoles *poles, const double P[3], double tol2,
                                 int max_count, double (*starts)[2], int *count, int *indices, double *dist2);
// The start from the cell with corners i, a (next line), b (next position) and c
// (diagonal): the chord feet of P interpolated and clamped into the cell; *dist2 is the
// squared distance of the surface point there.
int gdx__ProjectPointGridEdge(int i, int a, int b, int c, const void *surface, const double P[3],
                              const double (*points)[3], const double (*parms)[2], double start[2], double *dist2);
// The refined start of the grid point g (squared distance dist2 to P) from the chords to
// its neighbours, with the collapsed sides taken into account.
int gdx__GridStartPoint(int flags, const void *surface, const double P[3], int g, double dist2, int M, int nu, int nv,
                        const double (*points)[3], const double (*parms)[2], const gdx__GridPoles *poles, double tol2,
                        double start[2]);
// Copies the parameter pairs of the current workspace into out. GDX_NOAPPROXDATA
// (ERROR) without a workspace or parameters.
int gdx__CopyApproxParms(int flags, double (*out)[2]);

// The Newton iteration of the closest points of two curves, shared by the entity and
// the record variants: eval(curve, t, D) writes the point and two derivatives (3 doubles
// each, dim of them used); ranges are the effective ones, closed[] the periodic
// treatment; divergence on the growth given (2 or 3 in a row).
using gdx__CurvePairEval = int (*)(const void *curve, double t, double D[3][3]);
gdx_NewtonStatus gdx__ClosestPntsIterate(const void *curve_a, const void *curve_b, gdx__CurvePairEval eval, int dim,
                                         const double ranges[4], const int closed[2], int growth_limit, double ta,
                                         double tb, int limit, double rel_tol, double dist_tol, double *out_ta,
                                         double *out_tb, double point_a[3], double point_b[3]);

// ---- point projection onto curves ----

// The nearest of M samples (points with normalised parameters) refined on the chords
// next to it (a polygon's chords for degree 1 or two samples): *t normalised, the curve
// point there and its squared distance *best; *left, *right the samples bracketing it.
// 0 or the evaluation's code.
int gdx__ProjectPointCurveStart(const double P[3], db_ptr curve, int degree, int closed, int M,
                                const double (*points)[3], const double *parms, int *left, int *right, double *t,
                                double *best, double out_point[3]);
// p taken back through a placement matrix (identity for null) into local coordinates.
int gdx__InversePlacement(const mth_Matrix34 *m, const double p[3], double out[3]);

// ---- seams and poles ----

// (du, dv) of the model vector q from the first partials: the normal equations solved
// with MODEL_SPACE_PNT_TOL^2; with one vanishing tangent the direction runs along the
// other; GDX_SINGULAREQS (returned, not issued) otherwise.
int gdx__ParmDirFromPartials(const double Su[3], const double Sv[3], const double q[3], double *du, double *dv);

// MODEL_SPACE_PNT_TOL multiplied by a factor for the guard's lifetime.
class gdx__ScaledPointTol {
public:
    explicit gdx__ScaledPointTol(double factor)
    {
        if (gdx_Tolerances != nullptr) {
            saved_ = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_ * factor;
            held_ = true;
        }
    }
    ~gdx__ScaledPointTol()
    {
        if (held_)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_;
    }
    gdx__ScaledPointTol(const gdx__ScaledPointTol &) = delete;
    gdx__ScaledPointTol &operator=(const gdx__ScaledPointTol &) = delete;

private:
    double saved_ = 0.0;
    bool held_ = false;
};

// The pole and seam rules of the two resolvers: pole_parm(side index, direction,
// &parameter) gives the parameter along a collapsed side, parm_dir(u, v, vector, &du,
// &dv) the parameter direction of a model vector.
using gdx__PoleParmFn = std::function<int(int, const double *, double *)>;
using gdx__ParmDirFn = std::function<int(double, double, const double *, double *, double *)>;
int gdx__ResolveSeamPoleCore(int flags, const gdx_SurfRange range, int u_closed, int v_closed,
                             const gdx_PoleRecord *poles, double *u, double *v, const double tangent[3],
                             double ref_u, double ref_v, const gdx__PoleParmFn &pole_parm,
                             const gdx__ParmDirFn &parm_dir);

// ---- seam splits and pole passages ----

// A new list node of n samples (null when n < 1 or memory runs out): the node and one
// zeroed array block from the C library; with with_curve_data the block holds uv, t, s
// and xyz (56 bytes a sample), else uv only (t, s and xyz null).
gdx_UVPolyNode *gdx__NewUVPolyNode(int n, int with_curve_data);
// Frees a list of runs made by gdx__NewUVPolyNode (null allowed).
void gdx__FreeUVPolyList(gdx_UVPolyNode *node);
// A list of runs under construction, freed with the holder unless released.
struct gdx__UVPolyList {
    gdx_UVPolyNode *head = nullptr, *tail = nullptr;
    gdx__UVPolyList() = default;
    gdx__UVPolyList(const gdx__UVPolyList &) = delete;
    gdx__UVPolyList &operator=(const gdx__UVPolyList &) = delete;
    ~gdx__UVPolyList() { gdx__FreeUVPolyList(head); }
    // Appends one run (its next link is cleared).
    void Append(gdx_UVPolyNode *node)
    {
        node->next = nullptr;
        (tail ? tail->next : head) = node;
        tail = node;
    }
    void Prepend(gdx_UVPolyNode *node)
    {
        node->next = head;
        head = node;
        if (tail == nullptr)
            tail = node;
    }
    gdx_UVPolyNode *Release()
    {
        gdx_UVPolyNode *h = head;
        head = tail = nullptr;
        return h;
    }
};
// Fills an unfilled pole record (side[0] < 0) from gdx_GetSurfacePoles, asked with
// MODEL_SPACE_PNT_TOL raised tenfold; a filled record is left as it is. 0 or the query's
// code (the record then reads as having no poles).
int gdx__FillSurfacePoles(db_ptr surface, gdx_PoleRecord *poles);
// The parameter rectangle of a surface as the pole-passage repairs see it: bounds and
// periods by direction, the pole flags of the low and high side across each direction,
// and the snapping tolerance (seam_fraction of each period).
struct gdx__PoleFrame {
    double lo[2], hi[2], period[2], tol[2];
    int lo_side[2], hi_side[2];
};
// Fills the pole record (gdx__FillSurfacePoles) and the frame from the surface's range.
// 0 or the code of the pole query or the range.
int gdx__GetPoleFrame(db_ptr surface, gdx_PoleRecord *poles, double seam_fraction, gdx__PoleFrame *frame);
// Whether uv lies exactly on a pole side.
inline bool gdx__OnPoleSide(const gdx__PoleFrame &f, const double uv[2])
{
    for (int d = 0; d < 2; ++d)
        if ((f.lo_side[d] == 1 && uv[d] == f.lo[d]) || (f.hi_side[d] == 1 && uv[d] == f.hi[d]))
            return true;
    return false;
}
// The last of n samples goes onto a pole side it is within the frame's tolerance of,
// when the sample before it is not.
void gdx__SnapLastToPoleSide(const gdx__PoleFrame &f, int n, double uv[][2]);
// A step from a to b that jumps across the rectangle (at least 0.4 of a period) with b
// next to a pole side (within 0.2 of a period across it): the direction across which that
// side lies, its value in *value; else -1.
int gdx__PolePassageSide(const gdx__PoleFrame &f, const double a[2], const double b[2], double *value);
// The range of a surface as the seam splitters see it: bounds, periods, jump thresholds
// and the closed directions (a closed direction with an unbounded range counts as open).
struct gdx__SeamFrame {
    double lo[2], hi[2], period[2], jump[2];
    int closed[2];
};
// Fills the frame from the surface's range and closure, with the given jump thresholds.
// 0 or the code of the range or closure query.
int gdx__GetSeamFrame(db_ptr surface, double u_jump, double v_jump, gdx__SeamFrame *frame);
// Called for each cut of a two-point run at the uv point c, the fraction s of the old
// run: fills the curve data of the shortened run cur and of the new run added after it
// (uv already written). 0 or a code that stops the split.
using gdx__StraightCutFn =
    std::function<int(const double c[2], double s, gdx_UVPolyNode *cur, gdx_UVPolyNode *added)>;
// A two-point run whose end leaves the range of a closed direction by more than one jump
// (and jumps in that direction) is cut on the bound it crosses, nearest crossing first
// and two within the jumps of each other as one corner; the rest goes on as a new node
// from the opposite bound to the end wrapped by one period, and is examined the same
// way. Ends within one jump outside are snapped onto the bound, other ends clamped into
// the range. New nodes carry curve data when cut is given, uv only otherwise; *tail
// follows the insertions, *events counts the cuts, *last is the last run. 0,
// GDX_NOMEMORY (FATAL) or the code of cut.
int gdx__SplitStraightRun(const gdx__SeamFrame &frame, gdx_UVPolyNode *node, gdx_UVPolyNode **tail, int *events,
                          gdx_UVPolyNode **last, const gdx__StraightCutFn &cut);

// ---- parameter-curve fit helpers, linear runs and planar cases of the NURB projection ----

// A fitted parameter curve (control points (u w, v w, 0, w)) whose control polygon leaves
// the surface's parameter rectangle is cut by one knot where the curve itself leaves a side
// and the outlying interior control points are pulled onto that side (bound x w); the end
// control points are never moved. Sides in gdx_PoleRecord order. The curve record is
// changed in place (its knot and control-point blocks may grow). 0, or the insertion's
// code; the general twin reads the range by gdx_GetSurfaceRange and returns its code with
// the curve unchanged.
int gdx__ClampParmCurveToSurfBounds(int flags, gdx_nurb_curve *curve, const gdx_nurb_surf *surface);
int gdx__ClampParmCurveToBoundsGen(int flags, gdx_nurb_curve *curve, db_ptr surface);

// Knot refinement of a fitted parameter curve against n samples (uv pairs, chord
// parameters s, model-space points xyz): every knot span in which a sample's foot on the
// curve maps onto the surface farther than tol from its xyz is halved. *span_states is the
// fit's state array (entry 0 its length, entry k the k-th knot span: 2 to be tested, 1
// passed once, 0 or less frozen); it is rewritten for the new spans and may be
// reallocated (realloc, the caller's pointer follows). *new_knots receives a malloc'd knot
// vector of K + 1 + *added values, or null when *added is 0. 0 or GDX_NOMEMORY (FATAL,
// span states and curve unchanged); the general twin also the range query's code.
int gdx__RefineParmFitKnots(int flags, const gdx_nurb_curve *curve, const gdx_nurb_surf *surface, const double *uv,
                            int n, const double *s, double tol, const double *xyz, int **span_states,
                            double **new_knots, int *added);
int gdx__RefineParmFitKnotsGen(int flags, const gdx_nurb_curve *curve, db_ptr surface, const double *uv, int n,
                               const double *s, double tol, const double *xyz, int **span_states, double **new_knots,
                               int *added);

// Densification of a node of projected samples (uv, t, s, xyz all present) of the model
// curve: the sample set is doubled (2n - 1 samples, midpoints in t), or, with knots (m + d
// + 1 values, degree d, m control points) whose knot spans hold no sample, two samples are
// added in every empty span at 0.3 and 0.7 of it. New samples are projected onto the
// surface; s is rebuilt from the uv chord lengths (s[0] = 0, s[last] = 1 exactly). The
// node's array block is replaced in place and *max_dev raised by the new samples'
// distances (every new sample counts, the grid fallback's too). 0, GDX_NOMEMORY (FATAL)
// or the point projection's code (node and *max_dev then unchanged). The general twin projects with gdx__ProjectPointSurfaceDb (flags passed
// on, the caller's grid cache, NOCONVERGE accepted).
int gdx__DensifyProjSamples(int flags, const gdx_nurb_curve *curve, const gdx_nurb_surf *surface,
                            gdx_UVPolyNode *samples, const double *knots, int d, int m, double *max_dev);
int gdx__DensifyProjSamplesGen(int flags, int model, db_ptr curve, db_ptr surface, gdx_UVPolyNode *samples,
                               const double *knots, int d, int m, gdx_rect_mesh **cache, double *max_dev);

// 1 when every control point of the NURB curve (Cartesian; x and y only when xy_planar)
// lies within MODEL_SPACE_PNT_TOL of the preceding one (a curve of one control point
// included), else 0.
int gdx__IsNurbCurvePoint(const gdx_nurb_curve *curve);
// The plane of a NURB surface's control net: a flat non-rational 2 x 2 net by its corner
// normal, any other net by a least-squares fit within MODEL_SPACE_PNT_TOL. *not_planar 0
// when found (plane written), 1 otherwise. 0 or GDX_NOMEMORY (FATAL).
int gdx__NurbSurfPlane(int flags, const gdx_nurb_surf *surface, mth_Plane *plane, int *not_planar);
// The exact parameter curve of a NURB curve on a flat non-rational parallelogram patch of
// degree 1 x 1 (2 x 2 net): same knots, weights and range, control points the affine
// pre-images (u w, v w, 0, w); a circular arc (form 2) becomes an elliptic arc (form 3).
// With GDX_CONV_STORE (0x1) the curve is added to the model and result is a db_ptr *;
// otherwise result is a gdx_nurb_curve ** receiving the unstored record. GDX_NOPLANE
// (returned, not issued) when the surface is not such a patch; the model database's codes.
int gdx__ProjectNurbCurveToParallelogram(int flags, int model, const gdx_nurb_curve *curve,
                                         const gdx_nurb_surf *surface, void *result);
// The parameter-space trace of the linear run [t0, t1] of a NURB curve on a NURB surface:
// the run's vertices projected one by one, pole passes made explicit, the trace cut into
// straight pieces (nodes of two uv points) and polylines (nodes of uv points), split at
// the seams of a closed surface. The nodes (uv only) are appended to *list in curve order.
// The carried state is the caller's for the whole curve: the grid cache *grid (built on
// the first run or span, never freed here), start_uv, the grid counts *nu, *nv, the
// density mark (0, 1 u refined, 2 v refined) and the pole flags (gdx_PoleRecord order);
// *max_dev is raised by every vertex projection. 0, GDX_NOMEMORY (FATAL), GDX_BADDATA
// (returned, not issued: opposite jumps of consecutive vertices, more than five breaks)
// or a callee's code.
int gdx__ProjectLinearRunToNurbSurf(int flags, int model, const gdx_nurb_curve *curve, const gdx_nurb_surf *surface,
                                    double t0, double t1, gdx_UVPolyNode **list, double *max_dev, gdx_PointNet *grid,
                                    double start_uv[2], int *nu, int *nv, int *density, gdx_PoleRecord *poles);
// The clamping of a parameter curve into the range {u start, u end, v start, v end}, shared
// by the twins above.
int gdx__ClampParmCurveToRange(gdx_nurb_curve *curve, const gdx_SurfRange range);
// The knot refinement of the twins above on the range, with surf_point(u, v, point) giving
// the surface point (0 or its code, which is returned).
using gdx__ParmFitSurfPointFn = std::function<int(double u, double v, double point[3])>;
int gdx__RefineParmFitKnotsCore(const gdx_nurb_curve *curve, const gdx_SurfRange range,
                                const gdx__ParmFitSurfPointFn &surf_point, const double *uv, int n, const double *s,
                                double tol, const double *xyz, int **span_states, double **new_knots, int *added);
// One new sample of a densification: its model curve parameter and point, its old
// neighbours a and b, and what the projection fills in: uv and the surface point xyz.
struct gdx__DensifySample {
    double t, P[3];
    int a, b;
    double uv[2], xyz[3];
};
// The densification of the twins above: the new samples are planned on the node (eval(t,
// P) gives the model curve's point), handed to project in groups (one sample when the set
// is doubled, the two samples of an empty span when spans are filled; filling tells
// which), then merged into a new array block with rebuilt chord parameters. 0,
// GDX_NOMEMORY (FATAL), or the code of eval or project (node and *max_dev unchanged).
using gdx__ParmFitCurvePointFn = std::function<int(double t, double P[3])>;
using gdx__DensifyProjectFn = std::function<int(gdx__DensifySample *group, int count, bool filling)>;
int gdx__DensifySamplesCore(gdx_UVPolyNode *node, const double *knots, int d, int m, const gdx__ParmFitCurvePointFn &eval,
                            const gdx__DensifyProjectFn &project, double *max_dev);

// ---- sampled projection of a curve, and projection through a linear approximation ----

// What the curve projections derive from a surface once per interval: the range {u0, u1,
// v0, v1}, the closed directions (both 0 under GDX_PROJ_OPEN; a closed direction with an
// unbounded range counts as open), seam_tol = 100 x PARM_SPACE_PNT_TOL, the bound
// tolerances near[d] = seam_tol x (length of d), the seam-jump limits jump[d] = 0.4 x
// (length of d), the iso-length mode (1 when the u iso lines are much longer in model
// space than the v ones, 2 the other way round, else 0) and the pole record with its
// any-pole flag. An unbounded direction has no seam: its near and jump values stay
// finite (they are taken from the other direction's length, or 1 when both are
// unbounded) so that the straight-piece test still measures it.
struct gdx__ProjPieceFrame {
    double range[4];
    int closed[2];
    double seam_tol;
    double near[2];
    double jump[2];
    int mode;
    gdx_PoleRecord poles;
    int has_pole;
};
// Fills the frame (the pole record asked with MODEL_SPACE_PNT_TOL raised tenfold). 0 or
// the code of the range, closure, pole or mean-length query.
int gdx__GetProjPieceFrame(int flags, db_ptr surface, gdx__ProjPieceFrame *frame);
// Copies n uv points into out, shifting each coordinate of a closed direction by whole
// periods wherever it jumps from the previous (unwrapped) point by more than the frame's
// jump limit, to the value nearer the previous one; jumps[d] counts the shifts in d.
void gdx__UnwrapProjPiece(const gdx__ProjPieceFrame &frame, int n, const double (*uv)[2], double (*out)[2],
                          int jumps[2]);
// Whether the n unwrapped uv points of a piece run along a straight line in uv: a
// line fit within 10 x seam_tol (no line: straight), every long step (above near[] in
// a direction) at a cosine above 0.26 in magnitude to the line, all of them the same
// way along it (a piece that turns back is not straight), every point within
// tu, tv of the line. The thresholds tu = 10 near[0], tv = 10 near[1] grow tenfold by
// the jump counts, the iso-length mode and a line along a bound; they are written to
// *tu, *tv when the test reached them (left alone otherwise). 1 straight, 0 not.
int gdx__IsStraightProjPiece(const gdx__ProjPieceFrame &frame, int n, const double (*uv)[2], const int jumps[2],
                             double *tu, double *tv);

// The model lengths of the surface's iso lines: the mean over nine lines of constant v of
// their 8-chord length along u (*u_length), and likewise along v. An unbounded direction
// gives -1 (and the other, when bounded, 1) without sampling. 0 or the range query's or
// the evaluation's code.
int gdx__SurfaceMeanParmLengths(int flags, db_ptr surface, double *u_length, double *v_length);
// Samples the curve over [t0, t1] in *count equal parameter steps (left-hand limits)
// onto the surface: sample 0 (uv[0], t[0], xyz[0], point, foot) is the caller's. A sample
// within 0.5 x MODEL_SPACE_PNT_TOL of the last kept one is skipped (a final one that
// close replaces the last kept, unless that is sample 0); a kept sample is projected
// from the previous uv (iteration limit 15), its parameter and foot stored, its chord
// added to *chord_sum; the distance from each kept point to its foot raises
// *max_dev2 (squared). With seam_flag, uv[0] is resolved at the seam or pole with the
// tangent at t0, uv[1] as the reference (poles: the caller's pole record, filled on
// first use). *count becomes the number kept; point and
// foot end as the last kept sample's. 0, or the code of an evaluation, of a projection
// that failed otherwise than by GDX_NOCONVERGE, or of the resolution.
int gdx__SampleCurveOnSurf(int flags, int model, db_ptr surface, db_ptr curve, double t0, double t1, int *count,
                           double (*uv)[2], double *t, double (*xyz)[3], double point[3], double foot[3],
                           int seam_flag, const double tangent[3], double *max_dev2, double *chord_sum,
                           gdx_rect_mesh **cache, gdx_PoleRecord *poles);
// Projects the curve over [t0, t1] onto the surface by dense sampling, as a list of uv
// runs in curve order (*head, null when the interval yields nothing): runs are cut at
// poles, straight runs come back as two-point nodes, long steps are refined and seam
// crossings split. Flags: GDX_PROJ_OPEN and the point-projection flags. carried_uv is
// the first uv when t0 is not the curve's start and receives the last uv when t1 is not
// its end. *max_dev (model units) is raised, never lowered. The grid cache is the
// caller's (freed and set to null on the error exits). 0, GDX_NOMEMORY (FATAL), or the
// codes of the queries, the first projection, the seam and pole services.
int gdx__ProjectCurveMarching(int flags, int model, db_ptr curve, db_ptr surface, double t0, double t1, double tol,
                              gdx_UVPolyNode **head, double *max_dev, gdx_rect_mesh **cache, double carried_uv[2]);
// Projects the n = *count model points (points[0] already projected: uv[0], point and
// foot set by the caller) one by one, each from the previous uv (iteration limit 15);
// on a closed curve the last point takes uv[0] without projection. index[i] = i. The
// distance from each projected point to its foot raises *max_dev2 (squared). *count is
// kept. 0, or the closed test's code, or the code of a projection that failed otherwise
// than by GDX_NOCONVERGE.
int gdx__ProjectPointsToSurface(int flags, int model, db_ptr surface, db_ptr curve, int *count, double (*uv)[2],
                                double point[3], double foot[3], int *index, const double (*points)[3],
                                double *max_dev2, gdx_rect_mesh **cache);
// Projects a piecewise-linear interval [t0, t1] of the curve onto the surface through the
// vertices of its linear approximation within MODEL_SPACE_PNT_TOL, as a list of uv runs
// (uv only) in curve order, cut at poles and seams, straight runs as two-point nodes.
// carried_uv is the first uv when t0 is not the curve's start and always receives the
// last uv. *max_dev is raised, never lowered. 0, GDX_NOMEMORY (FATAL), or the codes of
// the sub-curve, the workspace, the approximation, the first projection and the seam and
// pole services; the workspace stack and the model are left as found.
int gdx__ProjectCurveViaLinApprox(int flags, int model, db_ptr curve, db_ptr surface, double t0, double t1,
                                  gdx_UVPolyNode **head, double *max_dev, gdx_rect_mesh **cache,
                                  double carried_uv[2]);

// ---- NURB curves onto NURB surfaces: span projection and the fit loop ----

// The parameter-space trace of the span [t0, t1] of a NURB curve on a NURB surface: 60, 90
// or 120 curve samples marched onto the surface by Newton from the previous sample (bad
// feet repaired from an extrapolated start or the grid), pole passes made explicit, the
// samples cut into straight pieces (nodes of two points) and sampled nodes, split at the
// seams of a closed surface, densified where their spacing is uneven, and given their
// chord parameters s. The nodes (uv, t, s and xyz, except the uv-only nodes along a pole
// side) go to *list in curve order (null for a degenerate span). The carried state is the
// caller's for the whole curve: the grid cache *grid (null before the first span, built
// by it, freed and cleared by the span that ends at the curve's last active knot and on
// every failure), start_uv, the grid counts *nu, *nv, the density mark (0, 1 u refined, 2
// v refined) and the pole flags (gdx_PoleRecord order, filled by the first span). flags
// 0. *max_dev is raised to the largest distance of a curve sample from its foot. 0,
// GDX_NOMEMORY (FATAL), GDX_NOCONVERGE (ERROR for opposite jumps of consecutive samples;
// returned, not issued, for more than five pole breaks or more seam splits than
// samples) or a callee's code.
int gdx__ProjectNurbSpanToNurbSurf(int flags, int model, const gdx_nurb_curve *curve, const gdx_nurb_surf *surface,
                                   double t0, double t1, double tol, gdx_UVPolyNode **list, double *max_dev,
                                   gdx_PointNet *grid, double start_uv[2], int *nu, int *nv, int *density,
                                   gdx_PoleRecord *poles);

// The flags of gdx__ProjectNurbToNurbSurf.
constexpr int GDX_PROJNURB_STORE = 0x1;           // store the results and hand back their handles
constexpr int GDX_PROJNURB_PLANE_BY_DEGREE = 0x10; // no exact plane projection above degree d

// The parameter-space curves (non-rational, control points (u, v, 0)) of a NURB curve lying
// on or near a NURB surface: a point curve for a curve that collapses to a point, the exact
// curve on a planar surface, else the curve's intervals projected (linear runs vertex by
// vertex, other spans by sampling), every sample set made a line, a degree-1 polyline, an
// interpolating quadratic (3 to 6 samples) or a least-squares fit of degree d refined until
// its image on the surface lies within tol of every sample, at most c control points; the
// pieces joined where they meet in the parameter domain, clamped into the surface's
// rectangle, and the ends of a closed curve closed or placed on the two sides of the seam.
// *curves: a heap array (std::malloc, freed by the caller with std::free) of *count
// entries in curve order: handles under GDX_PROJNURB_STORE, else in-memory records the
// caller frees with mda_FreeMem; each carries the surface's origin handle. *max_dev is the
// largest distance found between the curve and the surface. GDX_BAD_FIT_DEGREE (ERROR)
// for d outside 1..30, GDX_NOCONVERGE (ERROR), GDX_COINPNTS (ERROR), GDX_NOCURVE (ERROR),
// GDX_NOMEMORY (FATAL) or a callee's code; on failure nothing is handed back or stored.
// MODEL_SPACE_PNT_TOL is lowered meanwhile and restored bit for bit on every path.
int gdx__ProjectNurbToNurbSurf(int flags, int model, const gdx_nurb_surf *surface, const gdx_nurb_curve *curve,
                               double tol, int c, int d, gdx_ProjCurve **curves, int *count, double *max_dev);
