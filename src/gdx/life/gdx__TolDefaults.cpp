// gdx__TolDefaults - the tolerances, their names and defaults in field order; the heap
// hooks of the module.
#include <cstdlib>

#include "gdx_private.h"

#define GDX__TOL_ENTRY(name, value) {#name, &gdx_TolRecord::name, GDX_DEFAULT_##name},
const gdx__TolDefault gdx__TolDefaults[GDX_NUM_TOLERANCES] = {GDX_TOLERANCES(GDX__TOL_ENTRY)};
#undef GDX__TOL_ENTRY

void *(*gdx__HeapAlloc)(std::size_t bytes) = std::malloc;
void *(*gdx__HeapRealloc)(void *block, std::size_t bytes) = std::realloc;
