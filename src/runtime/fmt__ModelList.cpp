// fmt__ModelList - the %<ModelList> extension: the entity counts of the current model.
#include <cstdarg>

#include "fmt_private.h"

// To come with the model database: when a model is current, FMT ENTITYHEADER, then
// for each entity type of the model's data definition, in the definition's type
// order, with a live count above 0, FMT ENTITYCOUNT with the type's entity name (e.g.
// "gdx_nurb_curve") and its count, then FMT ENTITYTOTAL with the sum of the counts.
// Until then there is never a current model.
int fmt__ModelList(int /*flags*/, fmt_Directive *directive, va_list * /*args*/)
{
    return fmt__Append(directive, FMT_NOMODEL);
}
