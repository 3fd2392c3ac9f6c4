// gpj.h - point projection: the Newton inversion of points on curves and the result codes
// that every projection shares.
#pragma once

#include "gdx.h"

#include <cstdint>

// ---- Newton results ----
//
// The int result of the Newton iterations: > 0 converged, the value being the number of
// the iteration that converged (1 for the first); the codes below otherwise. Whatever the
// result, the outputs hold the best iterate seen (the smallest distance), except for a
// limit below 1, when nothing is written. The iterations never issue messages.
using gdx_NewtonStatus = int;
constexpr int GDX_NEWTON_LIMIT = -1;    // the iteration limit was reached (or is below 1)
constexpr int GDX_NEWTON_DIVERGED = -2; // the distance stopped decreasing (growths in a row: per routine)
constexpr int GDX_NEWTON_SINGULAR = -3; // a zero derivative or denominator, or a singular 2 x 2 system

// ---- projection records ----

// The flags word of the point projections onto curves and surfaces; other bits are
// ignored.
using gdx_ProjectFlags = int;
// Start and result parameters are normalised to [0, 1] over the range (results at most
// GDX_NORM_LOW come back as exactly 0, at least GDX_NORM_HIGH as exactly 1).
constexpr int GDX_PROJ_NORMALISED = 0x1;
constexpr int GDX_PROJ_OPEN = 0x20;   // skip the closure test: treated as open
constexpr int GDX_PROJ_SEARCH = 0x40; // ignore the start and begin with a search

// The normalised map of the projections over a range {a, b}: s <= GDX_NORM_LOW gives
// exactly a, s >= GDX_NORM_HIGH exactly b, else a + s (b - a); and back, with the same
// snapping of the result to 0 and 1 (a range of zero length gives 0).
inline double gdx__ProjDenorm(double s, double a, double b)
{
    return s <= GDX_NORM_LOW ? a : s >= GDX_NORM_HIGH ? b : a + s * (b - a);
}
inline double gdx__ProjNorm(double t, double a, double b)
{
    if (b == a)
        return 0.0;
    const double s = (t - a) / (b - a);
    return s <= GDX_NORM_LOW ? 0.0 : s >= GDX_NORM_HIGH ? 1.0 : s;
}

// One run of parameter-space samples of a projected curve, in a singly linked list. The
// node is one heap block; its arrays share one heap block of 56 n bytes starting at uv:
// 2 n doubles of (u, v), then n t values, n s values and 3 n xyz values. Freeing uv and
// then the node frees everything. A node with null t, s and xyz carries uv points only.
// Two points make a straight piece, more a sampled run. The holder of the head owns the
// list.
struct gdx_UVPolyNode {
    int32_t count; // samples n, at least 2
    double *uv;    // n (u, v) pairs in the surface's own parameters, in curve order
    double *t;     // the model curve's parameter at each sample, or null
    double *s;     // cumulative uv chord length normalised to [0, 1], or null
    double *xyz;   // the model-space foot at each sample, or null
    gdx_UVPolyNode *next;
};

// Which sides of a surface's parameter rectangle collapse to a pole (1) or not (0), in
// the order of the side bits of gdx_GetSurfacePoles (1, 2, 4, 8). side[0] below 0: not
// yet filled; the first resolver that needs the record fills it.
struct gdx_PoleRecord {
    int32_t side[4];
};
constexpr int GDX_POLE_V_MIN = 0; // v = v start
constexpr int GDX_POLE_U_MAX = 1; // u = u end
constexpr int GDX_POLE_V_MAX = 2; // v = v end
constexpr int GDX_POLE_U_MIN = 3; // u = u start
constexpr int32_t GDX_POLES_UNKNOWN = -1;

// ---- NURB curve records ----

