// gdx_SurfaceGetRevolveParms - whether a surface is a surface of revolution, with its
// axis, angular direction, swept angle and reference direction.
#include <cmath>
#include <cstring>
#include <numbers>

#include "gcv.h"
#include "gdx.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
constexpr const char *kSource = "gdx_SurfaceGetRevolveParms";
constexpr int kCleanupLine = 345;
constexpr double kFlat = 1e-5;

// Bundles the caller's output pointers so that analyse_nurb can fill them in place for each
// surface type that is converted to NURB form.
struct Out {
    int *is_revolved;
    double *span;
    double *axis_pnt;
    double *axis_dir;
    int *flag;
    int *in_plane;
    double *ref_dir;
};

// The NURB analysis of a record of the model: the generatrix is stored for the sweep
// test and deleted again.
int analyse_nurb(int model, const gdx_nurb_surf *rec, const Out &o)
{
    gdx_nurb_curve *gen = nullptr;
    if (int status = gdx__NurbSurfRevolveParms(0, model, rec, gdx_Tolerances->MODEL_SPACE_PNT_TOL, o.is_revolved,
                                               &gen, o.flag, o.axis_pnt, o.axis_dir, o.span))
        return status;
    // A surface that is not revolved may still come with a generatrix record, which has to be
    // freed here.
    if (!*o.is_revolved)
        return gen ? gdx__FreeEntityRecordTree(0, gen) : 0;
    db_ptr stored = MDA_NULL_PTR;
    // The sweep test takes a database pointer, so the bare record must be stored first. If that
    // fails, the record is still ours to free, and is_revolved is taken back; once stored, it is
    // removed through its entity.
    if (int status = mda_AddEntity(0, gen, &stored)) {
        gdx__FreeEntityRecordTree(0, gen);
        *o.is_revolved = 0;
        return status;
    }
    double s = 0.0;
    // The generatrix is the iso curve at the start of the angular range, so an angle of 0 makes
    // ref_dir point to where the surface starts. The span measured here is the curve's own turn
    // about the axis and decides in_plane only; the surface's span came from the NURB analysis.
    int status = gdx_RevSurfGeneratrixParms(0, stored, o.axis_pnt, o.axis_dir, 0.0, &s, o.ref_dir);
    if (status == 0)
        *o.in_plane = std::fabs(s) < kFlat ? 1 : 0;
    if (gdx_DeleteEntityTree(0, stored) != 0 && status == 0)
        status = mda_CleanupError(kSource, kCleanupLine);
    return status;
}

void copy3(double *to, const double *from) { std::memcpy(to, from, 3 * sizeof(double)); }
} // namespace

