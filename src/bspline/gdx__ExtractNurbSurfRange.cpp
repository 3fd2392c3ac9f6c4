// gdx__ExtractNurbSurfRange - the piece of a NURB surface over a u range and a v range.
#include <cmath>

#include "bsp_private.h"

namespace {
// Owns a half-built surface: each early error return in the function below frees whatever record
// is held here. Setting record to nullptr hands the surface on.
struct RecordGuard {
    void *record = nullptr;
    ~RecordGuard()
    {
        if (record != nullptr)
            mda_FreeMem(0, record);
    }
};
} // namespace

// Never changes rec. It clamps a copy where needed, inserts knots at those ends of the range that
// lie inside the domain, and then lifts the knots and control points between them into a new
// record. If no end needs cutting, the copy itself becomes the result.
int gdx__ExtractNurbSurfRange(int flags, const gdx_nurb_surf *rec, double u0, double u1, double v0, double v1,
                              double tol, int model, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckSurf(rec))
        return rc;
    const int pu = rec->u_degree;
    const int pv = rec->v_degree;
    if (pu < 1 || pv < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double ktol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    // Each range must run forward by more than KNOT_TOL and lie inside its domain.
    const double ulo = rec->u_knots[pu], uhi = rec->u_knots[rec->num_of_u_ctrl_pts];
    const double vlo = rec->v_knots[pv], vhi = rec->v_knots[rec->num_of_v_ctrl_pts];
    // The comparisons are negated so that a NaN range end fails them and is refused as well.
    if (!(u1 > u0 + ktol) || !(v1 > v0 + ktol) || !(u0 >= ulo - ktol) || !(u1 <= uhi + ktol) ||
        !(v0 >= vlo - ktol) || !(v1 <= vhi + ktol))
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, rec->header.self);

    RecordGuard copy_guard;
    gdx_nurb_surf *C = nullptr;
    if (int rc = gdx__CopyEntityMem(0, model, rec, reinterpret_cast<void **>(&C)))
        return rc;
    copy_guard.record = C;
    if (!bsp__IsClamped(C->u_knots, C->num_of_u_knots, pu) || !bsp__IsClamped(C->v_knots, C->num_of_v_knots, pv))
        if (int rc = gdx__ClampNurbSurfKnots(0, model, C))
            return rc;
    const double uf = C->u_knots[0], ul = C->u_knots[C->num_of_u_knots - 1];
    const double vf = C->v_knots[0], vl = C->v_knots[C->num_of_v_knots - 1];
    // An end within KNOT_TOL of the clamped knot vector's own end counts as lying on it and gets
    // no insertion, which avoids a sliver span.
    const bool cut[4] = {std::fabs(u0 - uf) > ktol, std::fabs(u1 - ul) > ktol, std::fabs(v0 - vf) > ktol,
                         std::fabs(v1 - vl) > ktol};
    const double at[4] = {u0, u1, v0, v1};
    for (int i = 0; i < 4; ++i)
        if (cut[i])
            if (int rc = gdx__InsertNurbSurfKnot(i < 2 ? GDX_INSERT_U_KNOT : 0, C, at[i], i < 2 ? pu : pv, nullptr))
                return rc;
    // The whole domain was asked for, so the copy needs only its periodic flags cleared and its
    // origin set. The guard lets go before the hand-over, so the record is not freed here too.
    if (!cut[0] && !cut[1] && !cut[2] && !cut[3]) {
        C->u_periodic = 0;
        C->v_periodic = 0;
        mda_SetOrigPtr(1, C, rec->header.origin);
        copy_guard.record = nullptr;
        return bsp__HandBack(flags, C, out);
    }

    int bu = 0, eu = 0, bv = 0, ev = 0;
    if (int rc = bsp__SubRangeIndices(C->u_knots, C->num_of_u_knots, pu, u0, u1, &bu, &eu))
        return rc;
    if (int rc = bsp__SubRangeIndices(C->v_knots, C->num_of_v_knots, pv, v0, v1, &bv, &ev))
        return rc;
    // A clamped piece has one knot more than points plus degree, so nuk = nu + pu + 1. With pu =
    // 3, bu = 1 and eu = 4 this gives nu = 4 points and nuk = 8 knots.
    const int nuk = eu - bu + pu + 2, nvk = ev - bv + pv + 2;
    const int nu = eu - bu + 1, nv = ev - bv + 1;

    gdx_nurb_surf *R = nullptr;
    if (int rc = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), reinterpret_cast<void **>(&R)))
        return rc;
    RecordGuard result_guard;
    result_guard.record = R;
    if (int rc = mda_AllocMem(0, R, static_cast<int32_t>(sizeof(double) * nuk), &R->u_knots))
        return rc;
    if (int rc = mda_AllocMem(0, R, static_cast<int32_t>(sizeof(double) * nvk), &R->v_knots))
        return rc;
    if (int rc = mda_AllocArray(0, R, static_cast<int32_t>(sizeof(double)), &R->ctrl_pts, 2, nv, 4 * nu))
        return rc;
    // Copies e + p - b knots from U[b] on and repeats the first and the last value once for full
    // end multiplicity. For p = 3, b = 1, e = 4 and U = 0 0 0 0 .5 .5 .5 1 1 1 1, V becomes 0 0 0
    // 0 .5 .5 .5 .5.
    auto cut_knots = [](const double *U, int b, int e, int p, int count, double *V) {
        V[0] = U[b];
        std::memcpy(V + 1, U + b, sizeof(double) * static_cast<std::size_t>(e + p - b));
        V[count - 1] = U[e];
    };
    cut_knots(C->u_knots, bu, eu, pu, nuk, R->u_knots);
    cut_knots(C->v_knots, bv, ev, pv, nvk, R->v_knots);
    // Rows run along v and hold 4 doubles per u point. The knot indices bu and bv are one ahead of
    // the first control point kept, hence the - 1 in both directions.
    for (int j = 0; j < nv; ++j)
        std::memcpy(R->ctrl_pts[j], C->ctrl_pts[bv - 1 + j] + 4 * (bu - 1),
                    sizeof(double) * 4 * static_cast<std::size_t>(nu));
    R->type = rec->type;
    R->rational = rec->rational;
    R->u_degree = pu;
    R->v_degree = pv;
    R->u_order = pu + 1;
    R->v_order = pv + 1;
    R->num_of_u_knots = nuk;
    R->num_of_v_knots = nvk;
    R->num_of_u_ctrl_pts = nu;
    R->num_of_v_ctrl_pts = nv;
    R->u_coords = 4 * nu;
    R->u_periodic = 0;
    R->v_periodic = 0;
    // The bounds are the source's own, narrowed to the new knot range: bounds 0 to 1 on a piece
    // from .2 to .6 become .2 to .6.
    R->u_bounds[0] = rec->u_bounds[0] > R->u_knots[0] ? rec->u_bounds[0] : R->u_knots[0];
    R->u_bounds[1] = rec->u_bounds[1] < R->u_knots[nuk - 1] ? rec->u_bounds[1] : R->u_knots[nuk - 1];
    R->v_bounds[0] = rec->v_bounds[0] > R->v_knots[0] ? rec->v_bounds[0] : R->v_knots[0];
    R->v_bounds[1] = rec->v_bounds[1] < R->v_knots[nvk - 1] ? rec->v_bounds[1] : R->v_knots[nvk - 1];
    mda_SetOrigPtr(1, R, rec->header.origin);
    // A piece of a closed surface need not be closed itself, so closure is left to this call
    // instead of being copied from rec.
    if (int rc = gdx__SetNurbSurfClosed(0, R, tol))
        return rc;
    result_guard.record = nullptr;
    return bsp__HandBack(flags, R, out);
}
