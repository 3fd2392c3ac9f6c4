// gdx_surf_support.h - helpers for tests of surface evaluation: builders that store
// NURB, spline, rectangular trimmed, analytic and offset surfaces directly from their
// fields, on the started library of the curve tests, and a reference evaluator of NURB
// surfaces by the Cox-de Boor recursion.
#pragma once

#include <cfloat>
#include <functional>

#include "gdx_curve_support.h"

namespace gdx_surf_test {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;

// A derivative table of 31 x 31 entries, every number set to the canary at first.
constexpr double kCanary = -7.25e77;
struct Table {
    double e[GDX_SURF_STRIDE * GDX_SURF_STRIDE][3];
    Table() { Fill(kCanary); }
    void Fill(double x)
    {
        for (auto &v : e)
            v[0] = v[1] = v[2] = x;
    }
    Vec3 At(int i, int j) const
    {
        const double *v = e[gdx_SurfIndex(i, j)];
        return {v[0], v[1], v[2]};
    }
    bool Untouched(int i, int j) const
    {
        const double *v = e[gdx_SurfIndex(i, j)];
        return v[0] == kCanary && v[1] == kCanary && v[2] == kCanary;
    }
    gdx_SurfDerivs Out() { return e; }
};

// The basis function N(i, p) at t by the Cox-de Boor recursion over half-open spans;
// at the last knot the last span is closed.
inline double RefBasis(const std::vector<double> &U, int i, int p, double t)
{
    if (p == 0) {
        const double last = U.back();
        if (t == last)
            return (U[i] < U[i + 1] && U[i + 1] == last) ? 1.0 : 0.0;
        return (U[i] <= t && t < U[i + 1]) ? 1.0 : 0.0;
    }
    double a = 0.0, b = 0.0;
    if (U[i + p] > U[i])
        a = (t - U[i]) / (U[i + p] - U[i]) * RefBasis(U, i, p - 1, t);
    if (U[i + p + 1] > U[i + 1])
        b = (U[i + p + 1] - t) / (U[i + p + 1] - U[i + 1]) * RefBasis(U, i + 1, p - 1, t);
    return a + b;
}

// A NURB surface description: point (i, j) is the homogeneous control point of u
// index i and v index j.
struct NurbDesc {
    int p = 1, q = 1;
    std::vector<double> U, V;
    int nu = 0, nv = 0;
    std::vector<Hom> pts; // nu * nv, index i + nu * j
    bool rational = false;
    const Hom &P(int i, int j) const { return pts[static_cast<std::size_t>(i + nu * j)]; }
};

// The reference point: the weighted sum of the control points divided by the weight.
inline Vec3 RefPoint(const NurbDesc &d, double u, double v)
{
    double s[4] = {0, 0, 0, 0};
    for (int j = 0; j < d.nv; ++j) {
        const double bv = RefBasis(d.V, j, d.q, v);
        if (bv == 0.0)
            continue;
        for (int i = 0; i < d.nu; ++i) {
            const double b = RefBasis(d.U, i, d.p, u) * bv;
            const Hom &h = d.P(i, j);
            s[0] += b * h.wx;
            s[1] += b * h.wy;
            s[2] += b * h.wz;
            s[3] += b * h.w;
        }
    }
    return {s[0] / s[3], s[1] / s[3], s[2] / s[3]};
}

class SurfModel : public gdx_curve_test::CurveModel {
protected:
    gdx_nurb_surf *NurbRecord(const NurbDesc &d, const double *ub = nullptr, const double *vb = nullptr)
    {
        auto *rec = NewRecord<gdx_nurb_surf>(GDX_NURB_SURF);
        rec->u_degree = d.p;
        rec->v_degree = d.q;
        rec->u_order = d.p + 1;
        rec->v_order = d.q + 1;
        rec->num_of_u_knots = static_cast<int32_t>(d.U.size());
        rec->num_of_v_knots = static_cast<int32_t>(d.V.size());
        rec->num_of_u_ctrl_pts = d.nu;
        rec->num_of_v_ctrl_pts = d.nv;
        rec->u_coords = 4 * d.nu;
        rec->rational = d.rational;
        Copy(rec, &rec->u_knots, d.U.data(), d.U.size());
        Copy(rec, &rec->v_knots, d.V.data(), d.V.size());
        EXPECT_EQ(mda_AllocArray(0, rec, sizeof(double), &rec->ctrl_pts, 2, d.nv, 4 * d.nu), 0);
        for (int j = 0; j < d.nv; ++j)
            for (int i = 0; i < d.nu; ++i) {
                const Hom &h = d.P(i, j);
                double *c = rec->ctrl_pts[j] + 4 * i;
                c[0] = h.wx;
                c[1] = h.wy;
                c[2] = h.wz;
                c[3] = h.w;
            }
        rec->u_bounds[0] = ub ? ub[0] : d.U[d.p];
        rec->u_bounds[1] = ub ? ub[1] : d.U[d.U.size() - d.p - 1];
        rec->v_bounds[0] = vb ? vb[0] : d.V[d.q];
        rec->v_bounds[1] = vb ? vb[1] : d.V[d.V.size() - d.q - 1];
        return rec;
    }
    db_ptr NurbSurf(const NurbDesc &d, const double *ub = nullptr, const double *vb = nullptr, int u_closed = 0,
                    int v_closed = 0)
    {
        gdx_nurb_surf *rec = NurbRecord(d, ub, vb);
        rec->u_closed = static_cast<char>(u_closed);
        rec->v_closed = static_cast<char>(v_closed);
        return Store(rec);
    }

