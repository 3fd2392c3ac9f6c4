// evm_Catalog - the entity-validation messages (only the catalog is part of the library).
#include <iterator>

#include "zox.h"

namespace {
const char *const evm_Texts[] = {
    " Invalid database pointer.\n",
    " Unexpected NULL memory pointer.\n",
    " Check %s not found in validation table.\n",
};
const zox_MsgName evm_Names[] = {
    {"INVALID_PTR", 1, 0},
    {"NULL_MEMPTR", 1, 1},
    {"CHECK_NOT_FOUND", 1, 2},
};
static_assert(std::size(evm_Texts) == std::size(evm_Names));
} // namespace

const zox_MsgCatalog evm_Catalog = {EVM_MODULE_ID, static_cast<int16_t>(std::size(evm_Names)), "EVM",
                                    evm_Texts, evm_Names};
