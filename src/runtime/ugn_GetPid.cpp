// ugn_GetPid.cpp - the process id.
#include "ugn.h"

#include "plt.h"

int ugn_GetPid()
{
    return plt_GetPid();
}
