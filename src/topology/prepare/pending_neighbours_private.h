// pending_neighbours_private.h - the loop-closing services that the preparation calls,
// until their own declarations arrive in topology_private.h.
#pragma once

#include "gdx.h"

int gdx__CBSCloseParmLoops(int flags, db_ptr cbs, double tol, db_ptr **pieces, int *count);
int gdx__CBSMaxParmLoopGap(int flags, db_ptr cbs, double limit, double model_tol, double *gap, int *status);
