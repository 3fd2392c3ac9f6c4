// gcv__IsoPolyline - a straight iso line built in place as a polyline of one or two points.
#include <cmath>

#include "gcv_private.h"

int gcv__IsoPolyline(int flags, db_ptr origin, const double a[3], const double b[3], int model, void **result)
{
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL), coplanar = gdx__Tol(&gdx_TolRecord::COPLANAR_TOL);
    // Points no further apart than ZERO_TOL give a single point at a, and b is dropped.
    const int n = mth_Distance(3, a, b) > zero ? 2 : 1;
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_POLYLINE), &raw))
        return status;
    // The record is owned from here, so a failed points allocation frees it on return.
    gcv__Record<void> record(raw);
    auto *rec = static_cast<gdx_polyline *>(raw);
    rec->num_of_pnts = n;
    if (const int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * 3 * n), &rec->points))
        return status;
    std::copy(a, a + 3, rec->points[0]);
    if (n == 2)
        std::copy(b, b + 3, rec->points[1]);
    rec->planar = 0;
    rec->closed = 0;
    rec->plane_normal[0] = rec->plane_normal[1] = rec->plane_normal[2] = 0.0;
    // With two points, each z must lie within ZERO_TOL of 0 and the two within COPLANAR_TOL of
    // each other. A single point is tested against COPLANAR_TOL alone.
    rec->xy_planar = static_cast<char>(
        n == 2 ? (std::fabs(a[2]) <= zero && std::fabs(b[2]) <= zero && std::fabs(a[2] - b[2]) <= coplanar)
               : std::fabs(a[2]) <= coplanar);
    return gcv__IsoHandBack(flags, record, origin, result);
}
