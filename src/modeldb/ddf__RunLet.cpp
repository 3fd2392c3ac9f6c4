// ddf__RunLet - run a let program.
#include <cstdint>

#include "ddf_private.h"

// Each result reaches its slot before the next instruction is evaluated, so later ones can use it.
// A failure leaves let_field unchanged but keeps the slots already written.
int ddf__RunLet(const ddf_LetInstr *first, const ddf_LetInstr *end, void *let_field)
{
    int64_t last = 0;
    for (const ddf_LetInstr *p = first;; ++p) {
        if (p < first || p >= end)
            return -1; // no end instruction inside the table
        if (p->op == DDF_OP_END)
            break;
        int64_t v = 0;
        if (ddf__TermValue(p->a, p->b, p->op, &v) || v < INT32_MIN || v > INT32_MAX)
            return -1;
        // Destinations are negated slot numbers: -3 writes slot 3, while 0 and -64 are refused.
        if (p->dest >= 0 || -p->dest >= DDF_MAX_SLOTS)
            return -1;
        ddf_CountSlots[-p->dest] = static_cast<int32_t>(v);
        last = v;
    }
    ddf__Store<int32_t>(let_field, static_cast<int32_t>(last));
    return 0;
}
