// Tests of offset-surface approximation: iso curves and nets of offset surfaces checked
// against the base's own evaluation moved along a finite-difference normal (every vertex
// on the offset surface, every chord within the tolerance by dense sampling), the closed
// forms of offset planes, spheres, tori and cylinders, offsets of offsets, a NURB base
// with a pole, a NURB base that jumps at a knot, the meshes, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdx_iso_net_support.h"
#include "mpm_test_support.h"

namespace {

using gdx_curve_test::Dist;
using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_iso_test::Exact;
using gdx_iso_test::IsoNetModel;
using gdx_iso_test::NetChain;
using gdx_surf_test::NurbDesc;

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(Vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
Vec3 Axpy(Vec3 p, double s, Vec3 n) { return {p.x + s * n.x, p.y + s * n.y, p.z + s * n.z}; }

// The point of a surface at normalised parameters, by its own evaluator.
Vec3 SurfPoint(db_ptr surface, double u, double v)
{
    double p[3] = {1e300, 1e300, 1e300};
    EXPECT_EQ(gdx_EvalSurfPoint(GDX_NORMALISED, surface, u, v, p), 0) << u << " " << v;
    return {p[0], p[1], p[2]};
}

// The derivative of f at s in [0, 1] by second-order differences (one-sided at the ends).
template <class F> Vec3 Diff(const F &f, double s)
{
    const double h = 1e-5;
    if (s - h < 0.0) {
        const Vec3 a = f(s), b = f(s + h), c = f(s + 2 * h);
        return {(-3 * a.x + 4 * b.x - c.x) / (2 * h), (-3 * a.y + 4 * b.y - c.y) / (2 * h),
                (-3 * a.z + 4 * b.z - c.z) / (2 * h)};
    }
    if (s + h > 1.0) {
        const Vec3 a = f(s), b = f(s - h), c = f(s - 2 * h);
        return {(3 * a.x - 4 * b.x + c.x) / (2 * h), (3 * a.y - 4 * b.y + c.y) / (2 * h),
                (3 * a.z - 4 * b.z + c.z) / (2 * h)};
    }
    const Vec3 a = f(s - h), b = f(s + h);
    return {(b.x - a.x) / (2 * h), (b.y - a.y) / (2 * h), (b.z - a.z) / (2 * h)};
}

// unit(Su x Sv) of the base from finite differences of its points; the zero vector where
// the cross product vanishes.
Vec3 FdNormal(db_ptr base, double u, double v)
{
    const Vec3 su = Diff([&](double s) { return SurfPoint(base, s, v); }, u);
    const Vec3 sv = Diff([&](double s) { return SurfPoint(base, u, s); }, v);
    const Vec3 n = Cross(su, sv);
    const double l = Len(n);
    return l > 1e-9 ? Vec3{n.x / l, n.y / l, n.z / l} : Vec3{0, 0, 0};
}

// The offset surface S + d N of a base, independently of the library's offset code.
Exact OffsetOf(db_ptr base, double d)
{
    return [base, d](double u, double v) { return Axpy(SurfPoint(base, u, v), d, FdNormal(base, u, v)); };
}

class OffsetSurfApprox : public IsoNetModel {
protected:
    using CurveModel = gdx_curve_test::CurveModel;
protected:
    // A bicubic bump over [0, 2] x [0, 2], with an interior u knot; rational when asked.
    db_ptr Bump(bool rational)
    {
        NurbDesc d;
        d.p = d.q = 3;
        d.U = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
        d.V = {0, 0, 0, 0, 1, 1, 1, 1};
        d.nu = 5;
        d.nv = 4;
        d.rational = rational;
        for (int j = 0; j < d.nv; ++j)
            for (int i = 0; i < d.nu; ++i) {
                const double w = rational && (i + j) % 2 ? 2.0 : 1.0;
                const double z = 0.4 * std::sin(1.3 * i) * std::cos(0.9 * j);
                d.pts.push_back({w * 0.5 * i, w * 2.0 * j / 3.0, w * z, w});
            }
        return NurbSurf(d);
    }
    // A polynomial surface (U, V, 0.3 U^2 - 0.2 U V^2 + 0.1 V^3) over [0, 2] x [0, 1] in two
    // bicubic patches along u.
    db_ptr SplineBump()
    {
        const std::vector<double> ub = {0, 1, 2}, vb = {0, 1};
        return SplineSurf(3, 3, ub, vb, [&](int s, int, int i, int j) {
            const double U0 = ub[s];
            // Taylor coefficients at (U0, 0) of su^i sv^j.
            Vec3 c{0, 0, 0};
            if (i == 0 && j == 0)
                c = {U0, 0, 0.3 * U0 * U0};
            else if (i == 1 && j == 0)
                c = {1, 0, 0.6 * U0};
            else if (i == 2 && j == 0)
                c = {0, 0, 0.3};
            else if (i == 0 && j == 1)
                c = {0, 1, 0};
            else if (i == 0 && j == 2)
                c = {0, 0, -0.2 * U0};
            else if (i == 1 && j == 2)
                c = {0, 0, -0.2};
            else if (i == 0 && j == 3)
                c = {0, 0, 0.1};
            return c;
        });
    }
    db_ptr Saddle() { return Ruled(0, Line({0, 0, 0}, {2, 0, 0}), Line({0, 2, 1}, {2, 2, -1})); }
    db_ptr Ruled(int end_flag, db_ptr first, db_ptr second)
    {
        auto *rec = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
        rec->end_flag = static_cast<char>(end_flag);
        rec->first_curve = first;
        rec->second_curve = second;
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
    // A quadratic arch in the xy plane.
    db_ptr Arch()
    {
        return CurveModel::Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 1.5, 0, 1}, {2, 0, 0, 1}}, false);
    }
    // A quadratic generatrix in the xz plane, off the z axis.
    db_ptr Meridian()
    {
        return CurveModel::Nurb(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0, 1}, {2, 0, 0.5, 1}, {1.5, 0, 1.5, 1}}, false);
    }
    db_ptr Sphere(double r)
    {
        auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
        rec->radius = r;
        return Store(rec);
    }
    db_ptr Cone()
    {
        auto *rec = AnalyticRecord<gdx_cone>(GDX_CONE);
        rec->radius = 1;
        rec->angle = 0.3;
        rec->top_parm = 1;
        return Store(rec);
    }
    // One iso curve of a surface as a closed chain of the workspace.
    static NetChain Iso(db_ptr surface, int direction, double value, double start = 0.0, double end = 1.0,
                        int *status = nullptr)
    {
        const int rc = gdx__ApproxSurfIsoCurve(GDX_NORMALISED, surface, direction, value, start, end);
        if (status)
            *status = rc;
        else
            EXPECT_EQ(rc, 0);
        EXPECT_EQ(gdx__ApproxEndChain(), 0);
        return Chains().back();
    }
    static int Issued(mpm_MsgCode code)
    {
        const mpm_MsgCount *c = mpm_test::CountRecord(code);
        return c ? c->issued : 0;
    }
};

