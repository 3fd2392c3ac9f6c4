// gdx_swept_private.h - shared pieces of the swept and analytic surface evaluators:
// the frame of the analytic surfaces, the copy of a small derivative table into a
// caller's surface derivative table, the circular sweep of cylinders and cones, and the
// point routines through the evaluators.
#pragma once

#include "gdx.h"

// The largest total derivative order that any swept or analytic surface produces; the
// evaluators work in a local table of (GDX__SWEPT_MAX_ORDER + 1)^2 entries.
constexpr int GDX__SWEPT_MAX_ORDER = 3;
using gdx__SweptDerivs = double[GDX__SWEPT_MAX_ORDER + 1][GDX__SWEPT_MAX_ORDER + 1][3];

// The checks every swept and analytic evaluator makes before anything else: a record and
// a table to write, and an order from 0 to 30 (the table holds 31 entries per row).
// GDX_BADDATA (ERROR) otherwise, 0 when the call may go on.
int gdx__CheckSweptArgs(const void *rec, int order, const void *out);

// y = unit(axis x ref), the second in-plane direction of an analytic surface whose
// first is ref (used as stored). A zero cross product leaves y zero.
void gdx__AnalyticFrame(const double axis[3], const double ref[3], double y[3]);

// Writes entry (i, j) = d[i][j] of every i + j <= min(order, produced) into the surface
// derivative table out (index i + 31 j), and the zero vector into every other entry with
// i + j <= order; entries of a larger total order are not touched.
void gdx__StoreSurfDerivs(int order, int produced, const gdx__SweptDerivs d, gdx_SurfDerivs out);

// A circle swept along an axis with a radius that changes linearly along it: a cylinder
// (slope 0) or a cone (slope tan of its half-angle). top_parm < 0: unbounded along the
// axis, refused for normalised evaluation with unbounded_code.
struct gdx__CircularSweep {
    const double *center;
    const double *axis_vec;
    const double *ref_vec;
    double radius;
    double slope;
    double top_parm;
    mpm_MsgCode unbounded_code;
};
int gdx__EvalCircularSweep(int flags, const gdx__CircularSweep &sweep, int order, double u, double v,
                           gdx_SurfDerivs out);

// The point of rec at (u, v) from its derivative evaluator at order 0 (the point as a
// one-entry table); GDX_BADDATA (ERROR) without a point. point is written only on
// success.
template <class Rec>
int gdx__PointByEvaluator(int (*eval)(int, const Rec *, int, double, double, gdx_SurfDerivs), int flags,
                          const Rec *rec, double u, double v, double point[3])
{
    if (point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double table[1][3];
    const int status = eval(flags, rec, 0, u, v, table);
    if (status == 0) {
        point[0] = table[0][0];
        point[1] = table[0][1];
        point[2] = table[0][2];
    }
    return status;
}
