// mpm__SplitCode - resolve a code to its registered catalog and message number.
#include "mpm_private.h"

const zox_MsgCatalog *mpm__SplitCode(mpm_MsgCode code, int *number)
{
    // Module and number are the two signed 16-bit halves of the code.
    const int module = static_cast<int16_t>(static_cast<uint32_t>(code) >> 16);
    const int n = static_cast<int16_t>(static_cast<uint32_t>(code) & 0xFFFF);
    if (number)
        *number = n;
    if (module < 0 || module >= ZOX_REGISTRY_SLOTS)
        return nullptr;
    const zox_MsgCatalog *catalog = &zox_CatalogRegistry[module];
    if (catalog->count <= 0 || n < 1 || n > catalog->count || !catalog->names)
        return nullptr;
    return catalog;
}
