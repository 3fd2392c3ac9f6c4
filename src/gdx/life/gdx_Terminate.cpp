// gdx_Terminate - counts one GDX user less; the last one releases what gdx_Init took and
// pops the approximation workspaces still open.
#include "gdx_approx.h"
#include "gdx_private.h"

int gdx_Terminate(int /*flags*/)
{
    if (!gdx_Tolerances)
        return 0;
    if (--gdx_Tolerances->use_count != 0)
        return 0;

    gdx__ReleaseWorkspaces();

    if (gdx_ApproxWorkspaceStack) {
        // Printed at once; the messages still pending are printed with it rather than
        // dropped, so that nothing said before the stop is lost.
        mpm_PrintMessage(MPM_FLUSH_ALL, GDX_APPROXNOTFREED, MPM_WARNING);
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
    }
    return 0;
}
