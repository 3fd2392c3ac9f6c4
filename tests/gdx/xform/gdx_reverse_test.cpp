// Tests of curve and surface reversal: every type traces the same points the other way
// with its first derivatives negated, twice is the identity, the exact records of the
// documented cases, and shared sub-entities left alone.
#include <gtest/gtest.h>

#include <cmath>

#include "gdx_xform_fixture.h"

namespace {

using namespace gdx_xform_test;
using gdx_curve_test::LockCount;

// Points are compared with this absolute distance. Derivative checks multiply it by 1 plus the
// length of the expected vector, so that long derivatives are allowed a proportionally larger
// rounding error.
constexpr double kTol = 1e-10;
// Both ends are included so that the exchange of start and end is tested. The fractions are not
// all mirror pairs: 0.37 is compared with the reversed curve at 0.63, which is not in the list.
const double kFractions[] = {0.0, 0.13, 0.37, 0.61, 0.87, 1.0};

class Reverse : public XformModel {};

TEST_F(Reverse, EveryCurveRunsBackwardsAndTwiceIsTheIdentity)
{
    for (const Named &c : EveryCurve()) {
        SCOPED_TRACE(c.name);
        // The samples have to be taken first, because the reversal changes the entity behind the
        // same handle and nothing of the old direction is left to compare with.
        std::vector<std::vector<Vec3>> before;
        for (double s : kFractions)
            before.push_back(CurveAt(c.handle, s));
        ASSERT_EQ(gdx_ReverseCurve(0, c.handle), 0);
        // A count of zero shows that the reversal gave back the locks it took on the entity.
        EXPECT_EQ(LockCount(c.handle), 0u);
        for (std::size_t k = 0; k < std::size(kFractions); ++k) {
            const auto after = CurveAt(c.handle, 1.0 - kFractions[k]);
            EXPECT_VEC_NEAR(after[0], before[k][0], kTol) << "s " << kFractions[k];
            // At a polyline vertex or a composite joint the two sides differ: compare
            // derivatives inside the pieces only.
            if (kFractions[k] > 0.0 && kFractions[k] < 1.0) {
                // By the chain rule, a curve run as C(1 - s) has the derivative -C'(1 - s), so the
                // vector keeps its length and changes its sign.
                EXPECT_VEC_NEAR(after[1], Neg(before[k][1]), kTol * (1 + Norm(before[k][1]))) << "s " << kFractions[k];
            }
        }
        ASSERT_EQ(gdx_ReverseCurve(0, c.handle), 0);
        for (std::size_t k = 0; k < std::size(kFractions); ++k)
            EXPECT_VEC_NEAR(CurveAt(c.handle, kFractions[k])[0], before[k][0], kTol);
    }
}

// A knot k becomes first + last - k, and the order is turned round to keep the sequence ascending.
// The domain stays 0 to 3, while the inner knot 1 moves to 3 - 1 = 2. An inner knot at the middle,
// 1.5, would not show whether the mirroring took place.
TEST_F(Reverse, NurbKnotsAreMirroredAndThePointsReversed)
{
    const db_ptr h = Nurb(2, {0, 0, 0, 1, 3, 3, 3}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}, {3, 3, 0, 1}}, false);
    ASSERT_EQ(gdx_ReverseCurve(0, h), 0);
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    const auto *rec = static_cast<gdx_nurb_curve *>(raw);
    const double knots[7] = {0, 0, 0, 2, 3, 3, 3};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(rec->knots[i], knots[i]);
    // The control points lie flat with four doubles each, so index 12 is the x of the fourth
    // point. The old last point (3, 3, 0) now comes first and the old first point comes last.
    EXPECT_EQ(rec->ctrl_pts[0], 3.0);
    EXPECT_EQ(rec->ctrl_pts[1], 3.0);
    EXPECT_EQ(rec->ctrl_pts[12], 0.0);
    EXPECT_EQ(rec->bounds[0], 0.0);
    EXPECT_EQ(rec->bounds[1], 3.0);
    mda_Unlock(0, h);
}

