// gdx_LinearApproxCurvePoints - every approximation point of a curve in one array.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdx_approx_private.h"

namespace {

constexpr const char *kName = "gdx_LinearApproxCurvePoints";
constexpr int kCleanupLine = 170;

// Appends the points of a stored polyline, or of the polylines of a stored curve mesh, to
// the array of *n points.
int append_points(db_ptr handle, int *n, double **points)
{
    // The array belongs to the caller even on failure: points appended before an error stay in it,
    // and the caller frees them. A mesh is handled by recursion, one call for each member, in the
    // order of the mesh.
    void *record = nullptr;
    if (const int status = mda_Lock(0, handle, &record))
        return status;
    int status = 0;
    std::vector<db_ptr> members;
    if (gdx_RecordType(record) == GDX_POLYLINE) {
        const auto *line = static_cast<const gdx_polyline *>(record);
        const std::size_t have = static_cast<std::size_t>(*n);
        const std::size_t add = static_cast<std::size_t>(line->num_of_pnts > 0 ? line->num_of_pnts : 0);
        // The sum is formed in size_t and compared with the int limit first, so the cast back to
        // int cannot overflow.
        if (have + add > static_cast<std::size_t>(INT32_MAX)) {
            status = mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        } else if (add > 0) {
            // With 5 points held and 3 to add, the block grows to 8 triples and the copy starts at
            // double 15. A failed realloc leaves the old block valid, which is why the result is
            // tested before *points is replaced.
            void *grown = std::realloc(*points, (have + add) * sizeof(double[3]));
            if (!grown) {
                status = mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            } else {
                *points = static_cast<double *>(grown);
                std::memcpy(*points + 3 * have, line->points, add * sizeof(double[3]));
                *n = static_cast<int>(have + add);
            }
        }
    } else if (gdx_RecordType(record) == GDX_CURVE_MESH) {
        const auto *mesh = static_cast<const gdx_curve_mesh *>(record);
        try {
            // The member handles are copied so that the mesh can be unlocked before the recursion
            // locks its members. A negative count is taken as empty.
            members.assign(mesh->curves, mesh->curves + (mesh->num_surf_curves > 0 ? mesh->num_surf_curves : 0));
        } catch (...) {
            status = mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
    } else {
        // A polygon shell or another record is no run of curve points.
        status = mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    }
    // The lock is released on every path, and an error from the work itself takes precedence over
    // a failed unlock.
    const int unlocked = mda_Unlock(0, handle);
    if (status != 0)
        return status;
    if (unlocked != 0)
        return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, kName, kCleanupLine);
    for (db_ptr member : members)
        if (const int got = append_points(member, n, points))
            return got;
    return 0;
}

} // namespace

// The outputs are written only on success, and then *points comes from realloc, to be released
// with free, or is null when there were no points. The end of one polyline and an equal start of
// the next are both kept.
int gdx_LinearApproxCurvePoints(int /*flags*/, const gdx_LinearApproxParms *parms, db_ptr curve, int *n,
                                double **points)
{
    const TF tf = mda_GetEntityTF(curve);
    const int type = (curve == MDA_NULL_PTR || tf == MDA_NO_TYPE) ? -1 : gdx_TypeCode(tf);
    if (!(gdx_IsCurveType(type) || type == GDX_COMP_EDGE_CURVE))
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    if (!n || !points)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // Curves only: the mesh flag would turn a closed planar curve into a polygon.
    gdx_LinearApproxParms p;
    if (parms)
        p = *parms;
    else
        gdx_LinearApproxDefaults(0, &p);
    p.mesh_flag = 0;
    p.uv_data = 0;

    // Storing makes every result a handle, which append_points needs for its lock. The members
    // flag makes a composite curve arrive as its separate polylines.
    const int flags = GDX_LINAPPROX_STORE | GDX_LINAPPROX_MEMBERS;
    int count = 0;
    void **results = nullptr;
    int status = gdx_LinearApprox(flags, &p, curve, mda_PtrModel(curve), &count, &results);
    int total = 0;
    double *all = nullptr;
    // The first failure stops the appending, but the loop below still visits every result.
    for (int i = 0; i < count && status == 0; ++i)
        status = append_points(gdx_LinearApproxHandle(results[i]), &total, &all);

    bool cleanup_failed = false;
    // The stored polylines are only intermediate, so they are deleted from the model even after an
    // error. One failed deletion does not stop the others.
    for (int i = 0; i < count; ++i)
        if (gdx_DeleteEntityTree(0, gdx_LinearApproxHandle(results[i])) != 0)
            cleanup_failed = true;
    std::free(results);
    // A cleanup error is reported only if nothing failed before it, and it also discards the
    // collected points.
    if (status == 0 && cleanup_failed)
        status = mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, kName, kCleanupLine);
    if (status != 0) {
        std::free(all);
        return status;
    }
    *n = total;
    *points = all;
    return 0;
}
