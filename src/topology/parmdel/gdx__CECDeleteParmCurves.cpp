// gdx__CECDeleteParmCurves - deletes the parameter curves of every member of a composite
// edge curve on a surface.
#include <vector>

#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

int gdx__CECDeleteParmCurves(int flags, db_ptr surface, db_ptr comp_edge_curve)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, comp_edge_curve, &record))
        return status;
    const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
    std::vector<db_ptr> members;
    for (int i = 0; i < cec->num_of_edge_curves && cec->surf_curves; ++i)
        members.push_back(cec->surf_curves[i].edge_curve);
    if (int status = lock.Release(0, 0, "gdx__CECDeleteParmCurves", 111))
        return status;
    for (db_ptr ec : members)
        if (int status = gdx__ECDeleteParmCurves(flags, surface, ec))
            return status;
    return 0;
}
