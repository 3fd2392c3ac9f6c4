// gcc__CCOReverse - reverses a curve chain in place.
#include <utility>

#include "topology_private.h"

namespace {
// Reversal exchanges cells from both ends inward and turns each one round, so cell order, cell
// ends, senses and the chain's own ends stay consistent.
void flip(CCO_CELL &cell)
{
    for (int k = 0; k < 3; ++k)
        std::swap(cell.start[k], cell.end[k]);
    cell.sense = cell.sense ? 0 : 1;
}
} // namespace

int gcc__CCOReverse(int, CCO *chain)
{
    const int n = chain->count;
    for (int i = 0; i < n / 2; ++i) {
        std::swap(chain->cells[i], chain->cells[n - 1 - i]);
        flip(chain->cells[i]);
        flip(chain->cells[n - 1 - i]);
    }
    // Of three cells, the loop turns 0 and 2; cell 1 is turned here.
    if (n % 2 == 1)
        flip(chain->cells[n / 2]);
    for (int k = 0; k < 3; ++k)
        std::swap(chain->start[k], chain->end[k]);
    return 0;
}
