// gdx__FreeApproxCurveArrays - frees the strip-group arrays of the current workspace.
#include <cstdlib>

#include "gdx_approx_private.h"

// Releases the strip-group arrays of the top workspace and resets pointers and counts, so a
// repeated call frees only nulls.
void gdx__FreeApproxCurveArrays()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return;
    // The loop runs to the capacity, not the group count, so unused slots must hold null.
    if (ws->mesh_group_blocks)
        for (int32_t i = 0; i < ws->mesh_group_capacity; ++i)
            std::free(ws->mesh_group_blocks[i]);
    std::free(ws->mesh_group_kinds);
    std::free(ws->mesh_group_blocks);
    std::free(ws->mesh_group_ends);
    ws->mesh_group_kinds = nullptr;
    ws->mesh_group_blocks = nullptr;
    ws->mesh_group_ends = nullptr;
    ws->mesh_group_capacity = 0;
    ws->num_mesh_groups = 0;
}