// Iso curves in both directions on every base with an offset worker, on both sides:
// vertices on the offset surface and chords within the tolerance.
TEST_F(OffsetSurfApprox, IsoCurvesLieOnTheOffsetWithinTolerance)
{
    const double tol = 1e-3;
    struct Case {
        const char *name;
        db_ptr base;
    } cases[] = {
        {"plane", Plane(2, 3)},         {"nurb", Bump(false)}, {"rational nurb", Bump(true)},
        {"spline", SplineBump()},       {"ruled", Saddle()},
        {"revolved", Rev(0.2, 2.5, Meridian())},
        {"extruded", Ext({0, 0, 0.75}, Arch(), 1.0)},
    };
    for (const Case &c : cases)
        for (double d : {0.25, -0.4})
            for (int direction : {0, 1})
                for (double value : {0.0, 0.37, 1.0}) {
                    SCOPED_TRACE(testing::Message() << c.name << " d " << d << " direction " << direction
                                                    << " value " << value);
                    OpenWorkspace(GDX_TOLERANCE, tol);
                    const NetChain chain = Iso(OffsetSurf(c.base, d), direction, value);
                    EXPECT_GE(chain.points.size(), 2u);
                    // The midpoint chord test of the offset walk lets the curve between
                    // two vertices stray a little past the tolerance (about 12% on the
                    // revolved offsets here); merged chords add nothing to that.
                    EXPECT_LE(ChordError(chain, OffsetOf(c.base, d)), 1.15 * tol);
                    // The line runs over the whole range, in order.
                    const int running = direction == 0 ? 1 : 0;
                    EXPECT_EQ(chain.parms.front()[running], 0.0);
                    EXPECT_EQ(chain.parms.back()[running], 1.0);
                    for (std::size_t i = 1; i < chain.parms.size(); ++i)
                        EXPECT_LT(chain.parms[i - 1][running], chain.parms[i][running]) << i;
                    gdx_FreeApproxWorkspace();
                }
}

