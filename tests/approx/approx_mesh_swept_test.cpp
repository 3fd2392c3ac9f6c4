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

// Sums the three control points with the quadratic Bernstein weights, which add up to 1 for any t.
// At t = 0.5 they are 0.25, 0.5, 0.25 and the point is (2, 1.5, 0.25). The ends t = 0 and t = 1
// return P0 and P2 exactly.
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

// Builds ruled records whose rails are the same curves as RailA and RailB: both knot vectors are
// clamped over 0 to 1 and the weights are 1, so a rail's own parameter equals the t of those
// functions. Changing kP or kQ keeps record and reference in step; changing a knot range here does
// not.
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
        // Reference surface in normalised parameters: v = 0 lies on the first rail, v = 1 on the
        // second. With end_flag set, u = 0 joins P2 to Q0 instead of P0 to Q0, since the first
        // rail alone is mirrored.
        auto exact = [end_flag](double u, double v) {
            const Vec3 a = RailA(end_flag ? 1 - u : u), b = RailB(u);
            return Vec3{(1 - v) * a.x + v * b.x, (1 - v) * a.y + v * b.y, (1 - v) * a.z + v * b.z};
        };
        for (double tol : {0.01, 0.0005}) {
            ASSERT_EQ(gdx_SetApproxTolerance(tol), 0);
            // The mark is taken before the call because meshes pile up in the same workspace;
            // layout and errors are then measured from the mark on, not over the previous
            // tolerance's mesh.
            const Mark m = MarkOf(Ws());
            ASSERT_EQ(gdx__ApproxRuledSurfMesh(0, rec), 0);
            const MeshShape s = CheckLayout(Ws(), m);
            // A ruling is straight, so its two ends suffice at any tolerance; the refinement shows
            // up in the number of rows.
            EXPECT_EQ(s.per_row, 2);
            EXPECT_GT(s.rows, 3);
            const auto d = Measure(Ws(), m, s, exact);
            EXPECT_LT(d.node, 1e-12);
            // The factor 1 + 1e-9 leaves room for rounding when a chord uses up the whole
            // tolerance.
            EXPECT_LE(d.Edge(), tol * (1 + 1e-9)) << "end_flag " << end_flag << " tol " << tol;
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
    // Five rows divide 0 to 1 into quarters, which are exact in binary, so the parameters can be
    // compared with plain equality.
    EXPECT_EQ(RowParms(m, s), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    mda_FreeMem(0, rec);
}

} // namespace

namespace {

// The generatrix of the swept fixtures: the quadratic Bezier curve through G0, G1, G2.
constexpr Vec3 kG[3] = {{1, 0, 0}, {2.5, 0.5, 1}, {1.5, 0, 2}};
// Same Bernstein sum as RailA, over the generatrix points. At t = 0.5 it gives (1.875, 0.25, 1).
Vec3 Gen(double t)
{
    const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t), b2 = t * t;
    return {b0 * kG[0].x + b1 * kG[1].x + b2 * kG[2].x, b0 * kG[0].y + b1 * kG[1].y + b2 * kG[2].y,
            b0 * kG[0].z + b1 * kG[1].z + b2 * kG[2].z};
}

class SweptMesh : public gdx_mesh_test::MeshModel {
protected:
    db_ptr Generatrix()
    {
        return Nurb(2, {0, 0, 0, 1, 1, 1},
                    {{kG[0].x, kG[0].y, kG[0].z, 1}, {kG[1].x, kG[1].y, kG[1].z, 1}, {kG[2].x, kG[2].y, kG[2].z, 1}},
                    false);
    }
    // The extrusion vector is not of unit length and v_parm multiplies it as it stands: with
    // v_parm = 2 the far edge is shifted by (1, 2, 0).
    gdx_ext_surf *Ext(double v_parm)
    {
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        rec->gen_curve = Generatrix();
        rec->extrude_vec[0] = 0.5;
        rec->extrude_vec[1] = 1.0;
        rec->extrude_vec[2] = 0.0;
        rec->v_parm = v_parm;
        return rec;
    }
    // Only the z component of the axis is set here, to match the reference in the tests, which
    // turns about the z axis through the origin.
    gdx_rev_surf *Rev(double a0, double a1)
    {
        auto *rec = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
        rec->gen_curve = Generatrix();
        rec->revolve_vec[2] = 1.0;
        rec->start_angle = a0;
        rec->end_angle = a1;
        return rec;
    }
};