// Newton inversion of P on the in-memory NURB curve record from the start parameter t
// (in the record's bounds; flags is not read). The iteration solves C'.(C - P) = 0 with the
// point and two derivatives at each step; a step leaving the bounds wraps by whole periods
// on a closed record and stops at the bound otherwise. Every step whose squared distance
// does not exceed the best one so far writes *out_t and out_point. It returns the step
// number when |C - P| <= point_tol, when the cosine between C - P and C' is at most
// cos_tol, or when the model-space step |dt| |C'| is at most point_tol; GDX_NEWTON_LIMIT
// when the limit is reached (at once, writing nothing, for a limit below 1);
// GDX_NEWTON_DIVERGED on the third growth of the distance in a row; GDX_NEWTON_SINGULAR
// when |C'| <= point_tol, the Newton denominator is within ZERO_TOL of 0, or the record
// cannot be evaluated (also for a null argument, with nothing written).
int gdx__ProjectPointNurbCurve(int flags, const gdx_nurb_curve *curve, const double point[3], double t, int limit,
                               double point_tol, double cos_tol, double *out_t, double out_point[3]);

// ---- point projection onto surfaces ----

// Projection of P onto a stored surface: the surface is locked, projected onto by
// gdx__ProjectPointSurfaceGrid with the caller's grid cache, and unlocked. flags are
// gdx_ProjectFlags. On 0 out_point, *u and *v are the foot and its parameters (normalised
// with GDX_PROJ_NORMALISED); on GDX_NOCONVERGE (returned, not issued) they hold the best
// point found. A start given without GDX_PROJ_SEARCH is kept only when its Newton result
// lies within MODEL_SPACE_PNT_TOL of P; otherwise the grid search runs. The grid cache
// (*cache, null when empty) is a gdx_rect_mesh made in the model and never stored: a grid
// built here is handed back through it and belongs to the caller (mda_FreeMem); a cached
// grid made for another surface, or for this surface before it changed, is freed and
// replaced. A null cache pointer projects with a private cache. The iteration limit is
// at least 1. Other codes come from the lock, the evaluators and the grid.
int gdx__ProjectPointSurfaceDb(int flags, int model, db_ptr surface, gdx_rect_mesh **cache, const double P[3],
                               double u, double v, int limit, double out_point[3], double *out_u, double *out_v);
// The same in the surface's own model with a private grid cache, freed before return.
int gdx__ProjectPointSurfGridFree(int flags, db_ptr surface, const double P[3], double u, double v, int limit,
                                  double out_point[3], double *out_u, double *out_v);
// The driver on a surface record the caller has locked (as gdx__ProjectPointSurfaceDb).
int gdx__ProjectPointSurfaceGrid(int flags, int model, const void *surface, gdx_rect_mesh **cache, const double P[3],
                                 double u, double v, int limit, double out_point[3], double *out_u, double *out_v);
// Newton iteration on (u, v) solving (S - P) . Su = (S - P) . Sv = 0 on any surface record,
// with the closures and the range given; with GDX_PROJ_NORMALISED the start and the
// result are normalised over the range. Converged (the step number) when |S - P| <=
// MODEL_SPACE_PNT_TOL, when S - P is normal to both (non-degenerate) tangents within the
// squared cosine cos_tol^2, or when the model-space step is at most point_tol; a step
// leaving the range wraps on a closed direction (stopping at once on the bound when the
// bound point lies within MODEL_SPACE_PNT_TOL of P) and stops at the bound on an open one.
// GDX_NEWTON_DIVERGED on the third growth of the distance in a row, GDX_NEWTON_SINGULAR
// for a singular 2 x 2 system or a failed evaluation. The outputs hold the best iterate.
gdx_NewtonStatus gdx__ProjectPointNewton(int flags, const void *surface, int u_closed, int v_closed,
                                         const gdx_SurfRange *range, const double P[3], double u, double v, int limit,
                                         double point_tol, double cos_tol, double *out_u, double *out_v,
                                         double out_point[3]);

// ---- NURB surface inversion and closest points of curves ----

// The point net of the B-spline toolkit (bsp.h): net[row][column][coordinate].
using gdx_PointNet = double ***;

// The Newton iteration of gdx__ProjectPointNewton on an in-memory NURB surface record, in
// its own parameters: range = u_bounds x v_bounds, closures = u_closed, v_closed.
gdx_NewtonStatus gdx__InvertPointNurbSurf(int flags, const gdx_nurb_surf *surface, const double P[3], double u,
                                          double v, int limit, double point_tol, double cos_tol, double *out_u,
                                          double *out_v, double out_point[3]);
