// gcc__CCORemoveSeamPoleCells - a parameter chain without its seam or pole cells.
#include <vector>

#include "topology_private.h"

namespace {
// Tests the cells of a chain against the surface's seam and pole sides and builds a shorter chain
// from those the option does not select. An option that equals no case of the switch selects no
// cell. The caller reads *reduced to learn whether out holds a chain: it stays 0, with out empty,
// when nothing or everything would go.
bool drops(int option, int seam, int pole, int full)
{
    switch (option) {
    case GCC_DROP_SEAM_FULL:
        return seam && full;
    case GCC_DROP_POLE_FULL:
        return pole && full;
    case GCC_DROP_SEAM_POLE_FULL:
        return (seam || pole) && full;
    case GCC_DROP_SEAM_POLE_PARTIAL:
        return (seam || pole) && !full;
    case GCC_DROP_SEAM_PARTIAL:
        return seam && !full;
    case GCC_DROP_POLE_PARTIAL:
        return pole && !full;
    default:
        return false;
    }
}
} // namespace

int gcc__CCORemoveSeamPoleCells(int option, CCO *chain, db_ptr surface, double tol, CCO *out, int *reduced)
{
    *reduced = 0;
    *out = CCO{};
    if (!(option & 0x3f))
        return mpm_IssueMessage(0, GCC_INVALID_OPTION, MPM_ERROR);
    if (chain->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    std::vector<CCO_CELL> kept;
    kept.reserve(static_cast<size_t>(chain->count));
    for (int i = 0; i < chain->count; ++i) {
        int side = 0, seam = 0, pole = 0, full = 0;
        if (int status = gcc__CellSeamPoleTest(0, &chain->cells[i], surface, tol, &side, &seam, &pole, &full))
            return status;
        if (!drops(option, seam, pole, full))
            kept.push_back(chain->cells[i]);
    }
    // A chain of nothing but such cells is kept whole.
    if (kept.empty() || static_cast<int>(kept.size()) == chain->count)
        return 0;
    // The kept cells stay in their old order and none is moved, so a gap remains where a dropped
    // cell lay between two of them.
    if (int status = gcc__CCOFromCells(0, chain->owner, static_cast<int>(kept.size()), kept.data(), out))
        return status;
    *reduced = 1;
    return 0;
}
