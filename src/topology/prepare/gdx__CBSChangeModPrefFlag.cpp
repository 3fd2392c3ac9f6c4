// gdx__CBSChangeModPrefFlag - sets the preference between model and parameter curves of
// every edge curve of a curve-bounded surface.
#include <vector>

#include "cbs_walk_private.h"
#include "topology_private.h"

// The value is stored as given. After a failure, the edge curves reached before it keep the new
// value.
int gdx__CBSChangeModPrefFlag(int, char value, db_ptr cbs)
{
    constexpr const char *kSource = "gdx__CBSChangeModPrefFlag";
    constexpr int kCleanupLine = 117;
    // Bounds and members are copies, so this walk holds no lock on the surface or a bound while it
    // writes an edge curve.
    std::vector<db_ptr> bounds;
    if (int status = gdx__ReadCBSBounds(cbs, nullptr, &bounds, kSource, kCleanupLine))
        return status;
    std::vector<gdx_surf_curve> members;
    for (db_ptr bound : bounds) {
        if (int status = gdx__ReadCECMembers(bound, &members, kSource, kCleanupLine))
            return status;
        for (const gdx_surf_curve &m : members) {
            void *record = nullptr;
            // One guard per edge curve: it is released before the next is locked, so an edge curve
            // listed twice is simply written twice.
            mda_LockGuard lock;
            if (int status = lock.Lock(MDA_LOCK_WRITE, m.edge_curve, &record))
                return status;
            static_cast<gdx_edge_curve *>(record)->mod_pref_flag = value;
            if (int status = lock.Release(0, MDA_UNLOCK_MODIFIED, kSource, kCleanupLine))
                return status;
        }
    }
    return 0;
}
