// gdx__NurbSurfUnitNormal - the point and unit normal of a NURB surface at raw knot
// parameters, with the normals of both sides on crease lines and a limit direction at
// degenerate points.
#include "bsp.h"
#include "gdx_eval_private.h"
#include "gdx_offset_private.h"
#include "gdx_surf_private.h"
#include "mth.h"

namespace {

constexpr int kS = GDX_SURF_STRIDE;
constexpr int kLocal = 2 * kS + 3; // entries (i, j), i + j <= 2, of a table of order 2

// 1 when t is a crease parameter of one direction: neither end knot, and the knots equal
// to t from index span + 1 on number at least 1 and at least the degree.
bool is_crease(const double *knots, int num_knots, int degree, int span, double t)
{
    if (t == knots[0] || t == knots[num_knots - 1])
        return false;
    int m = 0;
    for (int k = span + 1; k < num_knots && knots[k] == t; ++k)
        ++m;
    return m >= 1 && m >= degree;
}

// out = unit(a x b); the zero vector when a x b has no direction.
void unit_cross(const double a[3], const double b[3], double out[3])
{
    double n[3];
    mth_Cross(a, b, n);
    if (mth_Normalize(3, n, out) != 0)
        out[0] = out[1] = out[2] = 0.0;
}

void copy3(const double in[3], double out[3])
{
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

} // namespace

int gdx__NurbSurfUnitNormal(int /*flags*/, const gdx_nurb_surf *rec, double u, double v, double point[3],
                            double normal[3], double aux[3][3], int *kind)
{
    if (rec == nullptr || point == nullptr || normal == nullptr || aux == nullptr || kind == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int status = gdx__CheckNurbSurfRecord(rec))
        return status;
    const int p = rec->u_degree;
    const int q = rec->v_degree;

    const double *U = rec->u_knots;
    const double *V = rec->v_knots;
    const int nU = rec->num_of_u_knots;
    const int nV = rec->num_of_v_knots;
    const double tolP = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double tolN = gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL);
    double localA[kLocal][3];
    double localB[kLocal][3];
    const gdx_SurfDerivs A = gdx__WorkspaceOr(gdx_DerivWorkA, localA);
    const gdx_SurfDerivs B = gdx__WorkspaceOr(gdx_DerivWorkB, localB);

    // 1. The left-hand spans.
    *kind = GDX_NORMAL_REGULAR;
    const int uspan = gdx__FindKnotSpan(GDX_LEFT_U, U, nU, p + 1, u);
    const int vspan = gdx__FindKnotSpan(GDX_LEFT_V, V, nV, q + 1, v);

    // 2. Crease lines; the analytic forms (cylinder, cone, sphere) have none.
    const int form = static_cast<signed char>(rec->type);
    const bool analytic = form == GDX_NSURF_CYLINDER || form == GDX_NSURF_CONE || form == GDX_NSURF_SPHERE;
    bool u_crease = !analytic && is_crease(U, nU, p, uspan, u);
    const bool v_crease = !analytic && is_crease(V, nV, q, vspan, v);

