// gdx__ApproxOffsetLines.h - the frame that the iso-line nets of offset surfaces share:
// line positions and the drawing of a net line by line.
#pragma once

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"

// The i-th of k lines at the normalised parameter i / (k - 1), the last exactly 1 (a
// single line sits at 0).
inline double gdx__OffsetLinePosition(int i, int k)
{
    return k > 1 ? gdx__IsoStep(0.0, 1.0, i, k) : 0.0;
}

// u_mesh_curves lines of constant u, then v_mesh_curves lines of constant v, each drawn
// by line(direction, position) as a chain of its own (chain_start at num_points before
// each, the chain closed after it); chain_start is back at its entry value afterwards.
// The first failure is returned, the lines drawn so far kept.
template <class Line> int gdx__ApproxOffsetNetLines(const Line &line)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (ws == nullptr)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    gdx__ChainStartGuard keeper(ws, false);
    const int counts[2] = {ws->u_mesh_curves, ws->v_mesh_curves};
    for (int direction = 0; direction < 2; ++direction)
        for (int i = 0; i < counts[direction]; ++i) {
            ws->chain_start = ws->num_points;
            if (int status = line(direction, gdx__OffsetLinePosition(i, counts[direction])))
                return status;
            if (int status = gdx__ApproxEndChain())
                return status;
        }
    return 0;
}
