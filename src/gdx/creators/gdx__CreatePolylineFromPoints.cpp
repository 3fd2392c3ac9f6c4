// gdx__CreatePolylineFromPoints - a polyline of 2-D or 3-D points without the middle
// points of straight runs, stored or handed back as a record.
#include <cmath>

#include "gcr_private.h"
#include "mth.h"

namespace {
constexpr const char *kName = "gdx__CreatePolylineFromPoints";
} // namespace

int gdx__CreatePolylineFromPoints(int flags, db_ptr source, int n, int planar2d, const double *points, int model,
                                  double closing_tol, void *out)
{
    if (out == nullptr || points == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    // GCR_STORE decides what out points to, a handle or a record pointer. It is cleared before the
    // other checks so that a refusal leaves a null result.
    if (flags & GCR_STORE)
        *static_cast<db_ptr *>(out) = MDA_NULL_PTR;
    else
        *static_cast<gdx_polyline **>(out) = nullptr;
    // Three doubles take 24 bytes, so this bound keeps n * 24 below within an int.
    if (n <= 0 || n > INT32_MAX / 24)
        return gcr__Refuse(GCR_POLY_NUM_OF_PNTS);

    gcr__Owned owned(kName);
    if (const int rc = gcr__AllocRecord(owned, model, GDX_POLYLINE))
        return owned.Fail(rc, __LINE__);
    auto *rec = static_cast<gdx_polyline *>(owned.record);
    // The block has room for all n points, the most that can be kept, and hangs on the record, so
    // Fail releases both together.
    if (const int rc = mda_AllocMem(0, rec, n * 24, &rec->points))
        return owned.Fail(rc, __LINE__);

    const int dim = planar2d ? 2 : 3;
    const gdx_TolRecord &tol = gcr__Tol();
    double(*kept)[3] = rec->points;
    auto put = [&](int slot, const double *q) {
        kept[slot][0] = q[0];
        kept[slot][1] = q[1];
        kept[slot][2] = planar2d ? 0.0 : q[2];
    };
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const double *q = points + size_t(i) * dim;
        if (count < 2) {
            put(count++, q);
            continue;
        }
        double probe[3];
        probe[0] = q[0];
        probe[1] = q[1];
        probe[2] = planar2d ? 0.0 : q[2];
        // A point in line with the last two kept ones replaces the later of them, which extends
        // the run. For (0,0), (1,0), (2,0), (2,1) the third overwrites the second, and (0,0),
        // (2,0), (2,1) remain with count 3.
        if (mth_IsCollinear(dim, tol.COLLINEAR_TOL, kept[count - 2], kept[count - 1], probe))
            put(count - 1, q);
        else
            put(count++, q);
    }
    // Two kept points that coincide are reduced to a single point.
    if (count == 2 && mth_Distance(dim, kept[0], kept[1]) <= tol.ZERO_TOL)
        count = 1;

    rec->num_of_pnts = count;
    rec->xy_planar = planar2d != 0;
    if (count > 2) {
        double normal[3] = {0.0, 0.0, 0.0}, d = 0.0;
        const int r = mth_FitPlane(1, &kept[0][0], count, tol.COPLANAR_TOL, normal, &d);
        if (r == -1)
            normal[0] = normal[1] = normal[2] = 0.0;
        rec->planar = r > 0;
        if (r == 2 || r == -2)
            rec->xy_planar = 1;
        // 2-D input gets the +z normal whatever direction the fit returned, and so does a fit
        // result of 2.
        if (planar2d || (rec->planar && r == 2)) {
            normal[0] = normal[1] = 0.0;
            normal[2] = 1.0;
        }
        for (int k = 0; k < 3; ++k)
            rec->plane_normal[k] = normal[k];
        rec->closed = mth_Distance(3, kept[0], kept[count - 1]) <= closing_tol;
    } else {
        rec->planar = 0;
        rec->closed = 0;
        rec->plane_normal[0] = rec->plane_normal[1] = rec->plane_normal[2] = 0.0;
        // With one or two points no plane is fitted, so this replaces the value set from planar2d:
        // the first z must be near 0 and the second near the first.
        rec->xy_planar =
            std::fabs(kept[0][2]) <= tol.COPLANAR_TOL && (count < 2 || std::fabs(kept[1][2] - kept[0][2]) <= tol.COPLANAR_TOL);
    }

    // The block may move here, so kept must not be used after this step.
    if (count < n)
        if (const int rc = mda_ReallocMem(0, rec, rec->points, count * 24, &rec->points))
            return owned.Fail(rc, __LINE__);
    // The origin is set here for both ways of returning, which is why Store below gets a null
    // source.
    if (source != MDA_NULL_PTR)
        if (const int rc = mda_SetOrigPtr(0, rec, source))
            return owned.Fail(rc, __LINE__);

    if (flags & GCR_STORE) {
        if (const int rc = owned.Store(0, MDA_NULL_PTR, static_cast<db_ptr *>(out)))
            return owned.Fail(rc, __LINE__);
        return 0;
    }
    *static_cast<gdx_polyline **>(out) = rec;
    owned.record = nullptr;
    return 0;
}
