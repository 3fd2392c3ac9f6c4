// gdx_NewApproxWorkspace - opens an approximation workspace with the default settings
// and makes it the current one.
#include <cstdlib>
#include <cstring>

#include "gdx_approx_private.h"
#include "gdx_private.h"

// Builds a workspace in stages and pushes it onto the process-wide stack. Default settings are
// allocated first, given their list, adjusted by the caller's capacity and growth, and then copied
// into a cleared workspace that becomes the current one. The settings change owner on the way:
// once handed to the later stages they are freed there on failure, and after the push they go with
// the workspace. Callers must therefore not free them after an error.
int gdx__NewApproxSettings(gdx_ApproxSettings **settings)
{
    *settings = nullptr;
    auto *s = static_cast<gdx_ApproxSettings *>(gdx__HeapAlloc(sizeof(gdx_ApproxSettings)));
    if (!s)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::memset(static_cast<void *>(s), 0, sizeof *s);
    s->capacity = GDX_APPROX_CAPACITY;
    s->growth = GDX_APPROX_GROWTH;
    s->method = GDX_TOLERANCE;
    s->num_u_points = GDX_APPROX_NUM_POINTS;
    s->num_v_points = GDX_APPROX_NUM_POINTS;
    s->tolerance = GDX_APPROX_TOLERANCE;
    s->u_mesh_curves = GDX_APPROX_MESH_CURVES;
    s->v_mesh_curves = GDX_APPROX_MESH_CURVES;
    s->mesh_flag = 0;
    s->list = nullptr;
    s->u_pnts_per_seg = GDX_APPROX_PNTS_PER_SEG;
    s->v_pnts_per_seg = GDX_APPROX_PNTS_PER_SEG;
    s->edge_curve_flag = 1;
    s->warnings = 1;
    s->point_filter = 1;
    *settings = s;
    return 0;
}

int gdx__InitApproxWorkspace(gdx_ApproxSettings *settings)
{
    auto *ws = static_cast<gdx_ApproxWorkspace *>(gdx__HeapAlloc(sizeof(gdx_ApproxWorkspace)));
    if (!ws) {
        gdx__FreeApproxSettings(settings);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    // Every count and array starts cleared: no parameters, pairs or strips.
    std::memset(static_cast<void *>(ws), 0, sizeof *ws);
    // The push comes before the point arrays because their allocator works on the top of the
    // stack. The block is already zeroed, so an early pop meets null pointers only.
    ws->previous = gdx_ApproxWorkspaceStack;
    gdx_ApproxWorkspaceStack = ws;

    // The counts are raised in the settings themselves, as the workspace has no copy of them; a
    // count of 1 becomes 2.
    if (settings->method == GDX_NUM_OF_POINTS && settings->num_u_points < 2)
        settings->num_u_points = settings->num_v_points = 2;
    if (settings->method == GDX_NUM_OF_POINTS_PER_SEG && settings->u_pnts_per_seg < 2)
        settings->u_pnts_per_seg = settings->v_pnts_per_seg = 2;

    ws->point_type = GDX_POINTS_ONLY;
    // Unusable values fall back to the defaults: a growth of 0 accepted in the settings still
    // gives the workspace the default growth.
    ws->capacity = settings->capacity > 0 ? settings->capacity : GDX_APPROX_CAPACITY;
    ws->growth = settings->growth > 0 ? settings->growth : GDX_APPROX_GROWTH;
    ws->tolerance = settings->tolerance > 0.0 ? settings->tolerance : GDX_APPROX_TOLERANCE;
    ws->tolerance_sq = ws->tolerance * ws->tolerance;
    ws->method = settings->method;
    ws->u_mesh_curves = settings->u_mesh_curves >= 2 ? settings->u_mesh_curves : GDX_APPROX_MESH_CURVES;
    ws->v_mesh_curves = settings->v_mesh_curves >= 2 ? settings->v_mesh_curves : GDX_APPROX_MESH_CURVES;
    ws->settings = settings;

    if (const int status = gdx__ApproxAllocPoints()) {
        gdx_FreeApproxWorkspace(); // pops the half-made workspace with its settings
        return status;
    }
    ws->aux_flag = 1;
    return 0;
}

int gdx__BeginApproxWorkspace(int flags, int capacity, int growth, gdx_ApproxSettings *settings)
{
    // Without the nested flag the current workspace is popped first, so the new one replaces it
    // instead of covering it.
    if (!(flags & GDX_APPROX_NESTED))
        gdx_FreeApproxWorkspace();
    // Capacity must be positive to count, while growth is taken from 0 upward; -1 leaves either
    // default alone.
    if (capacity > 0)
        settings->capacity = capacity;
    if (growth >= 0)
        settings->growth = growth;
    return gdx__InitApproxWorkspace(settings);
}

int gdx_NewApproxWorkspace(int flags, int capacity, int growth, int /*unused*/, const eam_Desc *desc)
{
    gdx_ApproxSettings *settings = nullptr;
    if (const int status = gdx__NewApproxSettings(&settings))
        return status;
    settings->list = eam_Create(0, desc);
    // The workspace does not exist yet at this point, so the settings are released directly.
    if (!settings->list) {
        gdx__FreeApproxSettings(settings);
        // A descriptor that the list refuses keeps the list's own code; anything else
        // is a shortage of memory.
        const mpm_MsgCode last = mpm_LastCode();
        if (last == EAM_NULLPOINTER || last == EAM_INVALIDSIZE)
            return last;
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    return gdx__BeginApproxWorkspace(flags, capacity, growth, settings);
}
