// gcc__CCOListCloseOnBounds - the pieces along the parameter box that close the chains
// running from side to side.
#include <cstdlib>
#include <cstring>

#include "topology_private.h"

// Lists the ends of the crossing chains as pairs of points, and gcc__CCOCloseAlongBox then lays
// line pieces along the box between the points of each pair. With several chains,
// gcc__CCOCollectEnds puts the ends in order.
int gcc__CCOListCloseOnBounds(int, const double box[4], CCO_LIST *crossing, CCO_LIST *loops, double tol,
                              CCO_LIST *pieces)
{
    if (crossing->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    const int n = 2 * crossing->count;
    auto *points = static_cast<double (*)[3]>(std::malloc(sizeof(double[3]) * static_cast<size_t>(n)));
    if (points == nullptr)
        return mpm_IssueMessage(0, GCC_NOMEMORY, MPM_FATAL);
    int status = 0;
    if (crossing->count == 1) {
        const CCO &chain = crossing->ccos[0];
        int reverse = 0;
        status = gcc__CCOUVDetermineStart(0, box, &crossing->ccos[0], loops, tol, &reverse);
        // With one chain the order decides which part of the box closes it, since the path goes
        // clockwise from the first point to the second.
        std::memcpy(points[0], reverse ? chain.end : chain.start, sizeof points[0]);
        std::memcpy(points[1], reverse ? chain.start : chain.end, sizeof points[1]);
    } else {
        status = gcc__CCOCollectEnds(0, box, crossing, tol, points);
    }
    if (status == 0)
        status = gcc__CCOCloseAlongBox(0, points, n, box, tol, pieces);
    std::free(points);
    return status;
}
