// gdx__CurveApproxBox - the axis box of an approximation of a curve, or of the model-space
// or parameter-space curves of a composite edge curve.
#include "eam.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_props_private.h"
#include "mda_lock.h"
#include "mth.h"

namespace {
// Adds the edge curves one after another to the same box by calling gdx__CurveApproxBox again for
// the curve chosen from each edge. With no edge curves the box is left as it came in.
int EdgeCurveBoxes(int method, const gdx_comp_edge_curve *rec, double tol, int count, int extend, double box[6])
{
    for (int i = 0; i < rec->num_of_edge_curves; ++i) {
        const db_ptr edge = rec->surf_curves[i].edge_curve;
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, edge, &record))
            return status;
        const auto *ec = static_cast<const gdx_edge_curve *>(record);
        // The model-space curve is the default. With the flag set, the parameter curve of the
        // edge's first face replaces it, or a null handle if the edge has no faces.
        db_ptr curve = ec->mod_curve;
        if (method & GDX_APPROX_BOX_PARM_CURVES)
            curve = ec->num_faces > 0 && ec->faces != nullptr ? ec->faces[0].parm : MDA_NULL_PTR;
        // The curve's handle has been copied, so the edge need not stay locked during the
        // approximation.
        if (int status = lock.Release(0, 0, "gdx__CurveApproxBox", __LINE__))
            return status;
        // A positive count is scaled by the degree: 10 points become 30 for a cubic. Zero or less
        // is passed on unchanged.
        int n = count;
        if (count > 0) {
            int degree = 0;
            if (int status = gdx_GetCurveDegree(0, curve, &degree))
                return status;
            n = count * degree;
        }
        // The flag is removed because the choice of curve is already made. The first curve follows
        // the caller's extend and the later ones pass 1, so that they add to the box instead of
        // starting it again.
        if (int status = gdx__CurveApproxBox(method & ~GDX_APPROX_BOX_PARM_CURVES, curve, tol, n,
                                             i == 0 ? extend : 1, box))
            return status;
    }
    return 0;
}
// Any other curve: the box of its linear approximation in a workspace of its own.
int CurveBox(int method, db_ptr curve, double tol, int count, int extend, double box[6])
{
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    if (int status = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 500, 300, 0, &desc))
        return status;
    // Declared after the workspace exists, so that a failed creation leaves nothing for the guard
    // to close.
    gdx__ApproxWorkspaceGuard workspace;
    if (int status = gdx_SetApproxMethod(method))
        return status;
    int status = 0;
    // The settings depend on the method, and points per segment needs both a tolerance and a
    // count. Each later step runs only while the status is still zero.
    if (method == GDX_TOLERANCE || method == GDX_NUM_OF_POINTS_PER_SEG)
        status = gdx_SetApproxTolerance(tol);
    if (status == 0 && (method == GDX_NUM_OF_POINTS || method == GDX_NUM_OF_POINTS_OR_LINEAR))
        status = gdx_SetApproxNumPnts(count);
    if (status == 0 && method == GDX_NUM_OF_POINTS_PER_SEG)
        status = gdx_SetApproxPntsPerSeg(count);
    if (status == 0)
        status = gdx_SetApproxAuxFlag(0);
    if (status == 0)
        status = gdx__ApproxCurveEntity(0, curve);
    if (status != 0)
        return status;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    // Without points there is nothing to take a box from, so this is an error rather than an
    // unchanged box.
    if (ws->num_points < 1)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // The points belong to the workspace and must be used before the guard leaves scope. The first
    // three values of the box are one corner and the last three the other.
    mth_UpdateBox(extend, 3, ws->num_points, &ws->points[0][0], box, box + 3);
    return 0;
}
} // namespace

int gdx__CurveApproxBox(int method, db_ptr curve, double tol, int count, int extend, double box[6])
{
    // Anything but a composite edge curve is approximated directly, and the flag is removed
    // because it has a meaning only for edges.
    if (gdx_TypeCode(mda_GetEntityTF(curve)) != GDX_COMP_EDGE_CURVE || mda_GetEntityTF(curve) == MDA_NO_TYPE)
        return CurveBox(method & ~GDX_APPROX_BOX_PARM_CURVES, curve, tol, count, extend, box);
    void *record = nullptr;
    // The lock is held across the whole loop because EdgeCurveBoxes reads the record's edge list
    // on each turn.
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    const int status =
        EdgeCurveBoxes(method, static_cast<const gdx_comp_edge_curve *>(record), tol, count, extend, box);
    return lock.Release(status, 0, "gdx__CurveApproxBox", __LINE__);
}
