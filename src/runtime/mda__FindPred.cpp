// mda__FindPred - predecessor of a block in a chain.
#include "mda_mem_private.h"

MBlock *mda__FindPred(MBlock *head, const MBlock *block)
{
    for (MBlock *b = head; b != nullptr; b = b->next)
        if (b->next == block)
            return b;
    return nullptr;
}
