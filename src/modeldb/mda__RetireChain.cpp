// mda__RetireChain - keeps the chain of an entity that was deleted while still locked
// and whose number is taken again, until the model closes: its holders may still read it.
#include <cstdlib>

#include "mda_private.h"

void mda__RetireChain(mda_Model *m, void *record)
{
    if (!record)
        return;
    if (m->retired_count == m->retired_capacity) {
        const int32_t capacity = m->retired_capacity ? m->retired_capacity * 2 : 8;
        auto *grown = static_cast<void **>(std::realloc(m->retired, static_cast<size_t>(capacity) * sizeof(void *)));
        if (!grown)
            return; // kept by nobody: a leak rather than memory freed under a holder
        m->retired = grown;
        m->retired_capacity = capacity;
    }
    m->retired[m->retired_count++] = record;
}
