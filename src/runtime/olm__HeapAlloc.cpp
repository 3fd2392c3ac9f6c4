// olm__HeapAlloc - the heap behind the lists' records and node blocks.
#include <cstdlib>

#include "olm_private.h"

namespace {
void *olm__Zeroed(std::size_t bytes) { return std::calloc(1, bytes); }
} // namespace

void *(*olm__HeapAlloc)(std::size_t bytes) = olm__Zeroed;
