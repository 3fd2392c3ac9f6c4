// gdx__EvalOffsetSurfDerivs - the point and partial derivatives up to the second of an
// offset surface, O = S + d n with n = N / |N| and N = Su x Sv of the base, from the
// base's derivatives one order higher.
#include "gdx_eval_private.h"
#include "gdx_offset_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {

constexpr int kS = GDX_SURF_STRIDE;

// out = a x b + c x e; only a x b when c is null.
void cross_sum(const double a[3], const double b[3], const double *c, const double *e, double out[3])
{
    double t[3];
    mth_Cross(a, b, out);
    if (c != nullptr) {
        mth_Cross(c, e, t);
        mth_Add(3, out, t, out);
    }
}

// An offset of an offset, rec over the offset surface inner over the base S: with
// n = unit(Su x Sv) the inner normal is s n, s = +1 or -1, so the result is the offset of
// S by inner distance + s (outer distance).
int eval_offset_of_offset(int flags, const gdx_offset_surf *rec, int order, double u, double v, gdx_SurfDerivs out)
{
    void *locked = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, rec->surface, &locked))
        return status;
    const auto *inner = static_cast<const gdx_offset_surf *>(locked);
    double I[2 * kS][3] = {}; // the inner offset and its first partials
    double B[2 * kS][3] = {}; // the inner base and its first partials
    int status = gdx__EvalOffsetSurfDerivs(flags, inner, 1, u, v, I);
    if (status == 0)
        status = gdx_EvalSurfDerivs(flags, inner->surface, u, v, 1, B);
    gdx_offset_surf folded = *inner;
    if (status == 0) {
        double ni[3], nb[3];
        mth_Cross(I[1], I[kS], ni);
        mth_Cross(B[1], B[kS], nb);
        const double s = mth_Dot(3, ni, nb) < 0.0 ? -1.0 : 1.0;
        folded.off_distance = inner->off_distance + s * rec->off_distance;
        status = gdx__EvalOffsetSurfDerivs(flags, &folded, order, u, v, out);
    }
    return lock.Release(status);
}

} // namespace

int gdx__EvalOffsetSurfDerivs(int flags, const gdx_offset_surf *rec, int order, double u, double v,
                              gdx_SurfDerivs out)
{
    if (rec == nullptr || out == nullptr || order < 0 || order > GDX_MAX_SURF_ORDER)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    // Second derivatives need the base's third ones, which an offset base does not
    // produce (its entries of total order 3 are zero). But the normal of an offset is
    // the base's normal, turned where the offset reverses the orientation, so the
    // offset of an offset is one offset of the inner base by the summed distance.
    if (order >= 2 && gdx_TypeCode(mda_GetEntityTF(rec->surface)) == GDX_OFFSET_SURF)
        return eval_offset_of_offset(flags, rec, order, u, v, out);

    // The base to one order more than requested, at most 3: four rows of 31 entries on the
    // stack, so that no workspace is touched.
    const int m = order + 1 < 3 ? order + 1 : 3;
    double B[4 * kS][3] = {};
    if (int status = gdx_EvalSurfDerivs(flags, rec->surface, u, v, m, B))
        return status;
    const double *S = B[0], *Su = B[1], *Sv = B[kS];
    const double *Suu = B[2], *Suv = B[kS + 1], *Svv = B[2 * kS];
    const double *Suuu = B[3], *Suuv = B[kS + 2], *Suvv = B[2 * kS + 1], *Svvv = B[3 * kS];

    double N[3];
    mth_Cross(Su, Sv, N);
    const double L = mth_Length(3, N);
    // A normal no longer than the zero tolerance has no direction: no offset, no derivatives.
    if (!(L > MTH_ZERO_TOL))
        return mpm_IssueMessage(0, GDX_DEGEN_PARM, MPM_ERROR);
    double n[3];
    mth_Normalize(3, N, n);
    const double d = rec->off_distance;

    double O[6][3]; // O, Ou, Ov, Ouu, Ouv, Ovv
    for (int c = 0; c < 3; ++c)
        O[0][c] = S[c] + d * n[c];

    if (order >= 1) {
        double Nu[3], Nv[3];
        cross_sum(Suu, Sv, Su, Suv, Nu);
        cross_sum(Suv, Sv, Su, Svv, Nv);
        const double Lu = mth_Dot(3, N, Nu) / L;
        const double Lv = mth_Dot(3, N, Nv) / L;
        const double L2 = L * L;
        for (int c = 0; c < 3; ++c) {
            O[1][c] = Su[c] + d * ((L * Nu[c] - Lu * N[c]) / L2);
            O[2][c] = Sv[c] + d * ((L * Nv[c] - Lv * N[c]) / L2);
        }
        if (order >= 2) {
            double Nuu[3], Nuv[3], Nvv[3], t[3];
            // Nuu = Suuu x Sv + 2 Suu x Suv + Su x Suuv
            cross_sum(Suuu, Sv, Su, Suuv, Nuu);
            mth_Cross(Suu, Suv, t);
            mth_Scale(3, t, 2.0, t);
            mth_Add(3, Nuu, t, Nuu);
            // Nuv = Suuv x Sv + Suu x Svv + Su x Suvv
            cross_sum(Suuv, Sv, Suu, Svv, Nuv);
            mth_Cross(Su, Suvv, t);
            mth_Add(3, Nuv, t, Nuv);
            // Nvv = Suvv x Sv + 2 Suv x Svv + Su x Svvv
            cross_sum(Suvv, Sv, Su, Svvv, Nvv);
            mth_Cross(Suv, Svv, t);
            mth_Scale(3, t, 2.0, t);
            mth_Add(3, Nvv, t, Nvv);

            const double Luu = (mth_Dot(3, N, Nuu) + mth_Dot(3, Nu, Nu) - Lu * Lu) / L;
            const double Luv = (mth_Dot(3, N, Nuv) + mth_Dot(3, Nu, Nv) - Lu * Lv) / L;
            const double Lvv = (mth_Dot(3, N, Nvv) + mth_Dot(3, Nv, Nv) - Lv * Lv) / L;
            const double L3 = L2 * L;
            for (int c = 0; c < 3; ++c) {
                const double nuu = (L2 * Nuu[c] - 2 * L * Lu * Nu[c] + (2 * Lu * Lu - L * Luu) * N[c]) / L3;
                const double nuv =
                    (L2 * Nuv[c] - L * Lv * Nu[c] - L * Lu * Nv[c] + (2 * Lu * Lv - L * Luv) * N[c]) / L3;
                const double nvv = (L2 * Nvv[c] - 2 * L * Lv * Nv[c] + (2 * Lv * Lv - L * Lvv) * N[c]) / L3;
                O[3][c] = Suu[c] + d * nuu;
                O[4][c] = Suv[c] + d * nuv;
                O[5][c] = Svv[c] + d * nvv;
            }
        }
    }

    // Entries of total order above 2, up to the requested order, are zero.
    for (int j = 0; j <= order; ++j)
        for (int i = 0; i + j <= order; ++i)
            for (int c = 0; c < 3; ++c)
                out[i + kS * j][c] = 0.0;
    const int index[6] = {0, 1, kS, 2, kS + 1, 2 * kS};
    const int count = order >= 2 ? 6 : order == 1 ? 3 : 1;
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c)
            out[index[k]][c] = O[k][c];
    return 0;
}
