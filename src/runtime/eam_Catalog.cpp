// eam_Catalog - the descriptor lists' messages.
#include <iterator>

#include "eam.h"
#include "zox.h"

namespace {
// Ties each descriptor-list message to its text: a name's last field is a zero-based index into
// this array, so reordering the texts means renumbering those fields.
const char *const eam_Texts[] = {
    " NULL pointer\n",
    " Out of memory\n",
    " Invalid size = %d\n",
};
const zox_MsgName eam_Names[] = {
    {"NULLPOINTER", 1, 0},
    {"NOMEMORY", 2, 1},
    {"INVALIDSIZE", 1, 2},
};
static_assert(std::size(eam_Texts) == std::size(eam_Names));
} // namespace

const zox_MsgCatalog eam_Catalog = {EAM_MODULE_ID, static_cast<int16_t>(std::size(eam_Names)), "EAM",
                                    eam_Texts, eam_Names};
