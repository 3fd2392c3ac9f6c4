// mth_Catalog - the math module's messages.
#include <iterator>

#include "mth.h"
#include "zox.h"

namespace {
// Ties the math module's message texts and names together in mth_Catalog, under MTH_MODULE_ID. The
// last number of each mth_Names entry is the position of its text in mth_Texts, so the order of
// the texts matters.
const char *const mth_Texts[] = {
    " All the plane points are collinear - plane matrix can not be defined\n",
    " No more memory available\n",
    " Point to add to list is the same as a point already in the list\n",
    " Intersection lines are parallel\n",
    " A singular system of equations occurred.\n",
    " The given range is either negative or zero\n",
    " The option is not valid\n",
    " The minimum value is not smaller than the maximum value\n",
    " The singular matrix found.\n",
    " The point is at the origin or on an axis.\n",
    " A self-intersecting loop found.\n",
    " A curve crossing the origin.\n",
};
// SINGULAREQS carries 4 and mth_Texts[4] is its text; a text inserted earlier would shift that and
// call for renumbering.
const zox_MsgName mth_Names[] = {
    {"COLINEARPLANEPNTS", 1, 0}, {"NOMEMORY", 2, 1},       {"SAMEPOINT", 1, 2},
    {"PARALLELLINES", 1, 3},     {"SINGULAREQS", 1, 4},    {"INVALID_RANGE", 1, 5},
    {"INVALID_OPT", 1, 6},       {"MINMAX", 1, 7},         {"SINGULAR_MATRIX", 1, 8},
    {"ORIGIN_POINT", 1, 9},      {"SELFINTERSECT_LOOP", 1, 10}, {"ORIGIN_CROSSING", 1, 11},
};
// Catches an entry added to one table only, but not a wrong text position.
static_assert(std::size(mth_Texts) == std::size(mth_Names));
static_assert(std::size(mth_Names) == 12);
} // namespace

const zox_MsgCatalog mth_Catalog = {MTH_MODULE_ID, static_cast<int16_t>(std::size(mth_Names)), "MTH",
                                    mth_Texts, mth_Names};
