// gcv__IsoArc - a circular iso line built in place as an arc placed by its frame.
#include "gcv_private.h"

int gcv__IsoArc(int flags, db_ptr origin, const double x[3], const double y[3], const double z[3],
                const double centre[3], double radius, double a0, double a1, int model, void **result)
{
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_ARC), &raw))
        return status;
    gcv__Record<void> record(raw);
    auto *rec = static_cast<gdx_arc *>(raw);
    rec->center[0] = rec->center[1] = 0.0;
    rec->z_depth = 0.0;
    rec->radius = radius;
    rec->start_angle = a0;
    rec->end_angle = a1;
    rec->matrix = nullptr;
    // [R | t]: the frame's axes as the columns of R, the centre as t.
    mth_Matrix34 m;
    for (int r = 0; r < 3; ++r) {
        m.m[4 * r] = x[r];
        m.m[4 * r + 1] = y[r];
        m.m[4 * r + 2] = z[r];
        m.m[4 * r + 3] = centre[r];
    }
    if (!gdx__MatrixEqual(0, &m, &gdx_IdentityTransform)) {
        if (const int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof m), &rec->matrix))
            return status;
        *rec->matrix = m;
    }
    return gcv__IsoHandBack(flags, record, origin, result);
}
