// gdx__ModelOpened - the open callback of a GDX model: publishes the tolerances.
#include "gdx_private.h"

int gdx__ModelOpened(int /*flags*/, int model)
{
    gdx__PublishTolerances(0, model);
    return 0;
}
