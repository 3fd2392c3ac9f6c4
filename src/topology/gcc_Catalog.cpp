// gcc_Catalog - the messages of the curve-chain code.
#include <iterator>

#include "gcc.h"
#include "zox.h"

namespace {
// Pairs every message text with a name and bundles both arrays into gcc_Catalog, which gcc_Init
// passes to zox_RegisterCatalog. The arrays run in parallel: the last number of a name entry is
// the position of its text, so EMPTY_GDX_FACE with 4 goes with the fifth text. A new message
// therefore needs an entry in both arrays, at the same position.
const char *const gcc_Texts[] = {
    " Invalid option.\n",
    " No memory.\n",
    " Invalid CCO_LIST index number.\n",
    " Empty CCO found.\n",
    " Empty GDX face found.\n",
    " Empty GDX loop found.\n",
    " Empty GDX CEC found.\n",
    " Empty GDX CC found.\n",
    " Bad GDX Composite Curve data found.\n",
    " The counts don't match.\n",
    " The edge sense is not set.\n",
    " The edge use sense is not set.\n",
    " The GDX CC sense is not set.\n",
    " The GDX CEC sense is not set.\n",
    " No parm curve found on a specific surface in an edge curve.\n",
    " The parm curve in an edge curve is NULL.\n",
    " The model curve in an edge curve is NULL.\n",
    " Unexpected curve approximation.\n",
    " No parent was found for a CCO.\n",
    " All CCO_CELL's in a CC's CCO are empty.\n",
    " A loop of curves are on an axis.\n",
    " Parm curves are out of surface bounds.\n",
    " Found a Parm loop which is neither closed loop nor seam crossing.\n",
};
const zox_MsgName gcc_Names[] = {
    {"INVALID_OPTION", 1, 0},
    {"NOMEMORY", 1, 1},
    {"INVALID_CCOLIST_INDEX", 1, 2},
    {"EMPTY_CCO", 1, 3},
    {"EMPTY_GDX_FACE", 1, 4},
    {"EMPTY_GDX_LOOP", 1, 5},
    {"EMPTY_GDX_CEC", 1, 6},
    {"EMPTY_GDX_CC", 1, 7},
    {"BAD_GDX_CC_DATA", 1, 8},
    {"COUNT_NOT_MATCH", 1, 9},
    {"EDGE_SENSE_NOT_SET", 1, 10},
    {"EDGE_USE_SENSE_NOT_SET", 1, 11},
    {"CC_SENSE_NOT_SET", 1, 12},
    {"CEC_SENSE_NOT_SET", 1, 13},
    {"NO_ECSURFPARM", 1, 14},
    {"NO_ECPARM", 1, 15},
    {"NO_ECMODEL", 1, 16},
    {"CURVEAPPROX", 1, 17},
    {"NOPARENT", 1, 18},
    {"EMPTY_CCO_CC", 1, 19},
    {"LOOP_ON_AXIS", 1, 20},
    {"PARM_OUT_OF_BOUNDS", 1, 21},
    {"CCO_INTERNAL_DISCONT", 1, 22},
};
// Stops the build when a text is added without a name or the other way round. It compares lengths
// alone, so two swapped entries still compile.
static_assert(std::size(gcc_Texts) == std::size(gcc_Names));
static_assert(std::size(gcc_Names) == 23);
} // namespace

// The count comes from gcc_Names and is narrowed to int16_t.
const zox_MsgCatalog gcc_Catalog = {GCC_MODULE_ID, static_cast<int16_t>(std::size(gcc_Names)), "GCC",
    gcc_Texts, gcc_Names};
