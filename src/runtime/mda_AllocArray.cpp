// mda_AllocArray - an array block of 2 to 4 dimensions, extents as trailing arguments.
#include <cstdarg>

#include "mda_mem_private.h"
#include "mpm.h"

int mda_AllocArray(int flags, void *owner, int32_t elem_size, void **array, int ndims, ...)
{
    int32_t extents[4] = {0, 0, 0, 0};
    if (ndims >= 1 && ndims <= 4) {
        va_list args;
        va_start(args, ndims);
        for (int i = 0; i < ndims; ++i)
            extents[i] = va_arg(args, int);
        va_end(args);
    }
    return mda__AllocArrayBlock(flags, owner, elem_size, ndims, extents, array);
}
