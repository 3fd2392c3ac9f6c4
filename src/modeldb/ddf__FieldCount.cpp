// ddf__FieldCount - element count of a field.
#include <cstdint>

#include "ddf_private.h"
#include "mda_mem.h"

// Tries the constant first, then the member block's size, then the product of the terms. The slots
// that negative operands name must be filled before the call.
int32_t ddf__FieldCount(const ddf_FieldDesc *desc, void *field)
{
    if (desc->ndims > 4)
        return -1;
    if ((desc->flags & DDF_FIXED) != 0 && desc->ndims == 1 && desc->type != DDF_T_FSTRING)
        return desc->dims[0].a < 0 ? -1 : desc->dims[0].a;
    if ((desc->flags & DDF_UNSIZED) != 0) {
        void *member = ddf__Load<void *>(field);
        if (member == nullptr)
            return 0;
        // For an fstring, 1 only passes the size test; the bytes are divided by the string length
        // below, where a length of 0 gives -1.
        const int32_t elem = desc->type == DDF_T_FSTRING ? 1 : ddf__ElemSize(desc);
        int32_t bytes = 0;
        if (elem <= 0 || mda__ArraySize((desc->flags & DDF_PTRFIXED) != 0 ? MDA_PLAIN_BLOCK : MDA_ARRAY_BLOCK, member, &bytes))
            return -1;
        if (desc->type == DDF_T_FSTRING) {
            const int32_t length = ddf__ElemSize(desc);
            return length > 0 ? bytes / length : -1;
        }
        return bytes / elem;
    }
    // Terms 5 and 20 of an fstring count 5 strings; a lone length term leaves the count at 1.
    const int terms = desc->type == DDF_T_FSTRING ? desc->ndims - 1 : desc->ndims;
    int64_t count = 1;
    for (int i = 0; i < terms; ++i) {
        int64_t v = 0;
        if (ddf__TermValue(desc->dims[i].a, desc->dims[i].b, desc->dims[i].op, &v) || v < 0)
            return -1;
        count *= v;
        if (count > INT32_MAX)
            return -1;
    }
    return static_cast<int32_t>(count);
}
