// gcc__CCOCollectEnds - the ends of chains on the parameter box in closing order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "topology_private.h"

namespace {
struct End {
    double p[3];
    int chain;
};
} // namespace

int gcc__CCOCollectEnds(int, const double box[4], CCO_LIST *list, double tol, double (*points)[3])
{
    if (list->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    const double u0 = box[0], u1 = box[1], v0 = box[2], v1 = box[3];
    std::vector<End> ends;
    ends.reserve(2 * static_cast<size_t>(list->count));
    for (int i = 0; i < list->count; ++i) {
        End s{}, e{};
        std::memcpy(s.p, list->ccos[i].start, sizeof s.p);
        std::memcpy(e.p, list->ccos[i].end, sizeof e.p);
        s.chain = e.chain = i;
        ends.push_back(s);
        ends.push_back(e);
    }
    const auto by_u = [](const End &a, const End &b) { return a.p[0] < b.p[0]; };
    std::stable_sort(ends.begin(), ends.end(), by_u);
    const size_t n = ends.size();
    size_t left = 0; // [0, left) on the side u = u0
    while (left < n && std::fabs(ends[left].p[0] - u0) < tol)
        ++left;
    size_t right = n; // [right, n) on the side u = u1
    while (right > left && std::fabs(u1 - ends[right - 1].p[0]) < tol)
        --right;

    // Clockwise from (u0, v0): up the left side, along the top, down the right side,
    // back along the bottom.
    std::vector<End> order;
    order.reserve(n);
    std::vector<End> side(ends.begin(), ends.begin() + static_cast<std::ptrdiff_t>(left));
    std::stable_sort(side.begin(), side.end(), [](const End &a, const End &b) { return a.p[1] < b.p[1]; });
    order.insert(order.end(), side.begin(), side.end());
    std::vector<End> bottom;
    for (size_t i = left; i < right; ++i) {
        if (std::fabs(v1 - ends[i].p[1]) < tol)
            order.push_back(ends[i]);
        else if (std::fabs(v0 - ends[i].p[1]) < tol)
            bottom.push_back(ends[i]);
        else
            return mpm_IssueMessage(0, GCC_CCO_INTERNAL_DISCONT, MPM_ERROR); // not on the box
    }
    side.assign(ends.begin() + static_cast<std::ptrdiff_t>(right), ends.end());
    std::stable_sort(side.begin(), side.end(), [](const End &a, const End &b) { return a.p[1] > b.p[1]; });
    order.insert(order.end(), side.begin(), side.end());
    order.insert(order.end(), bottom.rbegin(), bottom.rend());

    // When the first two ends belong to one chain, look for the rotation that makes the
    // pairs (0, 1), (2, 3), ... the gaps between the chains.
    int rotate = 0;
    if (order[0].chain == order[1].chain) {
        const int m = static_cast<int>(n);
        auto on_u0 = [&](const End &x) { return std::fabs(x.p[0] - u0) < tol; };
        auto on_u1 = [&](const End &x) { return std::fabs(x.p[0] - u1) < tol; };
        // a: a chain that runs from the side u = u0 to the side u = u1.
        if (left > 0 && right < n)
            for (int i = 0; i < m; ++i) {
                const End &a = order[i], &b = order[(i + 1) % m];
                if (a.chain == b.chain && ((on_u0(a) && on_u1(b)) || (on_u1(a) && on_u0(b)))) {
                    rotate = (i + 1) % m;
                    break;
                }
            }
        // b: a straight chain whose ends agree in u or in v.
        if (rotate == 0)
            for (int i = 0; i < m; ++i) {
                const End &a = order[i], &b = order[(i + 1) % m];
                if (a.chain != b.chain)
                    continue;
                if (!(std::fabs(a.p[0] - b.p[0]) < tol || std::fabs(a.p[1] - b.p[1]) < tol))
                    continue;
                const int linear = gcc__IsCCOLinear(0, tol, &list->ccos[a.chain]);
                if (linear != 0 && linear != 1)
                    return linear;
                if (linear == 1) {
                    rotate = (i + 1) % m;
                    break;
                }
            }
        // c: the first point is its chain's end.
        if (rotate == 0) {
            const double *end = list->ccos[order[0].chain].end;
            if (std::hypot(order[0].p[0] - end[0], order[0].p[1] - end[1]) < tol)
                rotate = 1;
        }
    }
    std::rotate(order.begin(), order.begin() + rotate, order.end());
    for (size_t i = 0; i < n; ++i)
        std::memcpy(points[i], order[i].p, sizeof points[i]);
    return 0;
}
