// mda_ReallocArray - a new shape for an array block, extents as trailing arguments.
#include <cstdarg>

#include "mda_mem_private.h"
#include "mpm.h"

int mda_ReallocArray(int flags, void *owner, void *array, int32_t elem_size, void **new_array, int ndims, ...)
{
    int32_t extents[4] = {0, 0, 0, 0};
    if (ndims >= 1 && ndims <= 4) {
        va_list args;
        va_start(args, ndims);
        for (int i = 0; i < ndims; ++i)
            extents[i] = va_arg(args, int);
        va_end(args);
    }
    return mda__ReallocArrayBlock(flags, owner, array, elem_size, ndims, extents, new_array);
}
