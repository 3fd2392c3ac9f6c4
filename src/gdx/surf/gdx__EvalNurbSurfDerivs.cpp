// gdx__EvalNurbSurfDerivs - the partial derivatives of a NURB surface record at raw knot
// parameters: the basis functions once per direction, then two passes over the local
// control points (along u for each v index, then along v).
#include <cstring>

#include "bsp.h"
#include "gdx_eval_private.h"

namespace {
constexpr int kN = GDX_SURF_STRIDE;
}

int gdx__EvalNurbSurfDerivs(int flags, const gdx_nurb_surf *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    // The work tables hold 31 x 31 entries.
    if (order < 0 || order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int p = rec->u_degree;
    const int q = rec->v_degree;
    const int d = order;
    const int uspan = gdx__FindKnotSpan(flags & GDX_LEFT_U, rec->u_knots, rec->num_of_u_knots, p + 1, u);
    const int vspan = gdx__FindKnotSpan(flags & GDX_LEFT_V, rec->v_knots, rec->num_of_v_knots, q + 1, v);
    const int du = d < p ? d : p;
    const int dv = d < q ? d : q;

    // Nu[k][r]: the k-th derivative of the basis function of u control point
    // uspan - p + r; Nv likewise.
    double Nu[kN][kN];
    double Nv[kN][kN];
    double flat[kN * kN];
    if (int status = gdx__DersBasisFuns(rec->u_knots, uspan, p, u, du, flat))
        return status;
    for (int k = 0; k <= du; ++k)
        std::memcpy(Nu[k], flat + k * (p + 1), sizeof(double) * (p + 1));
    if (int status = gdx__DersBasisFuns(rec->v_knots, vspan, q, v, dv, flat))
        return status;
    for (int l = 0; l <= dv; ++l)
        std::memcpy(Nv[l], flat + l * (q + 1), sizeof(double) * (q + 1));

    const int u_first = uspan - p;
    const int v_first = vspan - q;
    double *const *rows = rec->ctrl_pts;

    if (!rec->rational) {
        for (int l = 0; l <= d; ++l)
            for (int k = 0; k <= d - l; ++k)
                std::memset(out[gdx_SurfIndex(k, l)], 0, sizeof out[0]);
        double temp[kN][3];
        for (int k = 0; k <= du; ++k) {
            for (int s = 0; s <= q; ++s) {
                const double *row = rows[v_first + s] + 4 * u_first;
                double x = 0.0, y = 0.0, z = 0.0;
                for (int r = 0; r <= p; ++r) {
                    const double n = Nu[k][r];
                    x += n * row[4 * r];
                    y += n * row[4 * r + 1];
                    z += n * row[4 * r + 2];
                }
                temp[s][0] = x;
                temp[s][1] = y;
                temp[s][2] = z;
            }
            const int top = d - k < dv ? d - k : dv;
            for (int l = 0; l <= top; ++l) {
                double *e = out[gdx_SurfIndex(k, l)];
                for (int s = 0; s <= q; ++s) {
                    const double n = Nv[l][s];
                    e[0] += n * temp[s][0];
                    e[1] += n * temp[s][1];
                    e[2] += n * temp[s][2];
                }
            }
        }
        return 0;
    }

    // Rational: the same sums on the weighted coordinates and the weights give the
    // derivatives of the homogeneous form, zero above the degrees; the quotient rule
    // then gives every entry of the triangle (those above the degrees do not vanish).
    double A[kN * kN][3];
    double w[kN * kN];
    for (int l = 0; l <= d; ++l)
        for (int k = 0; k <= d - l; ++k) {
            const int e = gdx_SurfIndex(k, l);
            A[e][0] = A[e][1] = A[e][2] = 0.0;
            w[e] = 0.0;
        }
    double temp[kN][4];
    for (int k = 0; k <= du; ++k) {
        for (int s = 0; s <= q; ++s) {
            const double *row = rows[v_first + s] + 4 * u_first;
            double a[4] = {0.0, 0.0, 0.0, 0.0};
            for (int r = 0; r <= p; ++r) {
                const double n = Nu[k][r];
                for (int c = 0; c < 4; ++c)
                    a[c] += n * row[4 * r + c];
            }
            std::memcpy(temp[s], a, sizeof a);
        }
        const int top = d - k < dv ? d - k : dv;
        for (int l = 0; l <= top; ++l) {
            const int e = gdx_SurfIndex(k, l);
            for (int s = 0; s <= q; ++s) {
                const double n = Nv[l][s];
                A[e][0] += n * temp[s][0];
                A[e][1] += n * temp[s][1];
                A[e][2] += n * temp[s][2];
                w[e] += n * temp[s][3];
            }
        }
    }
    // The quotient rule indexes (a, b) as b + 31 a; with a = l (v) and b = k (u) that is
    // the table's own layout, and it writes the triangle's entries only.
    gdx__RatSurfDerivs(&A[0][0], w, d, &out[0][0]);
    return 0;
}