// Inversion of P on a NURB surface record. A start with u >= u_bounds[0] and v >=
// v_bounds[0] is used as it is; a start below either bound asks for the evaluation grid
// of *ku x *kv points (kv rows of v values, ku columns of u values) over the range. Grid
// mode 1: the caller's *grid and counts; 0: built (counts chosen when *ku or *kv is below
// 1 and written back) and handed back in *grid for the caller to free with
// gdx__FreePointNet; -1: built and freed. The grid's nearest point, corrected at poles
// and seams, starts gdx__InvertPointNurbSurf; a result just inside a bound (100 x
// PARM_SPACE_PNT_TOL) is snapped onto it when the bound point is not farther from P by
// more than 0.001 x MODEL_SPACE_PNT_TOL. *status = the Newton status; returns 0, or
// GDX_NOMEMORY (FATAL) and the grid's allocation and evaluation codes.
int gdx__ProjectPointNurbSurf(int flags, const gdx_nurb_surf *surface, const double P[3], double u, double v,
                              int grid_mode, int *ku, int *kv, gdx_PointNet *grid, const gdx_SurfRange *range,
                              int limit, double point_tol, double cos_tol, double *out_u, double *out_v,
                              double out_point[3], int *status);
// Closest points of two curve entities by Newton on (tA, tB) within ranges {A start, A end,
// B start, B end}: converged (the step number) when the distance is at most dist_tol or
// its relative change at most rel_tol; GDX_NEWTON_DIVERGED on the second growth in a row;
// GDX_NEWTON_SINGULAR for a singular system (SINGULAR_TOL) or a failed evaluation. A curve
// whose range ends meet within dist_tol is periodic. The outputs hold the best pair.
gdx_NewtonStatus gdx__CurveCurveClosestPnts(int flags, db_ptr curve_a, db_ptr curve_b, double ta, double tb,
                                            const double ranges[4], int limit, double rel_tol, double dist_tol,
                                            double *out_ta, double *out_tb, double point_a[3], double point_b[3]);
// The same on two NURB curve records: planar in xy when both are, ranges narrowed to the
// bounds, periodic by the closed byte unless the range lies strictly inside the bounds,
// diverging on the third growth in a row.
gdx_NewtonStatus gdx__NurbCurvesClosestPnts(int flags, const gdx_nurb_curve *curve_a, const gdx_nurb_curve *curve_b,
                                            double ta, double tb, const double ranges[4], int limit, double rel_tol,
                                            double dist_tol, double *out_ta, double *out_tb, double point_a[3],
                                            double point_b[3]);

// ---- point projection onto curves ----

// Projection of P onto any stored curve: the nearest curve point found and its parameter
// (in the curve's range, normalised with GDX_PROJ_NORMALISED). Conics, arcs and trim
// curves have their own methods; every other type starts Newton from t (or, with
// GDX_PROJ_SEARCH, from the nearest sample of a linear approximation), refines inside a
// shrinking bracket of samples when Newton fails, and retries with denser samples while
// the attempt count stays within the iteration limit (at least 1, else GDX_BADDATA,
// ERROR). 0; GDX_NOCONVERGE (returned, not issued) when the best point found is farther
// than MODEL_SPACE_PNT_TOL and no perpendicular foot was found, the outputs holding that
// best point; other codes from the services (outputs undefined). GDX_PROJ_OPEN treats
// the curve as open. The tolerance record and the workspace stack are left as found.
int gdx_ProjectPointCurve(int flags, db_ptr curve, const double P[3], double t, int limit, double out_point[3],
                          double *out_t);
// Newton inversion of P on a stored curve over range, wrapping by whole periods when
// closed and stopping at the range ends otherwise; with GDX_PROJ_NORMALISED the start
// and the result are normalised over range. Results as gdx__ProjectPointNurbCurve; a
// failed evaluation gives GDX_NEWTON_SINGULAR with the best iterate so far.
gdx_NewtonStatus gdx__NewtonProjectPointCurve(int flags, db_ptr curve, int closed, const gdx_CurveRange range,
                                              const double P[3], double t, int limit, double point_tol,
                                              double cos_tol, double *out_t, double out_point[3]);
// The closed forms and the trim reduction of gdx_ProjectPointCurve (same outputs).
int gdx__ProjectPointArc(int flags, db_ptr arc, const double P[3], double out_point[3], double *out_t);
int gdx__ProjectPointInfiniteConic(int flags, db_ptr conic, const double P[3], int limit, double out_point[3],
                                   double *out_t);
