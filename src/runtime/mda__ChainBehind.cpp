// mda__ChainBehind - insert a block directly behind its owner.
#include "mda_mem_private.h"

void mda__ChainBehind(MBlock *owner, MBlock *block, void **var)
{
    block->link = owner->link;
    block->next = owner->next;
    owner->link = var;
    owner->next = block;
    block->flags = static_cast<uint8_t>(block->flags & ~MDA_INDEPENDENT);
}
