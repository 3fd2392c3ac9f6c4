// Tests of the ruled-surface mesh: rail parameters from both rails' approximations (the
// first rail mirrored when it runs backwards), rows along the rulings, nodes on the
// exact surface and chords within the tolerance, and the fixed count.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx_mesh_support.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_mesh_test::CheckLayout;
using gdx_mesh_test::Mark;
using gdx_mesh_test::MarkOf;
using gdx_mesh_test::Measure;
using gdx_mesh_test::MeshShape;

// Rail A: the quadratic Bezier curve through P0, P1, P2; rail B: the segment Q0 Q1.
constexpr Vec3 kP[3] = {{0, 0, 0}, {2, 3, 0}, {4, 0, 1}};
constexpr Vec3 kQ[2] = {{0, 0, 2}, {4, 1, 2}};

Vec3 RailA(double t)
{
    const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t), b2 = t * t;
    return {b0 * kP[0].x + b1 * kP[1].x + b2 * kP[2].x, b0 * kP[0].y + b1 * kP[1].y + b2 * kP[2].y,
            b0 * kP[0].z + b1 * kP[1].z + b2 * kP[2].z};
}
Vec3 RailB(double t)
{
    return {(1 - t) * kQ[0].x + t * kQ[1].x, (1 - t) * kQ[0].y + t * kQ[1].y, (1 - t) * kQ[0].z + t * kQ[1].z};
}

class RuledMesh : public gdx_mesh_test::MeshModel {
protected:
    gdx_ruled_surf *Ruled(int end_flag)
    {
        const db_ptr a = Nurb(2, {0, 0, 0, 1, 1, 1},
                              {{kP[0].x, kP[0].y, kP[0].z, 1}, {kP[1].x, kP[1].y, kP[1].z, 1}, {kP[2].x, kP[2].y, kP[2].z, 1}},
                              false);
        const db_ptr b = Nurb(1, {0, 0, 1, 1}, {{kQ[0].x, kQ[0].y, kQ[0].z, 1}, {kQ[1].x, kQ[1].y, kQ[1].z, 1}}, false);
        auto *rec = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
        rec->end_flag = static_cast<char>(end_flag);
        rec->first_curve = a;
        rec->second_curve = b;
        return rec;
    }
};

TEST_F(RuledMesh, RowsAreRulingsAndChordsKeepTheTolerance)
{
    for (int end_flag : {0, 1}) {
        gdx_ruled_surf *rec = Ruled(end_flag);
        auto exact = [end_flag](double u, double v) {
            const Vec3 a = RailA(end_flag ? 1 - u : u), b = RailB(u);
            return Vec3{(1 - v) * a.x + v * b.x, (1 - v) * a.y + v * b.y, (1 - v) * a.z + v * b.z};
        };
        for (double tol : {0.01, 0.0005}) {
            ASSERT_EQ(gdx_SetApproxTolerance(tol), 0);
            const Mark m = MarkOf(Ws());
            ASSERT_EQ(gdx__ApproxRuledSurfMesh(0, rec), 0);
            const MeshShape s = CheckLayout(Ws(), m);
            EXPECT_EQ(s.per_row, 2);
            EXPECT_GT(s.rows, 3);
            const auto d = Measure(Ws(), m, s, exact);
            EXPECT_LT(d.node, 1e-12);
            EXPECT_LE(d.edge, tol * (1 + 1e-9)) << "end_flag " << end_flag << " tol " << tol;
            EXPECT_LE(d.cell, tol * (1 + 1e-9));
        }
        mda_FreeMem(0, rec);
    }
}

TEST_F(RuledMesh, FixedCountGivesASquareGrid)
{
    gdx_ruled_surf *rec = Ruled(0);
    ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS), 0);
    ASSERT_EQ(gdx_SetApproxNumPnts(5), 0);
    const Mark m = MarkOf(Ws());
    ASSERT_EQ(gdx__ApproxRuledSurfMesh(0, rec), 0);
    const MeshShape s = CheckLayout(Ws(), m);
    EXPECT_EQ(s.rows, 5);
    EXPECT_EQ(s.per_row, 5);
    EXPECT_EQ(RowParms(m, s), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    mda_FreeMem(0, rec);
}

} // namespace
