// ddf__UnionArm - the arm of a union that a tag picks.
#include "ddf_private.h"

// Arms differ in length, so they are stepped over one by one from the first; a tag that matches
// none checks them all.
int ddf__UnionArm(const ddf_FieldDesc *u, const ddf_FieldDesc *endstruct, int tag, const ddf_FieldDesc **arm,
                  const ddf_FieldDesc **arm_end)
{
    *arm = *arm_end = nullptr;
    const ddf_FieldDesc *at = u + 1;
    for (int t = 1; at < endstruct; ++t) {
        if (at->type == DDF_T_STRUCT && at->span < 1)
            return -1;
        // A struct arm with span 3 takes four descriptors, so the next arm starts at at + 4.
        const ddf_FieldDesc *next = at + (at->type == DDF_T_STRUCT ? at->span + 1 : 1);
        if (next > endstruct)
            return -1;
        if (t == tag) {
            *arm = at;
            *arm_end = next;
            return 0;
        }
        at = next;
    }
    return 0;
}