int gdx__ProjectPointTrimCurve(int flags, db_ptr trim, const double P[3], int limit, double out_point[3],
                               double *out_t);

// ---- point projection onto analytic and trimmed surfaces ----

// Closed-form projection of P onto a plane, cylinder, cone, sphere or torus record: the
// parameters of the foot (a bounded direction kept inside its range) and the surface
// point there. With GDX_PROJ_NORMALISED the bounded directions are normalised; an
// unbounded direction stays in its own units. GDX_NOT_ANAL_SURF (ERROR) for any other
// record.
int gdx__ProjectPointAnalytic(int flags, const void *surface, const double P[3], double out_point[3], double *out_u,
                              double *out_v);
// Projection of P onto a rectangular trimmed surface record through its base: the base
// parameters of the foot are mapped into the trimmed rectangle ([0, Lu] x [0, Lv],
// normalised with GDX_PROJ_NORMALISED); a foot outside the trim goes to the nearer trim
// edge (across the seam of a closed base when that is nearer). Planes, cylinders, spheres
// and tori are projected onto in closed form; every other base through the piece of the
// base over the trim rectangle (gdx_ConvertRTSToSurface, 10 MODEL_SPACE_PNT_TOL), which
// the caller's grid cache then holds: the point found on the piece is the base's foot when
// the piece keeps the base's parameters, and is projected onto the base (private grid,
// MODEL_SPACE_PNT_TOL halved meanwhile) when it does not. The piece is deleted before
// return. The base's lock, the conversion's and the evaluation codes; a failed unlock or
// deletion ZOX_CLEANUP_ERR.
int gdx__ProjectPointRTS(int flags, int model, const gdx_rect_trim_surf *rec, gdx_rect_mesh **cache,
                         const double P[3], int limit, double out_point[3], double *out_u, double *out_v);
// Projection of P onto an extruded surface record of unbounded length: a stored copy is
// re-framed (the extrusion along +z, its start point at the origin), bounded around the
// generatrix's height and projected onto with P moved to a height inside it; the result
// is shifted back along the extrusion and deleted with the copy. The outputs are in the
// surface's own parameters (u normalised over the generatrix with GDX_PROJ_NORMALISED;
// v, unbounded, never). The copy's projection runs with a private grid (the copy does
// not outlive the call); the caller's cache is not touched. 0, GDX_NOCONVERGE (outputs
// set) or the copy's, transform's and projection's codes; a copy with no normal gives
// GDX_DEGEN_SURFACE (ERROR) and the line "Degenerate entity ... " on standard output; a
// failed deletion ZOX_CLEANUP_ERR.
int gdx__ProjectPointUnBoundedExt(int flags, int model, const gdx_ext_surf *rec, gdx_rect_mesh **cache,
                                  const double P[3], int limit, double out_point[3], double *out_u, double *out_v);

// ---- seams and poles in parameter space ----

// The collapsed sides of a NURB surface record in gdx_PoleRecord order (out[0] v-min,
// out[1] u-max, out[2] v-max, out[3] u-min): a side counts when its end knot is the
// surface's bound there and every control point of its row or column (divided by its
// weight) lies within MODEL_SPACE_PNT_TOL of the first. An unclamped record is examined
// on a clamped copy. Returns 1 when any side is a pole, else 0; out is left untouched
// when the copy cannot be made or clamped (0 is returned then).
int gdx__NurbSurfPoleFlags(int flags, const gdx_nurb_surf *rec, int out[4]);
// The parameter along a collapsed side of a stored surface (side bit 1 v-min, 2 u-max,
// 4 v-max, 8 u-min in flags; GDX_PROJ_OPEN treats the running direction as open) at which
// the cross tangent is parallel to direction: the best of 15 samples by the cosine, then
// up to 10 Newton steps on |direction x cross tangent|^2. 0, or the range's, closure's
// or evaluation's code.
int gdx__ParmValueAtPole(int flags, db_ptr surface, const double direction[3], double *parameter);
// The same on a NURB surface record for the side index of gdx_PoleRecord, through the
// zero of the curve w_i (direction x (P - Q_i)) of the pole P and the neighbouring row or
// column Q. GDX_BADDATA (ERROR) for a bad side or fewer than two control rows or columns;
// the copy's and the clamping's codes; a failed free ZOX_CLEANUP_ERR.
int gdx__ParmValueAtPoleNurbSurf(int flags, const gdx_nurb_surf *rec, int side, const double direction[3],
                                 double *parameter);
