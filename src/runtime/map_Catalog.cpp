// map_Catalog.cpp - the MAP message catalog (module 19).
#include "map.h"

#include "zox.h"

namespace {

// Each text opens with a blank, the marker by which fmt__ExpandText treats the rest as a plain
// printf format and which it drops from the result. The conversions here are a contract with the
// callers: the "%s" at index 20 takes the parameter's message name and the one at index 22 a
// function name, so changing either means changing the mpm_IssueMessage calls that supply them.
const char *const map_Texts[] = {
    " Invalid database pointer.\n",
    " Unexpected NULL memory pointer.\n",
    " Error allocating memory.\n",
    " Error reallocating memory.\n",
    " Invalid argument.\n",
    " Invalid mapping options.\n",
    " Mapping is already defined.\n",
    " Mapping is not defined.\n",
    " List is too long.\n",
    " Too many parameters.\n",
    " Empty parameter.\n",
    " Unknown token.\n",
    " Syntax error.\n",
    " Error using OTM tree.\n",
    " Error using OLM list.\n",
    " No mapping found.\n",
    " Empty list.\n",
    " Not defined.\n",
    " Incorrect type.\n",
    " No forms defined.\n",
    " Mapping parameter \"%s\" is already defined.\n",
    " Undefined mapping parameter.\n",
    " An internal error occurred in function %s.\n",
    " File does not exist.\n",
    " Error opening file.\n",
    " Error reading file.\n",
    " Error parsing file.\n",
    " No model.\n",
    " File error.\n",
    " Entity is not listable.\n",
    " No conditional mapping matches.\n",
    " Entity has parents.\n",
    " Unexpected data-definition type.\n",
    " Mapping is not a general mapping.\n",
    " No target data definition.\n",
    " Conditional mapping cannot be processed.\n",
    " Cannot invoke a mapping that is not conditional.\n",
    " Conditional mappings nested too deep.\n",
};

const zox_MsgName map_Names[] = {
    {"INVALID_PTR", ZOX_EXC_NONE, 0},
    {"NULL_MEMPTR", ZOX_EXC_NONE, 1},
    {"MALLOC_ERR", ZOX_EXC_MEMORY, 2},
    {"REALLOC_ERR", ZOX_EXC_MEMORY, 3},
    {"INVALID_ARG", ZOX_EXC_NONE, 4},
    {"INVALID_OPTIONS", ZOX_EXC_NONE, 5},
    {"ALREADY_DEFINED", ZOX_EXC_NONE, 6},
    {"UNDEFINED", ZOX_EXC_NONE, 7},
    {"LIST_TOO_LONG", ZOX_EXC_NONE, 8},
    {"TOO_MANY_PARAMS", ZOX_EXC_NONE, 9},
    {"EMPTY_PARAM", ZOX_EXC_NONE, 10},
    {"UNKNOWN_TOKEN", ZOX_EXC_NONE, 11},
    {"SYNTAX_ERR", ZOX_EXC_NONE, 12},
    {"TREE_ERR", ZOX_EXC_NONE, 13},
    {"LIST_ERR", ZOX_EXC_NONE, 14},
    {"NO_MAPPING", ZOX_EXC_NONE, 15},
    {"EMPTY_LIST", ZOX_EXC_NONE, 16},
    {"NOT_DEFINED", ZOX_EXC_NONE, 17},
    {"INCORRECT_TYPE", ZOX_EXC_NONE, 18},
    {"NO_FORMS", ZOX_EXC_NONE, 19},
    {"PARAM_ALREADY_DEFINED", ZOX_EXC_NONE, 20},
    {"UNDEFINED_PARAM", ZOX_EXC_NONE, 21},
    {"INTERNAL_ERR", ZOX_EXC_NONE, 22},
    {"FILE_DOES_NOT_EXIST", ZOX_EXC_NONE, 23},
    {"OPEN_ERR", ZOX_EXC_NONE, 24},
    {"READ_ERR", ZOX_EXC_NONE, 25},
    {"PARSE_ERR", ZOX_EXC_NONE, 26},
    {"NO_MODEL", ZOX_EXC_NONE, 27},
    {"FILE_ERR", ZOX_EXC_NONE, 28},
    {"NOT_LISTABLE", ZOX_EXC_NONE, 29},
    {"CONDITIONAL_NO_MATCH", ZOX_EXC_NONE, 30},
    {"HAS_PARENTS", ZOX_EXC_NONE, 31},
    {"UNEXPECTED_DTF", ZOX_EXC_NONE, 32},
    {"NON_GENERAL_MAP", ZOX_EXC_NONE, 33},
    {"NO_TARGET_DDF", ZOX_EXC_NONE, 34},
    {"NO_PROCESS_CONDITIONAL", ZOX_EXC_NONE, 35},
    {"INVOKE_NONCONDITIONAL", ZOX_EXC_NONE, 36},
    {"CNDTL_NEST_TOO_DEEP", ZOX_EXC_NONE, 37},
};

// A forgotten comma would join two neighbouring literals into one and leave 37 texts, which stops
// the build here. Entries in the wrong order still pass.
static_assert(sizeof map_Texts / sizeof map_Texts[0] == 38);
static_assert(sizeof map_Names / sizeof map_Names[0] == 38);

} // namespace

// The tables are handed over as bare pointers, so the literal 38 is their only length; the
// assertions above tie it to both.
extern const zox_MsgCatalog map_Catalog = {static_cast<int16_t>(MAP_MODULE_ID), 38, "MAP", map_Texts, map_Names};
