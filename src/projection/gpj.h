// gpj.h - point projection: the Newton inversion of points on curves and the result codes
// that every projection shares.
#pragma once

#include "gdx.h"

// ---- Newton results ----
//
// The int result of the Newton iterations: > 0 converged, the value being the number of
// the iteration that converged (1 for the first); the codes below otherwise. Whatever the
// result, the outputs hold the best iterate seen (the smallest distance), except for a
// limit below 1, when nothing is written. The iterations never issue messages.
constexpr int GDX_NEWTON_LIMIT = -1;    // the iteration limit was reached (or is below 1)
constexpr int GDX_NEWTON_DIVERGED = -2; // the distance grew in three consecutive steps
constexpr int GDX_NEWTON_SINGULAR = -3; // a zero tangent or a zero Newton denominator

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