// Exchanging the two angles alone would describe a different arc. The reversal instead turns the
// arc's frame by half a turn about x, which maps an angle t to 2 pi - t: 0.5 to 2.0 becomes about
// 4.28 to 5.78, still ascending but traced from the old end. The centre's y and the depth change
// sign, and the matrix turns them back into place.
TEST_F(Reverse, ArcTakesTheHalfTurnAndLosesItAgain)
{
    const db_ptr h = Arc(1, 2, 0.5, 1.5, 0.5, 2.0);
    ASSERT_EQ(gdx_ReverseCurve(0, h), 0);
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    auto *rec = static_cast<gdx_arc *>(raw);
    EXPECT_DOUBLE_EQ(rec->start_angle, MTH_TWO_PI - 2.0);
    EXPECT_DOUBLE_EQ(rec->end_angle, MTH_TWO_PI - 0.5);
    EXPECT_EQ(rec->center[1], -2.0);
    EXPECT_EQ(rec->z_depth, -0.5);
    ASSERT_NE(rec->matrix, nullptr);
    const double diag[12] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rec->matrix->m[i], diag[i]) << i;
    // The half turn keeps orientation: a right-handed frame stays right-handed.
    EXPECT_EQ(gdx__TransformDeterminant(rec->matrix), 1.0);
    mda_Unlock(0, h);
    ASSERT_EQ(gdx_ReverseCurve(0, h), 0);
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    rec = static_cast<gdx_arc *>(raw);
    EXPECT_DOUBLE_EQ(rec->start_angle, 0.5);
    EXPECT_DOUBLE_EQ(rec->end_angle, 2.0);
    EXPECT_EQ(rec->center[1], 2.0);
    // Two half turns make the identity, and the record must then have no matrix again instead of
    // keeping an identity one.
    EXPECT_EQ(rec->matrix, nullptr);
    mda_Unlock(0, h);
}

// The members change places and each sense flips: senses 1, 0, 0 read backwards are 0, 0, 1, and
// flipped they are 1, 1, 0. The lengths move with their members.
TEST_F(Reverse, CompositeReversesSensesLengthsAndJointOrders)
{
    const db_ptr h = Composite({Line({0, 0, 0}, {1.5, 0, 0}, 0, 1.5), Line({1.5, 2.25, 0}, {1.5, 0, 0}, 0, 2.25),
                                Line({1.5, 2.25, 0}, {0.75, 2.25, 0}, 0, 0.75)},
                               {1, 0, 0}, {1.5, 2.25, 0.75});
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    auto *rec = static_cast<gdx_comp_curve *>(raw);
    // The handles are copied while the record is locked, so that the new order can be checked
    // against them after the reversal.
    const db_ptr members[3] = {rec->curves[0], rec->curves[1], rec->curves[2]};
    ASSERT_EQ(mda_AllocMem(0, rec, 3 * sizeof(int32_t), &rec->trans_code), 0);
    rec->trans_code[0] = 0; // joint of members 0 and 1
    rec->trans_code[1] = 1; // joint of members 1 and 2
    rec->trans_code[2] = -1; // the open end
    // This unlock carries the modified flag because the test has written to the record; the locks
    // that only read are released without it.
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, h), 0);
    ASSERT_EQ(gdx_ReverseCurve(0, h), 0);
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    rec = static_cast<gdx_comp_curve *>(raw);
    const char senses[3] = {1, 1, 0};
    const double lengths[3] = {0.75, 2.25, 1.5};
    // Only the two joint codes trade places, 0, 1 becoming 1, 0. The entry for the open end stays
    // last; turning the whole array round would give -1, 1, 0.
    const int32_t codes[3] = {1, 0, -1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rec->curves[i], members[2 - i]);
        EXPECT_EQ(rec->sense[i], senses[i]);
        EXPECT_EQ(rec->parm_range[i], lengths[i]);
        EXPECT_EQ(rec->trans_code[i], codes[i]) << i;
    }
    mda_Unlock(0, h);
}

// One curve belongs to two composites, and one base serves an offset and a trimmed curve. If a
// reversal turned the shared curve itself, the other user would trace different points at 0.3.
TEST_F(Reverse, SharedMembersAndBasesAreNotChangedForTheirOtherUsers)
{
    const db_ptr shared = CubicNurb();
    const db_ptr one = Composite({shared, SomePolyline()});
    const db_ptr other = Composite({shared});
    const db_ptr offset = Offset({0, 0, 1}, 0.5, 0.1, 0.8, PlanarNurb());
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, offset, &raw), 0);
    // The base is read from the offset's record so that the trimmed curve refers to the very
    // entity the offset uses.
    const db_ptr base = static_cast<gdx_offset_curve *>(raw)->curve;
    mda_Unlock(0, offset);
    const db_ptr base_user = Trim(1, 0.0, 0.5, base);
    const auto other_before = CurveAt(other, 0.3), base_before = CurveAt(base_user, 0.3);
    const auto one_before = CurveAt(one, 0.3), offset_before = CurveAt(offset, 0.3);
    ASSERT_EQ(gdx_ReverseCurve(0, one), 0);
    ASSERT_EQ(gdx_ReverseCurve(0, offset), 0);
    EXPECT_VEC_NEAR(CurveAt(other, 0.3)[0], other_before[0], 1e-12);
    EXPECT_VEC_NEAR(CurveAt(base_user, 0.3)[0], base_before[0], 1e-12);
    // The reversed curves are read at 1 - 0.3 = 0.7, whereas the untouched users above are read at
    // the same 0.3 as before.
    EXPECT_VEC_NEAR(CurveAt(one, 0.7)[0], one_before[0], kTol);
    EXPECT_VEC_NEAR(CurveAt(offset, 0.7)[0], offset_before[0], kTol);
}

