// gdx.h - the geometry entities: the GDX module's life cycle, tolerances and
// approximation workspaces, the entity records of the "gdx" data definition, and the
// geometry functions on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include "mda.h"
#include "mpm.h"

constexpr int32_t GDX_MODULE_ID = 14;

// ---- entity records of the "gdx" definition ----

// ---- module life cycle, catalog codes, tolerances, model type ----

// ---- approximation workspaces ----
