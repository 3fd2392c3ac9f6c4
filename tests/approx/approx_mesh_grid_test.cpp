// Tests of the NURB and spline surface meshes: the layout of rows, pairs and strips, the
// parameter lists of the count methods (evenly spaced, per knot span or patch, the knots
// or break points of a straight direction), every node on the exact surface at its
// stored parameters, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx_mesh_support.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Lcg;
using gdx_curve_test::Vec3;
using gdx_mesh_test::CheckLayout;
using gdx_mesh_test::Mark;
using gdx_mesh_test::MarkOf;
using gdx_mesh_test::Measure;
using gdx_mesh_test::MeshShape;
using gdx_surf_test::NurbDesc;
using gdx_surf_test::RefPoint;

// A wavy NURB surface of degrees p x q on the given knot vectors, weights varying.
NurbDesc Wavy(int p, int q, std::vector<double> U, std::vector<double> V, bool rational)
{
    NurbDesc d;
    d.p = p;
    d.q = q;
    d.U = std::move(U);
    d.V = std::move(V);
    d.nu = static_cast<int>(d.U.size()) - p - 1;
    d.nv = static_cast<int>(d.V.size()) - q - 1;
    d.rational = rational;
    for (int j = 0; j < d.nv; ++j)
        for (int i = 0; i < d.nu; ++i) {
            const double w = rational ? 1.0 + 0.5 * ((i + 2 * j) % 3) : 1.0;
            d.pts.push_back({w * i, w * j, w * std::sin(1.3 * i + 0.7 * j), w});
        }
    return d;
}

class NurbMesh : public gdx_mesh_test::MeshModel {
protected:
    // Meshes the record and checks its layout and that every node is the surface point at
    // its stored parameters (normalised over the bounds).
    MeshShape MeshAndCheck(const NurbDesc &d, gdx_nurb_surf *rec, Mark *mark = nullptr)
    {
        const Mark m = MarkOf(Ws());
        EXPECT_EQ(gdx__ApproxNurbSurfMesh(0, rec), 0);
        const MeshShape s = CheckLayout(Ws(), m);
        const double ub0 = rec->u_bounds[0], ub1 = rec->u_bounds[1], vb0 = rec->v_bounds[0], vb1 = rec->v_bounds[1];
        const auto dev = Measure(Ws(), m, s, [&](double u, double v) {
            return RefPoint(d, ub0 + u * (ub1 - ub0), vb0 + v * (vb1 - vb0));
        });
        EXPECT_LT(dev.node, 1e-11);
        if (mark)
            *mark = m;
        return s;
    }
};

TEST_F(NurbMesh, FixedCountGivesAnEvenGridOverTheBounds)
{
    const NurbDesc d = Wavy(3, 2, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {0, 0, 0, 0.5, 2, 2, 2}, true);
    const double ub[2] = {0.25, 2.5}, vb[2] = {0.1, 1.9};
    gdx_nurb_surf *rec = NurbRecord(d, ub, vb);
    ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS), 0);
    ASSERT_EQ(gdx_SetApproxNumPnts(5), 0);
    // A mesh behind points already in the workspace keeps them and indexes from them.
    const double p[3] = {9, 9, 9};
    ASSERT_EQ(gdx__ApproxAppendPoint(p, 0.0), 0);
    ASSERT_EQ(gdx__ApproxEndChain(), 0);
    Mark m{};
    const MeshShape s = MeshAndCheck(d, rec, &m);
    EXPECT_EQ(s.rows, 5);
    EXPECT_EQ(s.per_row, 5);
    EXPECT_EQ(Ws()->points[0][0], 9.0);
    const std::vector<double> even = {0, 0.25, 0.5, 0.75, 1};
    EXPECT_EQ(RowParms(m, s), even);
    EXPECT_EQ(ColumnParms(m, s), even);
    mda_FreeMem(0, rec);
}