// Offsets of offsets are offsets at the summed distance.
TEST_F(OffsetSurfApprox, OffsetOfOffsetAddsTheDistances)
{
    for (db_ptr base : {Plane(2, 3), Bump(true), SplineBump(), Saddle(), Ext({0, 0, 1}, Arch(), 0.0)}) {
        OpenWorkspace(GDX_TOLERANCE, 1e-3);
        const NetChain nested = Iso(OffsetSurf(OffsetSurf(OffsetSurf(base, 0.1), 0.2), -0.6), 0, 0.6);
        const NetChain single = Iso(OffsetSurf(base, -0.3), 0, 0.6);
        EXPECT_LE(ChordError(nested, OffsetOf(base, -0.3)), 1.2e-3);
        ASSERT_EQ(nested.points.size(), single.points.size());
        for (std::size_t i = 0; i < single.points.size(); ++i)
            EXPECT_LE(Dist(nested.points[i], single.points[i]), 1e-12);
        gdx_FreeApproxWorkspace();
    }
}

// Nets: u_mesh_curves lines of constant u, then v_mesh_curves of constant v, on the offset,
// with chain_start back at its entry value.
TEST_F(OffsetSurfApprox, NetsLieOnTheOffset)
{
    for (db_ptr base : {Bump(false), SplineBump(), Saddle(), Rev(0, 2, Line({1, 0, 0}, {2, 0, 1})),
                        Ext({0, 0, 1}, Arch(), 0.0)}) {
        OpenWorkspace(GDX_TOLERANCE, 1e-3, 10, 3, 4);
        const db_ptr off = OffsetSurf(OffsetSurf(base, 0.2), 0.1);
        void *rec = nullptr;
        ASSERT_EQ(mda_Lock(0, off, &rec), 0);
        EXPECT_EQ(gdx__ApproxOffsetSurf(0, static_cast<gdx_offset_surf *>(rec)), 0);
        EXPECT_EQ(mda_Unlock(0, off), 0);
        EXPECT_EQ(Ws()->chain_start, 0);
        const auto chains = Chains();
        ASSERT_EQ(chains.size(), 7u);
        for (std::size_t c = 0; c < chains.size(); ++c) {
            const int fixed = c < 3 ? 0 : 1;
            for (const auto &p : chains[c].parms)
                EXPECT_EQ(p[fixed], c < 3 ? c / 2.0 : (c - 3) / 3.0) << c;
            EXPECT_LE(ChordError(chains[c], OffsetOf(base, 0.3)), 1.2e-3) << c;
        }
        gdx_FreeApproxWorkspace();

        // Sampled lines: the vertices only (ChordError checks them).
        OpenWorkspace(GDX_NUM_OF_POINTS, 1e-3, 7, 3, 4);
        ASSERT_EQ(gdx__ApproxSurfaceEntity(0, off), 0);
        for (const NetChain &chain : Chains())
            ChordError(chain, OffsetOf(base, 0.3));
        gdx_FreeApproxWorkspace();
    }
}

