// gdx__OffsetNurbSurf - the NURB surface of the offset of a NURB surface: exact for the
// plane, cylinder, sphere, revolved and extruded forms, otherwise fitted on a grid of
// offset points and refined along offset iso curves until it keeps the tolerance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gcv_private.h"
#include "gdx_approx.h"
#include "topology_private.h"

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The offset points P + d N of the surface at the parameters into X (row by row). A pair
// of neighbouring samples whose offset points lie in the reverse order of the surface
// points shows an offset past a curvature radius, where the offset folds over: *folded.
int OffsetSamples(const gdx_nurb_surf *s, double d, const double *u, int nu, const double *v, int nv,
                  std::vector<double> &X, bool *folded)
{
    std::vector<double> P, N;
    try {
        P.resize(3 * static_cast<size_t>(nu) * nv);
        N.resize(P.size());
        X.resize(P.size());
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    if (const int status = gdx__OffsetSamplePnts(0, s, u, nu, v, nv, P.data(), N.data()))
        return status;
    for (size_t k = 0; k < P.size(); ++k)
        X[k] = P[k] + d * N[k];
    *folded = false;
    auto reversed = [&](size_t a, size_t b) {
        double dp[3], dx[3];
        for (int c = 0; c < 3; ++c) {
            dp[c] = P[3 * b + c] - P[3 * a + c];
            dx[c] = X[3 * b + c] - X[3 * a + c];
        }
        return Dot(dp, dx) < 0.0;
    };
    for (int j = 0; j < nv && !*folded; ++j)
        for (int i = 0; i < nu && !*folded; ++i) {
            const size_t k = static_cast<size_t>(j) * nu + i;
            if ((i + 1 < nu && reversed(k, k + 1)) || (j + 1 < nv && reversed(k, k + nu)))
                *folded = true;
        }
    return 0;
}

// Parameters evenly spaced over [a, b], the last exactly b.
bool EvenParms(double a, double b, int n, gcv__MallocArray &out)
{
    out.p = static_cast<double *>(std::malloc(sizeof(double) * n));
    if (out.p == nullptr)
        return false;
    for (int i = 0; i < n; ++i)
        out.p[i] = i == n - 1 ? b : a + (b - a) * i / (n - 1);
    return true;
}

// Whether the candidate, which keeps the parameters of s, lies at the offset of s within
// tol at four stations per knot span in each direction (at most 65 per direction).
int KeepsOffset(const gdx_nurb_surf *s, const gdx_nurb_surf *candidate, double d, double tol, bool *keeps)
{
    auto stations = [](const double *knots, int num, const double bounds[2], std::vector<double> &out) {
        std::vector<double> breaks{bounds[0]};
        for (int k = 0; k < num; ++k)
            if (knots[k] > breaks.back() && knots[k] < bounds[1])
                breaks.push_back(knots[k]);
        breaks.push_back(bounds[1]);
        const int per = std::max(1, std::min(4, 64 / static_cast<int>(breaks.size() - 1)));
        for (size_t b = 0; b + 1 < breaks.size(); ++b)
            for (int i = 0; i < per; ++i)
                out.push_back(breaks[b] + (breaks[b + 1] - breaks[b]) * i / per);
        out.push_back(bounds[1]);
    };
    std::vector<double> u, v, X, Y;
    try {
        stations(s->u_knots, s->num_of_u_knots, s->u_bounds, u);
        stations(s->v_knots, s->num_of_v_knots, s->v_bounds, v);
        Y.resize(3 * u.size() * v.size());
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    const int nu = static_cast<int>(u.size()), nv = static_cast<int>(v.size());
    bool folded = false;
    if (const int status = OffsetSamples(s, d, u.data(), nu, v.data(), nv, X, &folded))
        return status;
    if (const int status = gdx__EvalNurbSurfGrid(GDX_GRID_V_MAJOR, candidate, u.data(), nu, v.data(), nv, Y.data()))
        return status;
    *keeps = true;
    for (size_t k = 0; k < X.size(); k += 3)
        if (std::hypot(X[k] - Y[k], X[k + 1] - Y[k + 1], X[k + 2] - Y[k + 2]) > tol)
            *keeps = false;
    return 0;
}

// Scales every control point of the net by f about the centre (weights kept).
void ScaleNet(gdx_nurb_surf *s, double f, const double centre[3])
{
    for (int j = 0; j < s->num_of_v_ctrl_pts; ++j)
        for (int i = 0; i < s->num_of_u_ctrl_pts; ++i) {
            double *p = s->ctrl_pts[j] + 4 * i;
            for (int c = 0; c < 3; ++c)
                p[c] = f * p[c] + (1.0 - f) * p[3] * centre[c];
        }
}

// Plane and sphere forms: a copy moved along the normal or scaled about the centre;
// *done stays false when the surface is not of its form within tol.
int ScaledPath(int model, const gdx_nurb_surf *s, double d, double tol, gcv__Record<void> &result, bool *done)
{
    *done = false;
    double p0[3], n0[3], aux[3][3];
    int kind = 0;
    if (gdx__NurbSurfUnitNormal(0, s, s->u_knots[0], s->v_knots[0], p0, n0, aux, &kind) != 0)
        return 0; // no normal at the corner: the fit decides
    void *copy = nullptr;
    if (const int status = gdx__CopyEntityMem(0, model, s, &copy))
        return status;
    gcv__Record<void> candidate(copy);
    auto *c = static_cast<gdx_nurb_surf *>(copy);
    if (s->type == GDX_NSURF_PLANE) {
        const double move[3] = {d * n0[0], d * n0[1], d * n0[2]};
        gdx__TranslateNurbSurf(move, c);
    } else {
        double radius = 0.0, centre[3], corner[3];
        if (gdx__NurbSurfCurvRadius(0, s, &radius, centre, corner) != 0)
            return 0;
        double to_centre[3] = {centre[0] - corner[0], centre[1] - corner[1], centre[2] - corner[2]};
        const double f = Dot(n0, to_centre) > 0.0 ? 1.0 - d / radius : 1.0 + d / radius;
        // An offset that shrinks the sphere to a point within tol, or turns it inside out.
        if (!(f * radius > tol))
            return mpm_IssueMessage(0, GDX_DEGEN_SURFACE, MPM_ERROR);
        ScaleNet(c, f, centre);
    }
    bool keeps = false;
    if (const int status = KeepsOffset(s, c, d, tol, &keeps))
        return status;
    if (keeps) {
        result = std::move(candidate);
        *done = true;
    }
    return 0;
}

// Cylinder form: every cross-section of the net across the axis scaled about its foot on
// the axis; *done stays false when the surface is not of its form within tol.
int CylinderPath(int model, const gdx_nurb_surf *s, double d, double tol, gcv__Record<void> &result, bool *done)
{
    *done = false;
    double p0[3], n0[3], aux[3][3];
    int kind = 0;
    if (gdx__NurbSurfUnitNormal(0, s, s->u_knots[0], s->v_knots[0], p0, n0, aux, &kind) != 0)
        return 0;
    double radius = 0.0, height = 0.0, a0[3], a1[3], corner[3];
    int straight = 0;
    if (gdx__NurbSurfCylinderAxis(0, s, &radius, &height, a0, a1, corner, &straight) != 0 || !(radius > 0.0))
        return 0; // no axis: the fit decides
    const double to_axis[3] = {a0[0] - corner[0], a0[1] - corner[1], a0[2] - corner[2]};
    const double f = Dot(n0, to_axis) > 0.0 ? 1.0 - d / radius : 1.0 + d / radius;
    // An offset that shrinks the cylinder onto its axis within tol, or turns it inside out.
    if (!(f * radius > tol))
        return mpm_IssueMessage(0, GDX_DEGEN_SURFACE, MPM_ERROR);
    void *copy = nullptr;
    if (const int status = gdx__CopyEntityMem(0, model, s, &copy))
        return status;
    gcv__Record<void> candidate(copy);
    auto *c = static_cast<gdx_nurb_surf *>(copy);
    const bool u_straight = straight == 1;
    const int sections = u_straight ? s->num_of_u_ctrl_pts : s->num_of_v_ctrl_pts;
    const int across = u_straight ? s->num_of_v_ctrl_pts : s->num_of_u_ctrl_pts;
    double foot[3] = {a0[0], a0[1], a0[2]};
    for (int i = 0; i < sections; ++i) {
        auto point = [&](int k) { return u_straight ? c->ctrl_pts[k] + 4 * i : c->ctrl_pts[i] + 4 * k; };
        if (i == sections - 1) {
            for (int k = 0; k < 3; ++k)
                foot[k] = a1[k];
        } else if (i > 0) {
            // The foot of the section's first point (its weight divided out) on the axis.
            const double *h = point(0);
            const double x[3] = {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
            double prev[3] = {foot[0], foot[1], foot[2]}, t = 0.0;
            mth_ProjectPntLine(0, prev, a1, x, foot, &t);
        }
        for (int k = 0; k < across; ++k) {
            double *h = point(k);
            for (int m = 0; m < 3; ++m)
                h[m] = f * h[m] + (1.0 - f) * h[3] * foot[m];
        }
    }
    bool keeps = false;
    if (const int status = KeepsOffset(s, c, d, tol, &keeps))
        return status;
    if (keeps) {
        result = std::move(candidate);
        *done = true;
    }
    return 0;
}

// Revolved form: the generating curve offset in its plane and revolved again.
int RevolvedPath(int model, const gdx_nurb_surf *s, double d, double tol, int limit, gcv__Record<void> &result,
                 bool *done)
{
    *done = false;
    int revolved = 0, angle_along_v = 0;
    gdx_nurb_curve *gen = nullptr;
    double axis_pnt[3], axis_dir[3], sweep = 0.0;
    if (const int status =
            gdx__NurbSurfRevolveParms(0, model, s, 0.1 * gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), &revolved,
                                      &gen, &angle_along_v, axis_pnt, axis_dir, &sweep))
        return status;
    gcv__Record<void> g(gen);
    if (!revolved || gen == nullptr || !gen->planar)
        return 0;
    const double *n = gen->plane_normal;
    // The axis must lie in the curve's plane: its direction and its point.
    double g0[3], rel[3];
    gdx__GetNurbCtrlPoint(gen, 0, g0);
    for (int c = 0; c < 3; ++c)
        rel[c] = axis_pnt[c] - g0[c];
    if (!(std::fabs(mth_CosAngle(axis_dir, n, 3)) < gdx__Tol(&gdx_TolRecord::ANGLE_TOL)) ||
        std::fabs(Dot(rel, n)) / std::max(std::sqrt(Dot(n, n)), 1e-300) > tol)
        return 0;
    const bool g_along_u = angle_along_v != 0;
    const double u0 = s->u_bounds[0], u1 = s->u_bounds[1], v0 = s->v_bounds[0], v1 = s->v_bounds[1];
    double tab[(GDX_MAX_DEG + 1) * (GDX_MAX_DEG + 1)][3];
    const double eu = g_along_u ? 0.57 * u0 + 0.43 * u1 : u0, ev = g_along_u ? v0 : 0.57 * v0 + 0.43 * v1;
    if (const int status = gdx__EvalNurbSurfDerivs(0, s, 1, eu, ev, tab))
        return status;
    const double *T = g_along_u ? tab[31] : tab[1];
    if (std::sqrt(Dot(T, T)) <= 0.0)
        return 0;
    const double tn = Dot(T, n);
    const double dc = (g_along_u && tn >= 0.0) || (!g_along_u && tn <= 0.0) ? -d : d;
    gdx_nurb_curve *moved = nullptr;
    if (const int status = gdx__OffsetNurbCurveToNurb(0, gen, model, n, dc, tol, 2 * limit, &moved))
        return status;
    gcv__Record<void> m(moved);
    g.reset();
    gdx_nurb_surf *surf = nullptr;
    if (const int status = gdx__RevolveNurbCurve(g_along_u ? 0 : GDX_CONV_REV_GEN_ALONG_V, model, axis_pnt, axis_dir,
                                                 moved, 0.0, sweep, &surf))
        return status;
    result.reset(surf);
    *done = true;
    return 0;
}

// Extruded form: the base curve offset in its plane and extruded again.
int ExtrudedPath(int model, const gdx_nurb_surf *s, double d, double tol, int limit, gcv__Record<void> &result,
                 bool *done)
{
    *done = false;
    int extruded = 0, lines_v = 0, perpendicular = 0;
    gdx_nurb_curve *base = nullptr;
    double vec[3];
    if (const int status = gdx__NurbSurfExtrudedForm(0, model, s, &extruded, &base, &lines_v, vec, &perpendicular))
        return status;
    gcv__Record<void> b(base);
    if (!extruded || !perpendicular)
        return 0;
    gdx_nurb_curve *moved = nullptr;
    if (const int status = gdx__OffsetNurbCurveToNurb(0, base, model, vec, lines_v ? -d : d, tol, 2 * limit, &moved))
        return status;
    gcv__Record<void> m(moved);
    b.reset();
    gdx_nurb_surf *surf = nullptr;
    if (const int status = gdx__ExtrudeNurbCurve(lines_v ? 0 : GDX_CONV_EXT_GEN_ALONG_V, model, vec, moved, &surf))
        return status;
    result.reset(surf);
    *done = true;
    return 0;
}

// Sizes of one direction of the fit: degree deg, own degree p, step, spans of the range.
void FitSizes(const double *knots, int num_knots, int p, const double bounds[2], int deg, int step, int *m, int *n)
{
    int j = gdx__CountKnotSpans(0, num_knots, p, knots, bounds);
    if (p > 1)
        j = j + j / 8 + 3 * step;
    else
        j = std::max(j, 2);
    *m = deg + j;
    *n = j < 5 ? 12 * j : (j < 15 ? 7 * j : 4 * j);
    if (*m + 5 >= *n) {
        *m = std::max(j + deg / 2, deg + 1);
        *n = 3 * *n / 2;
        while (*n <= *m + 5)
            *n = 3 * *n / 2;
    }
}

int FittedPath(int model, const gdx_nurb_surf *s, double d, double tol, int limit, int du, int dv,
               gcv__Record<void> &result)
{
    int su = 1, sv = 1;
    if (s->u_degree - du > 1 && du < 3)
        su = 2;
    if (s->v_degree - dv > 1 && dv < 3)
        sv = 2;
    if (s->rational) {
        ++su;
        ++sv;
    }
    int mu = 0, nu = 0, mv = 0, nv = 0;
    FitSizes(s->u_knots, s->num_of_u_knots, s->u_degree, s->u_bounds, du, su, &mu, &nu);
    FitSizes(s->v_knots, s->num_of_v_knots, s->v_degree, s->v_bounds, dv, sv, &mv, &nv);
    gcv__MallocArray up, vp, uk, vk;
    if (!EvenParms(s->u_bounds[0], s->u_bounds[1], nu, up) || !EvenParms(s->v_bounds[0], s->v_bounds[1], nv, vp))
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::vector<double> X;
    bool folded = false;
    if (const int status = OffsetSamples(s, d, up.p, nu, vp.p, nv, X, &folded))
        return status;
    if (folded)
        return mpm_IssueMessage(0, GDX_DEGEN_SURFACE, MPM_ERROR);
    if (limit < 1)
        return GDX_NOCONVERGE;
    for (int k = 1; k <= limit; ++k) {
        gdx_nurb_surf *f = nullptr;
        {
            gdx__ModelTolGuard guard;
            guard.Lower(0.01 * tol);
            if (const int status = gdx__FitNurbSurfToGrid(0, X.data(), model, nu, nv, &up.p, &vp.p, 1, &uk.p, &vk.p,
                                                          k == 1 ? 0 : 1, mu, mv, du + 1, dv + 1, &f))
                return status;
        }
        gcv__Record<void> fit(f);
        f->type = GDX_NSURF_AS_GENERAL;
        int failures = 0;
        double U = 0.0, V = 0.0;
        {
            gdx__ModelTolGuard guard;
            guard.Lower(0.01 * tol);
            if (const int status = gcv__CheckSurfFit(f, X.data(), up.p, nu, vp.p, nv, tol, 10, &failures, &U, &V))
                return status;
        }
        if (failures == 0) {
            result = std::move(fit);
            return 0;
        }
        fit.reset();
        if (k == limit)
            return GDX_NOCONVERGE;
        double r = k == 2 ? tol / 4 : tol / 2;
        // A tolerance that no longer adds control points is cut by thirds, a bounded
        // number of times.
        constexpr int kMaxCuts = 12;
        for (int cuts = 0;; ++cuts) {
            if (cuts == kMaxCuts)
                return mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
            const int mu0 = mu, mv0 = mv;
            if (const int status =
                    gdx__RefineOffsetIsoParms(GDX_CONV_ISO_ALONG_V, s, U, d, &vp.p, &nv, &vk.p, dv, &mv, r, 3 * limit))
                return status;
            if (const int status = gdx__RefineOffsetIsoParms(0, s, V, d, &up.p, &nu, &uk.p, du, &mu, r, 3 * limit))
                return status;
            if (mu != mu0 || mv != mv0)
                break;
            r *= 0.3333333333333333;
        }
        if (const int status = OffsetSamples(s, d, up.p, nu, vp.p, nv, X, &folded))
            return status;
    }
    return GDX_NOCONVERGE;
}

} // namespace

int gdx__OffsetNurbSurf(int flags, int model, const gdx_nurb_surf *rec, double distance, double tol, int limit,
                        int u_degree, int v_degree, void *out)
{
    if (rec == nullptr || out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (!(tol > 0.0) || !std::isfinite(distance))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int du = u_degree > 0 ? u_degree : rec->u_degree;
    const int dv = v_degree > 0 ? v_degree : rec->v_degree;
    gcv__Record<void> result;
    bool done = false;
    int status = 0;
    switch (rec->type) {
    case GDX_NSURF_PLANE:
    case GDX_NSURF_SPHERE:
        status = ScaledPath(model, rec, distance, tol, result, &done);
        break;
    case GDX_NSURF_CYLINDER:
        status = CylinderPath(model, rec, distance, tol, result, &done);
        break;
    case GDX_NSURF_REVOLVED:
        status = RevolvedPath(model, rec, distance, tol, limit, result, &done);
        break;
    case GDX_NSURF_EXTRUDED:
        status = ExtrudedPath(model, rec, distance, tol, limit, result, &done);
        break;
    default:
        break;
    }
    if (status)
        return status;
    if (!done)
        if ((status = FittedPath(model, rec, distance, tol, limit, du, dv, result)) != 0)
            return status;
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
