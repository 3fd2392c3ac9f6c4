// gdx_CBSRotateSurfFromSeam - turns the base surface of revolution of a curve-bounded
// surface about its axis so that its seam falls into the sector its loops leave free.
#include <cmath>
#include <numbers>

#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx_CBSRotateSurfFromSeam";
constexpr int kCleanupLine = 367;

// A list freed on every path.
struct ListGuard {
    // Value-initialised, so the destructor meets zeroed fields and not garbage when a call returns
    // before the list is filled.
    CCO_LIST list{};
    ~ListGuard() { gcc__CCOListFree(0, &list); }
};

// Model chains must each be continuous.
int check_model_chains(const CCO_LIST &list)
{
    for (int c = 0; c < list.count; ++c) {
        ListGuard runs;
        if (int status = gcc__CCOSplitAtDiscont(0, list.owner, gdx_Tolerances->MODEL_SPACE_PNT_TOL, &list.ccos[c],
                                                &runs.list))
            return status;
        // Exactly one run is accepted, because the angle ranges are later computed for the chain
        // as a loop, which a break would spoil.
        if (runs.list.count != 1)
            return mpm_IssueMessage(0, GDX_MODEL_LOOP_NOT_CONT, MPM_ERROR);
    }
    return 0;
}

// A parameter chain that the seam cuts into runs, each ending on a seam side, is replaced
// by its runs; any other break is an error.
int split_parm_chains(CCO_LIST &list, db_ptr surface, int flag)
{
    // Walks backwards because the list changes on the way: new runs are appended and chain c is
    // then deleted, which moves only entries above c. The indices still to be visited stay right,
    // and the runs just added are not split again.
    for (int c = list.count - 1; c >= 0; --c) {
        ListGuard runs;
        if (int status = gcc__CCOSplitAtDiscont(0, list.owner, gdx_Tolerances->PARM_SPACE_PNT_TOL, &list.ccos[c],
                                                &runs.list))
            return status;
        if (runs.list.count <= 1)
            continue;
        for (int r = 0; r < runs.list.count; ++r) {
            const CCO &run = runs.list.ccos[r];
            int near_start = 0, near_end = 0;
            if (int status = gdx__ParmNearSurfBound(0, surface, flag, run.start, &near_start))
                return status;
            if (int status = gdx__ParmNearSurfBound(0, surface, flag, run.end, &near_end))
                return status;
            // Both ends of each run are tested before the list is touched, so a chain with a real
            // break is reported without being half replaced.
            if (!near_start || !near_end)
                return mpm_IssueMessage(0, GDX_PARM_LOOP_NOT_CONT, MPM_ERROR);
        }
        for (int r = 0; r < runs.list.count; ++r)
            if (int status = gcc__CCOListAppendCCO(0, list.owner, &runs.list.ccos[r], &list))
                return status;
        if (int status = gcc__CCOListDeleteCCO(0, &list, c))
            return status;
    }
    return 0;
}
} // namespace

// Reads the surface, finds a free angle from the model or parameter chains, then turns a copy of
// the surface and switches the references to it. The outcome goes into result, while the return
// value reports failures, so a surface that needs no turn still returns 0. crossings stays -1
// unless the model chains gave the angle.
int gdx_CBSRotateSurfFromSeam(int, db_ptr cbs, int *result, int *blocked, int *crossings)
{
    *crossings = -1;
    *blocked = 0;
    *result = GDX_CBS_NOT_REVOLVED;
    db_ptr surface = MDA_NULL_PTR;
    int implicit_outer = 0;
    {
        // The lock covers just the reading of two fields and is released before the later calls
        // work on the same entities and change their references.
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, cbs, &record))
            return status;
        const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
        surface = rec->surf;
        implicit_outer = rec->implicit_outer;
        if (int status = lock.Release(0, 0, kSource, kCleanupLine))
            return status;
    }
    int is_revolved = 0, flag = 0, in_plane = 0;
    double span = 0.0, axis_pnt[3] = {}, axis_dir[3] = {}, ref_dir[3] = {};
    if (int status = gdx_SurfaceGetRevolveParms(0, surface, &is_revolved, &span, axis_pnt, axis_dir, &flag,
                                                &in_plane, ref_dir))
        return status;
    const double angle_tol = gdx_Tolerances->ANGLE_TOL;
    if (!is_revolved)
        return 0;
    // A partial turn leaves two separate sides and no seam where the surface meets itself, so
    // there is nothing to turn away.
    if (span < 2.0 * std::numbers::pi - angle_tol) {
        *result = GDX_CBS_NOT_FULL_TURN;
        return 0;
    }
    if (implicit_outer) {
        *result = GDX_CBS_NO_ROTATION;
        return 0;
    }
    int found = 0;
    double angle = 0.0;
    {
        ListGuard chains;
        if (int status = gcc__GDXCBSToCCOList(GCC_MODEL_CHAIN, cbs, &chains.list))
            return status;
        // A generatrix lying in one half-plane through the axis puts the seam at a single angle,
        // so the loops can be measured on their model curves from ref_dir. One that itself turns
        // about the axis has no such angle, and the parameter curves are used.
        if (in_plane) {
            if (int status = check_model_chains(chains.list))
                return status;
            int count = -1;
            if (int status = gcc__CCOListRotateAngleModel(0, &chains.list, axis_pnt, axis_dir, ref_dir, &found,
                                                          &angle, blocked, &count))
                return status;
            if (found)
                *crossings = count;
        } else {
            // The same list is filled again, so the model chains are freed first; the guard frees
            // the parameter chains at the end of the block.
            gcc__CCOListFree(0, &chains.list);
            if (int status = gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, cbs, &chains.list))
                return status;
            if (int status = split_parm_chains(chains.list, surface, flag))
                return status;
            if (int status = gcc__CCOListRotateAngleParm(0, &chains.list, surface, axis_pnt, axis_dir, flag, &found,
                                                         &angle, blocked))
                return status;
        }
    }
    if (!found) {
        *result = GDX_CBS_NO_FREE_ANGLE;
        return 0;
    }
    // A free angle of about 0 means that the seam already lies clear of the loops, and copying the
    // surface would gain nothing.
    if (std::fabs(angle) < angle_tol) {
        *result = GDX_CBS_NO_ROTATION;
        return 0;
    }
    db_ptr turned = MDA_NULL_PTR;
    // The turn is made on a copy, so other users of the old surface do not see it move, and a
    // failed turn is undone by deleting the copy.
    if (int status = gdx_CopyEntity(0, mda_PtrModel(surface), surface, &turned))
        return status;
    if (int status = gdx__RotateSurfAboutAxis(0, axis_pnt, axis_dir, angle, turned)) {
        gdx_DeleteEntityTree(0, turned);
        return status;
    }
    if (int status = gdx_CBSReplaceSurf(0, cbs, surface, turned)) {
        // Back to the old surface wherever the switch got to.
        gdx_CBSReplaceSurf(0, cbs, turned, surface);
        // This has to follow the switch back, which moves the references off the copy.
        gdx_DeleteEntityTree(0, turned);
        return status;
    }
    const int deleted = gdx_DeleteEntityTree(0, surface);
    // MDA_HAS_PARENTS is accepted: an old surface that something else still refers to stays in the
    // model.
    if (deleted != 0 && deleted != MDA_HAS_PARENTS)
        return deleted;
    *result = GDX_CBS_ROTATED;
    // Every entry now on the turned surface still holds a curve of the old one's parameters.
    return gdx_CBSDeleteParmCurves(0, cbs);
}
