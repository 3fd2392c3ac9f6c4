// zox_CatalogRegistry - the process-wide catalog registry, one slot per module id.
#include "zox.h"

zox_MsgCatalog zox_CatalogRegistry[ZOX_REGISTRY_SLOTS];
