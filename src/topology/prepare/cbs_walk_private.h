// cbs_walk_private.h - reads the bounds of a curve-bounded surface and the members of a
// composite edge curve under short locks, for the walks of the preparation code.
#pragma once

#include <vector>

#include "gdx.h"
#include "mda_lock.h"

// The base surface (when surface is given) and the bounds of a curve-bounded surface; a
// failed unlock is reported as ZOX_CLEANUP_ERR naming source and line.
inline int gdx__ReadCBSBounds(db_ptr cbs, db_ptr *surface, std::vector<db_ptr> *bounds, const char *source, int line)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, cbs, &record))
        return status;
    const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
    if (surface)
        *surface = rec->surf;
    bounds->clear();
    if (rec->comp_edge_curve)
        bounds->assign(rec->comp_edge_curve, rec->comp_edge_curve + rec->num_of_bounds);
    return lock.Release(0, 0, source, line);
}

// The {sense, edge curve} entries of a composite edge curve, as gdx__ReadCBSBounds.
inline int gdx__ReadCECMembers(db_ptr cec, std::vector<gdx_surf_curve> *members, const char *source, int line)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, cec, &record))
        return status;
    const auto *rec = static_cast<const gdx_comp_edge_curve *>(record);
    members->clear();
    if (rec->surf_curves)
        members->assign(rec->surf_curves, rec->surf_curves + rec->num_of_edge_curves);
    return lock.Release(0, 0, source, line);
}
