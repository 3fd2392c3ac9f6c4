// ddf_DbgPrintField - dump one field descriptor to standard output.
#include <cstdio>

#include "ddf_private.h"

namespace {
// Prints one field descriptor as readable text, resolving its names through the current
// definition. Indices are checked against the table sizes, and an index out of range or a null
// entry gives an empty string, so a damaged descriptor can still be dumped. Without a current
// definition the numbers are printed all the same.
const char *text_at(const char *const *table, int32_t count, int index)
{
    return table != nullptr && index >= 0 && index < count && table[index] != nullptr ? table[index] : "";
}
} // namespace

int ddf_DbgPrintField(int /*flags*/, const ddf_FieldDesc *desc)
{
    if (desc == nullptr)
        return 0;
    const DDF *ddf = ddf_CurDDF;
    // A type code beyond the table prints as an empty name instead of reading past its end.
    const char *type_name = desc->type < DDF_NUM_FIELD_TYPES ? ddf_FieldTypes[desc->type].name : "";
    const char *name = "**Field not named**";
    // A negative index means an unnamed field and keeps the placeholder; an index that cannot be
    // resolved prints as empty.
    if (desc->name_index >= 0)
        name = ddf != nullptr ? text_at(ddf->fld_names, ddf->num_fld_names, desc->name_index) : "";
    const char *description = ddf != nullptr ? text_at(ddf->fld_descs, ddf->num_fld_descs, desc->desc_index) : "";
    std::printf("%s %s (\"%s\")\n   Address: %p\n", type_name, name, description, static_cast<const void *>(desc));

    // The position in the array is the bit number, so the order must follow the DDF_ constants:
    // REFTYPE, 0x10, is bit 4 and stands fifth.
    static const char *const modifiers[] = {"  ATTR",  "  DEFAULT", "  FUNCTION",  "  RANGE",
                                            "  REFTYPE", "  LENGTH", "  MAXLENGTH", "  METHOD"};
    std::printf("   Modifiers:");
    for (int bit = 0; bit < 8; ++bit)
        if ((desc->modifiers & (1u << bit)) != 0)
            std::printf("%s", modifiers[bit]);
    std::printf("\n");

    // Ordered by bit as well: flags 0x03 print ARRAY and FIXED.
    static const char *const flags[] = {"  ARRAY",  "  FIXED",   "  PTRFIXED", "  VARIABLE",
                                        "  REFANY", "  REFNONE", "  UNION",    "  UNSIZED"};
    std::printf("   Flags:");
    for (int bit = 0; bit < 8; ++bit)
        if ((desc->flags & (1u << bit)) != 0)
            std::printf("%s", flags[bit]);
    std::printf("\n");

    std::printf("   Field #: %d  NDims: %d   Offset: %d", desc->field_number, desc->ndims, desc->offset);
    // The meaning of key depends on the type, so each case picks its own label; it also ends the
    // line begun above.
    switch (desc->type) {
    case DDF_T_COUNT: std::printf("  # of referencing fields:  %d\n", desc->key); break;
    case DDF_T_STRUCT: std::printf("  Structure size:  %d\n", desc->key); break;
    case DDF_T_SUBENT: std::printf("  Subentity form:  %d\n", desc->key); break;
    case DDF_T_DERIVED:
    case DDF_T_ENDENT: std::printf("  fld_methods index:  %d\n", desc->key); break;
    default: std::printf("  Default value key:  %d\n", desc->key); break;
    }
    if (desc->type == DDF_T_STRUCT)
        std::printf("   # of fields to endstruct:  %d\n", desc->span);
    else if (desc->type == DDF_T_SUBENT)
        std::printf("   # of bytes in subent:  %d\n", desc->span);
    return 0;
}
