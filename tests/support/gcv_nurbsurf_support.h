// gcv_nurbsurf_support.h - fixtures of the NURB surface re-forming and offset tests:
// NURB surfaces with closed-form geometry (a sphere octant, a cylinder quarter, a plane,
// extrusions and revolutions of known profiles), a curved multi-span bicubic, and a
// snapshot that shows whether a record was changed.
#pragma once

#include <cmath>
#include <cstring>
#include <vector>

#include "gcv_private.h"
#include "gdx_model_curve_support.h"
#include "gpj.h"
#include "topology_private.h"

namespace gcv_nurbsurf_test {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_model_curve_test::Dot;
using gdx_model_curve_test::Len;
using gdx_model_curve_test::Sub;
using gdx_surf_test::NurbDesc;

constexpr double kW = 0.7071067811865476;

inline Hom H(double x, double y, double z, double w = 1.0) { return {w * x, w * y, w * z, w}; }

// The octant x, y, z >= 0 of the sphere of radius r about c as a rational biquadratic:
// u runs from the equator (u = 0) to the pole (u = 1, where Sv vanishes), v a quarter
// turn about z from +x to +y. Its normal unit(Su x Sv) points towards the centre.
inline NurbDesc SphereOctant(double r, Vec3 c)
{
    NurbDesc d;
    d.p = d.q = 2;
    d.U = d.V = {0, 0, 0, 1, 1, 1};
    d.nu = d.nv = 3;
    d.rational = true;
    const double X[3] = {r, r, 0}, Z[3] = {0, r, r}, wi[3] = {1, kW, 1};
    const double cx[3] = {1, 1, 0}, cy[3] = {0, 1, 1}, wj[3] = {1, kW, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            d.pts.push_back(H(c.x + X[i] * cx[j], c.y + X[i] * cy[j], c.z + Z[i], wi[i] * wj[j]));
    return d;
}

// A curved bicubic over [0, 1]^2 with interior knots in both directions (6 x 5 points,
// about 3 x 2 units, heights up to 0.5).
inline NurbDesc Wave()
{
    NurbDesc d;
    d.p = d.q = 3;
    d.U = {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1};
    d.V = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    d.nu = 6;
    d.nv = 5;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i)
            d.pts.push_back(H(0.6 * i + 0.05 * j, 0.5 * j, 0.25 * std::sin(1.3 * i + 0.7 * j) + 0.1 * j * (i % 2)));
    return d;
}

// A net with straight lines along one direction: the cubic profile (in the plane z = 0)
// along the other, moved by vec; lines_v: the lines run along v (profile along u).
inline NurbDesc Extrusion(bool lines_v, Vec3 vec)
{
    const Vec3 prof[5] = {{0, 0, 0}, {1, 0.8, 0}, {2, -0.3, 0}, {3, 0.5, 0}, {4, 0.2, 0}};
    NurbDesc d;
    std::vector<double> pk = {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, lk = {0, 0, 1, 1};
    if (lines_v) {
        d.p = 3, d.q = 1, d.U = pk, d.V = lk, d.nu = 5, d.nv = 2;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 5; ++i)
                d.pts.push_back(H(prof[i].x + j * vec.x, prof[i].y + j * vec.y, prof[i].z + j * vec.z));
    } else {
        d.p = 1, d.q = 3, d.U = lk, d.V = pk, d.nu = 2, d.nv = 5;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 2; ++i)
                d.pts.push_back(H(prof[j].x + i * vec.x, prof[j].y + i * vec.y, prof[j].z + i * vec.z));
    }
    return d;
}
// Dense points of that profile (the cubic through the same control points).
inline std::vector<Vec3> ExtrusionProfile(int n = 1500)
{
    NurbDesc d = Extrusion(true, {0, 0, 1});
    std::vector<Vec3> pts;
    for (int k = 0; k <= n; ++k)
        pts.push_back(gdx_surf_test::RefPoint(d, static_cast<double>(k) / n, 0.0));
    return pts;
}

// A snapshot of everything a NURB surface record holds, to show it was not changed.
inline std::vector<double> Snapshot(const gdx_nurb_surf *s)
{
    std::vector<double> out(s->u_knots, s->u_knots + s->num_of_u_knots);
    out.insert(out.end(), s->v_knots, s->v_knots + s->num_of_v_knots);
    for (int j = 0; j < s->num_of_v_ctrl_pts; ++j)
        out.insert(out.end(), s->ctrl_pts[j], s->ctrl_pts[j] + 4 * s->num_of_u_ctrl_pts);
    const double extra[] = {s->u_bounds[0], s->u_bounds[1], s->v_bounds[0], s->v_bounds[1],
                            double(s->type),    double(s->u_degree), double(s->v_degree), double(s->rational)};
    out.insert(out.end(), extra, extra + 8);
    return out;
}

// The point of a surface record at normalised (s, t) over its bounds.
inline Vec3 At(const gdx_nurb_surf *s, double a, double b)
{
    double tab[GDX_SURF_STRIDE * GDX_SURF_STRIDE][3];
    const double u = s->u_bounds[0] + a * (s->u_bounds[1] - s->u_bounds[0]);
    const double v = s->v_bounds[0] + b * (s->v_bounds[1] - s->v_bounds[0]);
    EXPECT_EQ(gdx__EvalNurbSurf(0, s, 1, 1, u, v, tab), 0);
    return {tab[0][0], tab[0][1], tab[0][2]};
}

// The unit normal of a surface record at normalised (a, b) over its bounds.
inline Vec3 NormalAt(const gdx_nurb_surf *s, double a, double b)
{
    const double u = s->u_bounds[0] + a * (s->u_bounds[1] - s->u_bounds[0]);
    const double v = s->v_bounds[0] + b * (s->v_bounds[1] - s->v_bounds[0]);
    double p[3], n[3], aux[3][3];
    int kind = 0;
    EXPECT_EQ(gdx__NurbSurfUnitNormal(0, s, u, v, p, n, aux, &kind), 0);
    return {n[0], n[1], n[2]};
}

class NurbSurfTest : public gdx_model_curve_test::ModelCurveTest {
protected:
    void TearDown() override
    {
        for (void *r : owned_)
            mda_FreeMem(0, r);
        ModelCurveTest::TearDown();
    }
    gdx_nurb_surf *Rec(const NurbDesc &d, int form = 0, const double *ub = nullptr, const double *vb = nullptr)
    {
        gdx_nurb_surf *r = NurbRecord(d, ub, vb);
        r->type = static_cast<char>(form);
        return Own(r);
    }
    // Takes an unstored result for freeing at the end.
    gdx_nurb_surf *Own(gdx_nurb_surf *r)
    {
        if (r != nullptr)
            owned_.push_back(r);
        return r;
    }
    int Live()
    {
        mda_ModelInfo info;
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }
    std::vector<void *> owned_;
};

} // namespace gcv_nurbsurf_test
