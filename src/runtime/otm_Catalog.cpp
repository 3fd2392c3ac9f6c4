// otm_Catalog - the tree manager's messages.
#include <iterator>

#include "otm.h"
#include "zox.h"

namespace {
// Texts and names are paired by position, and the catalog publishes both arrays with one shared
// count.
const char *const otm_Texts[] = {
    " Out of memory\n",
    " Invalid size = %d\n",
    " NULL pointer\n",
    " Object Tree Manager Logic Error\n",
    " Invalid return from compare function = %d\n",
    " Object not found\n",
    " Invalid option\n",
    " Data size one (%d) does not equal data size two (%d)\n",
    " Function pointer one does not equal function pointer two\n",
};
// The order must also follow the codes in otm.h: OTM_NOTFOUND is 0x30006, module 3 and message 6,
// and NOTFOUND is the sixth row, with index 5.
const zox_MsgName otm_Names[] = {
    {"NOMEMORY", 2, 0},       {"INVALIDSIZE", 1, 1},   {"NULLPOINTER", 1, 2},
    {"LOGICERROR", 1, 3},     {"INVALIDCOMPARE", 1, 4}, {"NOTFOUND", 1, 5},
    {"INVALIDOPTION", 1, 6},  {"SIZENOTEQ", 1, 7},     {"FUNCTIONNOTEQ", 1, 8},
};
static_assert(std::size(otm_Texts) == std::size(otm_Names));
} // namespace

const zox_MsgCatalog otm_Catalog = {OTM_MODULE_ID, static_cast<int16_t>(std::size(otm_Names)), "OTM",
                                    otm_Texts, otm_Names};
