// osm_Register - register the OSM catalog.
#include "zox.h"

int osm_Register(int /*flags*/)
{
    return zox_RegisterCatalog(&osm_Catalog);
}
