// gdx__GetCurvePlane - the plane a curve lies in, by its type: on a record the caller has
// locked, and on a stored curve.
#include <vector>

#include "bsp.h"
#include "gcv.h"
#include "gdx_props_private.h"
#include "mda_lock.h"

namespace {
// Points per segment of the sampled plane fit of a composite.
constexpr int kPointsPerSeg = 20;

// A curve in a plane parallel to z = 0 through depth.
void SetHorizontal(int *xy_planar, double *d, double normal[3], double sign, double depth)
{
    *xy_planar = 1;
    normal[0] = normal[1] = 0.0;
    normal[2] = sign;
    *d = depth;
}

// A conic or an arc: the plane z = depth of its own frame, placed by its matrix.
int PlacedPlane(const mth_Matrix34 *matrix, double depth, int *planar, int *xy_planar, double *d, double normal[3])
{
    *planar = 1;
    if (matrix == nullptr) {
        SetHorizontal(xy_planar, d, normal, 1.0, depth);
        return 0;
    }
    const double z[1][3] = {{0.0, 0.0, 1.0}};
    double n[1][3];
    if (int status = gdx__TransformPoints(GDX_XFORM_DIRECTION, 1, matrix, z, n))
        return status;
    const double t[3] = {matrix->m[3], matrix->m[7], matrix->m[11]};
    if (1.0 - std::fabs(n[0][2]) > gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL)) {
        *xy_planar = 0;
        normal[0] = n[0][0];
        normal[1] = n[0][1];
        normal[2] = n[0][2];
        *d = mth_Dot(3, n[0], t) + depth;
        return 0;
    }
    SetHorizontal(xy_planar, d, normal, 1.0, t[2] + depth * n[0][2]);
    return 0;
}

// The derived planar flags of a NURB curve, computed on a copy of the record header so
// that the caller's record keeps its stored flags.
int NurbPlanarFlags(const gdx_nurb_curve *rec, double tol, gdx_nurb_curve *flags_out)
{
    *flags_out = *rec;
    return gdx__SetNurbCurvePlanar(0, flags_out, tol);
}

int NurbPlane(const gdx_nurb_curve *rec, double tol, int *planar, int *xy_planar, double *d, double normal[3])
{
    if (rec->num_of_ctrl_pts < 1 || rec->ctrl_pts == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_nurb_curve fresh;
    if (int status = NurbPlanarFlags(rec, tol, &fresh))
        return status;
    double p0[3];
    gdx__Dehomog(fresh.ctrl_pts, p0);
    const double *pn = fresh.plane_normal;
    const double s = pn[2] < 0.0 ? -1.0 : 1.0;
    const bool near_z = 1.0 - std::fabs(pn[2]) < gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL);
    if (fresh.planar) {
        *planar = 1;
        normal[0] = pn[0];
        normal[1] = pn[1];
        normal[2] = pn[2];
        if (fresh.xy_planar || near_z)
            SetHorizontal(xy_planar, d, normal, s, s * p0[2]);
        else {
            *xy_planar = 0;
            *d = mth_Dot(3, p0, pn);
        }
        return 0;
    }
    *planar = 0;
    if (fresh.xy_planar)
        SetHorizontal(xy_planar, d, normal, 1.0, p0[2]);
    else if (near_z)
        SetHorizontal(xy_planar, d, normal, s, s * p0[2]);
    else
        *xy_planar = 0;
    return 0;
}

// A spline: the plane of its exact NURB form, converted from a copy whose xy_planar byte
// is clear (so that the conversion keeps the z coordinates), freed on every path.
int SplinePlane(const gdx_spline_curve *rec, double tol, int *planar, int *xy_planar, double *d, double normal[3])
{
    if (mda_PtrNumber(rec->header.self) == 0)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_spline_curve copy = *rec;
    copy.xy_planar = 0;
    gdx_nurb_curve *nurb = nullptr;
    if (int status = gdx__ParmSplToNurbCurve(0, mda_PtrModel(rec->header.self), &copy, tol, &nurb))
        return status;
    struct FreeRecord {
        void *record;
        ~FreeRecord() { mda_FreeMem(0, record); }
    } free_nurb{nurb};
    const double *p0 = nurb->ctrl_pts;
    const double *pn = nurb->plane_normal;
    const bool horizontal = nurb->xy_planar || 1.0 - std::fabs(pn[2]) < gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL);
    *planar = nurb->planar ? 1 : 0;
    if (nurb->planar) {
        normal[0] = pn[0];
        normal[1] = pn[1];
        normal[2] = pn[2];
    }
    if (horizontal)
        // Parallel to z = 0, so the normal is (0, 0, 1), planar or not.
        SetHorizontal(xy_planar, d, normal, 1.0, p0[2]);
    else if (nurb->planar) {
        *xy_planar = 0;
        *d = mth_Dot(3, p0, pn);
    }
    return 0;
}

