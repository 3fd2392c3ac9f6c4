// ddf__TermValue - evaluate one dimension term or let instruction.
#include "ddf_private.h"

namespace {
// Zero and up is a literal; -3 reads slot 3. Slot 0 can't be named, as 0 is itself a literal.
bool operand(int16_t x, int64_t *value)
{
    if (x >= 0) {
        *value = x;
        return true;
    }
    if (-x >= DDF_MAX_SLOTS)
        return false;
    *value = ddf_CountSlots[-x];
    return true;
}
} // namespace

int ddf__TermValue(int16_t a, int16_t b, uint16_t op, int64_t *value)
{
    int64_t va = 0, vb = 0;
    if (!operand(a, &va))
        return -1;
    // VALUE ignores b, so an out-of-range slot there does no harm.
    if (op != DDF_OP_VALUE && !operand(b, &vb))
        return -1;
    switch (op) {
    case DDF_OP_VALUE: *value = va; return 0;
    case DDF_OP_ADD: *value = va + vb; return 0;
    case DDF_OP_SUB: *value = va - vb; return 0;
    case DDF_OP_MUL: *value = va * vb; return 0; // both within 32 bits: no overflow in 64
    case DDF_OP_DIV:
        // Division truncates toward zero, so -7 / 2 gives -3.
        if (vb == 0)
            return -1;
        *value = va / vb;
        return 0;
    default: return -1;
    }
}
