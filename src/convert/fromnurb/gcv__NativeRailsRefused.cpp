// gcv__NativeRailsRefused - the refusal of native generatrix and rail curves.
#include "gcv_private.h"

int gcv__NativeRailsRefused(int flags)
{
    return (flags & GDX_CONV_NATIVE_RAILS) ? mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR) : 0;
}
