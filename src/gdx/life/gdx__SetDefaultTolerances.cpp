// gdx__SetDefaultTolerances - writes the 17 tolerance defaults into the record.
#include "gdx_private.h"

void gdx__SetDefaultTolerances()
{
    if (!gdx_Tolerances)
        return;
    for (const gdx__TolDefault &t : gdx__TolDefaults)
        gdx_Tolerances->*t.field = t.value;
}