// The uv direction (du, dv) of the model vector q at (u, v) of a stored surface, and of V
// on a NURB surface record (out[0], out[1]): GDX_SINGULAREQS (returned, not issued) when
// neither tangent can carry it; the evaluation's code.
int gdx__ModelVecToParmDirGen(int flags, db_ptr surface, double u, double v, const double q[3], double *du,
                              double *dv);
int gdx__ModelVecToParmDir(int flags, const gdx_nurb_surf *rec, double u, double v, const double V[3], double out[2]);
// A point (u, v) of a curve projected onto a stored surface, moved at a collapsed side to
// the parameter along it at which the surface leaves the pole in the curve's direction
// (the reference value for a zero tangent), and on the seam of a closed direction to the
// end the curve runs into (by the reference point when the direction is tangential).
// Flags: 0x10 the point ends a run (tangent is the arrival direction), GDX_PROJ_OPEN
// treats both directions as open. The pole record is filled on first use (side[0] < 0)
// with MODEL_SPACE_PNT_TOL raised tenfold for the query. 0 or the queries' codes.
int gdx__ResolveParmAtSeamPole(int flags, db_ptr surface, double *u, double *v, const double tangent[3], double ref_u,
                               double ref_v, gdx_PoleRecord *poles);
// The same on a NURB surface record (bounds and closed bytes; 0x20 not read).
int gdx__ParmAtPoleFromDir(int flags, int unused, const gdx_nurb_surf *rec, double *u, double *v,
                           const double tangent[3], double ref_u, double ref_v, gdx_PoleRecord *poles);

// ---- seam splits and pole passages of projected samples ----

// Splits the runs of a projected curve where they cross the seam of a closed direction,
// so that every run stays inside the range [u0, u1] x [v0, v1]. A two-point run whose
// end jumps (|du| > u_jump, |dv| > v_jump) and leaves the range of a closed direction by
// more than one jump ends on the bound it crosses, and a new two-point run after it
// starts on the opposite bound at the same model point and ends at the old end wrapped
// by one period (an end less than one jump outside is snapped onto the bound, other ends
// are clamped into the range); the crossing's t is the curve's parameter at the surface
// point there. In a sampled run, a point exactly on a closed bound ends it there, and a
// step of at least 0.4 of a closed period is a crossing found on the iso curve of the
// seam (or by interpolation): the run ends at the crossing and a new one starts there,
// both ends resolved to the seam end the curve arrives at or leaves for
// (gdx__ResolveParmAtSeamPole). A crossing in the first step within seam_tol (uv
// distance) of the first point splits nothing. New nodes hold uv, t, s and xyz (s zero)
// and go into the caller's list, whose *head and *tail are written back on every exit.
// GDX_NOMEMORY (FATAL); GDX_NOCONVERGE (ERROR) when the crossings and on-bound points
// outnumber the points; the codes of the surface and curve queries.
int gdx__SplitProjAtSeam(int flags, int model, db_ptr surface, db_ptr curve, double t_start, double t_end,
                         gdx_UVPolyNode **head, gdx_UVPolyNode **tail, double u_jump, double v_jump, double seam_tol,
                         gdx_PoleRecord *poles, double tol);
// The same for runs of uv points only: a crossing lies by linear interpolation on the
// seam of the end it left, the model chords give the directions, and a point exactly on
// a bound whose predecessor lies exactly on a bound of the same closed direction takes
// the predecessor's value there. New nodes hold uv only.
int gdx__SplitParmPolysAtSeam(int flags, db_ptr surface, gdx_UVPolyNode **head, gdx_UVPolyNode **tail, double u_jump,
                              double v_jump, gdx_PoleRecord *poles);
