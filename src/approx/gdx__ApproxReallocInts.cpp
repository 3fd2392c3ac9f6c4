// gdx__ApproxReallocInts - grows an index array of the current workspace (chain or strip
// ends) to a wanted number of entries.
#include "gdx_approx_private.h"
#include "gdx_private.h"

int gdx__ApproxReallocInts(int32_t **array, int32_t *cap, int64_t want)
{
    if (want <= *cap && *array)
        return 0;
    if (want > GDX_APPROX_MAX_COUNT)
        return GDX_NOMEMORY;
    const int64_t entries = want > 0 ? want : 1;
    void *block = gdx__HeapRealloc(*array, static_cast<std::size_t>(entries) * sizeof(int32_t));
    if (!block)
        return GDX_NOMEMORY;
    *array = static_cast<int32_t *>(block);
    *cap = static_cast<int32_t>(entries);
    return 0;
}
