// hdb_Catalog - a catalog of one placeholder message.
#include <iterator>

#include "zox.h"

namespace {
const char *const hdb_Texts[] = {
    " ",
};
const zox_MsgName hdb_Names[] = {
    {"_DUMMY", 1, 0},
};
static_assert(std::size(hdb_Texts) == std::size(hdb_Names));
} // namespace

const zox_MsgCatalog hdb_Catalog = {HDB_MODULE_ID, static_cast<int16_t>(std::size(hdb_Names)), "HDB",
                                    hdb_Texts, hdb_Names};
