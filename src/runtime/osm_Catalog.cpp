// osm_Catalog - the stack manager's messages (only the catalog is part of the library).
#include <iterator>

#include "zox.h"

namespace {
const char *const osm_Texts[] = {
    " Out of memory\n",
    " NULL pointer\n",
    " No objects in stack\n",
};
const zox_MsgName osm_Names[] = {
    {"NOMEMORY", 1, 0},
    {"NULLPOINTER", 1, 1},
    {"NOOBJECTS", 1, 2},
};
static_assert(std::size(osm_Texts) == std::size(osm_Names));
} // namespace

const zox_MsgCatalog osm_Catalog = {OSM_MODULE_ID, static_cast<int16_t>(std::size(osm_Names)), "OSM",
                                    osm_Texts, osm_Names};
