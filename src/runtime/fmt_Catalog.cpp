// fmt_Catalog - the formatter's message catalog: the pieces of the extensions' texts.
#include <iterator>

#include "fmt.h"
#include "zox.h"

namespace {
// Supplies the pieces that fmt__Append looks up and expands for the extensions. The low 16 bits of
// a code, less one, select a row of the names table, whose last field selects the text here.
// FMT_ELAPSEDTIME, 0xD0008, thus gives number 8, row 7 and text index 7, the "%02d:%02d:%02d"
// piece. The first character of each text is its marker: "+" where the text contains %<NAME>
// directives, a space elsewhere.
const char *const fmt_Texts[] = {
    " %.3s, %.3s %.2s, %.4s", // 1 CURDATE
    " %.8s", // 2 CURTIME
    " The following message was issued %d time(s)", // 3 ERRORTOTAL
    "  and suppressed after %d time(s)", // 4 ERRORISSUE
    " \n", // 5 ERRORTERM
    " No errors.\n", // 6 NOERROR
    " Information: %d\nStatus:      %d\nWarning:     %d\nError:       %d\nFatal:       %d\n", // 7 ERRORSUMMARY
    " %02d:%02d:%02d", // 8 ELAPSEDTIME
    " %s:%s", // 9 TF
    " #%ld:%ld", // 10 PTR
    "+TF = %<TF>, PTR = %<PTR>\n", // 11 TEST
    " 0x%lx", // 12 PTR2
    " %s:%s:%s", // 13 DTF
    "  Name                                                                    Count\n------------------------------------------------------------------------------\n", // 14 ENTITYHEADER
    "  %-69s   %5d\n", // 15 ENTITYCOUNT
    " ------------------------------------------------------------------------------\n                                                              Total      %5d\n", // 16 ENTITYTOTAL
    " No model active.\n", // 17 NOMODEL
    "+IGES %<TF> %s DE#%ld", // 18 IGES_ORIG
    " DXF %s handle:%s", // 19 DXFI_ORIG
    " STEP %s PFID #%ld", // 20 STEP_ORIG
    " VDAFS %s name:%s", // 21 VDAF_ORIG
    "+MDA %s model:entity %<PTR>", // 22 MDA_ORIG
};

// Rows must stay in the order of the FMT_ codes, because the lookup goes by row position, not by
// name.
const zox_MsgName fmt_Names[] = {
    {"CURDATE", 1, 0},
    {"CURTIME", 1, 1},
    {"ERRORTOTAL", 1, 2},
    {"ERRORISSUE", 1, 3},
    {"ERRORTERM", 1, 4},
    {"NOERROR", 1, 5},
    {"ERRORSUMMARY", 1, 6},
    {"ELAPSEDTIME", 1, 7},
    {"TF", 1, 8},
    {"PTR", 1, 9},
    {"TEST", 1, 10},
    {"PTR2", 1, 11},
    {"DTF", 1, 12},
    {"ENTITYHEADER", 1, 13},
    {"ENTITYCOUNT", 1, 14},
    {"ENTITYTOTAL", 1, 15},
    {"NOMODEL", 1, 16},
    {"IGES_ORIG", 1, 17},
    {"DXFI_ORIG", 1, 18},
    {"STEP_ORIG", 1, 19},
    {"VDAF_ORIG", 1, 20},
    {"MDA_ORIG", 1, 21},
};
// Compares lengths only; two swapped rows would still compile.
static_assert(std::size(fmt_Texts) == std::size(fmt_Names));
} // namespace

// The count taken from the names is the highest number fmt__Append accepts.
const zox_MsgCatalog fmt_Catalog = {FMT_MODULE_ID, static_cast<int16_t>(std::size(fmt_Names)), "FMT", fmt_Texts, fmt_Names};
