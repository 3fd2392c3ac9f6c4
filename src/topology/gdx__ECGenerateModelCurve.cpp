// gdx__ECGenerateModelCurve - the model-space curve of one edge curve from the parameter
// curve of one of its surface uses.
#include "bsp.h"
#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
// Evaluates at normalised parameter 1, so the curve's own range need not be fetched. The result is
// a (u, v) pair; the third component is set to 0 so that ends can be compared with a
// three-component distance.
int end_point(db_ptr parm, double end[3])
{
    double c[1][3];
    if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, parm, 1.0, 0, c))
        return status;
    end[0] = c[0][0];
    end[1] = c[0][1];
    end[2] = 0.0;
    return 0;
}
} // namespace

// known and end carry a walk through edge curves: on entry they tell whether and where it stands
// in (u, v), and on success with *known set they hold the end of the parameter curve chosen here.
// The new curve is complete before the old one is detached, so a failure up to then leaves the
// edge curve as it was. A caller that passes replaced receives the displaced curve and takes over
// its disposal.
int gdx__ECGenerateModelCurve(int flags, db_ptr surface, char sense, double tol, int limit, int degree, int *known,
                              double end[3], db_ptr edge_curve, db_ptr *replaced)
{
    if (known == nullptr || end == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (replaced)
        *replaced = MDA_NULL_PTR;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, edge_curve, &record))
        return status;
    auto *ec = static_cast<gdx_edge_curve *>(record);
    // Once the lock is held, exits go through this helper; the modified flag is passed only after
    // mod_curve has been changed.
    auto release = [&](int status, int unlock_flags = 0) {
        return lock.Release(status, unlock_flags, "gdx__ECGenerateModelCurve", 297);
    };
    // An existing model curve is kept unless regeneration is asked for, and only the walk's end is
    // updated. Having no parameter curve is no error here: *known just becomes 0.
    if (ec->mod_curve != MDA_NULL_PTR && !(flags & GDX_EC_REGENERATE)) {
        if (ec->num_faces < 1 || ec->faces == nullptr || ec->faces[0].parm == MDA_NULL_PTR) {
            *known = 0;
            return release(0);
        }
        db_ptr parm = MDA_NULL_PTR;
        int index = -1;
        if (int status = gdx_ECGetParmCurve(0, surface, sense, edge_curve, &parm, &index))
            return release(status);
        *known = 0;
        if (parm != MDA_NULL_PTR) {
            if (int status = end_point(parm, end))
                return release(status);
            *known = 1;
        }
        return release(0);
    }
    int index = 0;
    // The surface is matched only when there are several uses; with a single use, or a null
    // surface, use 0 is taken without comparison.
    if (surface != MDA_NULL_PTR && ec->num_faces > 1) {
        if (ec->faces[0].surf == surface)
            index = 0;
        else if (ec->faces[1].surf == surface)
            index = 1;
        else
            return release(mpm_IssueMessage(0, GDX_EC_SURF_NOT_FOUND_GEN_PARM, MPM_ERROR, surface, edge_curve));
    }
    if (ec->num_faces < 1 || ec->faces == nullptr || ec->faces[index].parm == MDA_NULL_PTR)
        return release(mpm_IssueMessage(0, GDX_EC_NEED_PARM_TO_GEN_MODEL, MPM_ERROR, edge_curve));
    // Both uses name the same surface, so matching by surface cannot tell them apart. Without a
    // known position the call succeeds but generates nothing, and *known stays 0.
    if (index == 0 && ec->num_faces > 1 && ec->faces[0].surf == ec->faces[1].surf) {
        // A seam edge curve: the parameter curve that starts where the walk stands.
        if (!*known)
            return release(0);
        if (ec->faces[1].parm != MDA_NULL_PTR) {
            double s0[3], s1[3];
            double c[1][3];
            if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, ec->faces[0].parm, 0.0, 0, c))
                return release(status);
            s0[0] = c[0][0], s0[1] = c[0][1], s0[2] = 0.0;
            if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, ec->faces[1].parm, 0.0, 0, c))
                return release(status);
            s1[0] = c[0][0], s1[1] = c[0][1], s1[2] = 0.0;
            auto d2 = [&](const double *p) {
                return (p[0] - end[0]) * (p[0] - end[0]) + (p[1] - end[1]) * (p[1] - end[1]) +
                       (p[2] - end[2]) * (p[2] - end[2]);
            };
            // The strict comparison keeps the first use on a tie. With end at (1, 0) and starts at
            // (0, 0) and (1, 0), the squared distances are 1 and 0, so the second use is taken.
            if (d2(s1) < d2(s0))
                index = 1;
        }
    }
    const db_ptr parm = ec->faces[index].parm;
    // The top five bits of the edge curve's handle give the model for the new curve: 0x10000005 >>
    // 27 is 2.
    const int model = static_cast<int>(static_cast<uint32_t>(edge_curve) >> 27);
    db_ptr curve = MDA_NULL_PTR;
    double deviation = 0.0;
    if (int status = gdx_ParmCurveToModelSpace(flags | GDX_STORE, ec->faces[index].surf, parm, tol, limit, degree,
                                               model, &curve, &deviation))
        return release(status);
    int status = mda_SetEntityOrigPtr(1, curve, parm);
    if (status == 0 && sense == 0)
        status = gdx_ReverseCurve(0, curve);
    // The new curve is not attached yet, so it is deleted here and the old model curve stays in
    // use.
    if (status != 0) {
        gdx_DeleteEntityTree(0, curve);
        return release(status);
    }
    const db_ptr old = ec->mod_curve;
    if (old != MDA_NULL_PTR) {
        mda_DeletePtr(edge_curve, old);
        ec->mod_curve = MDA_NULL_PTR;
        if (replaced)
            *replaced = old;
        else
            gdx_DeleteEntityTree(0, old);
    }
    // If attaching fails, the old curve can be put back only when replaced was given; otherwise it
    // has already been deleted and mod_curve stays null.
    if ((status = mda_AddPtr(edge_curve, curve, &ec->mod_curve)) != 0) {
        gdx_DeleteEntityTree(0, curve);
        if (old != MDA_NULL_PTR && replaced) {
            mda_AddPtr(edge_curve, old, &ec->mod_curve);
            *replaced = MDA_NULL_PTR;
        }
        return release(status, MDA_UNLOCK_MODIFIED);
    }
    // The new curve is already attached, so the record is released as modified even when this
    // evaluation fails.
    if ((status = end_point(parm, end)) == 0)
        *known = 1;
    return release(status, MDA_UNLOCK_MODIFIED);
}