// Per knot span: pps points per span inside the bounds, a span no longer than KNOT_TOL
// one value.
TEST_F(NurbMesh, PointsPerSegmentFollowTheKnotSpansInsideTheBounds)
{
    const NurbDesc d = Wavy(3, 3, {0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4}, {0, 0, 0, 0, 1, 1, 1, 1}, false);
    ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS_PER_SEG), 0);
    ASSERT_EQ(gdx_SetApproxTolerance(0.0), 0);
    ASSERT_EQ(gdx_SetApproxPntsPerSeg(4), 0);
    struct Case {
        double ub[2];
        std::vector<double> knots_hit; // u values (unnormalised) expected
    };
    const double e = 5e-11; // below KNOT_TOL
    const std::vector<Case> cases = {
        {{0, 4}, {0, 1 / 3.0, 2 / 3.0, 1, 1.5, 2, 2.5, 3, 3.5, 4}},
        {{0.5, 3}, {0.5, 2 / 3.0, 5 / 6.0, 1, 1.5, 2, 2.5, 2 + 2 / 3.0, 2 + 5 / 6.0, 3}},
        {{1 - e, 2.5}, {1 - e, 1, 1.5, 2, 2.5}},
    };
    for (const Case &c : cases) {
        gdx_nurb_surf *rec = NurbRecord(d, c.ub);
        Mark m{};
        const MeshShape s = MeshAndCheck(d, rec, &m);
        const std::vector<double> u = RowParms(m, s);
        ASSERT_EQ(u.size(), c.knots_hit.size()) << "bounds " << c.ub[0] << " " << c.ub[1];
        for (std::size_t i = 0; i < u.size(); ++i)
            EXPECT_NEAR(u[i], (c.knots_hit[i] - c.ub[0]) / (c.ub[1] - c.ub[0]), 1e-14);
        EXPECT_EQ(u.back(), 1.0);
        EXPECT_EQ(s.per_row, 4); // one span in v
        mda_FreeMem(0, rec);
    }
}

// A straight direction is sampled at its knots, so its kinks are rows of the mesh and
// the mesh is exact along it.
TEST_F(NurbMesh, StraightDirectionIsSampledAtItsKnots)
{
    const NurbDesc d = Wavy(3, 1, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {0, 0, 0.1, 0.7, 0.75, 1, 1}, true);
    const double vb[2] = {0.05, 1.0};
    gdx_nurb_surf *rec = NurbRecord(d, nullptr, vb);
    ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS_OR_LINEAR), 0);
    ASSERT_EQ(gdx_SetApproxNumPnts(7), 0);
    Mark m{};
    const MeshShape s = MeshAndCheck(d, rec, &m);
    EXPECT_EQ(s.rows, 7);
    const std::vector<double> v = ColumnParms(m, s);
    const std::vector<double> want = {0.05, 0.1, 0.7, 0.75, 1.0};
    ASSERT_EQ(v.size(), want.size());
    for (std::size_t j = 0; j < v.size(); ++j)
        EXPECT_NEAR(v[j], (want[j] - 0.05) / 0.95, 1e-15);
    mda_FreeMem(0, rec);
}

// Under the tolerance method the lists come from trial iso lines: the v values merge the
// lines along every row, so every row keeps the tolerance; the u values come from the
// lines along v = 0, v = 1 and the interior fractions of the v degree only, so the
// columns between those lines may exceed it somewhat; each cell deviates by at most the
// two directions together.
TEST_F(NurbMesh, ToleranceMeshKeepsChordsWithinTheTolerance)
{
    const NurbDesc d = Wavy(3, 3, {0, 0, 0, 0, 0.3, 0.5, 1, 1, 1, 1}, {0, 0, 0, 0, 0.25, 0.6, 1, 1, 1, 1}, true);
    gdx_nurb_surf *rec = NurbRecord(d);
    for (double tol : {0.02, 0.002}) {
        ASSERT_EQ(gdx_SetApproxTolerance(tol), 0);
        const Mark m = MarkOf(Ws());
        ASSERT_EQ(gdx__ApproxNurbSurfMesh(0, rec), 0);
        const MeshShape s = CheckLayout(Ws(), m);
        const auto dev = Measure(Ws(), m, s, [&](double u, double v) { return RefPoint(d, u, v); });
        EXPECT_LT(dev.node, 1e-11);
        EXPECT_LE(dev.row, tol) << "tol " << tol;
        EXPECT_LE(dev.column, 2 * tol) << "tol " << tol;
        EXPECT_LE(dev.cell, dev.row + dev.column) << "tol " << tol;
        EXPECT_GT(s.rows, 4);
        EXPECT_GT(s.per_row, 4);
    }
    mda_FreeMem(0, rec);
}

