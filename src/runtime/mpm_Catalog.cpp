// mpm_Catalog - the message system's messages: the five severities (the headers of
// printed messages), the pieces of the printed form and the attachment failures.
#include <iterator>

#include "mpm.h"

namespace {
const char *const mpm_Texts[] = {
    " *** Information (%s) ",
    " *** Status (%s) ",
    " *** Warning (%s) ",
    " *** Error (%s) ",
    " *** Fatal (%s) ",
    " ***\n",
    " @%s(%d) ",
    " ..... INVALID MESSAGE .....\n",
    " UNKNOWN",
    " Error opening file %s for write.\n",
    " Error closing file.\n",
    " DOF error %d\n",
    " NOERR",
};
const zox_MsgName mpm_Names[] = {
    {"INFO", 1, 0},         {"STATUS", 1, 1},     {"WARNING", 1, 2},
    {"ERROR", 1, 3},        {"FATAL", 1, 4},      {"_STARS", 1, 5},
    {"_DEBUG", 1, 6},       {"_INVALIDMESSAGE", 1, 7}, {"_UNKNOWN", 1, 8},
    {"OPENERROR", 1, 9},    {"CLOSEERROR", 1, 10}, {"DOFERROR", 1, 11},
    {"_NOERR", 1, 12},
};
static_assert(std::size(mpm_Texts) == std::size(mpm_Names));
} // namespace

const zox_MsgCatalog mpm_Catalog = {MPM_MODULE_ID, static_cast<int16_t>(std::size(mpm_Names)), "MPM",
                                    mpm_Texts, mpm_Names};
