// gdx__ApproxAllocPoints - the point arrays of the current workspace.
#include <cstdlib>
#include <cstring>

#include "gdx_approx_private.h"
#include "gdx_private.h"

namespace {
// Room for one strip group of kind 0 without a block.
int alloc_mesh_arrays(gdx_ApproxWorkspace *ws)
{
    // The three arrays are made together or not at all. On failure the pointers are reset to null,
    // so that a later pop does not free them a second time. No message is issued here; the caller
    // does that.
    ws->mesh_group_kinds = static_cast<int32_t *>(gdx__HeapAlloc(sizeof(int32_t)));
    ws->mesh_group_blocks = static_cast<void **>(gdx__HeapAlloc(sizeof(void *)));
    ws->mesh_group_ends = static_cast<int32_t *>(gdx__HeapAlloc(sizeof(int32_t)));
    if (!ws->mesh_group_kinds || !ws->mesh_group_blocks || !ws->mesh_group_ends) {
        std::free(ws->mesh_group_kinds);
        std::free(ws->mesh_group_blocks);
        std::free(ws->mesh_group_ends);
        ws->mesh_group_kinds = nullptr;
        ws->mesh_group_blocks = nullptr;
        ws->mesh_group_ends = nullptr;
        return GDX_NOMEMORY;
    }
    ws->mesh_group_kinds[0] = 0;
    ws->mesh_group_blocks[0] = nullptr;
    ws->mesh_group_ends[0] = 0;
    ws->mesh_group_capacity = 1;
    // There is room for one group, but none is counted yet.
    ws->num_mesh_groups = 0;
    return 0;
}
} // namespace

int gdx__ApproxAllocPoints()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    // A non-null points array stands for the complete set, which is why it is assigned only after
    // every allocation has succeeded.
    if (ws->points)
        return 0;
    if (ws->capacity <= 0)
        ws->capacity = GDX_APPROX_CAPACITY;
    const std::size_t n = static_cast<std::size_t>(ws->capacity);
    // At least one chain end, whatever the capacity.
    const int32_t chains = ws->capacity / 2 > 0 ? ws->capacity / 2 : 1;
    auto *points = static_cast<double(*)[3]>(gdx__HeapAlloc(n * sizeof(double[3])));
    auto *chain_ends = static_cast<int32_t *>(gdx__HeapAlloc(static_cast<std::size_t>(chains) * sizeof(int32_t)));
    // The mesh arrays are tried last, so a failure leaves just these two blocks to free here.
    if (!points || !chain_ends || alloc_mesh_arrays(ws) != 0) {
        std::free(points);
        std::free(chain_ends);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    ws->points = points;
    ws->chain_ends = chain_ends;
    ws->chain_capacity = chains;
    return 0;
}
