// gdx_CBSReplaceSurf - a curve-bounded surface and the edge curves of its bounds refer
// to a new base surface in place of the old one.
#include <algorithm>
#include <vector>

#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx_CBSReplaceSurf";
constexpr int kCleanupLine = 118;

// The distinct edge curves of the bounds, in the order they first appear.
int edge_curves(db_ptr cbs, std::vector<db_ptr> &out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, cbs, &record))
        return status;
    const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
    std::vector<db_ptr> bounds(rec->comp_edge_curve, rec->comp_edge_curve + (rec->comp_edge_curve ? rec->num_of_bounds : 0));
    if (int status = lock.Release(0, 0, kSource, kCleanupLine))
        return status;
    for (db_ptr bound : bounds) {
        if (int status = lock.Lock(0, bound, &record))
            return status;
        const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
        for (int i = 0; i < cec->num_of_edge_curves && cec->surf_curves; ++i) {
            const db_ptr ec = cec->surf_curves[i].edge_curve;
            if (std::find(out.begin(), out.end(), ec) == out.end())
                out.push_back(ec);
        }
        if (int status = lock.Release(0, 0, kSource, kCleanupLine))
            return status;
    }
    return 0;
}

// How many entries of the edge curve name the surface.
int uses_of(db_ptr edge_curve, db_ptr surface, int *uses)
{
    *uses = 0;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, edge_curve, &record))
        return status;
    const auto *ec = static_cast<const gdx_edge_curve *>(record);
    for (int i = 0; i < ec->num_faces && ec->faces; ++i)
        if (ec->faces[i].surf == surface)
            ++*uses;
    return lock.Release(0, 0, kSource, kCleanupLine);
}
} // namespace

int gdx_CBSReplaceSurf(int, db_ptr cbs, db_ptr old_surface, db_ptr new_surface)
{
    std::vector<db_ptr> members;
    if (int status = edge_curves(cbs, members))
        return status;
    if (int status = mda_ReplaceChildPtr(0, 1, &cbs, old_surface, new_surface))
        return status;
    // Each edge curve once, every entry on the old surface switched (a seam edge curve has
    // two); one without any reference to it is refused by the switch itself.
    for (db_ptr ec : members) {
        int uses = 0;
        if (int status = uses_of(ec, old_surface, &uses))
            return status;
        for (int k = 0; k < std::max(uses, 1); ++k)
            if (int status = mda_ReplaceChildPtr(0, 1, &ec, old_surface, new_surface))
                return status;
    }
    return 0;
}
