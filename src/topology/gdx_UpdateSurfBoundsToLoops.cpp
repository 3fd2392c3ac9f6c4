// gdx_UpdateSurfBoundsToLoops - refits the bounds of an unbounded plane, cylinder, cone or
// extruded surface, or the rectangle of a rectangular trimmed surface over one, to the
// extent of loops.
#include <cmath>

#include "gdx_approx.h"
#include "gpj.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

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

// The range of s over the corners, s the parameter along the extrusion of each corner
// from its foot on the generatrix.
int extrusion_range(const double box[6], db_ptr generatrix, const double e[3], double *lo, double *hi)
{
    double c[8][3];
    corners(box, c);
    const double ee = dot(e, e);
    for (int i = 0; i < 8; ++i) {
        double foot[3], t = 0.0;
        const int status = gdx_ProjectPointCurve(GDX_PROJ_SEARCH, generatrix, c[i], 0.0, 20, foot, &t);
        // An unsettled projection still hands back the nearest point found.
        if (status != 0 && status != GDX_NOCONVERGE)
            return status;
        const double q[3] = {c[i][0] - foot[0], c[i][1] - foot[1], c[i][2] - foot[2]};
        const double s = ee > 0.0 ? dot(q, e) / ee : 0.0;
        *lo = i == 0 ? s : std::fmin(*lo, s);
        *hi = i == 0 ? s : std::fmax(*hi, s);
    }
    return 0;
}

// Points sampled along a member that has no curve to approximate: its model-space points.
constexpr int EDGE_SAMPLES = 33;

int sample_edge(db_ptr edge, double box[6], bool *empty)
{
    for (int i = 0; i < EDGE_SAMPLES; ++i) {
        double p[3];
        if (int status = gdx__EvalEdgeCurve(GDX_EC_NORMALISED, edge, static_cast<double>(i) / (EDGE_SAMPLES - 1), p))
            return status;
        for (int k = 0; k < 3; ++k) {
            box[k] = *empty ? p[k] : std::fmin(box[k], p[k]);
            box[k + 3] = *empty ? p[k] : std::fmax(box[k + 3], p[k]);
        }
        *empty = false;
    }
    return 0;
}

// The curve of a member that the box measures: its model curve, or in parameter space
// the parameter curve of its first surface use.
int member_curve(db_ptr edge, bool parm_space, db_ptr *curve)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, edge, &record))
        return status;
    const auto *ec = static_cast<const gdx_edge_curve *>(record);
    *curve = parm_space ? (ec->num_faces > 0 && ec->faces ? ec->faces[0].parm : MDA_NULL_PTR) : ec->mod_curve;
    return lock.Release(0);
}

// The axis box of the loops: each member's curve approximated with count x its degree
// points per segment (count per loop: 4, or with degree_rule 4 below degree 3 of the
// loop's first curve and twice that degree from 3 on), in model space or, with
// parm_space, the (u, v) of the parameter curves. A member without a model curve is
// measured by the model points of its parameter curves.
int loops_box(int n, const db_ptr *loops, bool parm_space, bool degree_rule, double box[6])
{
    bool empty = true;
    for (int l = 0; l < n; ++l) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, loops[l], &record))
            return status;
        const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
        int count = 4;
        for (int i = 0; i < cec->num_of_edge_curves; ++i) {
            const db_ptr edge = cec->surf_curves[i].edge_curve;
            db_ptr curve = MDA_NULL_PTR;
            if (int status = member_curve(edge, parm_space, &curve))
                return status;
            if (curve == MDA_NULL_PTR) {
                if (parm_space)
                    return mpm_IssueMessage(0, GDX_EC_MISSING_PARM, MPM_ERROR);
                if (int status = sample_edge(edge, box, &empty))
                    return status;
                continue;
            }
            int degree = 0;
            if (int status = gdx_GetCurveDegree(0, curve, &degree))
                return status;
            if (i == 0 && degree_rule && degree >= 3)
                count = 2 * degree;
            if (int status = gdx__CurveApproxBox(GDX_NUM_OF_POINTS_PER_SEG, curve, 0.0,
                                                 count * (degree > 0 ? degree : 1), empty ? 0 : 1, box))
                return status;
            empty = false;
        }
        if (int status = lock.Release(0))
            return status;
    }
    if (empty)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return 0;
}

