// gpj_private.h - the grid search of the point-on-surface projection: candidate starts
// from the projection grid, their refinement, and the acceptance of unconverged feet.
#pragma once

#include "gdx_approx.h"
#include "gpj.h"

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
