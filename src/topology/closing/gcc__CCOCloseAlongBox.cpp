// gcc__CCOCloseAlongBox - line chains along the parameter box between pairs of points.
#include <cmath>

#include "mth.h"
#include "topology_private.h"

namespace {
double distance2(const double *a, const double *b)
{
    const double du = a[0] - b[0], dv = a[1] - b[1];
    return du * du + dv * dv;
}
} // namespace

int gcc__CCOCloseAlongBox(int, const double (*points)[3], int n, const double box[4], double tol, CCO_LIST *pieces)
{
    if (n < 0 || n % 2 != 0)
        return mpm_IssueMessage(0, GCC_CCO_INTERNAL_DISCONT, MPM_ERROR);
    const double corners[4][3] = {
        {box[0], box[3], 0.0}, {box[1], box[3], 0.0}, {box[1], box[2], 0.0}, {box[0], box[2], 0.0}};
    // Appends the line chain that runs from `from` back to `to`.
    auto piece = [&](const double *from, const double *to) {
        CCO line{};
        int status = gcc__LineCell(0, from, to, &line);
        if (status == 0)
            status = gcc__CCOListAppendCCO(0, MDA_NULL_PTR, &line, pieces);
        gcc__CCOFree(nullptr, &line);
        return status;
    };
    for (int k = 0; k + 1 < n; k += 2) {
        const double *p = points[k], *q = points[k + 1];
        // Ends that meet already need no piece.
        if (mth_IsCoincident(0, tol, 2, p, q))
            continue;
        int c = 0, e = 0;
        gcc__BoxSide(0, p, box, tol, &c);
        gcc__BoxSide(0, q, box, tol, &e);
        const double *current = p;
        if (c == e) {
            if (distance2(q, corners[c]) < distance2(p, corners[c])) {
                // q lies ahead of p on the same side.
                if (int status = piece(q, p))
                    return status;
                continue;
            }
            // q lies behind p: the path goes all the way round.
            if (int status = piece(corners[c], current))
                return status;
            current = corners[c];
            c = (c + 1) % 4;
        }
        while (c != e) {
            if (int status = piece(corners[c], current))
                return status;
            current = corners[c];
            c = (c + 1) % 4;
        }
        if (!mth_IsCoincident(0, tol, 2, current, q))
            if (int status = piece(q, current))
                return status;
    }
    return 0;
}