int gdx__UpdatePlaneBounds(int, gdx_plane *rec, int n, const db_ptr *loops)
{
    double box[6];
    if (int status = loops_box(n, loops, false, false, box))
        return status;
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
    double ref[3], y[3];
    for (int k = 0; k < 3; ++k)
        ref[k] = e1[k] / l1;
    // The v direction is axis x ref: start from the corner that keeps the rectangle on
    // its positive side.
    cross(rec->axis_vec, ref, y);
    const double *origin = dot(y, e3) < 0.0 ? r[3] : r[0];
    for (int k = 0; k < 3; ++k) {
        rec->center[k] = origin[k];
        rec->ref_vec[k] = ref[k];
    }
    rec->u_parm = l1;
    rec->v_parm = l3;
    return 0;
}

// Cylinder and cone: the axis origin moves to the lowest foot, the height covers the
// loops; ref_vec becomes the unit part of x (of z for an axis along x) across the axis.
void update_axial(double center[3], const double axis[3], double ref_vec[3], double *top_parm, double *radius,
                  const double *angle, const double box[6])
{
    double lo = 0.0, hi = 0.0;
    foot_range(box, center, axis, &lo, &hi);
    const double aa = dot(axis, axis);
    const double x[3] = {1.0, 0.0, 0.0}, z[3] = {0.0, 0.0, 1.0};
    const double along_x = aa > 0.0 ? axis[0] / std::sqrt(aa) : 0.0;
    const double *d = 1.0 - std::fabs(along_x) <= gdx_Tolerances->NORMAL_MAG_TOL ? z : x;
    double r[3];
    const double da = aa > 0.0 ? dot(d, axis) / aa : 0.0;
    for (int k = 0; k < 3; ++k)
        r[k] = d[k] - da * axis[k];
    const double rl = std::sqrt(dot(r, r));
    for (int k = 0; k < 3; ++k) {
        center[k] += lo * axis[k];
        if (rl > 0.0)
            ref_vec[k] = r[k] / rl;
    }
    *top_parm = hi - lo;
    if (angle)
        *radius += std::tan(*angle) * lo;
}

int gdx__UpdateCylinderBounds(int, gdx_cylinder *rec, int n, const db_ptr *loops)
{
    double box[6];
    if (int status = loops_box(n, loops, false, false, box))
        return status;
    update_axial(rec->center, rec->axis_vec, rec->ref_vec, &rec->top_parm, &rec->radius, nullptr, box);
    return 0;
}

int gdx__UpdateConeBounds(int, gdx_cone *rec, int n, const db_ptr *loops)
{
    double box[6];
    if (int status = loops_box(n, loops, false, false, box))
        return status;
    update_axial(rec->center, rec->axis_vec, rec->ref_vec, &rec->top_parm, &rec->radius, &rec->angle, box);
    return 0;
}

int gdx__UpdateExtSurfBounds(int, gdx_ext_surf *rec, int n, const db_ptr *loops)
{
    double box[6];
    if (int status = loops_box(n, loops, false, false, box))
        return status;
    double lo = 0.0, hi = 0.0;
    if (int status = extrusion_range(box, rec->gen_curve, rec->extrude_vec, &lo, &hi))
        return status;
    if (std::fabs(lo) > gdx_Tolerances->ZERO_TOL) {
        // The generatrix moves to the lowest point of the loops along the extrusion.
        mth_Matrix34 m = {1, 0, 0, lo * rec->extrude_vec[0], 0, 1, 0, lo * rec->extrude_vec[1],
                          0, 0, 1, lo * rec->extrude_vec[2]};
        if (int status = gdx_TransformCurve(0, rec->gen_curve, &m))
            return status;
        hi -= lo;
    }
    rec->v_parm = hi;
    return 0;
}

} // namespace

