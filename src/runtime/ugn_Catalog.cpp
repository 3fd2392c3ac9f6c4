// ugn_Catalog.cpp - the UGN message catalog (module 10).
#include "ugn.h"

#include "zox.h"

namespace {

// Builds the descriptor that ugn_Init registers, through which a UGN code finds its name, kind and
// text. The low part of a code is the message number, counted from 1, and entry number - 1 of the
// names table gives the index of the text. So 0xA0002 is message 2 of module 10: ugn_Names[1],
// whose index 1 picks the text with the %s.
const char *const ugn_Texts[] = {
    " Error allocating memory.\n",
    " The value of environment variable %s is too long.\n",
    " Error in the environment alias table.\n",
    " Option specified more than once.\n",
    " Option value missing.\n",
    " Illegal option type.\n",
    " Unknown option.\n",
    " Invalid type-form in option.\n",
    " Invalid option name.\n",
    " Invalid option value type.\n",
    " Invalid option group.\n",
    " Conflicting options specified.\n",
    " An option of a required group is missing.\n",
    " Required option not found.\n",
    " Exponent too large in floating-point number.\n",
    " Exponent too small in floating-point number.\n",
    " Invalid floating-point number.\n",
};

// The position alone ties a row to its code, so the rows must keep the order of the constants in
// ugn.h.
const zox_MsgName ugn_Names[] = {
    {"MALLOC_ERR", ZOX_EXC_MEMORY, 0},
    {"ENV_VAR_TOO_LONG", ZOX_EXC_NONE, 1},
    {"ENVALIAS_ERR", ZOX_EXC_NONE, 2},
    {"OPTS_REPEATED_OPTION", ZOX_EXC_NONE, 3},
    {"OPTS_VALUE_MISSING", ZOX_EXC_NONE, 4},
    {"OPTS_ILLEGAL_TYPE", ZOX_EXC_NONE, 5},
    {"OPTS_UNKNOWN_OPTION", ZOX_EXC_NONE, 6},
    {"OPTS_INVALID_TF", ZOX_EXC_NONE, 7},
    {"OPTS_INVALID_NAME", ZOX_EXC_NONE, 8},
    {"OPTS_INVALID_TYPE", ZOX_EXC_NONE, 9},
    {"OPTS_INVALID_GROUP", ZOX_EXC_NONE, 10},
    {"OPTS_CONFLICT", ZOX_EXC_NONE, 11},
    {"OPTS_REQUIRED_IN_GROUP", ZOX_EXC_NONE, 12},
    {"OPTS_REQUIRED_NOT_FOUND", ZOX_EXC_NONE, 13},
    {"MAXEXP_ERR", ZOX_EXC_NONE, 14},
    {"MINEXP_ERR", ZOX_EXC_NONE, 15},
    {"BAD_FLOAT", ZOX_EXC_NONE, 16},
};

static_assert(sizeof ugn_Texts / sizeof ugn_Texts[0] == 17);
// Catches a row too few or too many, not two rows swapped.
static_assert(sizeof ugn_Names / sizeof ugn_Names[0] == 17);

} // namespace

// Registering copies this struct but not the tables behind its pointers, so they must last as long
// as the registry.
extern const zox_MsgCatalog ugn_Catalog = {static_cast<int16_t>(UGN_MODULE_ID), 17, "UGN", ugn_Texts, ugn_Names};
