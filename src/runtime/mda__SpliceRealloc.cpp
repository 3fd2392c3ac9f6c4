// mda__SpliceRealloc - put a reallocated block in its predecessor's place.
#include <functional>

#include "mda_mem_private.h"

int mda__SpliceRealloc(MBlock *owner, void *old_user, MBlock *old_block, void *new_user, MBlock *new_block)
{
    MBlock *head = new_block;
    if (owner != nullptr && owner != old_block) {
        head = owner;
        if (MBlock *pred = mda__FindPred(owner, old_block)) {
            pred->next = new_block;
            // The variable that the chain names for the old block now holds the new one.
            if (pred->link != nullptr && *pred->link == old_user)
                *pred->link = new_user;
        }
    }
    new_block->next = old_block->next;
    new_block->link = old_block->link;

    char *lo = static_cast<char *>(old_user);
    char *hi = lo + mda__UserBytes(old_block);
    std::less<const char *> before;
    for (MBlock *b = head; b != nullptr; b = b->next) {
        char *l = reinterpret_cast<char *>(b->link);
        if (l != nullptr && !before(l, lo) && before(l, hi))
            b->link = reinterpret_cast<void **>(static_cast<char *>(new_user) + (l - lo));
    }
    return 0;
}
