// mda__FreeChain - frees an entity's memory chain.
#include "mda_private.h"

void mda__FreeChain(void *record)
{
    if (record)
        mda_FreeMem(0, record);
}
