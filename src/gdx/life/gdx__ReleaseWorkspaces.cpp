// gdx__ReleaseWorkspaces - frees the derivative workspaces and the tolerance record of
// the module and clears their pointers.
#include <cstdlib>

#include "gdx_private.h"

void gdx__ReleaseWorkspaces()
{
    std::free(gdx_DerivWorkA);
    std::free(gdx_DerivWorkB);
    std::free(gdx_DerivWorkC);
    std::free(gdx_OffsetDerivWork);
    std::free(gdx_Tolerances);
    gdx_DerivWorkA = gdx_DerivWorkB = gdx_DerivWorkC = gdx_OffsetDerivWork = nullptr;
    gdx_Tolerances = nullptr;
}
