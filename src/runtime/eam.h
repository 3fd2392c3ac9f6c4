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

// A list of element_size records, 10 nodes per block, holding a copy of the initial
// element at its head and a heap copy of the descriptor in its user word. Null (and a
// message) on failure.
olm_List *eam_Create(int flags, const eam_Desc *desc);
// Frees the descriptor copy and the list; a null list is accepted.
int eam_Free(int flags, olm_List *list);
// Registers the descriptor lists' catalog.
int eam_Register(int flags);

struct zox_MsgCatalog;
extern const zox_MsgCatalog eam_Catalog;
