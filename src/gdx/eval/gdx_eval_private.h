// gdx_eval_private.h - the curve evaluators and the parameter services that every
// parametric routine of the geometry modules shares: the parameter check, the
// normalised map, the knot-span and breakpoint searches, the rational quotient rule, the
// power-basis polynomials, the conic forms, and the parameter maps of composite and trim
// curves. These are internal to the geometry modules.
#pragma once

#include "gdx.h"
#include "gdx_private.h"

// ---- tolerances ----

// ---- parameters ----

// Checks *t against [lo, hi] ([0, 1] with GDX_NORMALISED, whatever lo and hi are), with
// tol = PARM_SPACE_PNT_TOL: below lo - tol or above hi + tol (or not a number) gives
// GDX_PARMOUTOFRANGE (ERROR) and leaves *t alone; a value outside by at most tol is set
// onto the end; with GDX_SNAP_TO_ENDS a value inside but closer than tol to an end is set
// onto that end. 0 otherwise.
int gdx__CheckParm(int flags, double *t, double lo, double hi);

// The normalised map of s onto [a, b], taken in the order given (b < a is allowed):
// s <= 2^-52 gives exactly a, s >= 1 - 2^-52 exactly b, otherwise a + s (b - a).
inline double gdx__NormalisedParm(double s, double a, double b)
{
    if (s <= GDX_NORM_LOW)
        return a;
    if (s >= GDX_NORM_HIGH)
        return b;
    return a + s * (b - a);
}

// The flags with the left-hand limit mirrored, for a piece that runs against its
// parent's direction: a left-hand request (GDX_LEFT_U or GDX_LEFT_V) becomes a right-hand
// one and the other way round.
inline int gdx__MirrorSideFlags(int flags)
{
    return (flags & (GDX_LEFT_U | GDX_LEFT_V)) ? flags & ~(GDX_LEFT_U | GDX_LEFT_V) : flags | GDX_LEFT_U;
}

// The knot span k (order - 1 <= k <= num_of_knots - order - 1, knots[k] < knots[k + 1])
// that holds t: the span that starts at a knot equal to t, or with GDX_LEFT_U or
// GDX_LEFT_V the span that ends there; t at or before the domain start gives the first
// span of non-zero length, t at or after its end the last one. Below 100 knots a linear
// search, from 100 on a bisection; both give the same span.
int gdx__FindKnotSpan(int flags, const double *knots, int num_of_knots, int order, double t);

// The interval i of the count breakpoints b (b[i] <= t <= b[i + 1], b[i] < b[i + 1])
// that holds t: at an interior breakpoint the interval to its right, with GDX_LEFT_U or
// GDX_LEFT_V the one to its left. -1 when no interval holds t.
int gdx__FindBreakpoint(int flags, int count, const double *breakpoints, double t);

// ---- building blocks ----

// The derivatives of A / w from the derivatives A^(k) (3-vectors) of the weighted
// coordinates and w^(k) of the weight, k = 0 ... n: C^(k) = (A^(k) - sum over i = 1 ... k of
// C(k, i) w^(i) C^(k - i)) / w^(0). With xy_planar only x and y are computed and every z
// is 0. Aders and out may be the same array. 0.
int gdx__RationalDerivs(const double *Aders, const double *wders, int n, int xy_planar, gdx_CurveDerivs out);

// The polynomial sum of coef[k] t^k, k = 0 ... degree, of 3-vector coefficients (Horner's
// rule; degree 0 is the constant).
void gdx__EvalPowerPoly(const double coef[][3], double t, int degree, double out[3]);
// The coefficients of the derivative: dcoef[i] = (i + 1) coef[i + 1], i = 0 ... degree - 1.
void gdx__DerivPowerPoly(int degree, const double coef[][3], double dcoef[][3]);
// The patch (i, j) of a spline surface record that holds (u, v), raw parameters: the
// breakpoint searches take GDX_LEFT_U and GDX_LEFT_V. The record's degrees, counts and
// arrays must have been checked. GDX_PARMOUTOFRANGE, or GDX_BADDATA for a missing patch
// (ERROR).
int gdx__FindSplinePatch(int flags, const gdx_spline_surf *rec, double u, double v, int *i, int *j);
// The value and the derivatives 1 ... nd of one power-basis polynomial of 3-vector
// coefficients at s, into out[0 ... nd]; derivatives above the degree are zero.
// GDX_MAXDEGEXCEEDED above degree 30, GDX_BADDATA for a negative degree or nd (ERROR;
// out not written). 0.
int gdx__EvalSplineSegment(const double coef[][3], int degree, double s, int nd, gdx_CurveDerivs out);