// A straight v direction takes the knots inside the bounds, and the values still rise
// strictly when the upper bound lies on an interior knot.
TEST_F(NurbMesh, ToleranceMeshOfAStraightDirectionUsesItsKnots)
{
    const NurbDesc d = Wavy(3, 1, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0.2, 0.5, 0.8, 1, 1}, false);
    struct Case {
        double vb[2];
        std::vector<double> v;
    };
    const std::vector<Case> cases = {{{0.0, 1.0}, {0.0, 0.2, 0.5, 0.8, 1.0}},
                                     {{0.1, 0.8}, {0.1, 0.2, 0.5, 0.8}},
                                     {{0.2, 0.5}, {0.2, 0.5}}};
    ASSERT_EQ(gdx_SetApproxTolerance(0.001), 0);
    for (const Case &c : cases) {
        gdx_nurb_surf *rec = NurbRecord(d, nullptr, c.vb);
        Mark m{};
        const MeshShape s = MeshAndCheck(d, rec, &m);
        const std::vector<double> v = ColumnParms(m, s);
        ASSERT_EQ(v.size(), c.v.size()) << "bounds " << c.vb[0] << " " << c.vb[1];
        for (std::size_t j = 0; j < v.size(); ++j)
            EXPECT_NEAR(v[j], (c.v[j] - c.vb[0]) / (c.vb[1] - c.vb[0]), 1e-15);
        mda_FreeMem(0, rec);
    }
}

// The trial lines are drawn behind the caller's points and cut back: an open chain of
// the caller keeps its points and becomes a chain of its own, and the point type is
// the caller's again.
TEST_F(NurbMesh, CallersPointsAndSettingsSurviveTheTrialLines)
{
    const NurbDesc d = Wavy(2, 2, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, false);
    gdx_nurb_surf *rec = NurbRecord(d);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_ONLY), 0);
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1};
    ASSERT_EQ(gdx__ApproxAppendPoint(a, 0.0), 0);
    ASSERT_EQ(gdx__ApproxAppendPoint(b, 0.0), 0);
    ASSERT_EQ(gdx__ApproxNurbSurfMesh(0, rec), 0);
    EXPECT_EQ(Ws()->point_type, GDX_POINTS_ONLY);
    EXPECT_EQ(Ws()->chain_ends[0], 2);
    EXPECT_EQ(Ws()->points[1][0], 1.0);
    EXPECT_EQ(Ws()->points[1][2], 1.0);
    CheckLayout(Ws(), Mark{2, 1, 0, 0});
    mda_FreeMem(0, rec);
}

TEST_F(NurbMesh, RefusesWithoutWorkspaceOrRecord)
{
    const NurbDesc d = Wavy(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, false);
    gdx_nurb_surf *rec = NurbRecord(d);
    EXPECT_EQ(gdx__ApproxNurbSurfMesh(0, nullptr), GDX_BADDATA);
    while (gdx_ApproxWorkspaceStack)
        gdx_FreeApproxWorkspace();
    EXPECT_EQ(gdx__ApproxNurbSurfMesh(0, rec), GDX_NOAPPROXDATA);
    mda_FreeMem(0, rec);
}

// The spline fixture: coefficient of su^i sv^j of patch (s, t).
Vec3 Coef(int s, int t, int i, int j)
{
    return {std::sin(1.0 + s + 2.0 * t + 0.3 * i - 0.7 * j), std::cos(0.5 * s - t + i + 0.2 * j),
            0.1 * (s + 1) * (t + 2) - 0.05 * i * j};
}

class SplineMesh : public gdx_mesh_test::MeshModel {};

