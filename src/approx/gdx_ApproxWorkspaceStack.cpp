// gdx_ApproxWorkspaceStack - the process-wide stack of approximation workspaces.
#include "gdx_approx.h"

gdx_ApproxWorkspace *gdx_ApproxWorkspaceStack = nullptr;
