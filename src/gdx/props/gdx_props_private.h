// gdx_props_private.h - internals of the curve and surface property queries, the break
// parameters and the straight intervals: the counting rules and the turn rule of a chord
// polygon.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gdx.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"

// The quarter rule: 1 for a span below pi/2 + ANGLE_TOL, 2 below pi + ANGLE_TOL, 3 below
// 3 pi/2 + ANGLE_TOL, else 4.
int gdx__QuarterCount(double span);
// The knot-span rule: the distinct knot values (KNOT_TOL) of the n knots that split the
// interval [b0, b1], plus one; at least 1. GDX_NOMEMORY from the grouping.
int gdx__KnotSpanCount(int n, const double *knots, double b0, double b1, int *count);

// The Euclidean point of a homogeneous control point (divided by the weight when it is
// not 0).
inline void gdx__Dehomog(const double *h, double out[3])
{
    const double w = h[3] != 0.0 ? h[3] : 1.0;
    out[0] = h[0] / w;
    out[1] = h[1] / w;
    out[2] = h[2] / w;
}

// The turn rule on a chord polygon of n points with their parameters u: the parameters of
// joints that turn sharper than cos_limit and of the ends of straight stretches, in
// order, without repeats. *out is a malloc array (null with 0). GDX_NOMEMORY (FATAL).
int gdx__PolygonTurnParms(int n, const double (*points)[3], const double *u, double cos_limit, double **out,
                          int *count);

// Frees a malloc list on every path unless released.
struct gdx__MallocGuard {
    void *p = nullptr;
    explicit gdx__MallocGuard(void *q = nullptr) : p(q) {}
    gdx__MallocGuard(const gdx__MallocGuard &) = delete;
    gdx__MallocGuard &operator=(const gdx__MallocGuard &) = delete;
    ~gdx__MallocGuard() { std::free(p); }
    void *release()
    {
        void *q = p;
        p = nullptr;
        return q;
    }
};

// Hands back values as a malloc list: *out null and *count 0 when there are none;
// GDX_NOMEMORY (FATAL) when it cannot be allocated (nothing handed back).
int gdx__HandBackList(const double *values, int n, double **out, int *count);
// Sorts values ascending and drops exact repeats.
void gdx__SortUnique(double *values, int *n);
