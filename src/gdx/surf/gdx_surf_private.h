// gdx_surf_private.h - what the surface evaluators share: the consistency check of a NURB
// surface record, and about rectangular trimmed surfaces the base's closed flags, its
// ranges and the trim lengths, looked up once per evaluation.
#pragma once

#include "gdx.h"

// Whether a NURB surface record can be evaluated: GDX_MAXDEGEXCEEDED for a degree above
// 30; GDX_BADDATA for a missing net or a direction whose degree, knot count and control
// count disagree or whose knot domain is empty (both ERROR); 0 otherwise.
inline int gdx__CheckNurbSurfRecord(const gdx_nurb_surf *rec)
{
    if (rec->u_degree > GDX_MAX_DEG || rec->v_degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    const auto direction_ok = [](int degree, int num_knots, int num_ctrl, const double *knots) {
        const int order = degree + 1;
        return degree >= 0 && knots != nullptr && num_ctrl >= order && num_knots == num_ctrl + order &&
               knots[degree] < knots[num_knots - order];
    };
    if (rec->ctrl_pts == nullptr ||
        !direction_ok(rec->u_degree, rec->num_of_u_knots, rec->num_of_u_ctrl_pts, rec->u_knots) ||
        !direction_ok(rec->v_degree, rec->num_of_v_knots, rec->num_of_v_ctrl_pts, rec->v_knots))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}

struct gdx_RectTrimBase {
    int u_closed;        // the base's closed flags
    int v_closed;
    gdx_SurfRange range; // the base's ranges
    double Lu;           // the trim lengths: the trim parameter ranges are [0, Lu], [0, Lv]
    double Lv;
};

// The closed test and the range of the base of rec, and the trim lengths. The codes of
// the base's lookups are returned unchanged.
int gdx__EvalRectTrimSurfBase(const gdx_rect_trim_surf *rec, gdx_RectTrimBase *base);
// The base parameters of the trim parameters (u, v); with GDX_NORMALISED u and v are
// first mapped onto [0, Lu] and [0, Lv]. 0.
int gdx__EvalRectTrimSurfParms(int flags, const gdx_rect_trim_surf *rec, const gdx_RectTrimBase *base, double u,
                               double v, double *bu, double *bv);
