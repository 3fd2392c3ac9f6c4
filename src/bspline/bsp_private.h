// bsp_private.h - internals shared by the routines of the B-spline toolkit.
#pragma once

#include <cstdlib>
#include <cstring>
#include <memory>

#include "bsp.h"

// KNOT_TOL of the tolerance record, or its default while GDX is not started.
inline double bsp__KnotTol()
{
    return gdx_Tolerances != nullptr ? gdx_Tolerances->KNOT_TOL : GDX_DEFAULT_KNOT_TOL;
}

// A work array of doubles from gdx__HeapAlloc, freed on every return.
struct bsp__FreeDeleter {
    void operator()(void *block) const { std::free(block); }
};
using bsp__HeapDoubles = std::unique_ptr<double[], bsp__FreeDeleter>;

// Checks one knot direction of a record before a routine indexes it: degree 0 ... 30
// (GDX_MAXDEGEXCEEDED with 30 above), order = degree + 1, at least order control points,
// num_of_knots = num_of_ctrl_pts + order, knots and points present, and a domain
// U[p] < U[n + 1]; GDX_BADDATA otherwise. Issued with severity ERROR.
int bsp__CheckKnotVector(int degree, int order, int num_of_knots, int num_of_ctrl_pts, const double *knots,
                         const void *points);

// The same for both directions of a surface record (null refused too), and
// u_coords = 4 num_of_u_ctrl_pts.
int bsp__CheckNurbSurf(const gdx_nurb_surf *rec);

// Where an insertion of t goes: the span, the value inserted (t, or the knot within
// KNOT_TOL that it snaps onto), the existing occurrences of that value and the number of
// insertions (at most p less those occurrences; <= 0 when nothing is inserted). When the
// value lies at the right end of the span (U[span + 1], the domain end or a knot that t
// snapped up to), the span stays the one that ends there: the new knots go in front of
// the existing run, which gives the same knot vector and keeps every index of the
// insertion triangle inside the arrays.
struct bsp__InsertSite {
    int span;
    double t;
    int existing;
    int count;
};
// GDX_BADDATA (ERROR) for a t that is not finite or lies outside the domain by more than
// KNOT_TOL.
int bsp__InsertionSite(const double *knots, int num_of_knots, int order, double t, int times, bsp__InsertSite *site);

// The knots after an insertion: U[0 ... span], value count times, U[span + 1 ... ].
inline void bsp__InsertedKnots(const double *knots, int num_of_knots, const bsp__InsertSite &site, double *out)
{
    std::memcpy(out, knots, sizeof(double) * static_cast<std::size_t>(site.span + 1));
    for (int i = 0; i < site.count; ++i)
        out[site.span + 1 + i] = site.t;
    std::memcpy(out + site.span + 1 + site.count, knots + site.span + 1,
                sizeof(double) * static_cast<std::size_t>(num_of_knots - site.span - 1));
}

// Maps one knot direction (num_of_knots knots, degree p, n + 1 control points) and its
// bounds affinely from the domain [U[p], U[n + 1]] onto [start, end] (see
// gdx__ReparmNurbCurveKnots). The caller has checked the direction and start < end.
void bsp__ReparmKnots(double *knots, int num_of_knots, int degree, int num_of_ctrl_pts, double bounds[2],
                      double start, double end);

// ---- degree elevation ----

// The knots of one direction raised by one degree over its domain [U[p], U[n + 1]]:
// p + 2 copies of U[p], every run of equal values strictly inside the domain with one
// more occurrence, p + 2 copies of U[n + 1]. A clamped direction so gains one occurrence
// of every distinct value; an unclamped one comes out clamped at its domain ends. The
// result is the count; out (null to count only) receives the knots.
int bsp__ElevatedKnots(const double *knots, int degree, int num_of_ctrl_pts, double *out);

// For each new control point i the span s of the old knots with U[s] <= U'[i] < U[s + 1],
// searched forward from the previous one; when none is found the previous one stays.
void bsp__ElevationSpans(const double *knots, int num_of_knots, const double *new_knots, int new_ctrl_pts,
                         int *spans);

// One direction being elevated: the old knots, degree and point count, the new knots and
// point count, the spans of bsp__ElevationSpans, and whether each end is clamped (the
// end point is then copied exactly).
struct bsp__ElevateDirection {
    const double *knots;
    int degree;
    int num_ctrl_pts;
    const double *new_knots;
    int new_ctrl_pts;
    const int *spans;
    bool clamped_start;
    bool clamped_end;
};

// The new_ctrl_pts homogeneous points of one line raised by one degree: P and Q step
// in_stride and out_stride doubles from point to point. All four numbers come from the
// recurrence.
void bsp__ElevateLine(const bsp__ElevateDirection &dir, const double *P, std::size_t in_stride, double *Q,
                      std::size_t out_stride);

// ---- work copies of curves ----

// A copy of the curve record whose knots and points lie in blocks chained to it, owned
// by no model; the caller frees it with mda_FreeMem. The toolkit's in-place routines
// work on it as on the record. The code of a failed allocation, *copy null then.
int bsp__ScratchCurve(const gdx_nurb_curve *rec, gdx_nurb_curve **copy);

// Grows the record's knot and point blocks to hold at least the given counts, keeping
// their values and the counts: a failure leaves the record as it was (its blocks maybe
// larger).
int bsp__ReserveCurveArrays(gdx_nurb_curve *rec, int num_of_knots, int num_of_ctrl_pts);

// Writes the work copy's knots, points, degree, order, counts, periodic flag and bounds
// into the record, whose blocks bsp__ReserveCurveArrays made large enough.
void bsp__TakeCurveShape(gdx_nurb_curve *rec, const gdx_nurb_curve *work);