TEST_F(SweptMesh, ExtrudedRowsRunAlongTheExtrusion)
{
    gdx_ext_surf *rec = Ext(2.0);
    // The factor 2 is the v_parm passed to Ext above; the two must change together.
    auto exact = [](double u, double v) {
        const Vec3 c = Gen(u);
        return Vec3{c.x + 2 * v * 0.5, c.y + 2 * v * 1.0, c.z};
    };
    ASSERT_EQ(gdx_SetApproxTolerance(0.001), 0);
    Mark m = MarkOf(Ws());
    ASSERT_EQ(gdx__ApproxExtSurfMesh(0, rec), 0);
    MeshShape s = CheckLayout(Ws(), m);
    EXPECT_EQ(s.per_row, 2);
    EXPECT_GT(s.rows, 4);
    const auto d = Measure(Ws(), m, s, exact);
    EXPECT_LT(d.node, 1e-12);
    EXPECT_LE(d.Edge(), 0.001);
    EXPECT_LE(d.cell, 0.001);
    // Fixed counts: the generatrix in 4 points, each line in 4 points.
    ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS), 0);
    ASSERT_EQ(gdx_SetApproxNumPnts(4), 0);
    // A fresh mark, so that the fixed-count mesh is measured apart from the tolerance mesh before
    // it.
    m = MarkOf(Ws());
    ASSERT_EQ(gdx__ApproxExtSurfMesh(0, rec), 0);
    s = CheckLayout(Ws(), m);
    EXPECT_EQ(s.rows, 4);
    EXPECT_EQ(s.per_row, 4);
    EXPECT_LT(Measure(Ws(), m, s, exact).node, 1e-12);
    // An extrusion of unlimited length is refused.
    rec->v_parm = -1.0;
    m = MarkOf(Ws());
    EXPECT_EQ(gdx__ApproxExtSurfMesh(0, rec), GDX_UNBOUNDEDCYLINDER);
    // The refusal must leave the workspace as it was: no point has been added since the mark.
    EXPECT_EQ(Ws()->num_points, m.points);
    mda_FreeMem(0, rec);
}

TEST_F(SweptMesh, RevolvedRowsAreCirclesOfOneCount)
{
    // Starting at 0.25 rather than 0 makes the node check depend on the start angle as well as on
    // the sweep.
    const double a0 = 0.25, a1 = 0.25 + M_PI;
    gdx_rev_surf *rec = Rev(a0, a1);
    auto exact = [&](double u, double v) {
        const Vec3 c = Gen(u);
        const double th = a0 + v * (a1 - a0);
        return Vec3{c.x * std::cos(th) - c.y * std::sin(th), c.x * std::sin(th) + c.y * std::cos(th), c.z};
    };
    for (double tol : {0.01, 0.001}) {
        ASSERT_EQ(gdx_SetApproxTolerance(tol), 0);
        const Mark m = MarkOf(Ws());
        ASSERT_EQ(gdx__ApproxRevSurfMesh(0, rec), 0);
        const MeshShape s = CheckLayout(Ws(), m);
        const auto d = Measure(Ws(), m, s, exact);
        EXPECT_LT(d.node, 1e-12);
        EXPECT_LE(d.Edge(), tol * (1 + 1e-9)) << "tol " << tol;
        // This surface curves in both directions, so inside a cell the error along the generatrix
        // and that along the circle can add up; hence twice the tolerance, where a single edge
        // keeps to one.
        EXPECT_LE(d.cell, 2 * tol) << "tol " << tol;
        EXPECT_EQ(Ws()->method, GDX_TOLERANCE);
    }
    mda_FreeMem(0, rec);
}

// Half a turn with 10 points per quarter gives circles of 19 points, whichever way the
// sweep turns; the method and both counts are the caller's again afterwards.
TEST_F(SweptMesh, RevolvedCountPerQuarterTurnAndSettingsRestored)
{
    ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS_PER_SEG), 0);
    ASSERT_EQ(gdx_SetApproxPntsPerSeg(10), 0);
    // The counts 7 and 8 differ from each other and from the 10 per quarter, so a setting that is
    // overwritten or swapped during the call shows up in the checks below.
    ASSERT_EQ(gdx_SetApproxNumPnts(7), 0);
    Ws()->settings->num_v_points = 8;
    struct Case {
        double a0, a1;
        int per_row;
    };
    // Neighbouring quarters share a point, so q quarters give 9q + 1 points: 10 for one, 19 for
    // two, 37 for four. The full circle thus counts its closing point separately.
    for (const Case c : {Case{0, M_PI, 19}, Case{M_PI, 0, 19}, Case{0, M_PI / 2, 10}, Case{0, 2 * M_PI, 37}}) {
        gdx_rev_surf *rec = Rev(c.a0, c.a1);
        const Mark m = MarkOf(Ws());
        ASSERT_EQ(gdx__ApproxRevSurfMesh(0, rec), 0);
        EXPECT_EQ(CheckLayout(Ws(), m).per_row, c.per_row) << c.a0 << " to " << c.a1;
        EXPECT_EQ(Ws()->method, GDX_NUM_OF_POINTS_PER_SEG);
        EXPECT_EQ(Ws()->settings->num_u_points, 7);
        EXPECT_EQ(Ws()->settings->num_v_points, 8);
        mda_FreeMem(0, rec);
    }
}

} // namespace
