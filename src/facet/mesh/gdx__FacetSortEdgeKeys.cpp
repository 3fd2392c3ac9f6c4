// gdx__FacetSortEdgeKeys - the orderings of the boundary keys on the left and right edges of the domain.
#include <cmath>
#include <utility>

#include "gdx_facet_private.h"
#include "gdx_private.h"

namespace {

int index_of(const gdx_FacetKey &k) { return static_cast<int>(k.index); }

// A stable insertion sort by v among keys whose u agree within ZERO_TOL, so that keys of
// equal v keep their order.
void sort_by_v(int first, int last, gdx_FacetKey keys[])
{
    const double zero = gdx_Tolerances->ZERO_TOL;
    for (int i = first + 1; i <= last; ++i) {
        const gdx_FacetKey key = keys[i];
        int k = i;
        while (k > first && keys[k - 1].v > key.v && std::fabs(keys[k - 1].u - key.u) <= zero) {
            keys[k] = keys[k - 1];
            --k;
        }
        keys[k] = key;
    }
}

// The pass over neighbours: left, the outer loop's indices must fall as v rises; right,
// they must rise.
void order_neighbours(bool left, int first, int last, double dv, int m, gdx_FacetKey keys[])
{
    for (int i = first + 1; i <= last; ++i) {
        const int a = index_of(keys[i - 1]), b = index_of(keys[i]);
        const bool close = keys[i].v - keys[i - 1].v < dv;
        bool swap = false;
        if (left) {
            if (close || a - b > 1 || a - b == -1)
                swap = (b == 0 && a == m - 1) || (a < b && !(a == 0 && b == m - 1));
        } else {
            if (close || b - a > 1 || b - a == -1)
                swap = (a == 0 && b == m - 1) || (a > b && !(b == 0 && a == m - 1));
        }
        if (swap)
            std::swap(keys[i - 1], keys[i]);
    }
}

} // namespace

void gdx__FacetSortLeftEdgeKeys(int count, int first, int last, double dv, int outer_count, gdx_FacetKey keys[])
{
    if (count < 2)
        return;
    sort_by_v(first, last, keys);
    order_neighbours(true, first, last, dv, outer_count, keys);
}

void gdx__FacetSortRightEdgeKeys(int count, int first, int last, double dv, int outer_count, gdx_FacetKey keys[])
{
    if (count < 2)
        return;
    sort_by_v(first, last, keys);
    order_neighbours(false, first, last, dv, outer_count, keys);
}
