// gdx__CBSPrepareLoops - prepares the loops of a curve-bounded surface for facetting in
// its base surface's parameter rectangle: off the seam, or closed into pieces.
#include <algorithm>
#include <cstdlib>

#include "gdx.h"
#include "mda_lock.h"
#include "mth.h"
#include "pending_neighbours_private.h"
#include "topology_private.h"

namespace {

struct ListGuard {
    CCO_LIST list{};
    ~ListGuard() { gcc__CCOListFree(0, &list); }
};

// The pieces made by the closing step: deleted and freed unless handed to the caller.
struct Pieces {
    db_ptr *p = nullptr;
    int n = 0;
    ~Pieces()
    {
        for (int i = 0; i < n; ++i)
            gdx_DeleteEntityTree(0, p[i]);
        std::free(p);
    }
};

// *closed 1 when every parameter loop of the CBS closes within tol.
int parm_loops_closed(db_ptr cbs, double tol, int *closed)
{
    *closed = 1;
    ListGuard chains;
    if (int status = gcc__GDXCBSToCCOList(GCC_PARM_CHAIN, cbs, &chains.list))
        return status;
    for (int c = 0; c < chains.list.count && *closed; ++c)
        if (int status = gcc__CCOClosedSenseOrder(0, &chains.list.ccos[c], tol, closed))
            return status;
    return 0;
}

int surface_of(db_ptr cbs, db_ptr *surface)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, cbs, &record))
        return status;
    *surface = static_cast<const gdx_curve_bounded_surf *>(record)->surf;
    return lock.Release(0);
}

// The closing step: parameter curves, the closing tolerance from the largest gap of the
// loops, the pieces and their model curves.
int close_loops(int flags, db_ptr cbs, double tol, int limit, int degree, int *status, db_ptr **pieces, int *count)
{
    if (int rc = gdx_CBSGenerateParmCurves(0, tol, limit, degree, cbs))
        return rc;
    const double parm_tol = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    double gap = 0.0;
    int gap_status = 0;
    if (int rc = gdx__CBSMaxParmLoopGap(0, cbs, 1e-4, gdx_Tolerances->MODEL_SPACE_PNT_TOL, &gap, &gap_status))
        return rc;
    const double closing_tol = std::max(parm_tol, gap);
    Pieces made;
    if (int rc = gdx__CBSCloseParmLoops(flags, cbs, closing_tol, &made.p, &made.n))
        return rc;
    if (made.n <= 0) {
        // Nothing was closed: that is only right for loops that close as they are.
        int closed = 0;
        if (int rc = parm_loops_closed(cbs, closing_tol, &closed))
            return rc;
        if (!closed)
            return mpm_IssueMessage(0, GDX_UNCLOSED_LOOP, MPM_ERROR);
        *status = GDX_CBS_NO_NEW_CBS;
        return 0;
    }
    for (int i = 0; i < made.n; ++i) {
        int closed = 0;
        if (int rc = parm_loops_closed(made.p[i], closing_tol, &closed))
            return rc;
        if (!closed)
            return mpm_IssueMessage(0, GDX_UNCLOSED_LOOP, MPM_ERROR);
    }
    for (int i = 0; i < made.n; ++i)
        if (int rc = gdx_CBSGenerateModelCurves(0, tol, limit, degree, made.p[i]))
            return rc;
    *status = GDX_CBS_PIECES;
    *pieces = made.p;
    *count = made.n;
    made.p = nullptr;
    made.n = 0;
    return 0;
}
} // namespace

int gdx__CBSPrepareLoops(int flags, db_ptr cbs, double tol, int limit, int degree, int *status, db_ptr **pieces,
                         int *count)
{
    *count = 0;
    *pieces = nullptr;
    *status = GDX_CBS_NO_NEW_CBS;
    db_ptr surface = MDA_NULL_PTR;
    if (int rc = surface_of(cbs, &surface))
        return rc;
    int u_closed = 0, v_closed = 0;
    if (int rc = gdx_IsSurfaceClosed(0, surface, &u_closed, &v_closed))
        return rc;
    const bool doubly_closed = u_closed && v_closed;

    if (!(flags & GDX_PREPARE_SKIP_ROTATION)) {
        int result = GDX_CBS_NOT_REVOLVED, blocked = 0, crossings = 0;
        const int rc = gdx_CBSRotateSurfFromSeam(0, cbs, &result, &blocked, &crossings);
        if (rc == MTH_ORIGIN_POINT || rc == MTH_SELFINTERSECT_LOOP) {
            // The loops' angles about the axis could not be measured, so nothing was turned:
            // the loops are closed as on any other surface.
            result = GDX_CBS_NOT_REVOLVED;
        } else if (rc != 0) {
            return rc;
        }
        if (result == GDX_CBS_ROTATED) {
            int all_closed = 1;
            if (doubly_closed) {
                if (int rc2 = gdx_CBSGenerateParmCurves(0, tol, limit, degree, cbs))
                    return rc2;
                if (int rc2 = gdx__CBSImproveParmCECCont(GDX_IMPROVE_TEST_ONLY, &cbs, &all_closed))
                    return rc2;
            }
            if (all_closed && !blocked && crossings <= 0) {
                *status = GDX_CBS_READY;
                return 0;
            }
        }
        const bool nothing_to_repair =
            (result == GDX_CBS_NOT_FULL_TURN && crossings <= 0) ||
            (result == GDX_CBS_NO_ROTATION && !blocked && crossings <= 0);
        if (!doubly_closed && nothing_to_repair) {
            // Only loops that close in the parameter rectangle need nothing more.
            int closed = 0;
            if (int rc2 = parm_loops_closed(cbs, gdx_Tolerances->PARM_SPACE_PNT_TOL, &closed))
                return rc2;
            if (closed) {
                *status = GDX_CBS_NO_NEW_CBS;
                return 0;
            }
        }
    }
    return close_loops(flags, cbs, tol, limit, degree, status, pieces, count);
}
