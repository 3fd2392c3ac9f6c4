// gcv__NewAnalyticRecord - a new analytic surface record with its placement set.
#include "gcv_private.h"

int gcv__NewAnalyticRecord(int model, int type, const double centre[3], const double axis[3], const double ref[3],
                           gcv__Record<void> &record)
{
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(type), &raw))
        return status;
    record.reset(raw);
    // Plane, cylinder, cone, sphere and torus all begin with center, axis_vec, ref_vec.
    auto *rec = static_cast<gdx_sphere *>(raw);
    std::copy(centre, centre + 3, rec->center);
    std::copy(axis, axis + 3, rec->axis_vec);
    std::copy(ref, ref + 3, rec->ref_vec);
    return 0;
}