// The closed forms: an offset plane is a parallel plane drawn as 2-point lines; an offset
// sphere and torus are the sphere and torus of the changed radius, and the base record is
// left exactly as it was.
TEST_F(OffsetSurfApprox, ClosedFormsOfPlaneSphereAndTorus)
{
    OpenWorkspace(GDX_TOLERANCE, 1e-3, 10, 3, 4);
    ASSERT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(Plane(2, 3), -0.7)), 0);
    auto chains = Chains();
    ASSERT_EQ(chains.size(), 7u);
    for (const NetChain &c : chains) {
        ASSERT_EQ(c.points.size(), 2u);
        for (const Vec3 &p : c.points)
            EXPECT_NEAR(p.z, -0.7, 1e-12); // the plane z = 0 with normal x cross y
    }
    gdx_FreeApproxWorkspace();

    const db_ptr sphere = Sphere(2.0), torus = Torus(3.0, 0.7);
    // The base's normal points away from the centre (and the tube's axis), so S + d N is
    // the sphere (torus) of radius r + d.
    const Vec3 n = FdNormal(sphere, 0.3, 0.6), s = SurfPoint(sphere, 0.3, 0.6);
    EXPECT_NEAR(n.x * s.x + n.y * s.y + n.z * s.z, 2.0, 1e-6);
    for (double d : {0.5, -0.3}) {
        OpenWorkspace(GDX_TOLERANCE, 1e-3, 4, 5, 5);
        ASSERT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(sphere, d)), 0);
        chains = Chains();
        ASSERT_EQ(chains.size(), 10u);
        for (const NetChain &c : chains)
            for (const Vec3 &p : c.points)
                EXPECT_NEAR(Len(p), 2.0 + d, 1e-12);
        gdx_FreeApproxWorkspace();

        OpenWorkspace(GDX_TOLERANCE, 1e-3, 4, 5, 5);
        ASSERT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(torus, d)), 0);
        for (const NetChain &c : Chains()) {
            EXPECT_LE(ChordError(c, OffsetOf(torus, d)), 1.2e-3);
            for (const Vec3 &p : c.points)
                EXPECT_NEAR(std::hypot(std::hypot(p.x, p.y) - 3.0, p.z), 0.7 + d, 1e-12);
        }
        gdx_FreeApproxWorkspace();
    }
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, torus, &rec), 0);
    EXPECT_EQ(static_cast<gdx_torus *>(rec)->min_radius, 0.7);
    EXPECT_EQ(mda_Unlock(0, torus), 0);
}

// Meshes: an evenly spaced grid under NUM_OF_POINTS (an offset cylinder against its
// closed form), and a grid on lists from the offset iso curves otherwise.
TEST_F(OffsetSurfApprox, MeshesLieOnTheOffset)
{
    OpenWorkspace(GDX_NUM_OF_POINTS, 1e-3, 5);
    Ws()->settings->mesh_flag = 1;
    ASSERT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(Cylinder(1.5, 2.0), 0.25)), 0);
    EXPECT_EQ(Ws()->num_points, 25);
    EXPECT_EQ(Ws()->num_strips, 4);
    EXPECT_EQ(Ws()->num_pairs, 20);
    for (const NetChain &c : Chains())
        for (const Vec3 &p : c.points)
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.75, 1e-12);
    gdx_FreeApproxWorkspace();

    const db_ptr base = Bump(true);
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    Ws()->settings->mesh_flag = 1;
    ASSERT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(base, -0.2)), 0);
    const auto rows = Chains();
    ASSERT_GE(rows.size(), 3u);
    const Exact exact = OffsetOf(base, -0.2);
    for (const NetChain &row : rows) {
        ASSERT_EQ(row.points.size(), rows[0].points.size());
        for (std::size_t j = 0; j < row.points.size(); ++j)
            EXPECT_LE(Dist(row.points[j], exact(row.parms[j][0], row.parms[j][1])), 1e-9);
    }
    EXPECT_EQ(Ws()->num_strips, static_cast<int>(rows.size()) - 1);
    gdx_FreeApproxWorkspace();
}

