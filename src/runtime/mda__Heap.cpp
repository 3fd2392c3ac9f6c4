// mda__Heap - the heap calls behind the memory blocks.
#include <cstdlib>

#include "mda_mem_private.h"

void *(*mda__HeapAlloc)(std::size_t bytes) = std::malloc;
void (*mda__HeapFree)(void *memory) = std::free;