    // 3. Point, first partials and the mixed partial from the basis functions.
    double Nu[2 * (GDX_MAX_DEG + 1)];
    double Nv[2 * (GDX_MAX_DEG + 1)];
    if (int status = gdx__BasisFunsAndDerivs(U, uspan, p, u, 1, Nu))
        return status;
    if (int status = gdx__BasisFunsAndDerivs(V, vspan, q, v, 1, Nv))
        return status;
    double H[4][4] = {}; // homogeneous sums: value, d/du, d/dv, d2/dudv
    const int coords = rec->rational ? 4 : 3;
    for (int s = 0; s <= q; ++s) {
        const double *row = rec->ctrl_pts[vspan - q + s];
        for (int r = 0; r <= p; ++r) {
            const double *P = row + 4 * (uspan - p + r);
            const double f[4] = {Nu[r] * Nv[s], Nu[p + 1 + r] * Nv[s], Nu[r] * Nv[q + 1 + s],
                                 Nu[p + 1 + r] * Nv[q + 1 + s]};
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < coords; ++c)
                    H[k][c] += f[k] * P[c];
        }
    }
    double S[3], Su[3], Sv[3], Suv[3];
    if (rec->rational) {
        const double w = H[0][3], wu = H[1][3], wv = H[2][3], wuv = H[3][3];
        if (!(w != 0.0))
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        for (int c = 0; c < 3; ++c) {
            S[c] = H[0][c] / w;
            Su[c] = (H[1][c] - wu * S[c]) / w;
            Sv[c] = (H[2][c] - wv * S[c]) / w;
        }
        for (int c = 0; c < 3; ++c)
            Suv[c] = (H[3][c] - wuv * S[c] - wu * Sv[c] - wv * Su[c]) / w;
    } else {
        for (int c = 0; c < 3; ++c) {
            S[c] = H[0][c];
            Su[c] = H[1][c];
            Sv[c] = H[2][c];
            Suv[c] = H[3][c];
        }
    }
    copy3(S, A[0]);
    copy3(Su, A[1]);
    copy3(Sv, A[kS]);
    copy3(Suv, A[kS + 1]);
    copy3(S, point);

    // 4. A regular point, and the other sides of its crease lines.
    double N[3];
    mth_Cross(Su, Sv, N);
    if (mth_Dot(3, N, N) > tolN * tolN) {
        mth_Scale(3, N, 1.0 / mth_Length(3, N), normal);
        if (u_crease) {
            // Right-hand u, left-hand v.
            if (int status = gdx__EvalNurbSurf(GDX_LEFT_V, rec, 1, 0, u, v, B))
                return status;
            if (mth_DistanceSq(3, B[1], Su) > tolP * tolP) {
                unit_cross(B[1], Sv, aux[0]);
                *kind = GDX_NORMAL_U_CREASE;
            } else {
                u_crease = false;
            }
        }
        if (v_crease) {
            // Left-hand u, right-hand v.
            if (int status = gdx__EvalNurbSurf(GDX_LEFT_U, rec, 0, 1, u, v, B))
                return status;
            if (mth_DistanceSq(3, B[kS], Sv) > tolP * tolP) {
                if (u_crease) {
                    *kind = GDX_NORMAL_UV_CREASE;
                    unit_cross(Su, B[kS], aux[1]);
                    unit_cross(B[1], B[kS], aux[2]);
                } else {
                    *kind = GDX_NORMAL_V_CREASE;
                    unit_cross(Su, B[kS], aux[0]);
                }
            }
        }
        return 0;
    }

    // 5. A degenerate point: a limit direction of the normal.
    double fallback[3];
    if (mth_Dot(3, Su, Su) <= tolP * tolP) {
        // Su vanishes along a line of constant v: near it Su ~ (v - v0) Suv.
        double sv[3];
        copy3(Sv, sv);
        if (v == V[nV - 1])
            mth_Scale(3, sv, -1.0, sv);
        mth_Cross(Suv, sv, fallback);
    } else if (mth_Dot(3, Sv, Sv) <= tolP * tolP) {
        // Sv vanishes along a line of constant u: near it Sv ~ (u - u0) Suv.
        double su[3];
        copy3(Su, su);
        if (u == U[nU - 1])
            mth_Scale(3, su, -1.0, su);
        mth_Cross(su, Suv, fallback);
    } else {
        // Parallel partials: the derivative of Su x Sv in u.
        if (int status = gdx__EvalNurbSurf(GDX_LEFT_U | GDX_LEFT_V, rec, 2, 2, u, v, A))
            return status;
        double t[3];
        mth_Cross(A[2], A[kS], fallback);
        mth_Cross(A[1], A[kS + 1], t);
        mth_Add(3, fallback, t, fallback);
        if (u != U[0])
            mth_Scale(3, fallback, -1.0, fallback);
    }
    *kind = GDX_NORMAL_DEGENERATE;
    if (mth_Normalize(3, fallback, normal) != 0) {
        // Not even the limit direction exists (every partial vanishes).
        normal[0] = normal[1] = normal[2] = 0.0;
        return mpm_IssueMessage(0, GDX_DEGEN_PARM, MPM_ERROR);
    }
    return 0;
}
