// eam.h - descriptor lists: an olm list that carries a copy of its owner's descriptor
// and starts with one element.
#pragma once

#include <cstdint>
#include "olm.h"

constexpr int32_t EAM_MODULE_ID = 6;
constexpr int32_t EAM_NULLPOINTER = 0x60001;
constexpr int32_t EAM_NOMEMORY = 0x60002;
constexpr int32_t EAM_INVALIDSIZE = 0x60003;

struct eam_Desc {
    int32_t id;           // kept, not interpreted
    int32_t element_size; // not 0
    int (*callback)();    // kept for the owner, never called; must not be null
    const void *initial;  // the initial element; must not be null
};

olm_List *eam_Create(int flags, const eam_Desc *desc);
int eam_Free(int flags, olm_List *list);
int eam_Register(int flags);
