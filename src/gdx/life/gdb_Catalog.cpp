// gdb_Catalog - the GDB sub-module's one message.
#include <iterator>

#include "gdb.h"
#include "zox.h"

namespace {
// Pairs with gdb_Names by position, so a new message needs an entry in both arrays.
const char *const gdb_Texts[] = {
    " No more memory available\n",
};
const zox_MsgName gdb_Names[] = {
    {"NOMEMORY", 2, 0},
};
static_assert(std::size(gdb_Texts) == std::size(gdb_Names));
static_assert(std::size(gdb_Names) == 1);
} // namespace

// Const would make this file-local without the extern declaration gdb_Init relies on.
const zox_MsgCatalog gdb_Catalog = {GDB_MODULE_ID, static_cast<int16_t>(std::size(gdb_Names)), "GDB",
    gdb_Texts, gdb_Names};
