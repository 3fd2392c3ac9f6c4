// dof_Catalog.cpp - the DOF message catalog (module 18).
#include "dof.h"

#include "zox.h"

namespace {

// Ties the module's message texts to their symbolic names and exception classes, and bundles both
// tables into the catalog that dof_Register hands over. Texts with %s need a path from whoever
// issues the message.
const char *const dof_Texts[] = {
    " Error allocating memory.\n",
    " Error reallocating memory.\n",
    " Error opening file %s.\n",
    " Error reading from file %s.\n",
    " Error writing to file %s.\n",
    " Error closing file %s.\n",
    " Error seeking in file %s.\n",
    " Bad block size requested in file %s.\n",
    " Bad offset specified into file %s.\n",
    " Bad slot is passed in.\n",
};

// The last number of a row is the position of its text, so both tables must keep the same order.
const zox_MsgName dof_Names[] = {
    {"MALLOC_ERR", ZOX_EXC_MEMORY, 0},
    {"REALLOC_ERR", ZOX_EXC_MEMORY, 1},
    {"OPEN_ERR", ZOX_EXC_FILEIO, 2},
    {"READ_ERR", ZOX_EXC_FILEIO, 3},
    {"WRITE_ERR", ZOX_EXC_FILEIO, 4},
    {"CLOSE_ERR", ZOX_EXC_FILEIO, 5},
    {"SEEK_ERR", ZOX_EXC_FILEIO, 6},
    {"BAD_SIZE", ZOX_EXC_NONE, 7},
    {"BAD_OFFSET", ZOX_EXC_NONE, 8},
    {"BAD_SLOT", ZOX_EXC_NONE, 9},
};

// Both tables must match the count of 10 given in the catalog below.
static_assert(sizeof dof_Texts / sizeof dof_Texts[0] == 10);
static_assert(sizeof dof_Names / sizeof dof_Names[0] == 10);

} // namespace

extern const zox_MsgCatalog dof_Catalog = {static_cast<int16_t>(DOF_MODULE_ID), 10, "DOF", dof_Texts, dof_Names};
