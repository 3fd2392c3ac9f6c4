// otm__HeapAlloc - the heap behind the trees' records and nodes.
#include <cstdlib>

#include "otm_private.h"

namespace {
void *otm__Zeroed(std::size_t bytes) { return std::calloc(1, bytes); }
} // namespace

void *(*otm__HeapAlloc)(std::size_t bytes) = otm__Zeroed;