// A NURB base with a pole: the dome (v c(u), 1 - v^2) collapses to its apex at v = 0.
// There the offset point lies on the limit of the normals around the pole, the lines
// through it meet the tolerance, and the line along the pole itself ends.
TEST_F(OffsetSurfApprox, NurbPoleTakesTheLimitNormal)
{
    NurbDesc d;
    d.p = d.q = 2;
    d.U = {0, 0, 0, 1, 1, 1};
    d.V = {0, 0, 0, 1, 1, 1};
    d.nu = d.nv = 3;
    const Vec3 c[3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const double z = j == 2 ? 0.0 : 1.0;
            const double s = j / 2.0;
            d.pts.push_back({s * c[i].x, s * c[i].y, z, 1});
        }
    const db_ptr dome = NurbSurf(d);
    const double off = 0.3;
    const Vec3 limit = FdNormal(dome, 0.5, 1e-4);
    ASSERT_GT(std::fabs(limit.z), 0.999);
    const Vec3 apex{0, 0, 1};
    const Exact exact = [&](double u, double v) {
        return v == 0.0 ? Axpy(apex, off * (limit.z > 0 ? 1 : -1), {0, 0, 1}) : OffsetOf(dome, off)(u, v);
    };
    const db_ptr surface = OffsetSurf(dome, off);
    for (double u : {0.0, 0.5, 1.0}) {
        OpenWorkspace(GDX_TOLERANCE, 1e-3);
        const NetChain line = Iso(surface, 0, u);
        EXPECT_EQ(line.parms.front()[1], 0.0);
        EXPECT_LE(ChordError(line, exact), 1.2e-3);
        gdx_FreeApproxWorkspace();
    }
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    const NetChain pole = Iso(surface, 1, 0.0);
    for (const Vec3 &p : pole.points)
        EXPECT_LE(Dist(p, exact(0.5, 0.0)), 1e-9);
    gdx_FreeApproxWorkspace();

    // A spline patch (V, U V, 1 - V^2) with its pole at V = 0: the normal there is taken
    // from just inside the patch, within the tolerance of the limit.
    const db_ptr spline = SplineSurf(1, 2, {0, 1}, {0, 1}, [](int, int, int i, int j) {
        if (i == 0 && j == 0)
            return Vec3{0, 0, 1};
        if (i == 0 && j == 1)
            return Vec3{1, 0, 0};
        if (i == 1 && j == 1)
            return Vec3{0, 1, 0};
        if (i == 0 && j == 2)
            return Vec3{0, 0, -1};
        return Vec3{0, 0, 0};
    });
    const Vec3 slimit = FdNormal(spline, 0.5, 1e-4);
    ASSERT_GT(std::fabs(slimit.z), 0.999);
    const Exact sexact = [&](double u, double v) {
        return v == 0.0 ? Axpy(apex, off * (slimit.z > 0 ? 1 : -1), {0, 0, 1}) : OffsetOf(spline, off)(u, v);
    };
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    const NetChain sline = Iso(OffsetSurf(spline, off), 0, 0.5);
    EXPECT_EQ(sline.parms.front()[1], 0.0);
    EXPECT_LE(Dist(sline.points.front(), sexact(0.5, 0.0)), 1e-6);
    ASSERT_GT(sline.points.size(), 2u);
    NetChain rest = sline;
    rest.points.erase(rest.points.begin());
    rest.parms.erase(rest.parms.begin());
    EXPECT_LE(ChordError(rest, sexact), 1e-3 * (1 + 1e-9));
    gdx_FreeApproxWorkspace();
}

// A knot of full multiplicity where the base jumps: one warning, and the line goes on from
// the far side of the jump.
TEST_F(OffsetSurfApprox, NurbJumpAtAFullKnotIsBridged)
{
    NurbDesc d;
    d.p = d.q = 1;
    d.U = {0, 0, 1, 1, 2, 2};
    d.V = {0, 0, 1, 1};
    d.nu = 4;
    d.nv = 2;
    // Two flat pieces; the second starts 0.5 above the end of the first.
    const double x[4] = {0, 1, 1, 2}, z[4] = {0, 0, 0.5, 0.5};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            d.pts.push_back({x[i], static_cast<double>(j), z[i], 1});
    const db_ptr base = NurbSurf(d);
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    const int before = Issued(GDX_UDISCONTINUOUS);
    const NetChain line = Iso(OffsetSurf(base, 0.1), 1, 0.5);
    EXPECT_EQ(Issued(GDX_UDISCONTINUOUS) - before, 1);
    ASSERT_EQ(line.points.size(), 4u);
    const double want_z[4] = {0.1, 0.1, 0.6, 0.6};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(line.points[i].z, want_z[i], 1e-12) << i;
    EXPECT_EQ(line.parms[1][0], 0.5);
    EXPECT_EQ(line.parms[2][0], 0.5);
    gdx_FreeApproxWorkspace();
}

