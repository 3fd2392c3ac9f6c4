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
