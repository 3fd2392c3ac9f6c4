// Tests of the closed-form meshes (torus, sphere, cone, cylinder) and the plane
// boundary: the layout, the counts of the methods, nodes on the exact surfaces, chords
// within the tolerance at the middle of every row and column segment (and the cell
// centres within the two directions' sagittas together), closing rows equal to the
// first, and the refusal of unbounded surfaces with nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx_mesh_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_mesh_test::CheckLayout;
using gdx_mesh_test::Dist;
using gdx_mesh_test::Mark;
using gdx_mesh_test::MarkOf;
using gdx_mesh_test::Measure;
using gdx_mesh_test::MeshShape;

constexpr double kC[3] = {1.0, -2.0, 0.5};
constexpr double kTwoPi = 2 * M_PI;

class AnalyticMesh : public gdx_mesh_test::MeshModel {
protected:
    template <class R> R *Rec(int type)
    {
        R *rec = AnalyticRecord<R>(type);
        for (int k = 0; k < 3; ++k)
            rec->center[k] = kC[k];
        return rec;
    }
    static void Method(int method, double tol, int count)
    {
        ASSERT_EQ(gdx_SetApproxTolerance(tol), 0);
        ASSERT_EQ(gdx_SetApproxMethod(method), 0);
        ASSERT_EQ(gdx_SetApproxNumPnts(count), 0);
        ASSERT_EQ(gdx_SetApproxPntsPerSeg(count), 0);
    }
    // Meshes, checks layout, nodes and chords, and that the last row repeats the first
    // (all four surfaces are closed in u).
    template <class R, class F>
    MeshShape Check(int (*mesh)(int, const R *), const R *rec, const F &exact, double tol)
    {
        const Mark m = MarkOf(Ws());
        EXPECT_EQ(mesh(0, rec), 0);
        const MeshShape s = CheckLayout(Ws(), m);
        const auto d = Measure(Ws(), m, s, exact);
        EXPECT_LT(d.node, 1e-12);
        EXPECT_LE(d.Edge(), tol * (1 + 1e-9));
        EXPECT_LE(d.cell, 2 * tol * (1 + 1e-9));
        for (int j = 0; j < s.per_row; ++j)
            EXPECT_LT(Dist(Vec3{Ws()->points[m.points + j][0], Ws()->points[m.points + j][1],
                                Ws()->points[m.points + j][2]},
                           Ws()->points[m.points + (s.rows - 1) * s.per_row + j]),
                      1e-12);
        return s;
    }
};

// Torus with axis z and reference x: (R + r cos u) (cos v, -sin v, 0) + r sin u z.
TEST_F(AnalyticMesh, TorusChordsKeepTheToleranceOnEveryCircle)
{
    auto *rec = Rec<gdx_torus>(GDX_TORUS);
    rec->maj_radius = 5.0;
    rec->min_radius = 1.0;
    auto exact = [](double un, double vn) {
        const double u = un * kTwoPi, v = vn * kTwoPi, w = 5.0 + std::cos(u);
        return Vec3{kC[0] + w * std::cos(v), kC[1] - w * std::sin(v), kC[2] + std::sin(u)};
    };
    for (double tol : {0.01, 0.001}) {
        Method(GDX_TOLERANCE, tol, 2);
        const MeshShape s = Check(gdx__ApproxTorusMesh, rec, exact, tol);
        // The circles around the axis have radius up to 6: they need more points than the
        // tube circles of radius 1.
        EXPECT_GT(s.per_row, 2 * s.rows);
    }
    // A tolerance beyond the radii still gives 4 rows and more than 3 points per row.
    Method(GDX_TOLERANCE, 50.0, 2);
    const MeshShape coarse = Check(gdx__ApproxTorusMesh, rec, exact, 50.0);
    EXPECT_EQ(coarse.rows, 4);
    EXPECT_GE(coarse.per_row, 3);
    // The count methods.
    Method(GDX_NUM_OF_POINTS, 1e-3, 7);
    const Mark m = MarkOf(Ws());
    ASSERT_EQ(gdx__ApproxTorusMesh(0, rec), 0);
    const MeshShape s = CheckLayout(Ws(), m);
    EXPECT_EQ(s.rows, 7);
    EXPECT_EQ(s.per_row, 7);
    mda_FreeMem(0, rec);
}

TEST_F(AnalyticMesh, SphereRowsRunFromPoleToPole)
{
    auto *rec = Rec<gdx_sphere>(GDX_SPHERE);
    rec->radius = 2.0;
    auto exact = [](double un, double vn) {
        const double u = un * kTwoPi, v = -M_PI / 2 + vn * M_PI;
        return Vec3{kC[0] + 2 * std::cos(v) * std::cos(u), kC[1] + 2 * std::cos(v) * std::sin(u),
                    kC[2] + 2 * std::sin(v)};
    };
    for (double tol : {0.05, 0.002}) {
        Method(GDX_TOLERANCE, tol, 2);
        const Mark m = MarkOf(Ws());
        const MeshShape s = Check(gdx__ApproxSphereMesh, rec, exact, tol);
        for (int i = 0; i < s.rows; ++i) {
            EXPECT_EQ(Ws()->parms[m.points + i * s.per_row][1], 0.0);
            EXPECT_NEAR(Ws()->points[m.points + i * s.per_row][2], kC[2] - 2.0, 1e-12);
        }
    }
    Method(GDX_TOLERANCE, 10.0, 2);
    const MeshShape coarse = Check(gdx__ApproxSphereMesh, rec, exact, 10.0);
    EXPECT_GE(coarse.rows, 4);
    EXPECT_GE(coarse.per_row, 2);
    mda_FreeMem(0, rec);
}