// Count methods on a twisted NURB base of u degree 2 and v degree 1 with two v spans:
// under NUM_OF_POINTS_PER_SEG (tolerance 0, no collinear merging) every line has
// u_pnts_per_seg points per span, spans sharing their joint; under
// NUM_OF_POINTS_OR_LINEAR the lines along u (degree 2) are sampled at num_u_points and
// the lines along v take the span walk.
TEST_F(OffsetSurfApprox, NurbNetCountMethods)
{
    NurbDesc d;
    d.p = 2;
    d.q = 1;
    d.U = {0, 0, 0, 1, 1, 1};
    d.V = {0, 0, 0.5, 1, 1};
    d.nu = 3;
    d.nv = 3;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            d.pts.push_back({static_cast<double>(i), static_cast<double>(j), (i == 1 ? 0.5 : 0.0) + 0.3 * i * j, 1});
    const db_ptr base = NurbSurf(d);
    const Exact exact = OffsetOf(base, 0.2);
    auto check = [&](const std::vector<std::size_t> &sizes) {
        const auto chains = Chains();
        ASSERT_EQ(chains.size(), sizes.size());
        for (std::size_t c = 0; c < chains.size(); ++c) {
            if (sizes[c] > 0) {
                EXPECT_EQ(chains[c].points.size(), sizes[c]) << c;
            }
            for (std::size_t i = 0; i < chains[c].points.size(); ++i)
                EXPECT_LE(Dist(chains[c].points[i], exact(chains[c].parms[i][0], chains[c].parms[i][1])), 1e-9);
        }
    };
    OpenWorkspace(GDX_NUM_OF_POINTS_PER_SEG, 1e-3, 6, 2, 3);
    ASSERT_EQ(gdx_SetApproxTolerance(0.0), 0);
    ASSERT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(base, 0.2)), 0);
    check({11, 11, 6, 6, 6});
    gdx_FreeApproxWorkspace();

    OpenWorkspace(GDX_NUM_OF_POINTS_OR_LINEAR, 1e-3, 4, 2, 3);
    ASSERT_EQ(gdx_SetApproxNumPnts(7), 0);
    ASSERT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(base, 0.2)), 0);
    check({0, 0, 7, 7, 7});
    gdx_FreeApproxWorkspace();
}

// Circles of an offset revolved surface: under TOLERANCE sqrt(0.293 r / tol) points per
// quarter turn of the offset radius r (at least 4); per segment by the whole sweep, for
// any part of it.
TEST_F(OffsetSurfApprox, RevolvedCircleCounts)
{
    const double quarter = 3.141592653589793 / 2;
    // A cylinder of radius 0.75 offset outwards or inwards.
    for (double d : {0.25, 1.25, -0.7}) {
        const db_ptr base = Rev(0.0, quarter, Line({0.75, 0, 0}, {0.75, 0, 1}));
        const Vec3 n = FdNormal(base, 0.5, 0.0);
        const double r = std::fabs(0.75 + d * n.x); // the normal at angle 0 is +-x
        OpenWorkspace(GDX_TOLERANCE, 1e-3);
        const NetChain circle = Iso(OffsetSurf(base, d), 0, 0.5);
        const int want = std::max(4, static_cast<int>(std::sqrt(0.293 * r / 1e-3) + 1.0));
        EXPECT_EQ(static_cast<int>(circle.points.size()), want) << d;
        for (const Vec3 &p : circle.points)
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-12);
        // The count rule's sagitta is r (pi / 4 / sqrt(0.293 r / tol))^2 / 2, up to 1.05 tol.
        EXPECT_LE(ChordError(circle, OffsetOf(base, d)), 1.15e-3);
        gdx_FreeApproxWorkspace();
    }
    const db_ptr half = OffsetSurf(Rev(0.0, 2 * quarter, Line({1, 0, 0}, {1, 0, 1})), 0.2);
    OpenWorkspace(GDX_NUM_OF_POINTS_PER_SEG, 1e-3, 10);
    EXPECT_EQ(Iso(half, 0, 0.5, 0.2, 0.4).points.size(), 19u);
    gdx_FreeApproxWorkspace();
}

// Through the driver: an offset surface becomes a polygon shell whose points lie on the
// offset at their parameters, with the tolerance's point rule undone afterwards.
TEST_F(OffsetSurfApprox, DriverGivesPolygonShells)
{
    const db_ptr base = Bump(false);
    gdx_LinearApproxParms p;
    ASSERT_EQ(gdx_LinearApproxDefaults(0, &p), 0);
    p.tolerance = 1e-3;
    p.mesh_flag = 1;
    p.uv_data = 1;
    const double point_tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    int count = 0;
    void **results = nullptr;
    ASSERT_EQ(gdx_LinearApprox(GDX_LINAPPROX_POLYGONS, &p, OffsetSurf(base, 0.3), model_, &count, &results), 0);
    ASSERT_EQ(count, 1);
    const auto *shell = static_cast<const gdx_poly_shell *>(results[0]);
    ASSERT_GT(shell->num_polygons, 0);
    ASSERT_NE(shell->parms, nullptr);
    const Exact exact = OffsetOf(base, 0.3);
    for (int i = 0; i < shell->num_points; ++i)
        EXPECT_LE(Dist({shell->points[i][0], shell->points[i][1], shell->points[i][2]},
                       exact(shell->parms[i][0], shell->parms[i][1])),
                  1e-9)
            << i;
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, point_tol);
    EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
    gdx__ApproxFreeResults(GDX_LINAPPROX_POLYGONS, count, results);
}

