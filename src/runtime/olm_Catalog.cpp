// olm_Catalog - the list manager's messages.
#include <iterator>

#include "olm.h"
#include "zox.h"

namespace {
// Texts and names are paired by index, and the assertion compares only the lengths of the two
// arrays, so a message must be added at the same place in both or the names shift silently.
const char *const olm_Texts[] = {
    " Out of memory\n",
    " Invalid size = %d\n",
    " NULL pointer\n",
    " Invalid position = %d\n",
    " Data size one (%d) does not equal data size two (%d)\n",
};
const zox_MsgName olm_Names[] = {
    {"NOMEMORY", 2, 0},
    {"INVALIDSIZE", 1, 1},
    {"NULLPOINTER", 1, 2},
    {"INVALIDPOSITION", 1, 3},
    {"SIZENOTEQ", 1, 4},
};
static_assert(std::size(olm_Texts) == std::size(olm_Names));
} // namespace

const zox_MsgCatalog olm_Catalog = {OLM_MODULE_ID, static_cast<int16_t>(std::size(olm_Names)), "OLM",
                                    olm_Texts, olm_Names};
