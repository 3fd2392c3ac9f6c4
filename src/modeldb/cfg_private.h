// cfg_private.h - process-wide state and helpers of the configuration shut-down.
#pragma once

#include <cstdint>
#include "cfg.h"

struct olm_List;

// int32 numbers of the configuration models left open; null when there are none.
extern olm_List *cfg_ModelList;

// Unlocks the entities that a configuration model keeps locked and deletes their tree:
// the model's user data is an otm_Tree whose records start with the entity's handle.
int cfg__ReleaseModel(int flags, int model);
// Prints the code's message at once, without a header, discarding the pending
// messages; returns the code, or CFG_NO_CODE for code 0.
int cfg__SyntaxError(int flags, int32_t code, ...);
