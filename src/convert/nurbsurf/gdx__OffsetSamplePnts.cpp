// gdx__OffsetSamplePnts - the points and unit normals of a NURB surface on a parameter
// grid, the basis of every parameter computed once and the net contracted column by column.
#include <cmath>
#include <vector>

#include "gcv_private.h"

namespace {

// The result must not share storage with either operand, since c[0] is written before a[0] and
// b[0] are last read.
void Cross(const double a[3], const double b[3], double c[3])
{
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
}
double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The normal where Su x Sv gives none: from the second derivatives for parallel
// partials, the mixed derivative where one partial vanishes, else zero.
void DegenerateNormal(const gdx_nurb_surf *rec, double u, double v, const double su[3], const double sv[3],
                      const double suv[3], double tol2, double n[3])
{
    // Squared lengths are compared with the squared tolerance, so no root is needed to decide
    // which partials count as vanished.
    const bool u_big = Dot(su, su) > tol2, v_big = Dot(sv, sv) > tol2;
    // Zero is set first so that a failed derivative evaluation below leaves a zero normal instead
    // of an undefined one.
    n[0] = n[1] = n[2] = 0.0;
    if (u_big && v_big) {
        double d[(GDX_MAX_DEG + 1) * (GDX_MAX_DEG + 1)][3];
        if (gdx__EvalNurbSurf(0, rec, 2, 2, u, v, d) != 0)
            return;
        // In the table a step of 1 raises the u order and a step of 31 the v order: d[1] is Su,
        // d[31] is Sv, d[32] the mixed derivative.
        const double *suu = d[2], *suv2 = d[32];
        double a[3], b[3];
        Cross(suu, d[31], a);
        Cross(d[1], suv2, b);
        // Suu x Sv + Su x Suv is the u derivative of Su x Sv, so it gives the direction the normal
        // takes just beside the point. Stepping inwards from the first knot goes up in u and keeps
        // the sign; elsewhere the step goes down and reverses it.
        const double sigma = u == rec->u_knots[0] ? 1.0 : -1.0;
        for (int k = 0; k < 3; ++k)
            n[k] = sigma * (a[k] + b[k]);
    } else if (!u_big && v_big) {
        double w[3] = {sv[0], sv[1], sv[2]};
        // Near a row where Su vanishes, Su is about h Suv for a small step h in v. At the last v
        // knot the inward step is negative, so the sign is turned to keep the normal on the side
        // it has in the interior.
        if (v == rec->v_knots[rec->num_of_v_knots - 1])
            for (double &x : w)
                x = -x;
        Cross(suv, w, n);
    } else if (u_big && !v_big) {
        double w[3] = {su[0], su[1], su[2]};
        // The same reasoning with u and v exchanged: here Sv grows as h Suv, and h is negative at
        // the last u knot.
        if (u == rec->u_knots[rec->num_of_u_knots - 1])
            for (double &x : w)
                x = -x;
        Cross(w, suv, n);
    } else {
        return;
    }
    const double len2 = Dot(n, n);
    // A vector too short to give a reliable direction becomes zero, and callers that add d N then
    // leave the point on the surface.
    if (len2 > tol2) {
        const double len = std::sqrt(len2);
        for (int k = 0; k < 3; ++k)
            n[k] /= len;
    } else {
        n[0] = n[1] = n[2] = 0.0;
    }
}

} // namespace