TEST_F(AnalyticMesh, ConeAndCylinderRowsAreRulings)
{
    auto *cyl = Rec<gdx_cylinder>(GDX_CYLINDER);
    cyl->radius = 3.0;
    cyl->top_parm = 4.0;
    auto cyl_exact = [](double un, double vn) {
        const double u = un * kTwoPi;
        return Vec3{kC[0] + 3 * std::cos(u), kC[1] + 3 * std::sin(u), kC[2] + 4 * vn};
    };
    auto *cone = Rec<gdx_cone>(GDX_CONE);
    cone->radius = 1.0;
    cone->angle = 0.3;
    cone->top_parm = 2.0;
    auto cone_exact = [](double un, double vn) {
        const double u = un * kTwoPi, v = 2 * vn, r = 1.0 + v * std::tan(0.3);
        return Vec3{kC[0] + r * std::cos(u), kC[1] + r * std::sin(u), kC[2] + v};
    };
    Method(GDX_TOLERANCE, 0.001, 2);
    EXPECT_EQ(Check(gdx__ApproxCylinderMesh, cyl, cyl_exact, 0.001).per_row, 2);
    EXPECT_EQ(Check(gdx__ApproxConeMesh, cone, cone_exact, 0.001).per_row, 2);
    Method(GDX_NUM_OF_POINTS, 0.001, 6);
    const MeshShape s = Check(gdx__ApproxConeMesh, cone, cone_exact, 10.0);
    EXPECT_EQ(s.rows, 6);
    EXPECT_EQ(s.per_row, 6);
    mda_FreeMem(0, cyl);
    mda_FreeMem(0, cone);
}

TEST_F(AnalyticMesh, UnboundedSurfacesAreRefusedBeforeAnythingIsWritten)
{
    auto *cyl = Rec<gdx_cylinder>(GDX_CYLINDER);
    cyl->radius = 1.0;
    cyl->top_parm = -1.0;
    auto *cone = Rec<gdx_cone>(GDX_CONE);
    cone->radius = 1.0;
    cone->top_parm = -1.0;
    auto *plane = Rec<gdx_plane>(GDX_PLANE);
    plane->u_parm = 2.0;
    plane->v_parm = -1.0; // unbounded in v only
    const Mark m = MarkOf(Ws());
    EXPECT_EQ(gdx__ApproxCylinderMesh(0, cyl), GDX_UNBOUNDEDCYLINDER);
    EXPECT_EQ(gdx__ApproxConeMesh(0, cone), GDX_UNBOUNDEDCONE);
    EXPECT_EQ(gdx__ApproxPlaneMesh(0, plane), GDX_UNBOUNDEDPLANE);
    EXPECT_EQ(Ws()->num_points, m.points);
    EXPECT_EQ(Ws()->num_chains, m.chains);
    mda_FreeMem(0, cyl);
    mda_FreeMem(0, cone);
    mda_FreeMem(0, plane);
}

TEST_F(AnalyticMesh, PlaneIsOneClosedBoundaryChainWithOnePair)
{
    auto *rec = Rec<gdx_plane>(GDX_PLANE);
    rec->u_parm = 2.0;
    rec->v_parm = 3.0;
    // Corners in order: (0,0), (1,0), (1,1), (0,1) of the rectangle, x along ref, y along
    // axis x ref.
    auto at = [](double s, double t) { return Vec3{kC[0] + 2 * s, kC[1] + 3 * t, kC[2]}; };
    for (int n : {2, 3}) {
        Method(GDX_NUM_OF_POINTS, 0.001, n);
        const Mark m = MarkOf(Ws());
        ASSERT_EQ(gdx__ApproxPlaneMesh(0, rec), 0);
        const int total = 4 * n - 3;
        ASSERT_EQ(Ws()->num_points - m.points, total);
        EXPECT_EQ(Ws()->num_chains - m.chains, 1);
        ASSERT_EQ(Ws()->num_pairs - m.pairs, 1);
        EXPECT_EQ(Ws()->num_strips - m.strips, 1);
        EXPECT_EQ(Ws()->pairs[m.pairs].first, m.points);
        EXPECT_EQ(Ws()->pairs[m.pairs].second, m.points + total - 1);
        for (int k = 0; k < total; ++k) {
            const double *t = Ws()->parms[m.points + k];
            EXPECT_LT(Dist(at(t[0], t[1]), Ws()->points[m.points + k]), 1e-14);
            // Every point on the boundary of the unit square.
            EXPECT_TRUE(t[0] == 0.0 || t[0] == 1.0 || t[1] == 0.0 || t[1] == 1.0);
        }
        const int corner[4] = {0, n - 1, 2 * (n - 1), 3 * (n - 1)};
        const double cs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(Ws()->parms[m.points + corner[c]][0], cs[c][0]);
            EXPECT_EQ(Ws()->parms[m.points + corner[c]][1], cs[c][1]);
        }
        EXPECT_EQ(Ws()->parms[m.points + total - 1][0], 0.0);
        EXPECT_EQ(Ws()->parms[m.points + total - 1][1], 0.0);
    }
    mda_FreeMem(0, rec);
}

} // namespace