// Two refusals are told apart: a plane is no curve at all, while a polynomial conic is a curve
// that cannot be reversed. The lock count shows that the refusal leaves no lock behind.
TEST_F(Reverse, NotACurveIsRefusedUnchanged)
{
    const db_ptr plane = Plane(1, 1);
    EXPECT_EQ(gdx_ReverseCurve(0, plane), GDX_ENTITYNOTCURVE);
    EXPECT_EQ(LockCount(plane), 0u);
    const double poly[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(gdx_ReverseCurve(0, Conic(GDX_CONIC_POLYNOMIAL, poly, 0, 1)), GDX_ENTITYNOTSUPPORTED);
}

TEST_F(Reverse, EverySurfaceRunsBackwardsInEachDirection)
{
    struct Dir {
        int flags;
        bool u, v;
    };
    const Dir dirs[] = {{GDX_REVERSE_U, true, false}, {GDX_REVERSE_V, false, true},
                        {GDX_REVERSE_U | GDX_REVERSE_V, true, true}};
    // Off the knots: an offset's first derivatives jump where the base's second ones do.
    const double fs[] = {0.11, 0.47, 0.83};
    for (const Dir &d : dirs)
        for (const Named &s : ReversibleSurfaces()) {
            SCOPED_TRACE(s.name + " flags " + std::to_string(d.flags));
            std::vector<std::vector<Vec3>> before;
            for (double a : fs)
                for (double b : fs)
                    before.push_back(SurfAt(s.handle, a, b));
            ASSERT_EQ(gdx_ReverseSurface(d.flags, s.handle), 0);
            EXPECT_EQ(LockCount(s.handle), 0u);
            int k = 0;
            for (double a : fs)
                for (double b : fs) {
                    // The samples were stored with a outside and b inside, so this loop must keep
                    // the same nesting for k to find the matching one.
                    const auto &ref = before[k++];
                    // Only a reversed direction is mirrored. With the u flag alone, the old point
                    // at (0.11, 0.47) is looked for at (0.89, 0.47).
                    const auto after = SurfAt(s.handle, d.u ? 1 - a : a, d.v ? 1 - b : b);
                    EXPECT_VEC_NEAR(after[0], ref[0], kTol) << a << "," << b;
                    // The u derivative changes sign only when u is reversed, and the v derivative
                    // only when v is. Reversing both therefore leaves their cross product as it
                    // was.
                    EXPECT_VEC_NEAR(after[1], d.u ? Neg(ref[1]) : ref[1], kTol * (1 + Norm(ref[1])));
                    EXPECT_VEC_NEAR(after[2], d.v ? Neg(ref[2]) : ref[2], kTol * (1 + Norm(ref[2])));
                }
            ASSERT_EQ(gdx_ReverseSurface(d.flags, s.handle), 0);
            k = 0;
            for (double a : fs)
                for (double b : fs)
                    EXPECT_VEC_NEAR(SurfAt(s.handle, a, b)[0], before[k++][0], kTol);
        }
}

// Support depends on the surface type and the direction asked for. A curve handed in as a surface
// gives the bad-data code, not one of its own.
TEST_F(Reverse, SurfaceCodesOfTheUnsupportedCases)
{
    const db_ptr cyl = Cylinder(1, 2);
    EXPECT_EQ(gdx_ReverseSurface(GDX_REVERSE_U, cyl), GDX_ENTITYNOTSUPPORTED);
    EXPECT_EQ(gdx_ReverseSurface(GDX_REVERSE_V, StoreSphere(1)), GDX_ENTITYNOTSUPPORTED);
    EXPECT_EQ(gdx_ReverseSurface(GDX_REVERSE_U, CubicNurb()), GDX_BADDATA);
    EXPECT_EQ(LockCount(cyl), 0u);
    // Neither direction: nothing to do, not even a look at the handle.
    EXPECT_EQ(gdx_ReverseSurface(0, MDA_NULL_PTR), 0);
    void *raw = nullptr;
    const db_ptr h = NurbSurf(Net());
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    // The function that works on a locked record refuses both flags together, although
    // gdx_ReverseSurface accepts the same combination.
    EXPECT_EQ(gdx__ReverseNurbSurf(GDX_REVERSE_U | GDX_REVERSE_V, static_cast<gdx_nurb_surf *>(raw)), GDX_BADDATA);
    mda_Unlock(0, h);
}

} // namespace
