// ddf_FieldTypes - the table of field types.
#include "ddf.h"

// Rows are indexed by type code, as ddf__ElemSize does, so their order must follow the codes.
// Pointer-sized rows follow the platform, while long stays 4 bytes everywhere. A size of 0 makes
// ddf__FieldCount refuse an UNSIZED member.
const ddf_FieldType ddf_FieldTypes[DDF_NUM_FIELD_TYPES] = {
    {"", "", 0},
    {"short", "short     ", 2},
    {"int", "int       ", 4},
    {"long", "long      ", 4},
    {"float", "float     ", 4},
    {"double", "double    ", 8},
    {"char ", "char      ", 1},
    {"fstring", "char      ", 1},
    {"vstring", "char      ", static_cast<int32_t>(sizeof(char *))},
    {"ptr", "MDA_PTR   ", static_cast<int32_t>(sizeof(db_ptr))},
    {"count", "MDA_COUNT ", 4},
    {"struct", "struct    ", 0},
    {"endstruct", "} ", 0},
    {"let", "MDA_COUNT ", 4},
    {"union", "", 2},
    {"endunion", "", 0},
    {"subent", "", 0},
    {"derived", "", 0},
    {"method", "int     (*", static_cast<int32_t>(sizeof(int (*)()))},
    {"endent", "", 0},
};
