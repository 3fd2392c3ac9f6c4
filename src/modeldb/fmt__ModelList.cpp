// fmt__ModelList - the %<ModelList> extension: the entity counts of the current model.
#include <cstdarg>

#include "ddf.h"
#include "fmt.h"
#include "mda_private.h"

// FMT ENTITYHEADER, one FMT ENTITYCOUNT for every entity type of the current model's
// data definition that has live entities (its entity name and count, in the
// definition's type order), then FMT ENTITYTOTAL with their sum; FMT NOMODEL when no
// model is current.
int fmt__ModelList(int /*flags*/, fmt_Directive *directive, va_list * /*args*/)
{
    mda_ModelInfo info;
    if (mda_CurrentModel == 0 || mda_GetModelInfo(mda_CurrentModel, &info) != 0)
        return fmt__Append(directive, FMT_NOMODEL);
    if (const int status = fmt__Append(directive, FMT_ENTITYHEADER))
        return status;
    int total = 0;
    const DDF *ddf = info.ddf;
    const mda_TypeLists *lists = info.type_lists;
    if (ddf && lists) {
        for (int index = 0; index < ddf->num_types && index < lists->num_types; ++index) {
            const int count = lists->count[index];
            if (count <= 0)
                continue;
            const char *name = ddf->ent_names && ddf->ent_names[index] ? ddf->ent_names[index] : "";
            if (const int status = fmt__Append(directive, FMT_ENTITYCOUNT, name, count))
                return status;
            total += count;
        }
    }
    return fmt__Append(directive, FMT_ENTITYTOTAL, total);
}
