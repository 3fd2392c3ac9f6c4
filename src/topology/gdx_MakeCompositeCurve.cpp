// gdx_MakeCompositeCurve - a composite curve over curves given in order.
#include <cmath>
#include <cstring>

#include "bsp.h"
#include "gdx_private.h"
#include "topology_private.h"

// Builds a composite curve record over two or more curve handles and derives its joint continuity,
// plane and closure from them. The handles are copied into the record first, because the
// continuity and plane steps are given the record rather than the caller's array. With GDX_STORE,
// out receives the handle of the stored entity; without it, out receives the record pointer
// itself. A failure after the record is allocated frees it and leaves out unwritten.
int gdx_MakeCompositeCurve(int flags, db_ptr origin, int n, const db_ptr *curves, const void *, const void *,
                           const void *, int model, double tol, void *out)
{
    if (n < 2 || curves == nullptr)
        return mpm_IssueMessage(0, GDX_NOCOMPOSITE, MPM_ERROR);
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    void *record = nullptr;
    if (int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_COMP_CURVE), &record))
        return status;
    auto *rec = static_cast<gdx_comp_curve *>(record);
    auto fail = [&](int status) {
        mda_FreeMem(0, rec);
        return status;
    };
    if (int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(db_ptr) * static_cast<std::size_t>(n)),
                                  &rec->curves))
        return fail(status);
    std::memcpy(rec->curves, curves, sizeof(db_ptr) * static_cast<std::size_t>(n));
    rec->num_of_curves = n;
    // These pointers are nulled before the record goes to the continuity and plane calls, so
    // neither sees them unset.
    rec->sense = nullptr;
    rec->trans_code = nullptr;
    rec->parm_range = nullptr;
    const gdx_ContTolerances tols = {tol, gdx__Tol(&gdx_TolRecord::TANGENT_TOL), gdx__Tol(&gdx_TolRecord::CURVATURE_TOL),
                                     gdx__Tol(&gdx_TolRecord::DERIVATIVE_TOL)};
    int order = -1;
    if (int status = gdx__CompCurveJointContinuity(0, rec, &tols, &order))
        return fail(status);
    rec->continuity = static_cast<char>(order);
    // The flag takes the caller's word that the curves lie in an XY plane: the normal becomes (0,
    // 0, 1) and no plane is computed.
    if (flags & GDX_MC_XY_PLANAR) {
        rec->planar = rec->xy_planar = 1;
        rec->plane_normal[0] = rec->plane_normal[1] = 0.0;
        rec->plane_normal[2] = 1.0;
    } else {
        int planar = 0, xy = 0;
        double d = 0.0, normal[3] = {0.0, 0.0, 0.0};
        if (int status = gdx__GetCurvePlane(0, rec, tol, &planar, &xy, &d, normal))
            return fail(status);
        rec->planar = static_cast<char>(planar);
        rec->xy_planar = static_cast<char>(xy);
        std::memcpy(rec->plane_normal, normal, sizeof normal);
    }
    rec->closed = 0;
    // An order still at -1 skips the end test, so the curve counts as open. Otherwise the first
    // curve's start is compared with the last curve's end: offsets of 0.0003 and 0.0004 give a
    // distance of 0.0005, which is closed for a tol of 0.001.
    if (order != -1) {
        double a[1][3], b[1][3];
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curves[0], 0.0, 0, a))
            return fail(status);
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, curves[n - 1], 1.0, 0, b))
            return fail(status);
        const double dx = a[0][0] - b[0][0], dy = a[0][1] - b[0][1], dz = a[0][2] - b[0][2];
        rec->closed = std::sqrt(dx * dx + dy * dy + dz * dz) <= tol ? 1 : 0;
    }
    if (origin != MDA_NULL_PTR)
        mda_SetOrigPtr(1, rec, origin);
    if (flags & GDX_STORE) {
        db_ptr handle = MDA_NULL_PTR;
        if (int status = mda_AddEntity(MDA_ADD_BACKPTRS, rec, &handle))
            return fail(status);
        *static_cast<db_ptr *>(out) = handle;
    } else {
        *static_cast<gdx_comp_curve **>(out) = rec;
    }
    return 0;
}
