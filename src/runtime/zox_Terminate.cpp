// zox_Terminate - stop the library core's modules in their fixed order.
#include <iterator>

#include "mda.h"
#include "mpm.h"
#include "ugn.h"
#include "zox.h"
#include "zox_private.h"
#if __has_include("cfg.h")
#include "cfg.h"
#endif
#if __has_include("map.h")
#include "map.h"
#endif

// The shut-down order. A module whose stop function is not built yet keeps its place as
// a commented-out line.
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
