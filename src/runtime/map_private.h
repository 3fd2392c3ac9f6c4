// map_private.h - process-wide state of the mapping module.
#pragma once

#include <cstdint>
#include "map.h"

struct otm_Tree;

// map_Parameter records by key; null while the module is stopped.
extern otm_Tree *map_ParameterTable;
// Kept for the mapping engine; nothing reads it.
extern int32_t map_DebugLevel;
