// gdx__ECGenerateParmCurve - makes the missing parameter curve of an edge curve on one of
// its surfaces from its model-space curve.
#include <cstdlib>

#include "gcr.h"
#include "gdx.h"
#include "gpj.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {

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
