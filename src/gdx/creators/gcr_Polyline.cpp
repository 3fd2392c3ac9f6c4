// gcr_Polyline - creates a polyline from a block of points, with its planar and closed
// flags.
#include <cmath>

#include "gcr_private.h"
#include "mth.h"

namespace {
// Takes over a block of xyz points, chains it to a new GDX_POLYLINE record and derives the planar,
// xy_planar and closed flags from it. The block is registered in owned before the first test, so
// each failure leaves through owned.Fail.
constexpr const char *kName = "gcr_Polyline";
} // namespace

int gcr_Polyline(int flags, db_ptr source, int n, double *points, int model, db_ptr *out)
{
    gcr__Owned owned(kName);
    owned.blocks[0] = points;
    if (out == nullptr || points == nullptr)
        return owned.Fail(gcr__Refuse(GCR_NULL_MEMPTR), __LINE__);
    *out = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS))
        if (const int rc = gcr__CheckModel(model))
            return owned.Fail(rc, __LINE__);
    // The count is checked whatever the flags: the flags below read the first points.
    if (n <= 0 || n > INT32_MAX / 24)
        return owned.Fail(gcr__Refuse(GCR_POLY_NUM_OF_PNTS), __LINE__);
    if (!(flags & GCR_SKIP_CHECKS)) {
        // A point is three doubles, 24 bytes, so 5 points need a block of at least 120 bytes.
        if (const int rc = gcr__CheckBlock(points, int64_t(n) * 24))
            return owned.Fail(rc, __LINE__);
        if (const int rc = gcr__CheckFinite(int64_t(n) * 3, points))
            return owned.Fail(rc, __LINE__);
    }

    if (const int rc = gcr__AllocRecord(owned, model, GDX_POLYLINE))
        return owned.Fail(rc, __LINE__);
    auto *rec = static_cast<gdx_polyline *>(owned.record);
    if (const int rc = owned.Chain(0, &rec->points))
        return owned.Fail(rc, __LINE__);
    rec->num_of_pnts = n;

    const gdx_TolRecord &tol = gcr__Tol();
    const double(*p)[3] = rec->points;
    // One or two points define no plane, so only xy_planar is worked out. The second z is compared
    // with the first, not with zero: at a tolerance of 0.001, heights 0.0008 and 0.0015 pass. The
    // n < 2 test keeps p[1] from being read for a single point.
    if (n < 3) {
        rec->planar = 0;
        rec->closed = 0;
        rec->plane_normal[0] = rec->plane_normal[1] = rec->plane_normal[2] = 0.0;
        rec->xy_planar = std::fabs(p[0][2]) < tol.COPLANAR_TOL && (n < 2 || std::fabs(p[1][2] - p[0][2]) < tol.COPLANAR_TOL);
    } else {
        double normal[3] = {0.0, 0.0, 0.0}, d = 0.0;
        const int r = mth_FitPlane(1, &p[0][0], n, tol.COPLANAR_TOL, normal, &d);
        // The normal is zeroed on -1, so no leftover direction reaches the record.
        if (r == -1)
            normal[0] = normal[1] = normal[2] = 0.0;
        rec->planar = r > 0;
        rec->xy_planar = r == 2;
        // A result of 2 sets both flags, and the normal is forced to exactly +z whatever sign or
        // rounding the fit gave.
        if (r == 2) {
            normal[0] = normal[1] = 0.0;
            normal[2] = 1.0;
        }
        for (int k = 0; k < 3; ++k)
            rec->plane_normal[k] = normal[k];
        rec->closed = mth_Distance(3, p[0], p[n - 1]) < tol.MODEL_SPACE_PNT_TOL;
    }

    if (const int rc = owned.Store(0, source, out))
        return owned.Fail(rc, __LINE__);
    return 0;
}
