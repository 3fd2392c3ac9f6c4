// pending_neighbours_private.h - the edge-curve and loop-closing services that the
// preparation calls, until their own declarations arrive in topology_private.h.
#pragma once

#include "gdx.h"

int gdx__ECGenerateParmCurve(int flags, db_ptr surface, char sense, int loop_sense, double tol, int limit, int degree,
                             db_ptr edge_curve);
int gdx__ECSplitCCParmCurves(int flags, db_ptr edge_curve, int *count, db_ptr **new_edge_curves);
int gdx__CECAddEC(int flags, db_ptr comp_edge_curve, db_ptr edge_curve, char sense, int index);
int gdx__CBSCloseParmLoops(int flags, db_ptr cbs, double tol, db_ptr **pieces, int *count);
int gdx__CBSMaxParmLoopGap(int flags, db_ptr cbs, double limit, double model_tol, double *gap, int *status);
