// zox_Init - start the library core: the start clock, the catalog registry and the
// modules of the base (runtime, model database, math) in their fixed order.
#include <cstring>
#include <iterator>

#include "cfg.h"
#include "ddf.h"
#include "dof.h"
#include "eam.h"
#include "fmt.h"
#include "map.h"
#include "mda.h"
#include "mpm.h"
#include "mth.h"
#include "olm.h"
#include "otm.h"
#include "ugn.h"
#include "zox.h"
#include "zox_private.h"

namespace {
// The start order.
const zox__ModuleStart kStartTable[] = {
    {"HDB", hdb_Init},
    {"OLM", olm_Register},
    {"OQM", oqm_Register},
    {"OSM", osm_Register},
    {"OTM", otm_Register},
    {"UGN", ugn_Init},
    {"MPM", mpm_Init},
    {"DDF", ddf_Init},
    {"MDA", mda_Init},
    {"EVM", evm_Register},
    {"EAM", eam_Register},
    {"MTH", mth_Register},
    {"FMT", fmt_Init},
    {"CFG", cfg_Register},
    {"DOF", dof_Register},
    {"MAP", map_Init},
};
constexpr int kStartCount = static_cast<int>(std::size(kStartTable));
} // namespace

int zox__StartModules(const zox__ModuleStart *table, int count)
{
    for (int i = 0; i < count; ++i) {
        const int status = table[i].start(0);
        if (status == 0)
            continue;
        // A module that fails to start leaves the library unusable. What the failing
        // start reported is shown before the message system goes away with the
        // modules started so far, which are stopped in shut-down order.
        mpm_FlushPending(MPM_FLUSH_ALL);
        for (int j = 0; j < zox__StopCount; ++j) {
            const zox__ModuleStop &step = zox__StopTable[j];
            for (int k = 0; k < i; ++k) {
                if (std::strcmp(step.tag, table[k].tag) == 0) {
                    step.stop(0);
                    break;
                }
            }
        }
        return status;
    }
    return 0;
}

int zox_Init(int /*flags*/)
{
    zox__StartClock(0);
    std::memset(zox_CatalogRegistry, 0, sizeof zox_CatalogRegistry);
    zox_RegisterCatalog(&zox_Catalog);

    return zox__StartModules(kStartTable, kStartCount);
}
