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

// The parameter check and normalised map of the per-span evaluators: a parameter inside
// [lo, hi] without GDX_NORMALISED and GDX_SNAP_TO_ENDS passes after two comparisons;
// every other one goes through gdx__CheckParm and, with GDX_NORMALISED, the normalised
// map onto bounds, as in the record evaluators.
inline int bsp__EvalParm(int flags, double *t, double lo, double hi, const double bounds[2])
{
    if (!(flags & (GDX_NORMALISED | GDX_SNAP_TO_ENDS)) && *t >= lo && *t <= hi)
        return 0;
    if (int status = gdx__CheckParm(flags, t, lo, hi))
        return status;
    if (flags & GDX_NORMALISED)
        *t = gdx__NormalisedParm(*t, bounds[0], bounds[1]);
    return 0;
}

// The parameter check of a surface evaluator, u before v (neither changed when one
// fails): in the domains without GDX_NORMALISED and GDX_SNAP_TO_ENDS after four
// comparisons, else bsp__EvalParm on each.
inline int bsp__EvalUV(int flags, double *u, double *v, const double domain[4], const double u_bounds[2],
                       const double v_bounds[2])
{
    if (!(flags & (GDX_NORMALISED | GDX_SNAP_TO_ENDS)) && *u >= domain[0] && *u <= domain[1] && *v >= domain[2] &&
        *v <= domain[3])
        return 0;
    double cu = *u;
    double cv = *v;
    if (int status = bsp__EvalParm(flags, &cu, domain[0], domain[1], u_bounds))
        return status;
    if (int status = bsp__EvalParm(flags, &cv, domain[2], domain[3], v_bounds))
        return status;
    *u = cu;
    *v = cv;
    return 0;
}

// The order 0 or 1 evaluation of a surface evaluator at checked parameters.
template <bool D1> inline void bsp__SurfEvalLow(gdx_NurbSurfEval *ev, int flags, double u, double v, gdx_SurfDerivs out)
{
    const gdx_nurb_surf *rec = ev->rec;
    const int uspan =
        gdx__UpdateSpanBasis(&ev->u, rec->u_knots, rec->num_of_u_knots, rec->u_degree + 1, u, (flags & GDX_LEFT_U) != 0);
    const int vspan =
        gdx__UpdateSpanBasis(&ev->v, rec->v_knots, rec->num_of_v_knots, rec->v_degree + 1, v, (flags & GDX_LEFT_V) != 0);
    gdx__SurfLowKernel<D1>(rec, gdx_SpanSteps{&ev->u}, uspan, gdx_SpanSteps{&ev->v}, vspan, u, v, out);
}
