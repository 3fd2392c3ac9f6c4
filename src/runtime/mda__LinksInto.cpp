// mda__LinksInto - does a link word of a chain point into a byte range?
#include <functional>

#include "mda_mem_private.h"

bool mda__LinksInto(const MBlock *head, const char *lo, const char *hi)
{
    std::less<const char *> before; // a total order, whatever the pointers' origin
    for (const MBlock *b = head; b != nullptr; b = b->next) {
        const char *l = reinterpret_cast<const char *>(b->link);
        if (l != nullptr && !before(l, lo) && before(l, hi))
            return true;
    }
    return false;
}
