// gdx_CBSSplitCCParmCurves - replaces every edge curve of a curve-bounded surface whose
// parameter curve is a composite curve by one edge curve per member.
#include <cstdlib>
#include <vector>

#include "cbs_walk_private.h"
#include "gdx_private.h"
#include "pending_neighbours_private.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx_CBSSplitCCParmCurves";
constexpr int kCleanupLine = 168;

// The new edge curves of one split, freed (and, until placed, deleted) on every path.
struct Made {
    db_ptr *curves = nullptr;
    int count = 0;
    int placed = 0;
    ~Made()
    {
        for (int j = placed; j < count; ++j)
            gdx_DeleteEntityTree(0, curves[j]);
        std::free(curves);
    }
};

// Splits the first entry of the bound whose parameter curve is a composite curve: *split
// tells whether one was.
int split_first(db_ptr bound, bool *split)
{
    *split = false;
    std::vector<gdx_surf_curve> members;
    if (int status = gdx__ReadCECMembers(bound, &members, kSource, kCleanupLine))
        return status;
    for (int i = 0; i < static_cast<int>(members.size()); ++i) {
        Made made;
        if (int status = gdx__ECSplitCCParmCurves(0, members[i].edge_curve, &made.count, &made.curves))
            return status;
        if (made.count <= 0)
            continue;
        // The parameter curve runs the way the loop runs whatever the entry's sense, so the
        // loop meets the members, and the new edge curves, in their own order.
        for (int j = 0; j < made.count; ++j) {
            if (int status = gdx__CECAddEC(j == 0 ? 1 : 0, bound, made.curves[j], members[i].sense, i + j))
                return status;
            made.placed = j + 1;
        }
        *split = true;
        return 0;
    }
    return 0;
}
} // namespace

int gdx_CBSSplitCCParmCurves(int, db_ptr cbs)
{
    if (cbs == MDA_NULL_PTR)
        return 0;
    if (!gdx__IsGdxModel(mda_PtrModel(cbs)))
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    std::vector<db_ptr> bounds;
    if (int status = gdx__ReadCBSBounds(cbs, nullptr, &bounds, kSource, kCleanupLine))
        return status;
    for (db_ptr bound : bounds) {
        // After each split the bound is walked again from its start.
        for (bool split = true; split;)
            if (int status = split_first(bound, &split))
                return status;
    }
    return 0;
}