// Dispatches on the surface type: NURB surfaces are analysed, several others are first converted
// to NURB form, and the rest are read from their records. When is_revolved comes back 0, the other
// outputs except in_plane need not have been set. flag is 1 when the angle runs along the second
// surface parameter and 0 for the first. ref_dir can be relied on only when in_plane is 1.
int gdx_SurfaceGetRevolveParms(int, db_ptr surface, int *is_revolved, double *span, double axis_pnt[3],
                               double axis_dir[3], int *flag, int *in_plane, double ref_dir[3])
{
    const Out o{is_revolved, span, axis_pnt, axis_dir, flag, in_plane, ref_dir};
    *is_revolved = 0;
    *in_plane = 0;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    // Passes the status through the lock release, so the record stays locked while it is read and
    // each case can unlock and return in one step.
    auto done = [&](int status) { return lock.Release(status, 0, kSource, kCleanupLine); };
    const int model = mda_PtrModel(surface);
    switch (gdx_TypeCode(mda_GetEntityTF(surface))) {
    case GDX_NURB_SURF:
        return done(analyse_nurb(model, static_cast<const gdx_nurb_surf *>(record), o));
    case GDX_SPLINE_SURF: {
        gdx_nurb_surf *nurb = nullptr;
        if (int status = gdx__ConvertSplineToNurbSurf(0, model, static_cast<const gdx_spline_surf *>(record),
                                                      gdx_Tolerances->MODEL_SPACE_PNT_TOL, &nurb))
            return done(status);
        // The converted record is temporary and read by the analysis, so it is freed afterwards,
        // whether or not the analysis succeeded.
        const int status = analyse_nurb(model, nurb, o);
        gdx__FreeEntityRecordTree(0, nurb);
        return done(status);
    }
    case GDX_RULED_SURF:
    case GDX_EXT_SURF:
    case GDX_RECT_TRIM_SURF: {
        // Analysed in NURB form, converted with the surface's own degrees.
        int u_degree = 0, v_degree = 0;
        if (int status = gdx_GetSurfaceDegree(0, surface, &u_degree, &v_degree))
            return done(status);
        gdx_nurb_surf *nurb = nullptr;
        if (int status = gdx__ConvertSurfaceToNurbSurf(0, record, model, gdx_Tolerances->MODEL_SPACE_PNT_TOL, u_degree,
                                                       v_degree, 10, &nurb))
            return done(status);
        const int status = analyse_nurb(model, nurb, o);
        gdx__FreeEntityRecordTree(0, nurb);
        return done(status);
    }
    case GDX_REV_SURF: {
        const auto *rev = static_cast<const gdx_rev_surf *>(record);
        *is_revolved = 1;
        *span = rev->end_angle - rev->start_angle;
        copy3(axis_pnt, rev->revolve_pnt);
        copy3(axis_dir, rev->revolve_vec);
        *flag = 1;
        double s = 0.0;
        const db_ptr gen = rev->gen_curve;
        // Passing start_angle turns the reference from the generatrix's own direction to where the
        // surface begins. With a start of pi / 2, ref_dir lies a quarter turn about the axis from
        // the stored curve.
        if (int status = gdx_RevSurfGeneratrixParms(0, gen, rev->revolve_pnt, rev->revolve_vec, rev->start_angle,
                                                    &s, ref_dir))
            return done(status);
        *in_plane = std::fabs(s) < kFlat ? 1 : 0;
        return done(0);
    }
    // A plane is a valid surface without being revolved, so it returns status 0 with is_revolved
    // still 0, unlike an entity that is no surface.
    case GDX_PLANE:
        return done(0);
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS: {
        // The analytic surfaces share their placement fields: center, axis_vec, ref_vec.
        const auto *cyl = static_cast<const gdx_cylinder *>(record);
        // The type is needed again to read each record through its own struct and to set flag,
        // since the torus is the one type here whose angle about the axis is the second parameter.
        const auto tc = gdx_TypeCode(mda_GetEntityTF(surface));
        const double *c = cyl->center, *a = cyl->axis_vec, *r = cyl->ref_vec;
        if (tc == GDX_CONE) {
            const auto *x = static_cast<const gdx_cone *>(record);
            c = x->center, a = x->axis_vec, r = x->ref_vec;
        } else if (tc == GDX_SPHERE) {
            const auto *x = static_cast<const gdx_sphere *>(record);
            c = x->center, a = x->axis_vec, r = x->ref_vec;
        } else if (tc == GDX_TORUS) {
            const auto *x = static_cast<const gdx_torus *>(record);
            c = x->center, a = x->axis_vec, r = x->ref_vec;
        }
        *is_revolved = 1;
        *span = 2.0 * std::numbers::pi;
        copy3(axis_pnt, c);
        copy3(axis_dir, a);
        copy3(ref_dir, r);
        *flag = tc == GDX_TORUS ? 1 : 0;
        *in_plane = 1;
        return done(0);
    }
    case GDX_OFFSET_SURF: {
        // Offsetting along the normals keeps the axis and the turn of a revolved surface, so the
        // base answers for the offset. The base pointer is read before the lock is released, and
        // the recursion also unwinds an offset of an offset.
        const db_ptr base = static_cast<const gdx_offset_surf *>(record)->surface;
        if (int status = lock.Release(0, 0, kSource, kCleanupLine))
            return status;
        return gdx_SurfaceGetRevolveParms(0, base, is_revolved, span, axis_pnt, axis_dir, flag, in_plane, ref_dir);
    }
    default:
        // The message call is evaluated first, and its status then goes through the lock release
        // like any other.
        return done(mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR));
    }
}