TEST_F(SplineMesh, StraightDirectionTakesTheBreakPointsAndNodesLieOnTheSurface)
{
    const std::vector<double> ub = {0.0, 1.0, 1.5}, vb = {0.0, 0.2, 0.9, 1.0};
    const db_ptr h = SplineSurf(3, 1, ub, vb, Coef);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, h, &rec), 0);
    const auto *sr = static_cast<const gdx_spline_surf *>(rec);
    auto exact = [&](double u, double v) {
        const double x = u * 1.5, y = v;
        const int s = x < 1.0 ? 0 : 1;
        const int t = y < 0.2 ? 0 : y < 0.9 ? 1 : 2;
        Vec3 r{0, 0, 0};
        for (int j = 0; j <= 1; ++j)
            for (int i = 0; i <= 3; ++i) {
                const Vec3 c = Coef(s, t, i, j);
                const double m = std::pow(x - ub[static_cast<std::size_t>(s)], i) * std::pow(y - vb[static_cast<std::size_t>(t)], j);
                r.x += c.x * m;
                r.y += c.y * m;
                r.z += c.z * m;
            }
        return r;
    };
    struct Case {
        int method, count;
        std::size_t rows, per_row;
    };
    for (const Case c : {Case{GDX_NUM_OF_POINTS_OR_LINEAR, 6, 6, 4}, Case{GDX_NUM_OF_POINTS, 3, 3, 3},
                         Case{GDX_NUM_OF_POINTS_PER_SEG, 3, 5, 7}}) {
        ASSERT_EQ(gdx_SetApproxMethod(c.method), 0);
        ASSERT_EQ(gdx_SetApproxNumPnts(c.count), 0);
        ASSERT_EQ(gdx_SetApproxPntsPerSeg(c.count), 0);
        if (c.method == GDX_NUM_OF_POINTS_PER_SEG) {
            ASSERT_EQ(gdx_SetApproxTolerance(0.0), 0);
        }
        const Mark m = MarkOf(Ws());
        ASSERT_EQ(gdx__ApproxSplineSurfMesh(0, sr), 0);
        const MeshShape s = CheckLayout(Ws(), m);
        EXPECT_EQ(static_cast<std::size_t>(s.rows), c.rows) << "method " << c.method;
        EXPECT_EQ(static_cast<std::size_t>(s.per_row), c.per_row) << "method " << c.method;
        EXPECT_LT(Measure(Ws(), m, s, exact).node, 1e-12);
        if (c.method == GDX_NUM_OF_POINTS_OR_LINEAR) {
            const std::vector<double> v = ColumnParms(m, s);
            EXPECT_EQ(v, (std::vector<double>{0.0, 0.2, 0.9, 1.0}));
        }
    }
    ASSERT_EQ(mda_Unlock(0, h), 0);
}

// One cubic polynomial surface F(x, y) = sum a[c][k][l] x^k y^l (l <= 3) cut into
// patches: each patch holds F's expansion about its lower break points, so the spline
// surface is F itself.
double PolyA(int c, int k, int l)
{
    static const double a[3][4][4] = {{{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                                      {{0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
                                      {{0.1, 0.2, -0.8, 0.6}, {0.3, -0.5, 0.4, 0}, {-0.9, 0.2, 0, 0}, {0.5, 0, 0, 0}}};
    return a[c][k][l];
}
double Binom(int n, int k) { return k == 0 ? 1.0 : Binom(n - 1, k - 1) * n / k; }

TEST_F(SplineMesh, ToleranceMeshOnIsoLineLists)
{
    const std::vector<double> ub = {0.0, 1.0, 2.0}, vb = {0.0, 0.5, 1.0};
    for (int q : {3, 1}) {
        // Degree q in y: the terms above it are left out.
        auto coef = [&](int s, int t, int i, int j) {
            const double x0 = ub[static_cast<std::size_t>(s)], y0 = vb[static_cast<std::size_t>(t)];
            double c[3] = {0, 0, 0};
            for (int d = 0; d < 3; ++d)
                for (int k = i; k <= 3; ++k)
                    for (int l = j; l <= q; ++l)
                        c[d] += PolyA(d, k, l) * Binom(k, i) * std::pow(x0, k - i) * Binom(l, j) * std::pow(y0, l - j);
            return Vec3{c[0], c[1], c[2]};
        };
        auto exact = [&](double u, double v) {
            const double x = 2 * u, y = v;
            double c[3] = {0, 0, 0};
            for (int d = 0; d < 3; ++d)
                for (int k = 0; k <= 3; ++k)
                    for (int l = 0; l <= q; ++l)
                        c[d] += PolyA(d, k, l) * std::pow(x, k) * std::pow(y, l);
            return Vec3{c[0], c[1], c[2]};
        };
        const db_ptr h = SplineSurf(3, q, ub, vb, coef);
        void *rec = nullptr;
        ASSERT_EQ(mda_Lock(0, h, &rec), 0);
        ASSERT_EQ(gdx_SetApproxTolerance(0.002), 0);
        const Mark m = MarkOf(Ws());
        ASSERT_EQ(gdx__ApproxSplineSurfMesh(0, static_cast<const gdx_spline_surf *>(rec)), 0);
        const MeshShape s = CheckLayout(Ws(), m);
        const auto d = Measure(Ws(), m, s, exact);
        EXPECT_LT(d.node, 1e-12);
        EXPECT_LE(d.row, 0.002) << "degree " << q;
        EXPECT_LE(d.column, 0.004) << "degree " << q;
        if (q == 1) {
            EXPECT_EQ(ColumnParms(m, s), (std::vector<double>{0.0, 0.5, 1.0}));
        }
        ASSERT_EQ(mda_Unlock(0, h), 0);
    }
}

} // namespace
