// gdx__NurbSurfFormFromData - the analytic form that the data of a NURB surface show:
// degrees, closure, rationality, circular iso curves and straight directions.
#include <cmath>

#include "gcv_private.h"

namespace {

// Whether the iso curve (GDX_ISO_FIXED_U: along v at u = t) is a circular arc.
int IsoIsArc(const gdx_nurb_surf *rec, int model, int iso_flags, double t, bool *arc)
{
    gcv__Record<gdx_nurb_curve> iso;
    if (const int status = gcv__NurbSurfIso(iso_flags, rec, model, t, iso))
        return status;
    double centre[3], axis[3], start[3], radius = 0.0, sweep = 0.0;
    return gcv__NurbCurveCircle(iso.get(), arc, centre, axis, &radius, start, &sweep);
}

// Whether the iso curves along u (along_u) or along v are circular arcs: the first row
// that does not collapse to a point among those at the first, last and middle value of the
// other direction is tested.
int DirectionIsArc(const gdx_nurb_surf *rec, int model, bool along_u, bool *arc)
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    *arc = false;
    const double *across = along_u ? rec->v_bounds : rec->u_bounds;
    const double *range = along_u ? rec->u_bounds : rec->v_bounds;
    const double mid = 0.5 * (range[0] + range[1]);
    for (const double t : {across[0], across[1], 0.5 * (across[0] + across[1])}) {
        double a[3], m[3];
        if (const int status = along_u ? gcv__NurbSurfAt(rec, range[0], t, a) : gcv__NurbSurfAt(rec, t, range[0], a))
            return status;
        if (const int status = along_u ? gcv__NurbSurfAt(rec, mid, t, m) : gcv__NurbSurfAt(rec, t, mid, m))
            return status;
        if (mth_Distance(3, a, m) > tol)
            return IsoIsArc(rec, model, along_u ? 0 : GDX_ISO_FIXED_U, t, arc);
    }
    return 0;
}