int gdx__UpdateRTSBounds(int /*flags*/, gdx_rect_trim_surf *rec, int n, const db_ptr *loops)
{
    const db_ptr base = rec->surface;
    const TF tf = mda_GetEntityTF(base);
    const int type = gdx_TypeCode(tf);
    if (tf == MDA_NO_TYPE || (type != GDX_PLANE && type != GDX_EXT_SURF && type != GDX_CYLINDER && type != GDX_CONE))
        return mpm_IssueMessage(0, GDX_ENTITYNOTSURFACE, MPM_ERROR);
    // Parameter space when the first member of the first loop prefers its parameter
    // curve.
    bool parm_space = false;
    {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, loops[0], &record))
            return status;
        const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
        const db_ptr first = cec->num_of_edge_curves > 0 ? cec->surf_curves[0].edge_curve : MDA_NULL_PTR;
        if (int status = lock.Release(0, 0, "gdx__UpdateRTSBounds", 406))
            return status;
        if (int status = lock.Lock(0, first, &record))
            return status;
        const auto *ec = static_cast<const gdx_edge_curve *>(record);
        parm_space = ec->num_faces > 0 && ec->faces && ec->faces[0].parm != MDA_NULL_PTR && !ec->mod_pref_flag;
        if (int status = lock.Release(0, 0, "gdx__UpdateRTSBounds", 406))
            return status;
    }
    double box[6];
    if (int status = loops_box(n, loops, parm_space, true, box))
        return status;
    double umin = box[0], umax = box[3], vmin = box[1], vmax = box[4];
    double cone_radius = 0.0, cone_angle = 0.0;
    if (!parm_space || type == GDX_CONE) {
        void *record = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, base, &record))
            return status;
        int status = 0;
        if (type == GDX_PLANE && !parm_space) {
            const auto *p = static_cast<const gdx_plane *>(record);
            double y[3];
            cross(p->axis_vec, p->ref_vec, y);
            foot_range(box, p->center, p->ref_vec, &umin, &umax);
            foot_range(box, p->center, y, &vmin, &vmax);
        } else if (type == GDX_CYLINDER && !parm_space) {
            const auto *c = static_cast<const gdx_cylinder *>(record);
            foot_range(box, c->center, c->axis_vec, &vmin, &vmax);
        } else if (type == GDX_CONE) {
            const auto *c = static_cast<const gdx_cone *>(record);
            if (!parm_space)
                foot_range(box, c->center, c->axis_vec, &vmin, &vmax);
            cone_radius = c->radius;
            cone_angle = c->angle;
        } else if (type == GDX_EXT_SURF) {
            const auto *x = static_cast<const gdx_ext_surf *>(record);
            status = extrusion_range(box, x->gen_curve, x->extrude_vec, &vmin, &vmax);
        }
        if ((status = lock.Release(status, 0, "gdx__UpdateRTSBounds", 406)) != 0)
            return status;
    }
    const double du = umax - umin, dv = vmax - vmin;
    double v0 = vmin - 0.1 * dv, v1 = vmax + 0.1 * dv;
    // A cone of half-angle 0 has no apex.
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
    if (type == GDX_PLANE) {
        rec->u0 = umin - 0.1 * du;
        rec->u1 = umax + 0.1 * du;
    }
    rec->v0 = v0;
    rec->v1 = v1;
    return 0;
}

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
    void *record = nullptr;
    if (int status = mda_Lock(0, surface, &record))
        return status;
    int status = 0;
    switch (type) {
    case GDX_PLANE:
        status = gdx__UpdatePlaneBounds(0, static_cast<gdx_plane *>(record), n, loops);
        break;
    case GDX_CYLINDER:
        status = gdx__UpdateCylinderBounds(0, static_cast<gdx_cylinder *>(record), n, loops);
        break;
    case GDX_CONE:
        status = gdx__UpdateConeBounds(0, static_cast<gdx_cone *>(record), n, loops);
        break;
    case GDX_EXT_SURF:
        status = gdx__UpdateExtSurfBounds(0, static_cast<gdx_ext_surf *>(record), n, loops);
        break;
    default:
        status = gdx__UpdateRTSBounds(0, static_cast<gdx_rect_trim_surf *>(record), n, loops);
        break;
    }
    const int unlocked = mda_Unlock(status == 0 ? MDA_UNLOCK_MODIFIED : 0, surface);
    return status != 0 ? status : unlocked;
}
