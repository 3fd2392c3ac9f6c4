// gdx__CECGenerateParmCurves - parameter curves on a surface for every edge curve of one
// bound of a curve-bounded surface.
#include <vector>

#include "cbs_walk_private.h"
#include "pending_neighbours_private.h"
#include "topology_private.h"

int gdx__CECGenerateParmCurves(int flags, db_ptr surface, double tol, int limit, int degree, db_ptr comp_edge_curve)
{
    std::vector<gdx_surf_curve> members;
    if (int status = gdx__ReadCECMembers(comp_edge_curve, &members, "gdx__CECGenerateParmCurves", 139))
        return status;
    for (const gdx_surf_curve &m : members)
        if (int status = gdx__ECGenerateParmCurve(flags, surface, m.sense, 1, tol, limit, degree, m.edge_curve))
            return status;
    return 0;
}
