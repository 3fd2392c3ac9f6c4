// mda_text_private.h - internals of the saved-model text writer and reader.
#pragma once

#include <cstdint>

#include "mda.h"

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

// Writer and reader agree on the shape of the text: the longest line the writer fills
// with values before it continues on the next one, and the lead of continuation lines.
constexpr int MDA__SAVE_COLUMNS = 78;
