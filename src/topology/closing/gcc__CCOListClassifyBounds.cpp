// gcc__CCOListClassifyBounds - sorts parameter chains by how their ends touch the box.
#include <cmath>

#include "topology_private.h"

namespace {
// Sorts chains into three lists by their ends: both on the box, neither, or just one. A chain with
// an end outside the box by more than the tolerance stops the sorting with an error, and chains
// already sorted stay in their lists.
bool inside(const double *p, const double box[4], double tol)
{
    return p[0] >= box[0] - tol && p[0] <= box[1] + tol && p[1] >= box[2] - tol && p[1] <= box[3] + tol;
}

// Compares with the four side lines at their full length, so it means the box only for points that
// passed inside.
bool on_box(const double *p, const double box[4], double tol)
{
    return std::fabs(p[0] - box[0]) < tol || std::fabs(p[0] - box[1]) < tol || std::fabs(p[1] - box[2]) < tol ||
           std::fabs(p[1] - box[3]) < tol;
}
} // namespace

int gcc__CCOListClassifyBounds(int, const double box[4], CCO_LIST *list, double tol, CCO_LIST *crossing,
                               CCO_LIST *loops, CCO_LIST *stray)
{
    if (list->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    for (int i = 0; i < list->count; ++i) {
        const CCO &chain = list->ccos[i];
        if (!inside(chain.start, box, tol) || !inside(chain.end, box, tol))
            return mpm_IssueMessage(0, GCC_PARM_OUT_OF_BOUNDS, MPM_ERROR);
        bool s = on_box(chain.start, box, tol), e = on_box(chain.end, box, tol);
        // Ends that meet make a closed loop, wherever it lies.
        if (s && e && std::hypot(chain.start[0] - chain.end[0], chain.start[1] - chain.end[1]) < tol)
            s = e = false;
        // In a unit box, (0, 0.3) to (1, 0.6) is crossing, (0.2, 0.2) to (0.8, 0.5) goes to loops,
        // and (0, 0.3) to (0.5, 0.5) is stray.
        CCO_LIST *to = s && e ? crossing : (!s && !e ? loops : stray);
        if (int status = gcc__CCOListAppendCCO(0, list->owner, &chain, to))
            return status;
    }
    return 0;
}
