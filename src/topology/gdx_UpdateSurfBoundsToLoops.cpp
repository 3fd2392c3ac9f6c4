// gdx_UpdateSurfBoundsToLoops - refits the bounds of an unbounded plane, cylinder or cone,
// or the rectangle of a rectangular trimmed surface over one, to the extent of loops.
#include <cmath>

#include "topology_private.h"

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The eight corners of a box.
void corners(const double box[6], double out[8][3])
{
    for (int c = 0; c < 8; ++c)
        for (int k = 0; k < 3; ++k)
            out[c][k] = (c >> k) & 1 ? box[k + 3] : box[k];
}

// The smallest and largest parameter of the corners' feet on the line p + t d.
void foot_range(const double box[6], const double p[3], const double d[3], double *lo, double *hi)
{
    double c[8][3];
    corners(box, c);
    const double dd = dot(d, d);
    for (int i = 0; i < 8; ++i) {
        const double q[3] = {c[i][0] - p[0], c[i][1] - p[1], c[i][2] - p[2]};
        const double t = dd > 0.0 ? dot(q, d) / dd : 0.0;
        *lo = i == 0 ? t : std::fmin(*lo, t);
        *hi = i == 0 ? t : std::fmax(*hi, t);
    }
}

int update_plane(gdx_plane *rec, const double box[6])
{
    mth_Plane plane;
    gdx__PlaneEquation(0, rec, &plane);
    double r[4][3];
    if (int status = gdx__PlaneBoundingRect(0, &plane, box, r))
        return status;
    double e1[3], e3[3];
    for (int k = 0; k < 3; ++k) {
        e1[k] = r[1][k] - r[0][k];
        e3[k] = r[3][k] - r[0][k];
    }
    const double l1 = std::sqrt(dot(e1, e1)), l3 = std::sqrt(dot(e3, e3));
    if (!(l1 > 0.0) || !(l3 > 0.0))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    for (int k = 0; k < 3; ++k) {
        rec->center[k] = r[0][k];
        rec->ref_vec[k] = e1[k] / l1;
    }
    rec->u_parm = l1;
    rec->v_parm = l3;
    // The v direction is axis x ref: start from the corner that keeps the rectangle on
    // the positive side.
    const double *a = rec->axis_vec, *x = rec->ref_vec;
    const double y[3] = {a[1] * x[2] - a[2] * x[1], a[2] * x[0] - a[0] * x[2], a[0] * x[1] - a[1] * x[0]};
    if (dot(y, e3) < 0.0)
        for (int k = 0; k < 3; ++k)
            rec->center[k] = r[3][k];
    return 0;
}

// Cylinder and cone: the axis moves to the lowest foot, the height covers the loops.
void update_axial(double center[3], const double axis[3], double *top_parm, double *radius, const double *angle,
                  const double box[6])
{
    double lo = 0.0, hi = 0.0;
    foot_range(box, center, axis, &lo, &hi);
    for (int k = 0; k < 3; ++k)
        center[k] += lo * axis[k];
    *top_parm = hi - lo;
    if (angle)
        *radius += std::tan(*angle) * lo;
}

