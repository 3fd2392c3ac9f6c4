// gdx__CBSImproveParmCECCont - the loops of a curve-bounded surface tested and rebuilt
// as running parameter-space chains.
#include "topology_private.h"

int gdx__CBSImproveParmCECCont(int flags, db_ptr *cbs, int *all_closed)
{
    return gdx__CBSImproveCECCont(flags, cbs, GDX_IMPROVE_PARM, all_closed);
}
