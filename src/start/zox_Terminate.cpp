// zox_Terminate - stop the library core's modules in their fixed order.
#include <iterator>

#include "cfg.h"
#include "map.h"
#include "mda.h"
#include "mpm.h"
#include "ugn.h"
#include "zox.h"
#include "zox_private.h"

// The shut-down order; the empty tag holds the place of a module with nothing to stop.
const zox__ModuleStop zox__StopTable[] = {
    {"MAP", map_Terminate},
    {"CFG", cfg_Terminate},
    {"UGN", ugn_Terminate},
    {"MDA", mda_CloseAllModels},
    {"", zox__NoTerminate},
    {"MPM", mpm_Terminate},
};
const int zox__StopCount = static_cast<int>(std::size(zox__StopTable));

int zox_Terminate(int /*flags*/)
{
    for (int i = 0; i < zox__StopCount; ++i)
        zox__StopTable[i].stop(0);
    // The registry stays as it is; the next zox_Init clears it.
    return 0;
}
