// mda__DbgIndexSuffix - the index suffix of one array element in the dumps and the
// editor: one "[k]" per dimension of the field, in row-major order.
#include <cstdio>

#include "ddf_private.h"
#include "mda_dbg_private.h"

void mda__DbgIndexSuffix(const ddf_FieldDesc *desc, void *field, int32_t count, int32_t i, char *out,
                         std::size_t size)
{
    out[0] = '\0';
    if (!desc || !(desc->flags & DDF_ARRAY) || size == 0)
        return;
    int32_t extents[4] = {0, 0, 0, 0};
    int ndims = 0;
    void *member = nullptr;
    if (field && (desc->flags & (DDF_PTRFIXED | DDF_VARIABLE)))
        member = ddf__Load<void *>(field);
    if (ddf__FieldDims(desc, member, extents, &ndims) != 0)
        ndims = 0;
    if (desc->type == DDF_T_FSTRING && ndims > 0)
        --ndims; // the last extent is the string length
    int64_t product = 1;
    for (int k = 0; k < ndims; ++k)
        product *= extents[k];
    if (ndims <= 1 || product != count) {
        std::snprintf(out, size, "[%ld]", static_cast<long>(i));
        return;
    }
    int32_t index[4] = {0, 0, 0, 0};
    int32_t rest = i;
    for (int k = ndims - 1; k >= 0; --k) {
        index[k] = rest % extents[k];
        rest /= extents[k];
    }
    std::size_t used = 0;
    for (int k = 0; k < ndims && used < size; ++k) {
        const int wrote = std::snprintf(out + used, size - used, "[%ld]", static_cast<long>(index[k]));
        if (wrote < 0)
            break;
        used += static_cast<std::size_t>(wrote);
    }
}