int FormOf(int flags, const gdx_nurb_surf *rec, int model, int *form)
{
    const double ms_tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const int nu = rec->num_of_u_ctrl_pts, nv = rec->num_of_v_ctrl_pts;
    const bool rational = rec->rational != 0;
    const bool spline_ok = (flags & GDX_CONV_PREFER_SPLINE) != 0;
    const double u0 = rec->u_bounds[0], u1 = rec->u_bounds[1], v0 = rec->v_bounds[0], v1 = rec->v_bounds[1];
    const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    *form = GDX_NSURF_GENERAL;

    // A bilinear patch: flat or twisted.
    if (!rational && rec->u_degree == 1 && rec->v_degree == 1 && nu == 2 && nv == 2) {
        double A01[3], A10[3], A11[3], n[3];
        mth_Sub(3, rec->ctrl_pts[0] + 4, rec->ctrl_pts[0], A01);
        mth_Sub(3, rec->ctrl_pts[1], rec->ctrl_pts[0], A10);
        mth_Sub(3, rec->ctrl_pts[1] + 4, rec->ctrl_pts[0], A11);
        mth_Cross(A01, A10, n);
        mth_Normalize(3, n, n);
        *form = std::fabs(mth_Dot(3, A11, n)) <= ms_tol ? GDX_NSURF_PLANE
                : spline_ok                              ? GDX_NSURF_SPLINE_DATA
                                                         : GDX_NSURF_GENERAL;
        return 0;
    }
    // Circles along one direction and straight lines along the other.
    if (rational && (rec->u_degree == 1 || rec->v_degree == 1) && (rec->u_closed != 0) != (rec->v_closed != 0) &&
        (nu == 2 || nv == 2)) {
        if (flags & GDX_CONV_ANALYTIC_AS_REV) {
            *form = GDX_NSURF_REVOLVED;
            return 0;
        }
        double A[3], B[3], M[3], N[3];
        const double uv[4][2] = {{u0, v0}, {rec->v_degree == 1 ? u0 : u1, rec->v_degree == 1 ? v1 : v0},
                                 {rec->v_degree == 1 ? um : u0, rec->v_degree == 1 ? v0 : vm},
                                 {rec->v_degree == 1 ? um : u1, rec->v_degree == 1 ? v1 : vm}};
        double *pts[4] = {A, B, M, N};
        for (int k = 0; k < 4; ++k)
            if (const int status = gcv__NurbSurfAt(rec, uv[k][0], uv[k][1], pts[k]))
                return status;
        double cb[3], ca[3], e[3], f[3], hb[3], ha[3];
        for (int c = 0; c < 3; ++c) {
            cb[c] = 0.5 * (N[c] + B[c]);
            ca[c] = 0.5 * (M[c] + A[c]);
        }
        mth_Sub(3, cb, ca, e);
        mth_Sub(3, B, A, f);
        mth_Normalize(3, e, e);
        mth_Normalize(3, f, f);
        mth_Sub(3, cb, B, hb);
        mth_Sub(3, ca, A, ha);
        if (1.0 - mth_Dot(3, e, f) <= zero_tol)
            *form = GDX_NSURF_CYLINDER;
        else if (mth_Length(3, hb) <= ms_tol || mth_Length(3, ha) <= ms_tol)
            *form = GDX_NSURF_CONE;
        else
            *form = GDX_NSURF_REVOLVED;
        return 0;
    }
    // Rational quadratic both ways and closed in some direction: sphere, torus or revolved.
    if (rational && rec->u_degree == 2 && rec->v_degree == 2 && (rec->u_closed || rec->v_closed)) {
        bool arc_u = false, arc_v = false;
        if (const int status = DirectionIsArc(rec, model, true, &arc_u))
            return status;
        if (const int status = DirectionIsArc(rec, model, false, &arc_v))
            return status;
        if (arc_u && arc_v && !(flags & GDX_CONV_ANALYTIC_AS_REV))
            *form = (rec->u_closed && rec->v_closed) ? GDX_NSURF_TORUS : GDX_NSURF_SPHERE;
        else
            *form = (arc_u || arc_v) ? GDX_NSURF_REVOLVED : GDX_NSURF_GENERAL;
        return 0;
    }
    // Other rational surfaces quadratic in a direction: revolved when the iso curves of a
    // quadratic direction are arcs (u first, then v: a generatrix of degree 2 along u
    // leaves the circles along v).
    if (rational && (rec->u_degree == 2 || rec->v_degree == 2)) {
        bool arc = false;
        if (rec->u_degree == 2)
            if (const int status = DirectionIsArc(rec, model, true, &arc))
                return status;
        if (!arc && rec->v_degree == 2)
            if (const int status = DirectionIsArc(rec, model, false, &arc))
                return status;
        *form = arc ? GDX_NSURF_REVOLVED : GDX_NSURF_GENERAL;
        return 0;
    }
    // A straight direction: the two boundary curves across it differ by one translation
    // (extruded) or not (ruled).
    const bool straight_u = rec->u_degree == 1 && nu == 2, straight_v = rec->v_degree == 1 && nv == 2;
    if (straight_u || straight_v) {
        const int n = straight_u ? nv : nu;
        auto point = [&](int side, int i) {
            return straight_u ? rec->ctrl_pts[i] + 4 * side : rec->ctrl_pts[side] + 4 * i;
        };
        double d[4];
        for (int c = 0; c < 4; ++c)
            d[c] = point(0, 0)[c] - point(1, 0)[c];
        *form = GDX_NSURF_EXTRUDED;
        for (int i = 1; i < n && *form == GDX_NSURF_EXTRUDED; ++i)
            for (int c = 0; c < 4; ++c)
                if (std::fabs(point(0, i)[c] - point(1, i)[c] - d[c]) > zero_tol)
                    *form = GDX_NSURF_RULED;
        return 0;
    }
    *form = (!rational && spline_ok) ? GDX_NSURF_SPLINE_DATA : GDX_NSURF_GENERAL;
    return 0;
}

} // namespace

int gdx__NurbSurfFormFromData(int flags, db_ptr surface, int *form)
{
    if (form == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int model = mda_PtrModel(surface);
    return gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) { return FormOf(flags, rec, model, form); });
}
