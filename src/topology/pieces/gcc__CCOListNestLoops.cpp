// gcc__CCOListNestLoops - closed parameter loops sorted into outer loops and their holes.
#include <cstdlib>
#include <vector>

#include "mth.h"
#include "topology_private.h"

int gcc__CCOListNestLoops(int, CCO_LIST *list, int *table)
{
    const int n = list->count;
    table[0] = 0;
    if (n <= 0)
        return 0;
    struct Poly {
        double *pts = nullptr;
        int count = 0;
    };
    std::vector<Poly> polys(static_cast<size_t>(n));
    auto finish = [&](int status) {
        for (Poly &p : polys)
            std::free(p.pts);
        return status;
    };
    for (int i = 0; i < n; ++i)
        if (int status = gcc__CCOLinearApprox(0, &list->ccos[i], 0.01, &polys[i].pts, &polys[i].count))
            return finish(status);

    // in[i * n + j]: loop i lies inside loop j.
    std::vector<char> in(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            int result = 0;
            if (int status = mth_PolygonContainment(0, 3, polys[i].count, polys[i].pts, polys[j].count, polys[j].pts,
                                                    &result))
                return finish(status);
            if (result == -1)
                in[static_cast<size_t>(i) * n + j] = 1;
            else if (result == 1)
                in[static_cast<size_t>(j) * n + i] = 1;
        }
    std::vector<int> depth(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            depth[i] += in[static_cast<size_t>(i) * n + j];

    // A loop inside an odd number of loops is a hole of the deepest outer loop (even
    // depth) around it; any other loop is an outer loop. Islands inside holes are outer
    // loops of groups of their own, so no loop lies in two groups.
    std::vector<int> owner(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        owner[i] = i;
        if (depth[i] % 2 == 0)
            continue;
        int best = -1;
        for (int j = 0; j < n; ++j)
            if (in[static_cast<size_t>(i) * n + j] && depth[j] % 2 == 0 && (best < 0 || depth[j] > depth[best]))
                best = j;
        if (best >= 0)
            owner[i] = best;
    }
    // Groups in the order of their first member; the outer loop, then the holes in order.
    std::vector<char> done(static_cast<size_t>(n), 0);
    int at = 1;
    for (int i = 0; i < n; ++i) {
        const int outer = owner[i];
        if (done[outer])
            continue;
        done[outer] = 1;
        const int head = at++;
        table[at++] = outer;
        int members = 1;
        for (int j = 0; j < n; ++j)
            if (j != outer && owner[j] == outer) {
                table[at++] = j;
                ++members;
            }
        table[head] = members;
        ++table[0];
    }
    return finish(0);
}
