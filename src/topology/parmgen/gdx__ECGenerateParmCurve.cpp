// gdx__ECGenerateParmCurve - makes the missing parameter curve of an edge curve on one of
// its surfaces from its model-space curve.
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "gcr.h"
#include "gdx.h"
#include "gpj.h"
#include "mda_lock.h"
#include "mth.h"
#include "topology_private.h"

namespace {

// The end of a stored parameter curve (first control point, or last when last) moved
// onto the foot of the model point P found from it with a point tolerance a thousandth of
// MODEL_SPACE_PNT_TOL: edge curves that share an end point then share its parameters.
// The end stays when the foot lies farther from it than 100 x PARM_SPACE_PNT_TOL in the
// parameters (across a seam or along a pole) or is no nearer to P.
int refine_end(int model, db_ptr surface, db_ptr parm, bool last, const double P[3])
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(MDA_LOCK_WRITE, parm, &record))
        return status;
    auto *c = static_cast<gdx_nurb_curve *>(record);
    if (c->num_of_ctrl_pts < 1)
        return lock.Release(0);
    double *cp = c->ctrl_pts + 4 * (last ? c->num_of_ctrl_pts - 1 : 0);
    const double w = c->rational ? cp[3] : 1.0;
    const double uv[2] = {cp[0] / w, cp[1] / w};
    double at[3], foot[3], u = uv[0], v = uv[1];
    if (const int status = gdx_EvalSurfPoint(0, surface, uv[0], uv[1], at))
        return lock.Release(status);
    gdx_rect_mesh *cache = nullptr;
    int status;
    {
        double &point_tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
        const double saved = point_tol;
        point_tol = 1e-3 * saved;
        status = gdx__ProjectPointSurfaceDb(0, model, surface, &cache, P, uv[0], uv[1], 15, foot, &u, &v);
        point_tol = saved;
    }
    if (cache != nullptr)
        mda_FreeMem(0, cache);
    if (status == GDX_NOCONVERGE)
        status = 0;
    bool moved = false;
    if (status == 0 && std::hypot(u - uv[0], v - uv[1]) <= 100.0 * gdx_Tolerances->PARM_SPACE_PNT_TOL &&
        mth_Distance(3, foot, P) < mth_Distance(3, at, P)) {
        cp[0] = u * w;
        cp[1] = v * w;
        moved = true;
    }
    return lock.Release(status, moved ? MDA_UNLOCK_MODIFIED : 0);
}

// The ends of the model curve's parameter curves refined (refine_end): the start of the
// first, the end of the last.
int refine_ends(int model, db_ptr surface, db_ptr model_curve, int n, const db_ptr *curves)
{
    gdx_CurveRange range;
    if (const int status = gdx_GetCurveRange(0, model_curve, range))
        return status;
    for (int end = 0; end < 2 && n > 0; ++end) {
        double D[1][3];
        if (const int status = gdx_EvalCurveDerivs(0, model_curve, range[end], 0, D))
            return status;
        if (const int status = refine_end(model, surface, curves[end ? n - 1 : 0], end == 1, D[0]))
            return status;
    }
    return 0;
}

// The ends of the stored parameter curves that lie, in model space, within
// MODEL_SPACE_PNT_TOL of a seam of the closed surface are put onto the seam: the loops
// that cross a seam are closed along the parameter box, which needs their ends on it.
int snap_ends_to_seams(db_ptr surface, int n, const db_ptr *curves)
{
    int closed[2] = {0, 0};
    gdx_SurfRange range;
    if (const int status = gdx_IsSurfaceClosed(0, surface, &closed[0], &closed[1]))
        return status;
    if (!closed[0] && !closed[1])
        return 0;
    if (const int status = gdx_GetSurfaceRange(0, surface, range))
        return status;
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    for (int k = 0; k < n; ++k) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (const int status = lock.Lock(MDA_LOCK_WRITE, curves[k], &record))
            return status;
        auto *c = static_cast<gdx_nurb_curve *>(record);
        bool moved = false;
        for (int end = 0; end < 2 && c->num_of_ctrl_pts > 0; ++end) {
            double *cp = c->ctrl_pts + 4 * (end ? c->num_of_ctrl_pts - 1 : 0);
            const double w = c->rational ? cp[3] : 1.0;
            double uv[2] = {cp[0] / w, cp[1] / w}, at[3];
            if (const int status = gdx_EvalSurfPoint(0, surface, uv[0], uv[1], at))
                return lock.Release(status);
            for (int d = 0; d < 2; ++d) {
                const double lo = range[2 * d], hi = range[2 * d + 1];
                if (!closed[d] || uv[d] == lo || uv[d] == hi || std::fabs(lo) >= FLT_MAX || std::fabs(hi) >= FLT_MAX)
                    continue;
                const double bound = uv[d] - lo < hi - uv[d] ? lo : hi;
                double q[2] = {uv[0], uv[1]}, on[3];
                q[d] = bound;
                if (const int status = gdx_EvalSurfPoint(0, surface, q[0], q[1], on))
                    return lock.Release(status);
                if (mth_Distance(3, at, on) <= tol) {
                    cp[d] = bound * w;
                    moved = true;
                }
            }
        }
        if (const int status = lock.Release(0, moved ? MDA_UNLOCK_MODIFIED : 0))
            return status;
    }
    return 0;
}

