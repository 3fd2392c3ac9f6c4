// gdx__ApproxAddPair - appends an index pair to the strip being written.
#include "gdx_approx_private.h"

int gdx__ApproxAddPair(int first, int second)
{
    if (const int status = gdx__ApproxEnsurePairs(1))
        return status;
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    ws->pairs[ws->num_pairs].first = first;
    ws->pairs[ws->num_pairs].second = second;
    ++ws->num_pairs;
    return 0;
}
