// zox__NoTerminate - a module stop that does nothing; it holds a place in the
// shut-down order.
#include "zox_private.h"

int zox__NoTerminate(int /*flags*/)
{
    return 0;
}