// The stored parameter-space curves of the model curve projected onto the surface, in
// curve order (*curves std::malloc).
int project_curve_to_surf(int flags, int model, db_ptr surface, db_ptr curve, double tol, int limit, int degree,
                          db_ptr **curves, int *count)
{
    *curves = nullptr;
    *count = 0;
    gdx_ProjCurve *projected = nullptr;
    int n = 0;
    double deviation = 0.0;
    if (const int status =
            gdx__ProjectCurveToSurf(flags, model, surface, curve, tol, limit, degree, &projected, &n, &deviation))
        return status;
    auto *handles = static_cast<db_ptr *>(std::malloc(sizeof(db_ptr) * (n > 0 ? n : 1)));
    if (handles == nullptr) {
        for (int k = 0; k < n; ++k)
            gdx_DeleteEntityTree(0, projected[k].handle);
        std::free(projected);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    for (int k = 0; k < n; ++k)
        handles[k] = projected[k].handle;
    std::free(projected);
    int status = refine_ends(model, surface, curve, n, handles);
    if (status == 0)
        status = snap_ends_to_seams(surface, n, handles);
    if (status) {
        for (int k = 0; k < n; ++k)
            gdx_DeleteEntityTree(0, handles[k]);
        std::free(handles);
        return status;
    }
    *curves = handles;
    *count = n;
    return 0;
}

// The parameter curve of the projected curves: the one curve, or a composite of them
// with the model curve as its origin.
int join_projected(db_ptr model_curve, int model, int n, const db_ptr *curves, db_ptr *parm)
{
    if (n == 1) {
        *parm = curves[0];
        return 0;
    }
    const gdx_TolRecord &tol = *gdx_Tolerances;
    const gdx_ContTolerances cont = {tol.PARM_SPACE_PNT_TOL, tol.TANGENT_TOL, tol.CURVATURE_TOL, tol.DERIVATIVE_TOL};
    return gcr_CompCurve2(0, model_curve, &cont, n, curves, nullptr, nullptr, model, parm);
}

} // namespace

int gdx__ECGenerateParmCurve(int flags, db_ptr surface, char sense, int loop_sense, double tol, int limit, int degree,
                             db_ptr edge_curve)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(MDA_LOCK_WRITE, edge_curve, &record))
        return status;
    auto *ec = static_cast<gdx_edge_curve *>(record);
    const int model = mda_PtrModel(edge_curve);
    bool found = false, modified = false;
    int status = 0;
    for (int i = 0; i < ec->num_faces && ec->faces; ++i) {
        if (ec->faces[i].surf != surface)
            continue;
        found = true;
        if (ec->faces[i].parm != MDA_NULL_PTR)
            continue;
        if (ec->mod_curve == MDA_NULL_PTR) {
            status = mpm_IssueMessage(0, GDX_EC_NEED_MODEL_TO_GEN_PARM, MPM_ERROR, edge_curve);
            break;
        }
        db_ptr *curves = nullptr;
        int count = 0;
        const int proj_flags =
            (flags & GDX_ECGEN_DEGREE_LIMITED_PLANE) ? GDX_PROJCRV_STORE | GDX_PROJCRV_PLANE_BY_DEGREE : GDX_PROJCRV_STORE;
        status = project_curve_to_surf(proj_flags, model, surface, ec->mod_curve, tol, limit, degree, &curves, &count);
        if (status == 0 && count < 1)
            status = mpm_IssueMessage(0, GDX_NOCURVE, MPM_ERROR);
        db_ptr parm = MDA_NULL_PTR;
        if (status == 0)
            status = join_projected(ec->mod_curve, model, count, curves, &parm);
        if (status == 0 && (status = mda_AddPtr(edge_curve, parm, &ec->faces[i].parm)) == 0) {
            modified = true;
            if (sense == 0)
                status = gdx_ReverseCurve(0, parm);
            for (int k = 0; status == 0 && k < count; ++k) {
                int moved = 0;
                status = gdx__ShiftSeamParmCurve(0, curves[k], surface, loop_sense, &moved);
            }
        }
        if (status != 0 && !modified) {
            // Nothing refers to what was made: it goes again.
            if (parm != MDA_NULL_PTR && count > 1)
                gdx_DeleteEntityTree(0, parm);
            else
                for (int k = 0; k < count; ++k)
                    gdx_DeleteEntityTree(0, curves[k]);
        }
        std::free(curves);
        break;
    }
    if (status == 0 && (flags & GDX_ECGEN_CLEAR_MOD_PREF)) {
        ec->mod_pref_flag = 0;
        modified = true;
    }
    if (status == 0 && !found)
        status = mpm_IssueMessage(0, GDX_EC_SURF_NOT_FOUND_GEN_PARM, MPM_ERROR, surface, edge_curve);
    return lock.Release(status, modified ? MDA_UNLOCK_MODIFIED : 0, "gdx__ECGenerateParmCurve", 267);
}
