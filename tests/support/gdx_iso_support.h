// gdx_iso_support.h - a fixture for tests of iso-parameter curves: a GDX model with
// stored surfaces, an open workspace that keeps parameters, the chain one call appends,
// and the chord error of a chain against an exact curve.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "eam.h"
#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_surf_support.h"

namespace gdx_iso_test {

using gdx_curve_test::Vec3;

// The points and parameters that one call appended, and its status.
struct Chain {
    int status = -1;
    std::vector<Vec3> p;
    std::vector<std::array<double, 2>> uv;
    std::size_t size() const { return p.size(); }
};

using gdx_curve_test::Dist;

// The distance of p from the segment a b.
inline double SegmentDist(Vec3 p, Vec3 a, Vec3 b)
{
    const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double w[3] = {p.x - a.x, p.y - a.y, p.z - a.z};
    const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    double s = dd > 0.0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    return Dist(p, {a.x + s * d[0], a.y + s * d[1], a.z + s * d[2]});
}

// The largest distance of the exact curve from the chain: curve(s) at 32 parameters
// between the running parameters of every two neighbouring points.
inline double ChordError(const Chain &c, int running, const std::function<Vec3(double)> &curve)
{
    double worst = 0.0;
    for (std::size_t k = 0; k + 1 < c.size(); ++k) {
        const double s0 = c.uv[k][running], s1 = c.uv[k + 1][running];
        for (int j = 1; j < 32; ++j)
            worst = std::max(worst, SegmentDist(curve(s0 + (s1 - s0) * j / 32.0), c.p[k], c.p[k + 1]));
    }
    return worst;
}

// The fewest points whose chords on a circle of radius r over span stay within tol.
inline int MinCircleCount(double span, double r, double tol)
{
    if (tol >= r)
        return 2;
    return static_cast<int>(std::ceil(span / (2.0 * std::acos(1.0 - tol / r)))) + 1;
}

class IsoModel : public gdx_surf_test::SurfModel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SurfModel::SetUp());
        eam_Desc desc{};
        ASSERT_EQ(gdx__ApproxListSpec(0, &desc), 0);
        ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc), 0);
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    }
    void TearDown() override
    {
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
        SurfModel::TearDown();
    }
    static gdx_ApproxWorkspace *Ws() { return gdx_ApproxWorkspaceStack; }

    // The method with its tolerance or count.
    static void Tolerance(double tol)
    {
        ASSERT_EQ(gdx_SetApproxTolerance(tol), 0);
        ASSERT_EQ(gdx_SetApproxMethod(GDX_TOLERANCE), 0);
    }
    static void Count(int method, int n)
    {
        ASSERT_EQ(gdx_SetApproxMethod(method), 0);
        ASSERT_EQ(gdx_SetApproxNumPnts(n), 0);
        ASSERT_EQ(gdx_SetApproxPntsPerSeg(n), 0);
    }

    // The chain appended by fn (a call on the current workspace).
    static Chain Appended(const std::function<int()> &fn)
    {
        const int first = Ws()->num_points;
        Chain c;
        c.status = fn();
        for (int i = first; i < Ws()->num_points; ++i) {
            const double *p = Ws()->points[i];
            c.p.push_back({p[0], p[1], p[2]});
            c.uv.push_back({Ws()->parms[i][0], Ws()->parms[i][1]});
        }
        return c;
    }
    static Chain Draw(db_ptr surface, int flags, int direction, double value, double start, double end)
    {
        return Appended([&] { return gdx__ApproxSurfIsoCurve(flags, surface, direction, value, start, end); });
    }

    // Analytic surfaces about the z axis through the origin, reference direction x.
    db_ptr Sphere(double radius)
    {
        auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
        rec->radius = radius;
        return Store(rec);
    }
    db_ptr Cone(double radius, double angle, double top)
    {
        auto *rec = AnalyticRecord<gdx_cone>(GDX_CONE);
        rec->radius = radius;
        rec->angle = angle;
        rec->top_parm = top;
        return Store(rec);
    }
    // Swept surfaces.
    db_ptr Ext(Vec3 vec, db_ptr gen, double v_parm)
    {
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        rec->extrude_vec[0] = vec.x;
        rec->extrude_vec[1] = vec.y;
        rec->extrude_vec[2] = vec.z;
        rec->gen_curve = gen;
        rec->v_parm = v_parm;
        return Store(rec);
    }
    // About the z axis through the origin.
    db_ptr Rev(double a0, double a1, db_ptr gen)
    {
        auto *rec = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
        rec->revolve_vec[2] = 1.0;
        rec->start_angle = a0;
        rec->end_angle = a1;
        rec->gen_curve = gen;
        return Store(rec);
    }
    db_ptr Ruled(int end_flag, db_ptr first, db_ptr second)
    {
        auto *rec = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
        rec->end_flag = static_cast<char>(end_flag);
        rec->first_curve = first;
        rec->second_curve = second;
        return Store(rec);
    }
    // The point of a curve at its normalised parameter.
    static Vec3 CurveAt(db_ptr curve, double t) { return Eval(GDX_NORMALISED, curve, t, 0)[0]; }
    // The point of a surface at its normalised parameters, by its own evaluation.
    static Vec3 SurfAt(db_ptr surface, double u, double v)
    {
        double p[3] = {1e300, 1e300, 1e300};
        EXPECT_EQ(gdx_EvalSurfPoint(GDX_NORMALISED, surface, u, v, p), 0) << u << " " << v;
        return {p[0], p[1], p[2]};
    }
};

} // namespace gdx_iso_test
