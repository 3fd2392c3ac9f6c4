// zox_RegisterCatalog - copy a catalog descriptor into the registry slot of its id.
#include "mpm.h"
#include "zox.h"

int zox_RegisterCatalog(const zox_MsgCatalog *catalog)
{
    // A descriptor that could not be resolved safely is refused: a null descriptor, an
    // id outside the registry, a negative count, or messages without tag, texts or names.
    if (!catalog || catalog->id < 0 || catalog->id >= ZOX_REGISTRY_SLOTS || catalog->count < 0 ||
        (catalog->count > 0 && (!catalog->tag || !catalog->texts || !catalog->names)))
        return mpm_IssueMessage(0, MPM__INVALIDMESSAGE, MPM_ERROR);
    zox_CatalogRegistry[catalog->id] = *catalog;
    return 0;
}