// The point of a curve given in a conic form: form 0 a power-basis polynomial with three
// blocks of degree + 1 coefficients (x, then y, then z), forms 1, 2, 3 the parabola,
// ellipse and hyperbola of the conic record's coefficients in the conic's own plane (z
// the fifth coefficient). Other forms leave the point alone. 0.
int gdx__EvalConicForm(const double *coef, int degree, double t, double point[3], int form);
// The same point, and the unit tangent (a tangent shorter than 1e-13 is left as it is).
// Other forms touch neither output. 0.
int gdx__EvalConicFormTan(const double *coef, int degree, double t, double point[3], double unit_tangent[3],
                          int form);

// ---- composite and trim curves ----

// The member of a composite that holds the composite parameter t, and the member's own
// parameter there: with GDX_NORMALISED t is normalised over the composite and the local
// parameter comes back normalised over the member; at a joint the next member is taken,
// with GDX_LEFT_U the one that ends there. A reversed member's local parameter is
// mirrored. GDX_PARMOUTOFRANGE, GDX_DEGEN_PARM for a total length <= 0, GDX_NOMEMORY
// (FATAL), or the code of a member's range lookup.
int gdx__FindCompMember(int flags, const gdx_comp_curve *rec, double t, db_ptr *member, double *local);
// The same, with the member's index in the member list and whether it is reversed.
int gdx__LocateCompMember(int flags, const gdx_comp_curve *rec, double t, int *index, double *local,
                          int *reversed);
// {0, total}: the sum of the parm_range entries, or of the members' range lengths.
int gdx__CompCurveRange(int flags, const gdx_comp_curve *rec, gdx_CurveRange out);

// The base parameter of a trim parameter t: t0 + t (sense != 0) or t0 - t (sense 0),
// on a closed base moved by whole periods into the base range widened by
// PARM_SPACE_PNT_TOL. 0.
int gdx__TrimToBaseParm(int flags, double t, int closed, int sense, const double trim[2], const gdx_CurveRange base,
                        double *out);
// The trim parameter of a base parameter b: b - t0 (sense != 0) or t0 - b (sense 0), on a
// closed base moved by whole periods into [0, period] widened by PARM_SPACE_PNT_TOL. 0.
int gdx__BaseToTrimParm(int flags, double b, int closed, int sense, const double trim[2], const gdx_CurveRange base,
                        double *out);

// ---- per-type evaluation of a locked record ----

// The range of a curve record by its type code; GDX_ENTITYNOTCURVE for other types.
int gdx__CurveRangeByType(int flags, const void *record, gdx_CurveRange out);

// The point and derivatives 0 ... n of a record that the caller has locked, with the
// evaluation flags; see gdx_EvalCurveDerivs.
int gdx__EvalConic(int flags, const gdx_conic *rec, double t, int n, gdx_CurveDerivs out);
int gdx__EvalNurbCurve(int flags, const gdx_nurb_curve *rec, double t, int n, gdx_CurveDerivs out);
int gdx__EvalArc(int flags, const gdx_arc *rec, double t, int n, gdx_CurveDerivs out);
int gdx__EvalSplineCurve(int flags, const gdx_spline_curve *rec, double t, int n, gdx_CurveDerivs out);
int gdx__EvalPolyline(int flags, const gdx_polyline *rec, double t, int n, gdx_CurveDerivs out);
int gdx__EvalCompCurve(int flags, const gdx_comp_curve *rec, double t, int n, gdx_CurveDerivs out);
int gdx__EvalOffsetCurve(int flags, const gdx_offset_curve *rec, double t, int n, gdx_CurveDerivs out);
// A spline curve at a raw parameter, without the range check: a parameter outside the
// breakpoints is first moved by one period towards them. GDX_PARMOUTOFRANGE (out zeroed)
// when it is then still outside, GDX_BADDATA for an inconsistent record,
// GDX_MAXDEGEXCEEDED above degree 30. 0.
int gdx__EvalSplineCurveAt(int flags, const gdx_spline_curve *rec, double t, int n, gdx_CurveDerivs out);

// The closure and the range of a trim curve's base, and the trim length L (the trim's
// range is [0, L]). The codes of the base's lookups.
int gdx__TrimCurveBase(const gdx_trim_curve *rec, int *closed, gdx_CurveRange base, double *length);
