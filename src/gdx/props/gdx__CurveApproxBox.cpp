// gdx__CurveApproxBox - the axis box of an approximation of a curve, or of the model-space
// or parameter-space curves of a composite edge curve.
#include "gdx_props_private.h"
#include "mda_lock.h"

namespace {
int EdgeCurveBoxes(int method, const gdx_comp_edge_curve *rec, double tol, int count, int extend, double box[6])
{
    for (int i = 0; i < rec->num_of_edge_curves; ++i) {
        const db_ptr edge = rec->surf_curves[i].edge_curve;
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, edge, &record))
            return status;
        const auto *ec = static_cast<const gdx_edge_curve *>(record);
        db_ptr curve = ec->mod_curve;
        if (method & GDX_APPROX_BOX_PARM_CURVES)
            curve = ec->num_faces > 0 && ec->faces != nullptr ? ec->faces[0].parm : MDA_NULL_PTR;
        if (int status = lock.Release(0, 0, "gdx__CurveApproxBox", __LINE__))
            return status;
        int n = count;
        if (count > 0) {
            int degree = 0;
            if (int status = gdx_GetCurveDegree(0, curve, &degree))
                return status;
            n = count * degree;
        }
        if (int status = gdx__CurveApproxBox(method & ~GDX_APPROX_BOX_PARM_CURVES, curve, tol, n,
                                             i == 0 ? extend : 1, box))
            return status;
    }
    return 0;
}
} // namespace

int gdx__CurveApproxBox(int method, db_ptr curve, double tol, int count, int extend, double box[6])
{
    if (gdx_TypeCode(mda_GetEntityTF(curve)) != GDX_COMP_EDGE_CURVE || mda_GetEntityTF(curve) == MDA_NO_TYPE)
        // A curve is boxed through the curve approximation, which this build does not
        // have yet.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    const int status =
        EdgeCurveBoxes(method, static_cast<const gdx_comp_edge_curve *>(record), tol, count, extend, box);
    return lock.Release(status, 0, "gdx__CurveApproxBox", __LINE__);
}