// Repairs the n = *count marching samples (uv, t, xyz; room for n + 5) of the curve over
// [t_start, t_end] around the collapsed sides of the surface. A sample exactly on a pole
// side after samples off it is resolved as an arrival and, unless it is the last,
// duplicated as the departure (the samples after it move up by one); a step of at least
// 0.4 of a period next to a pole side (within 0.2 of the other period) is a passage
// through the pole when the pole's foot on the curve lies within [t_i - h, t_i] and
// within dist2_limit (squared) of it: samples i - 1 and i become the arrival and the
// departure. The last sample within seam_fraction of the range of a pole side, after one
// that is not, is snapped onto it. breaks[] receives the index of the last sample of
// every run (at most 5), *ends_on_pole whether the last sample is a pole, and
// pole_parms[] the curve parameters of the passages (*pole_count). *count is not
// written: the last break is the index of the last sample. GDX_NOCONVERGE (returned,
// not issued) for a sixth break, before any sample is moved; the queries' codes.
int gdx__ProjNearBoundPoints(int flags, db_ptr surface, db_ptr curve, double t_start, double t_end, int *count,
                             double uv[][2], double t[], double xyz[][3], gdx_PoleRecord *poles, int in_pole_run,
                             double dist2_limit, double seam_fraction, int *break_count, int breaks[],
                             int *ends_on_pole, int *pole_count, double pole_parms[]);
// The same for the samples of a linear approximation: uv[i] with index[i] into the
// approximation's model points xyz; the model chords give the directions, a passage is
// accepted when the pole's foot on the chord lies on it and, projected onto the surface
// (with the caller's grid cache), in the plane of the chord and the pole; only uv
// moves, and the grown sample count is written back to *count. GDX_BADDATA (returned,
// not issued) for a sixth break.
int gdx__FixParmPntsSeamPole(int flags, int model, db_ptr surface, int unused, int *count, double uv[][2],
                             int index[], double xyz[][3], gdx_PoleRecord *poles, int in_pole_run,
                             double seam_fraction, int *break_count, int breaks[], gdx_rect_mesh **cache);

// ---- curve projection onto surfaces ----

// The flags of gdx__ProjectCurveToSurf beyond GDX_PROJ_OPEN.
constexpr int GDX_PROJCRV_STORE = 0x1;          // store the results and hand back their handles
constexpr int GDX_PROJCRV_PLANE_BY_DEGREE = 0x10; // exact plane projection only up to the fit degree

// One entry of the result of a curve projection onto a surface: the handle of a stored
// curve when the results are stored, else the in-memory record (the caller frees it
// with mda_FreeMem).
union gdx_ProjCurve {
    gdx_nurb_curve *record;
    db_ptr handle;
};

// The parameter-space curves of a model-space curve lying on (or near) a surface:
// non-rational NURB curves with control points (u, v, 0), in the order in which they
// follow each other along the curve, in a heap array (*curves, std::malloc, freed by the
// caller with std::free) of *count entries; each carries the surface's origin handle.
// NURB curves on NURB surfaces, curves that collapse to a point and curves on planes take
// exact routes; other curves are projected interval by interval, fitted within tol
// (model units) with curves of fit_degree, joined where pieces meet, clamped into the
// surface's range and closed at a seam when the curve is closed. limit bounds the refit
// passes. Flags: GDX_PROJCRV_STORE (results stored in model, handles returned),
// GDX_PROJCRV_PLANE_BY_DEGREE, GDX_PROJ_OPEN (no closure test). *max_dev is the largest
// distance found between the curve and the surface. GDX_BAD_FIT_DEGREE (ERROR) for a
// degree outside 1..30, GDX_NOCONVERGE (ERROR), GDX_NOCURVE (ERROR) when nothing is left,
// GDX_COINPNTS (ERROR), GDX_NOMEMORY (FATAL), and the codes of the services. The
// tolerance record is left bit for bit as found; nothing is handed back on failure.
int gdx__ProjectCurveToSurf(int flags, int model, db_ptr surface, db_ptr curve, double tol, int limit, int fit_degree,
                            gdx_ProjCurve **curves, int *count, double *max_dev);
// The exact parameter curve of a curve on a plane, or on a rectangular trimmed surface
// whose base is a plane, made in model: the curve's NURB form with its control points
// mapped into the plane's parameters. GDX_PROJCRV_STORE stores it (result->handle), else
// result->record. *max_dev is the largest distance of a control point from the plane.
// GDX_NOPLANE (returned, not issued) for any other surface; the codes of the services.
int gdx__ProjectCurveToPlane(int flags, int model, db_ptr curve, db_ptr surface, gdx_ProjCurve *result,
                             double *max_dev);