// Both outputs need room for 3 * nu * nv doubles and are filled with u running fastest, so sample
// (i, j) starts at 3 * (j * nu + i). All u values are checked before anything is written, but a v
// value only when its row is reached.
int gdx__OffsetSamplePnts(int, const gdx_nurb_surf *rec, const double *u, int nu, const double *v, int nv,
                          double *points, double *normals)
{
    if (rec == nullptr || u == nullptr || v == nullptr || points == nullptr || normals == nullptr || nu < 1 ||
        nv < 1 || rec->u_degree > GDX_MAX_DEG || rec->v_degree > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int pu = rec->u_degree, pv = rec->v_degree, qu = pu + 1, qv = pv + 1;
    // Only the knots from index degree to index control count bound the range where a full set of
    // basis functions exists.
    const double ua = rec->u_knots[pu], ub = rec->u_knots[rec->num_of_u_ctrl_pts];
    const double va = rec->v_knots[pv], vb = rec->v_knots[rec->num_of_v_ctrl_pts];
    std::vector<double> ubasis, vbasis, cs, cds;
    std::vector<int> uspan;
    try {
        // Each u parameter owns 2 * qu numbers: the qu basis values, then their qu first
        // derivatives.
        ubasis.resize(2 * static_cast<size_t>(qu) * nu);
        uspan.resize(nu);
        vbasis.resize(2 * static_cast<size_t>(qv));
        cs.resize(4 * static_cast<size_t>(qu));
        cds.resize(4 * static_cast<size_t>(qu));
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    for (int i = 0; i < nu; ++i) {
        // Written as a negated range test so that a NaN parameter is refused too.
        if (!(u[i] >= ua && u[i] <= ub))
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        uspan[i] = gdx__FindKnotSpan(0, rec->u_knots, rec->num_of_u_knots, qu, u[i]);
        if (const int status = gdx__BasisFunsAndDerivs(rec->u_knots, uspan[i], pu, u[i], 1, &ubasis[2 * qu * i]))
            return status;
    }
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), tol2 = tol * tol;
    const double *const *rows = rec->ctrl_pts;
    for (int j = 0; j < nv; ++j) {
        if (!(v[j] >= va && v[j] <= vb))
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        const int vspan = gdx__FindKnotSpan(0, rec->v_knots, rec->num_of_v_knots, qv, v[j]);
        if (const int status = gdx__BasisFunsAndDerivs(rec->v_knots, vspan, pv, v[j], 1, vbasis.data()))
            return status;
        // The contracted columns depend on this row's v basis, so a new row must not reuse those
        // of the row before.
        int current = -1;
        for (int i = 0; i < nu; ++i) {
            // Neighbouring u values in one knot span share the same control columns; cs holds them
            // contracted with the v basis, cds with its derivative.
            if (uspan[i] != current) {
                gdx__ShiftSampleArrays(0, rows, qu, qv, current, uspan[i], vspan, vbasis.data(), cs.data(),
                                       cds.data());
                current = uspan[i];
            }
            const double *Nu = &ubasis[2 * qu * i], *dNu = Nu + qu;
            double A[4] = {0, 0, 0, 0}, Au[4] = {0, 0, 0, 0}, Av[4] = {0, 0, 0, 0}, Auv[4] = {0, 0, 0, 0};
            for (int k = 0; k < qu; ++k)
                for (int c = 0; c < 4; ++c) {
                    A[c] += Nu[k] * cs[4 * k + c];
                    Au[c] += dNu[k] * cs[4 * k + c];
                    Av[c] += Nu[k] * cds[4 * k + c];
                    Auv[c] += dNu[k] * cds[4 * k + c];
                }
            double P[3], Su[3], Sv[3], Suv[3];
            for (int c = 0; c < 3; ++c) {
                // The sums are homogeneous with the weight in A[3], so the partials need the
                // quotient rule. With A[0] = 2, A[3] = 2, Au[0] = 3 and Au[3] = 1, P[0] is 1 and
                // Su[0] is (3 - 1 * 1) / 2 = 1.
                P[c] = A[c] / A[3];
                Su[c] = (Au[c] - Au[3] * P[c]) / A[3];
                Sv[c] = (Av[c] - Av[3] * P[c]) / A[3];
            }
            for (int c = 0; c < 3; ++c)
                Suv[c] = (Auv[c] - Auv[3] * P[c] - Au[3] * Sv[c] - Av[3] * Su[c]) / A[3];
            double *X = points + 3 * (static_cast<size_t>(j) * nu + i);
            double *N = normals + 3 * (static_cast<size_t>(j) * nu + i);
            for (int c = 0; c < 3; ++c)
                X[c] = P[c];
            Cross(Su, Sv, N);
            const double len2 = Dot(N, N);
            // The length is |Su||Sv| times the sine of their angle, so a short partial or nearly
            // parallel partials both lead to the degenerate case.
            if (len2 > tol2) {
                const double len = std::sqrt(len2);
                for (int c = 0; c < 3; ++c)
                    N[c] /= len;
            } else {
                DegenerateNormal(rec, u[i], v[j], Su, Sv, Suv, tol2, N);
            }
        }
    }
    return 0;
}
