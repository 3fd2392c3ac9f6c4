// gdx__FreeApproxSettings - frees a workspace's settings record and its list.
#include <cstdlib>

#include "gdx_approx_private.h"

void gdx__FreeApproxSettings(gdx_ApproxSettings *settings)
{
    if (!settings)
        return;
    eam_Free(0, settings->list);
    std::free(settings);
}