int update_rts(gdx_rect_trim_surf *rec, int n, const db_ptr *loops)
{
    const db_ptr base = rec->surface;
    const int type = gdx_TypeCode(mda_GetEntityTF(base));
    if (mda_GetEntityTF(base) == MDA_NO_TYPE ||
        (type != GDX_PLANE && type != GDX_EXT_SURF && type != GDX_CYLINDER && type != GDX_CONE))
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    // Parameter space when the first member of the first loop prefers its parameter
    // curve.
    int parm_space = 0;
    {
        void *record = nullptr;
        if (int status = mda_Lock(0, loops[0], &record))
            return status;
        const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
        const db_ptr first = cec->num_of_edge_curves > 0 ? cec->surf_curves[0].edge_curve : MDA_NULL_PTR;
        mda_Unlock(0, loops[0]);
        void *ec_record = nullptr;
        if (int status = mda_Lock(0, first, &ec_record))
            return status;
        const auto *ec = static_cast<const gdx_edge_curve *>(ec_record);
        parm_space = ec->num_faces > 0 && ec->faces && ec->faces[0].parm != MDA_NULL_PTR && !ec->mod_pref_flag;
        mda_Unlock(0, first);
    }
    if (!parm_space && type == GDX_EXT_SURF)
        // Needs the projection onto the generatrix, not built yet.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    double box[6];
    if (int status = gdx__LoopsSampleBox(n, loops, parm_space, box))
        return status;
    double umin = box[0], umax = box[3], vmin = box[1], vmax = box[4];
    double cone_radius = 0.0, cone_angle = 0.0;
    if (!parm_space || type == GDX_CONE) {
        void *record = nullptr;
        if (int status = mda_Lock(0, base, &record))
            return status;
        if (type == GDX_PLANE) {
            const auto *p = static_cast<const gdx_plane *>(record);
            const double *a = p->axis_vec, *x = p->ref_vec;
            const double y[3] = {a[1] * x[2] - a[2] * x[1], a[2] * x[0] - a[0] * x[2], a[0] * x[1] - a[1] * x[0]};
            foot_range(box, p->center, p->ref_vec, &umin, &umax);
            foot_range(box, p->center, y, &vmin, &vmax);
        } else if (type == GDX_CYLINDER) {
            const auto *c = static_cast<const gdx_cylinder *>(record);
            if (!parm_space)
                foot_range(box, c->center, c->axis_vec, &vmin, &vmax);
        } else if (type == GDX_CONE) {
            const auto *c = static_cast<const gdx_cone *>(record);
            if (!parm_space)
                foot_range(box, c->center, c->axis_vec, &vmin, &vmax);
            cone_radius = c->radius;
            cone_angle = c->angle;
        }
        mda_Unlock(0, base);
    }
    const double du = umax - umin, dv = vmax - vmin;
    if (type == GDX_PLANE) {
        rec->u0 = umin - 0.1 * du;
        rec->u1 = umax + 0.1 * du;
    }
    double v0 = vmin - 0.1 * dv, v1 = vmax + 0.1 * dv;
    if (type == GDX_CONE && std::tan(cone_angle) != 0.0) {
        // The apex splits the cone: keep the side with more of the loops.
        const double apex = -cone_radius / std::tan(cone_angle);
        if (v0 < apex && apex < v1) {
            if (vmax - apex <= apex - vmin)
                v1 = apex;
            else
                v0 = apex;
        }
    }
    rec->v0 = v0;
    rec->v1 = v1;
    return 0;
}

} // namespace

int gdx_UpdateSurfBoundsToLoops(int /*flags*/, db_ptr surface, int n, const db_ptr *loops)
{
    const TF tf = mda_GetEntityTF(surface);
    const int type = gdx_TypeCode(tf);
    if (tf == MDA_NO_TYPE || !gdx_IsSurfaceType(type))
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    if (type != GDX_PLANE && type != GDX_CYLINDER && type != GDX_CONE && type != GDX_EXT_SURF &&
        type != GDX_RECT_TRIM_SURF)
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    if (n < 1 || loops == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (type == GDX_EXT_SURF)
        // The extruded surface's extent is measured on its generatrix by projection,
        // which this build does not have yet.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    // The box is sampled before the surface is locked: the samples evaluate it.
    double box[6] = {0, 0, 0, 0, 0, 0};
    if (type != GDX_RECT_TRIM_SURF)
        if (int status = gdx__LoopsSampleBox(n, loops, 0, box))
            return status;
    void *record = nullptr;
    if (int status = mda_Lock(0, surface, &record))
        return status;
    int status = 0;
    switch (type) {
    case GDX_PLANE:
        status = update_plane(static_cast<gdx_plane *>(record), box);
        break;
    case GDX_CYLINDER: {
        auto *c = static_cast<gdx_cylinder *>(record);
        update_axial(c->center, c->axis_vec, &c->top_parm, &c->radius, nullptr, box);
        break;
    }
    case GDX_CONE: {
        auto *c = static_cast<gdx_cone *>(record);
        update_axial(c->center, c->axis_vec, &c->top_parm, &c->radius, &c->angle, box);
        break;
    }
    default:
        status = update_rts(static_cast<gdx_rect_trim_surf *>(record), n, loops);
        break;
    }
    const int unlocked = mda_Unlock(status == 0 ? MDA_UNLOCK_MODIFIED : 0, surface);
    return status != 0 ? status : unlocked;
}
