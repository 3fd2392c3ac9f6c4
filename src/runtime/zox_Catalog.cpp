// zox_Catalog - the core's messages; numbers 1..4 double as the exception kinds.
#include <iterator>

#include "zox.h"

namespace {
// Supplies the messages of module 0, which zox_Init registers right after it clears the registry
// and before it starts the first module. Message n is entry n - 1 of the names table, whose last
// number picks the text: ZOX_NOT_FOUND, 0x9, is entry 8 with text 8.
const char *const zox_Texts[] = {
    " no exception",
    " Memory error",
    " File I/O error",
    " max error reached",
    " Invalid message name %s.\n",
    " Cleanup error in %s at line %d.\n",
    " Error reading from the file '%s'.\n",
    " Invalid or null filename specified.\n",
    " File '%s' does not exist.\n",
    " Error opening the file '%s'.\n",
    " Error closing the file '%s'.\n",
    " The file contains end-of-line delimiters consisting of 3 or more characters.\n",
    " File type could not be determined for the file '%s'.\n",
};
// The first four rows must stay in front, since their message numbers serve as the kind values.
const zox_MsgName zox_Names[] = {
    {"EXC_NONE", 1, 0},      {"EXC_MEMORY", 1, 1},    {"EXC_FILEIO", 1, 2},
    {"EXC_MAXERROR", 1, 3},  {"BAD_MSG_NAME", 1, 4},  {"CLEANUP_ERR", 1, 5},
    {"READ_ERROR", 1, 6},    {"BAD_FILENAME", 1, 7},  {"NOT_FOUND", 1, 8},
    {"OPEN_ERROR", 1, 9},    {"CLOSE_ERROR", 1, 10},  {"BAD_EOL_DELIM", 1, 11},
    {"UNKNOWN_FILETYPE", 1, 12},
};
// Compares lengths only; the order is left to the editor.
static_assert(std::size(zox_Texts) == std::size(zox_Names));
} // namespace

const zox_MsgCatalog zox_Catalog = {ZOX_MODULE_ID, static_cast<int16_t>(std::size(zox_Names)), "ZOX",
                                    zox_Texts, zox_Names};
