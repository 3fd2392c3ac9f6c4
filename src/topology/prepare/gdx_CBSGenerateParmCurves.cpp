// gdx_CBSGenerateParmCurves - parameter curves on the base surface for every edge curve
// of a curve-bounded surface, composite ones split into one edge curve per member.
#include <vector>

#include "cbs_walk_private.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx_CBSGenerateParmCurves";
constexpr int kCleanupLine = 140;
// A split that turns the surface turns it by a twelfth of a full turn each time.
constexpr int kMaxTurns = 12;
// The split's status (no message code) after it turned the base surface.
constexpr int kSplitTurned = 4;

int generate(int flags, double tol, int limit, int degree, db_ptr cbs)
{
    db_ptr surface = MDA_NULL_PTR;
    std::vector<db_ptr> bounds;
    if (int status = gdx__ReadCBSBounds(cbs, &surface, &bounds, kSource, kCleanupLine))
        return status;
    for (db_ptr bound : bounds)
        if (int status = gdx__CECGenerateParmCurves(flags, surface, tol, limit, degree, bound))
            return status;
    return 0;
}
} // namespace

int gdx_CBSGenerateParmCurves(int flags, double tol, int limit, int degree, db_ptr cbs)
{
    for (int turn = 0; turn <= kMaxTurns; ++turn) {
        if (int status = generate(flags, tol, limit, degree, cbs))
            return status;
        const int split = gdx_CBSSplitCCParmCurves(0, cbs);
        if (split != kSplitTurned)
            return split;
        // The split turned the base surface in place: the curves made above belong to the
        // old position of its parameters.
        if (int status = gdx_CBSDeleteParmCurves(0, cbs))
            return status;
    }
    return mpm_IssueMessage(0, GDX_UNABLETOSYNC_PARM, MPM_ERROR);
}
