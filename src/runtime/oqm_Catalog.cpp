// oqm_Catalog - the queue manager's messages (only the catalog is part of the library).
#include <iterator>

#include "zox.h"

namespace {
const char *const oqm_Texts[] = {
    " Out of memory\n",
    " NULL pointer\n",
    " No objects in que\n",
};
const zox_MsgName oqm_Names[] = {
    {"NOMEMORY", 1, 0},
    {"NULLPOINTER", 1, 1},
    {"NOOBJECTS", 1, 2},
};
static_assert(std::size(oqm_Texts) == std::size(oqm_Names));
} // namespace

const zox_MsgCatalog oqm_Catalog = {OQM_MODULE_ID, static_cast<int16_t>(std::size(oqm_Names)), "OQM",
                                    oqm_Texts, oqm_Names};
