// gdx__EvalNurbSurfPoint - the point of a NURB surface record at raw knot parameters.
#include <cstring>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "gdx_eval_private.h"

namespace {
// An end of a knot vector is clamped when its knot is repeated order times.
bool ClampedStart(const double *knots, int order) { return knots[0] == knots[order - 1]; }
bool ClampedEnd(const double *knots, int count, int order) { return knots[count - 1] == knots[count - order]; }
} // namespace

int gdx__EvalNurbSurfPoint(int flags, const gdx_nurb_surf *rec, double u, double v, double point[3])
{
    const int nuk = rec->num_of_u_knots, nvk = rec->num_of_v_knots;
    const int uo = rec->u_order, vo = rec->v_order;
    double h[4] = {0.0, 0.0, 0.0, 1.0};
    // A corner of a clamped net is its corner control point (a rational one is
    // homogeneous and is divided by its weight below).
    int ci = -1, cj = -1;
    if (u == rec->u_knots[0] && ClampedStart(rec->u_knots, uo))
        ci = 0;
    else if (u == rec->u_knots[nuk - 1] && ClampedEnd(rec->u_knots, nuk, uo))
        ci = rec->num_of_u_ctrl_pts - 1;
    if (v == rec->v_knots[0] && ClampedStart(rec->v_knots, vo))
        cj = 0;
    else if (v == rec->v_knots[nvk - 1] && ClampedEnd(rec->v_knots, nvk, vo))
        cj = rec->num_of_v_ctrl_pts - 1;
    const int dim = rec->rational ? 4 : 3;
    if (ci >= 0 && cj >= 0) {
        std::memcpy(h, rec->ctrl_pts[cj] + 4 * ci, sizeof(double) * static_cast<std::size_t>(dim));
    } else {
        const int su = gdx__FindKnotSpan(flags & GDX_LEFT_U, rec->u_knots, nuk, uo, u);
        const int sv = gdx__FindKnotSpan(flags & GDX_LEFT_V, rec->v_knots, nvk, vo, v);
        double Nu[GDX_MAX_DEG + 1], Nv[GDX_MAX_DEG + 1];
        gdx__BSplineBasisFuns(rec->u_knots, su, rec->u_degree, u, Nu);
        gdx__BSplineBasisFuns(rec->v_knots, sv, rec->v_degree, v, Nv);
        double sum[4] = {0.0, 0.0, 0.0, 0.0};
        for (int l = 0; l < vo; ++l) {
            const double *row = rec->ctrl_pts[sv - rec->v_degree + l] + 4 * (su - rec->u_degree);
            double r[4] = {0.0, 0.0, 0.0, 0.0};
            for (int k = 0; k < uo; ++k)
                for (int c = 0; c < dim; ++c)
                    r[c] += Nu[k] * row[4 * k + c];
            for (int c = 0; c < dim; ++c)
                sum[c] += Nv[l] * r[c];
        }
        std::memcpy(h, sum, sizeof(double) * static_cast<std::size_t>(dim));
    }
    if (rec->rational) {
        point[0] = h[0] / h[3];
        point[1] = h[1] / h[3];
        point[2] = h[2] / h[3];
    } else {
        std::memcpy(point, h, sizeof(double[3]));
    }
    return 0;
}
