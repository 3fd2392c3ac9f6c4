// ddf_Catalog - the data definitions' messages.
#include <iterator>

#include "ddf.h"
#include "zox.h"

namespace {
// Builds the message catalog of the data definitions from two parallel tables. The last number of
// a name entry follows the text order: OPEN_ERR has 4, and ddf_Texts[4] is its text.
const char *const ddf_Texts[] = {
    " Unexpected NULL memory pointer.\n",
    " Invalid argument.\n",
    " Specified field was not found.\n",
    " Error allocating memory.\n",
    " Error opening DDF file %s.\n",
    " Error reading DDF file %s.\n",
    " Binary DDF file %s has wrong version number.\n",
    " File %s is not a binary DDF.\n",
    " Field type of union expected but not found.\n",
};
const zox_MsgName ddf_Names[] = {
    {"NULL_MEMPTR", 1, 0},     {"INVALID_ARG", 1, 1}, {"FIELD_NOT_FOUND", 1, 2},
    {"MALLOC_ERR", 1, 3},      {"OPEN_ERR", 1, 4},    {"READ_ERR", 1, 5},
    {"VERSION_ERR", 1, 6},     {"ID_ERR", 1, 7},      {"NOT_UNION_TYPE", 1, 8},
};
// Catches an entry added to one table only, though not a wrong order.
static_assert(std::size(ddf_Texts) == std::size(ddf_Names));
} // namespace

const zox_MsgCatalog ddf_Catalog = {DDF_MODULE_ID, static_cast<int16_t>(std::size(ddf_Names)), "DDF", ddf_Texts,
                                    ddf_Names};
