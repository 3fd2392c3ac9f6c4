// gdx__NurbCurveToLinearNurb - the chordal polyline of a NURB curve within a tolerance as
// a degree 1 NURB curve over [0, 1].
#include <cmath>

#include "bsp_private.h"
#include "gdx_approx_private.h"

namespace {

// Pops the workspace it opened on every path.
struct WorkspaceGuard {
    bool open = false;
    WorkspaceGuard() = default;
    WorkspaceGuard(const WorkspaceGuard &) = delete;
    WorkspaceGuard &operator=(const WorkspaceGuard &) = delete;
    ~WorkspaceGuard() { Pop(); }
    void Pop()
    {
        if (open)
            gdx_FreeApproxWorkspace();
        open = false;
    }
};

} // namespace

int gdx__NurbCurveToLinearNurb(int, int model, const gdx_nurb_curve *curve, double tol, gdx_nurb_curve **out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *out = nullptr;
    if (int rc = bsp__CheckCurve(curve))
        return rc;

    // A workspace stacked on the current one: tolerance method, points with parameters.
    eam_Desc desc;
    gdx__ApproxListSpec(0, &desc);
    WorkspaceGuard ws;
    if (int rc = gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc))
        return rc;
    ws.open = true;
    if (int rc = gdx_SetApproxAuxFlag(0))
        return rc;
    if (int rc = gdx_SetApproxMethod(GDX_TOLERANCE))
        return rc;
    if (int rc = gdx_SetApproxTolerance(tol))
        return rc;
    if (int rc = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))
        return rc;
    if (int rc = gdx__ApproxNurbCurve(0, curve))
        return rc;

    const gdx_ApproxWorkspace *w = gdx_ApproxWorkspaceStack;
    const int count = w->num_points;
    if (count < 1 || w->parms == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_nurb_curve *raw = nullptr;
    if (int rc = bsp__NewCurve(model, 1, count + 2, count, &raw))
        return rc;
    struct FreeRecord {
        gdx_nurb_curve *rec;
        ~FreeRecord()
        {
            if (rec != nullptr)
                mda_FreeMem(0, rec);
        }
    } result{raw};

    // Each point whose parameter moves on by more than KNOT_TOL: a control point, its
    // parameter the next knot (the first one twice).
    const double knot_tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    double *U = raw->knots;
    double *P = raw->ctrl_pts;
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        const double t = w->parms[i][0];
        if (taken > 0 && !(std::fabs(t - U[taken]) > knot_tol))
            continue;
        if (taken == 0)
            U[0] = t;
        U[taken + 1] = t;
        double *q = P + 4 * taken;
        q[0] = w->points[i][0];
        q[1] = w->points[i][1];
        q[2] = w->points[i][2];
        q[3] = 1.0;
        ++taken;
    }
    ws.Pop();
    if (taken < 2)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    U[taken + 1] = U[taken];
    raw->num_of_knots = taken + 2;
    raw->num_of_ctrl_pts = taken;
    raw->bounds[0] = U[0];
    raw->bounds[1] = U[taken + 1];
    raw->degree = 1;
    raw->order = 2;
    raw->type = GDX_NURB_GENERAL;
    raw->rational = 0;
    raw->periodic = 0;
    mda_SetOrigPtr(0, raw, curve->header.origin);
    if (int rc = gdx__SetNurbCurvePlanar(0, raw, gdx__Tol(&gdx_TolRecord::COPLANAR_TOL)))
        return rc;
    if (int rc = gdx__SetNurbCurveClosed(0, raw, tol))
        return rc;
    result.rec = nullptr;
    *out = raw;
    return 0;
}
