// mda_text_private.h - internals of the saved-model text writer and reader.
#pragma once

#include <cstdint>
#include <vector>

#include "mda.h"
#include "mpm.h"

struct otm_Tree;
struct ddf_FieldDesc;

// The selection of the next mda_SaveModel (an otm_Tree of db_ptr ordered by handle), or
// null to write every live entity. mda_SaveEntities sets it for the length of its call;
// mda_SaveModel takes it over at entry and clears it, so that a save started from
// inside a save writes a whole model.
extern otm_Tree *mda__SaveSelection;

// One open struct or union of the field walk: its descriptor and the elements still to
// come (the current one included).
struct mda__StructLevel {
    const ddf_FieldDesc *desc;
    int32_t remaining;
};

// Closes one element of the innermost open struct or union: its level goes after its
// last element. With none open, INTERNAL_ERR (FATAL, naming the function) goes into
// *status and the answer is MDA_WALK_STOP, which ends the walk.
inline int mda__CloseStructLevel(std::vector<mda__StructLevel> &stack, const char *function, int *status)
{
    if (stack.empty()) {
        *status = mpm_IssueMessage(0, MDA_INTERNAL_ERR, MPM_FATAL, function);
        return MDA_WALK_STOP;
    }
    if (--stack.back().remaining <= 0)
        stack.pop_back();
    return 0;
}

// Writer and reader agree on the shape of the text: the longest line the writer fills
// with values before it continues on the next one, and the lead of continuation lines.
constexpr int MDA__SAVE_COLUMNS = 78;
