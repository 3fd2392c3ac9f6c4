// ddf__FieldDims - the extents of a field's dimension terms.
#include <cstdint>

#include "ddf_private.h"
#include "mda_mem.h"

// Takes the member pointer itself, whereas ddf__FieldCount loads it from the field. On failure
// *ndims stays 0, though extents may be partly written.
int ddf__FieldDims(const ddf_FieldDesc *desc, void *member, int32_t extents[4], int *ndims)
{
    *ndims = 0;
    if (desc->ndims > 4)
        return -1;
    int n = 0;
    for (int i = 0; i < desc->ndims; ++i) {
        const ddf_DimTerm &t = desc->dims[i];
        // Skipped terms leave no gap, so *ndims can be less than desc->ndims.
        if (t.op < DDF_OP_VALUE || t.op > DDF_OP_DIV)
            continue;
        int64_t v = 0;
        if (ddf__TermValue(t.a, t.b, t.op, &v) || v < 0 || v > INT32_MAX)
            return -1;
        extents[n++] = static_cast<int32_t>(v);
    }
    if ((desc->flags & DDF_UNSIZED) != 0 && n >= 1) {
        // The first term was still evaluated above, so a bad one fails even though its value is
        // dropped here.
        extents[0] = 0;
        if (member != nullptr) {
            int64_t others = 1;
            for (int i = 1; i < n; ++i)
                others *= extents[i];
            // An fstring's last extent is its length: its elements are single bytes.
            const int32_t elem = desc->type == DDF_T_FSTRING ? 1 : ddf__ElemSize(desc);
            int32_t bytes = 0;
            if (elem <= 0 ||
                mda__ArraySize((desc->flags & DDF_PTRFIXED) != 0 ? MDA_PLAIN_BLOCK : MDA_ARRAY_BLOCK, member, &bytes))
                return -1;
            // 240 bytes of doubles with another extent of 3 give 240 / 3 / 8 = 10; a zero extent
            // gives 0 instead of a division by zero.
            extents[0] = others > 0 && others <= INT32_MAX ? static_cast<int32_t>(bytes / others / elem) : 0;
        }
    }
    *ndims = n;
    return 0;
}