    // A spline surface; coef(s, t, i, j) is the coefficient triple of su^i sv^j of the
    // patch of u segment s and v segment t.
    db_ptr SplineSurf(int p, int q, const std::vector<double> &ub, const std::vector<double> &vb,
                      const std::function<Vec3(int, int, int, int)> &coef)
    {
        auto *rec = NewRecord<gdx_spline_surf>(GDX_SPLINE_SURF);
        rec->u_degree = p;
        rec->v_degree = q;
        rec->u_order = p + 1;
        rec->v_order = q + 1;
        rec->nusegs = static_cast<int32_t>(ub.size()) - 1;
        rec->nvsegs = static_cast<int32_t>(vb.size()) - 1;
        Copy(rec, &rec->ubrkpt, ub.data(), ub.size());
        Copy(rec, &rec->vbrkpt, vb.data(), vb.size());
        EXPECT_EQ(mda_AllocArray(0, rec, sizeof(gdx_poly_surf), &rec->poly_surf, 2, rec->nusegs, rec->nvsegs), 0);
        for (int s = 0; s < rec->nusegs; ++s)
            for (int t = 0; t < rec->nvsegs; ++t) {
                gdx_poly_surf &patch = rec->poly_surf[s][t];
                EXPECT_EQ(mda_AllocArray(0, rec, sizeof(double), &patch.patches, 3, q + 1, p + 1, 3), 0);
                for (int j = 0; j <= q; ++j)
                    for (int i = 0; i <= p; ++i) {
                        const Vec3 c = coef(s, t, i, j);
                        patch.patches[j][i][0] = c.x;
                        patch.patches[j][i][1] = c.y;
                        patch.patches[j][i][2] = c.z;
                    }
            }
        return Store(rec);
    }

    db_ptr RectTrim(db_ptr base, int u_sense, int v_sense, double u0, double u1, double v0, double v1)
    {
        auto *rec = NewRecord<gdx_rect_trim_surf>(GDX_RECT_TRIM_SURF);
        rec->u_sense = static_cast<char>(u_sense);
        rec->v_sense = static_cast<char>(v_sense);
        rec->u0 = u0;
        rec->u1 = u1;
        rec->v0 = v0;
        rec->v1 = v1;
        rec->surface = base;
        return Store(rec);
    }

    // A new analytic record of the type, with axis z and reference direction x.
    template <class Rec> Rec *AnalyticRecord(int type)
    {
        auto *rec = NewRecord<Rec>(type);
        const double x[3] = {1, 0, 0}, a[3] = {0, 0, 1};
        std::memcpy(rec->axis_vec, a, sizeof a);
        std::memcpy(rec->ref_vec, x, sizeof x);
        return rec;
    }
    db_ptr Plane(double u_parm, double v_parm)
    {
        auto *rec = AnalyticRecord<gdx_plane>(GDX_PLANE);
        rec->u_parm = u_parm;
        rec->v_parm = v_parm;
        return Store(rec);
    }
    db_ptr Cylinder(double radius, double top)
    {
        auto *rec = AnalyticRecord<gdx_cylinder>(GDX_CYLINDER);
        rec->radius = radius;
        rec->top_parm = top;
        return Store(rec);
    }
    db_ptr Torus(double R, double r)
    {
        auto *rec = AnalyticRecord<gdx_torus>(GDX_TORUS);
        rec->maj_radius = R;
        rec->min_radius = r;
        return Store(rec);
    }
    db_ptr OffsetSurf(db_ptr base, double d)
    {
        auto *rec = NewRecord<gdx_offset_surf>(GDX_OFFSET_SURF);
        rec->off_distance = d;
        rec->surface = base;
        return Store(rec);
    }
};

} // namespace gdx_surf_test
