// gdx__ModelClosing - the close callback of a GDX model: nothing to release.
#include "gdx_private.h"

int gdx__ModelClosing(int /*flags*/, int /*model*/)
{
    return 0;
}