// The refusals: bases without offset workers, a radius that the offset removes, a spline
// value outside its patches, a subdivision that cannot converge, a degenerate normal, and
// no workspace.
TEST_F(OffsetSurfApprox, ErrorPaths)
{
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    const db_ptr sphere = Sphere(1.0);
    // Iso curves: no worker for the closed forms (the nets take the sphere and torus).
    for (db_ptr base : {sphere, Torus(3, 1), Cylinder(1, 1), Cone(), RectTrim(Plane(1, 1), 1, 1, 0, 1, 0, 1)}) {
        const int n = Ws()->num_points;
        EXPECT_EQ(gdx__ApproxSurfIsoCurve(GDX_NORMALISED, OffsetSurf(base, 0.1), 0, 0.5, 0, 1),
                  GDX_ENTITYNOTSURFACE);
        EXPECT_EQ(Ws()->num_points, n);
    }
    // Nets: cones, cylinders and trimmed surfaces, and a sphere under two offsets.
    for (db_ptr off : {OffsetSurf(Cylinder(1, 1), 0.1), OffsetSurf(Cone(), 0.1),
                       OffsetSurf(RectTrim(Plane(1, 1), 1, 1, 0, 1, 0, 1), 0.1),
                       OffsetSurf(OffsetSurf(sphere, 0.1), 0.1)}) {
        const int n = Ws()->num_points;
        EXPECT_EQ(gdx__ApproxSurfaceEntity(0, off), GDX_ENTITYNOTSURFACE);
        EXPECT_EQ(Ws()->num_points, n);
        EXPECT_EQ(gdx_curve_test::LockCount(off), 0u);
    }
    EXPECT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(sphere, -1.0)), GDX_BADDATA);
    EXPECT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(Torus(3, 0.5), -0.7)), GDX_BADDATA);
    EXPECT_EQ(gdx__ApproxSurfIsoCurve(0, OffsetSurf(SplineBump(), 0.1), 0, 5.0, 0, 1), GDX_PARMOUTOFRANGE);
    EXPECT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(Plane(-1, 1), 0.1)), GDX_UNBOUNDEDPLANE);

    // A convergence limit above every piece: the first failing chord cannot be halved.
    {
        const double saved = gdx_Tolerances->CONVERGE_TOL;
        gdx_Tolerances->CONVERGE_TOL = 0.9;
        for (db_ptr base : {Bump(false), SplineBump(), Saddle()})
            EXPECT_EQ(gdx__ApproxSurfIsoCurve(GDX_NORMALISED, OffsetSurf(base, 0.1), 1, 0.4, 0, 1),
                      GDX_NOCONVERGE);
        gdx_Tolerances->CONVERGE_TOL = saved;
    }

    // A plane whose reference direction lies along its axis has no normal.
    gdx_plane *flat = Analytic<gdx_plane>(GDX_PLANE);
    flat->ref_vec[0] = 0;
    flat->ref_vec[2] = 1;
    flat->u_parm = flat->v_parm = 1;
    double n[3];
    EXPECT_EQ(gdx__SurfUnitNormal(0, flat, 0.5, 0.5, n), GDX_DEGEN_PARM);
    gdx_plane *good = Analytic<gdx_plane>(GDX_PLANE);
    good->u_parm = good->v_parm = 1;
    ASSERT_EQ(gdx__SurfUnitNormal(0, good, 0.5, 0.5, n), 0);
    EXPECT_EQ(n[2], 1.0);
    gdx_FreeApproxWorkspace();

    EXPECT_EQ(gdx__ApproxSurfaceEntity(0, OffsetSurf(Plane(1, 1), 0.1)), GDX_NOAPPROXDATA);
}

} // namespace
