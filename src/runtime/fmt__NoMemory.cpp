// fmt__NoMemory - report an allocation failure of the formatter.
#include "fmt_private.h"
#include "zox.h"

// The formatter issues no messages of its own; the message system's memory handler is
// told (key EXC_MEMORY, code 0).
void fmt__NoMemory()
{
    mpm__CallHandler(0, ZOX_EXC_MEMORY, 0);
}