int PolylinePlane(const gdx_polyline *rec, int *planar, int *xy_planar, double *d, double normal[3])
{
    if (rec->num_of_pnts < 1 || rec->points == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *planar = rec->planar ? 1 : 0;
    const double *pn = rec->plane_normal;
    if (rec->xy_planar || (rec->planar && 1.0 - std::fabs(pn[2]) <= gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL)))
        SetHorizontal(xy_planar, d, normal, 1.0, rec->points[0][2]);
    else if (rec->planar) {
        normal[0] = pn[0];
        normal[1] = pn[1];
        normal[2] = pn[2];
        *d = mth_Dot(3, rec->points[0], pn);
    }
    return 0;
}

// A composite: a least-squares plane through points sampled along every member, 20 per
// member segment.
int CompPlane(const gdx_comp_curve *rec, double tol, int *planar, int *xy_planar, double *d, double normal[3])
{
    std::vector<double> pts;
    for (int i = 0; i < rec->num_of_curves; ++i) {
        void *member = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, rec->curves[i], &member))
            return status;
        int segs = 1;
        int status = gdx_GetCurveNumSegs(0, member, &segs);
        status = lock.Release(status, 0, "gdx__GetCurvePlane", __LINE__);
        if (status)
            return status;
        const int n = kPointsPerSeg * (segs < 1 ? 1 : segs);
        for (int k = 0; k <= n; ++k) {
            double p[1][3];
            if (int s = gdx_EvalCurveDerivs(GDX_NORMALISED, rec->curves[i], static_cast<double>(k) / n, 0, p))
                return s;
            pts.insert(pts.end(), p[0], p[0] + 3);
        }
    }
    if (pts.empty())
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double fit_normal[3] = {0.0, 0.0, 0.0};
    double fit_d = 0.0;
    const int r = mth_FitPlane(0, pts.data(), static_cast<int>(pts.size() / 3), tol, fit_normal, &fit_d);
    if (r == 0 || r == -1) {
        *planar = 0;
        *xy_planar = 0;
        return 0;
    }
    if (r != 2 && r != -2 && 1.0 - std::fabs(fit_normal[2]) > gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL)) {
        *planar = 1;
        *xy_planar = 0;
        std::memcpy(normal, fit_normal, sizeof fit_normal);
        *d = fit_d;
        return 0;
    }
    *planar = r >= 0 ? 1 : 0;
    // The fit's normal may point down (d is then minus the z level): the plane is
    // reported with the normal (0, 0, 1), so d follows the normal's sign.
    const double level = r < 0 ? pts[2] : (fit_normal[2] < 0.0 ? -fit_d : fit_d);
    SetHorizontal(xy_planar, d, normal, 1.0, level);
    return 0;
}
} // namespace

int gdx__GetCurvePlane(int, const void *record, double tol, int *planar, int *xy_planar, double *d,
                       double normal[3])
{
    *planar = 0;
    *xy_planar = 0;
    normal[0] = normal[1] = normal[2] = 0.0;
    if (record == nullptr)
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    switch (gdx_RecordType(record)) {
    case GDX_CONIC: {
        const auto *rec = static_cast<const gdx_conic *>(record);
        return PlacedPlane(rec->matrix, rec->coeffs[4], planar, xy_planar, d, normal);
    }
    case GDX_ARC: {
        const auto *rec = static_cast<const gdx_arc *>(record);
        return PlacedPlane(rec->matrix, rec->z_depth, planar, xy_planar, d, normal);
    }
    case GDX_NURB_CURVE:
        return NurbPlane(static_cast<const gdx_nurb_curve *>(record), tol, planar, xy_planar, d, normal);
    case GDX_SPLINE_CURVE:
        return SplinePlane(static_cast<const gdx_spline_curve *>(record), tol, planar, xy_planar, d, normal);
    case GDX_POLYLINE:
        return PolylinePlane(static_cast<const gdx_polyline *>(record), planar, xy_planar, d, normal);
    case GDX_COMP_CURVE:
        return CompPlane(static_cast<const gdx_comp_curve *>(record), tol, planar, xy_planar, d, normal);
    case GDX_OFFSET_CURVE:
        return gdx__CurvePlaneDb(0, static_cast<const gdx_offset_curve *>(record)->curve, tol, planar, xy_planar, d,
                                 normal);
    default:
        return mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    }
}

int gdx__CurvePlaneDb(int flags, db_ptr curve, double tol, int *planar, int *xy_planar, double *d,
                      double normal[3])
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    const int status = gdx__GetCurvePlane(flags, record, tol, planar, xy_planar, d, normal);
    return lock.Release(status, 0, "gdx__CurvePlaneDb", __LINE__);
}
