// gdx__ProjectPointAnalytic - point projection onto planes, cylinders, cones, spheres and tori in closed form.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj.h"
#include "mth.h"

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The frame coordinates of P: x along R, y along B = A x R (unit), z along A.
void Local(const double center[3], const double A[3], const double R[3], const double P[3], double out[3])
{
    double B[3] = {A[1] * R[2] - A[2] * R[1], A[2] * R[0] - A[0] * R[2], A[0] * R[1] - A[1] * R[0]};
    const double n = std::sqrt(Dot(B, B));
    for (double &b : B)
        b = n > 0.0 ? b / n : 0.0;
    const double d[3] = {P[0] - center[0], P[1] - center[1], P[2] - center[2]};
    out[0] = Dot(R, d);
    out[1] = Dot(B, d);
    out[2] = Dot(A, d);
}

bool Finite(double bound) { return std::fabs(bound) < FLT_MAX; }

} // namespace

int gdx__ProjectPointAnalytic(int flags, const void *surface, const double P[3], double out_point[3], double *out_u,
                              double *out_v)
{
    if (surface == nullptr)
        return mpm_IssueMessage(0, GDX_NOT_ANAL_SURF, MPM_ERROR);
    double p[3], u = 0.0, v = 0.0;
    switch (gdx_RecordType(surface)) {
    case GDX_PLANE: {
        const auto *s = static_cast<const gdx_plane *>(surface);
        Local(s->center, s->axis_vec, s->ref_vec, P, p);
        u = p[0];
        v = p[1];
        break;
    }
    case GDX_CYLINDER: {
        const auto *s = static_cast<const gdx_cylinder *>(surface);
        Local(s->center, s->axis_vec, s->ref_vec, P, p);
        u = mth_PolarAngle(p[1], p[0]);
        v = p[2];
        break;
    }
    case GDX_CONE: {
        const auto *s = static_cast<const gdx_cone *>(surface);
        Local(s->center, s->axis_vec, s->ref_vec, P, p);
        const double tn = std::tan(s->angle);
        const double r = s->radius;
        // The generator on P's side of the apex, or the opposite one below it.
        u = r / tn + p[2] >= 0.0 ? mth_PolarAngle(p[1], p[0]) : mth_PolarAngle(-p[1], -p[0]);
        const double cu = std::cos(u), su = std::sin(u);
        const double a[3] = {r * cu, r * su, 0.0};
        const double dir[3] = {tn * cu, tn * su, 1.0};
        const double w[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
        v = Dot(w, dir) / Dot(dir, dir);
        break;
    }
    case GDX_SPHERE: {
        const auto *s = static_cast<const gdx_sphere *>(surface);
        Local(s->center, s->axis_vec, s->ref_vec, P, p);
        u = mth_PolarAngle(p[1], p[0]);
        v = mth_PolarAngle(std::fabs(p[2]), std::hypot(p[0], p[1]));
        if (p[2] < 0.0)
            v = -v;
        break;
    }
    case GDX_TORUS: {
        const auto *s = static_cast<const gdx_torus *>(surface);
        Local(s->center, s->axis_vec, s->ref_vec, P, p);
        // Around the axis from R towards -B, and around the tube.
        v = mth_PolarAngle(-p[1], p[0]);
        u = mth_PolarAngle(p[2], std::hypot(p[0], p[1]) - s->maj_radius);
        break;
    }
    default:
        return mpm_IssueMessage(0, GDX_NOT_ANAL_SURF, MPM_ERROR);
    }
    // Bounded directions keep the foot on the surface's rectangle.
    gdx_SurfRange range;
    if (int status = gdx__SurfaceRangeByType(0, surface, range))
        return status;
    const bool u_bounded = Finite(range[0]) && Finite(range[1]) && range[1] > range[0];
    const bool v_bounded = Finite(range[2]) && Finite(range[3]) && range[3] > range[2];
    if (u_bounded)
        u = std::clamp(u, range[0], range[1]);
    if (v_bounded)
        v = std::clamp(v, range[2], range[3]);
    if (int status = gdx__EvalSurfPointByType(0, surface, u, v, out_point))
        return status;
    if (flags & GDX_PROJ_NORMALISED) {
        // An unbounded direction has no normalised parameter: it stays in its own units.
        if (u_bounded)
            u = gdx__ProjNorm(u, range[0], range[1]);
        if (v_bounded)
            v = gdx__ProjNorm(v, range[2], range[3]);
    }
    *out_u = u;
    *out_v = v;
    return 0;
}
