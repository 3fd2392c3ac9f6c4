// gdx_CBSDeleteParmCurves - deletes the parameter curves that the edge curves of every
// bound of a curve-bounded surface hold on its base surface.
#include <vector>

#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

int gdx_CBSDeleteParmCurves(int flags, db_ptr cbs)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, cbs, &record))
        return status;
    const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
    const db_ptr surface = rec->surf;
    std::vector<db_ptr> bounds;
    for (int i = 0; i < rec->num_of_bounds && rec->comp_edge_curve; ++i)
        bounds.push_back(rec->comp_edge_curve[i]);
    if (int status = lock.Release(0, 0, "gdx_CBSDeleteParmCurves", 105))
        return status;
    for (db_ptr bound : bounds)
        if (int status = gdx__CECDeleteParmCurves(flags, surface, bound))
            return status;
    return 0;
}
