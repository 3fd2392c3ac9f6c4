// gdx__CBSImproveModelCECCont - the loops of a curve-bounded surface tested and rebuilt
// as running model-space chains.
#include "topology_private.h"

int gdx__CBSImproveModelCECCont(int flags, db_ptr *cbs, int *all_closed)
{
    return gdx__CBSImproveCECCont(flags, cbs, GDX_IMPROVE_MODEL, all_closed);
}
