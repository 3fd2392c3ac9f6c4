// Tests of curve and surface transformation: a transformed entity of every type equals
// the transformation of its points and derivatives; affine maps of the types that admit
// them; mirrors, scalings and inverses; shared bases left alone.
#include <gtest/gtest.h>

#include <cmath>

#include "gdx_xform_fixture.h"

namespace {

using namespace gdx_xform_test;
using gdx_curve_test::LastCode;
using gdx_curve_test::LockCount;

// Checks that transforming a stored curve or surface gives the same geometry as transforming its
// sampled points and derivatives. The fixture's two follow helpers sample an entity through its
// handle, transform that same record in place, sample it again at the same fractions and compare
// with the mapped samples. Most tests feed them lists of named entities and a matrix; others lock
// a record to read or set fields that evaluation does not show, such as plane normals, matrix
// pointers and base handles. Samples must be taken before the transform, because the handle
// afterwards leads to the changed entity.
constexpr double kTol = 1e-10;
const double kFractions[] = {0.0, 0.21, 0.47, 0.73, 1.0};

// Spreads a row-major 3x3 matrix and a translation over the twelve values of a 3x4 matrix with
// rows of four. For i = 1, j = 2 the value r[5] lands in m.m[6], and t[1] lands in m.m[7], the
// last place of its row.
mth_Matrix34 Affine(const double r[9], const double t[3])
{
    mth_Matrix34 m;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m.m[4 * i + j] = r[3 * i + j];
        m.m[4 * i + 3] = t[i];
    }
    return m;
}

class TransformEntity : public XformModel {
protected:
    std::vector<Named> EverySurface()
    {
        std::vector<Named> all = ReversibleSurfaces();
        all.push_back({"cylinder", Cylinder(1.5, 2.0)});
        all.push_back({"cone", StoreCone()});
        all.push_back({"sphere", StoreSphere(2.0)});
        all.push_back({"torus", Torus(3.0, 1.0)});
        return all;
    }
    // Checks that every curve maps as its points under m: points by m, first derivatives
    // by R.
    void ExpectCurvesFollow(const std::vector<Named> &curves, const mth_Matrix34 &m)
    {
        for (const Named &c : curves) {
            SCOPED_TRACE(c.name);
            std::vector<std::vector<Vec3>> before;
            // The transform changes the record behind the handle, so the reference samples have to
            // be complete before it runs.
            for (double s : kFractions)
                before.push_back(CurveAt(c.handle, s));
            ASSERT_EQ(gdx_TransformCurve(0, c.handle, &m), 0);
            // A lock left behind by the transform would show here as a nonzero count.
            EXPECT_EQ(LockCount(c.handle), 0u);
            for (std::size_t k = 0; k < std::size(kFractions); ++k) {
                const auto after = CurveAt(c.handle, kFractions[k]);
                EXPECT_VEC_NEAR(after[0], Apply(m, before[k][0]), kTol) << kFractions[k];
                // Derivatives are compared only inside the range; at fractions 0 and 1 the points
                // alone are checked.
                if (kFractions[k] > 0.0 && kFractions[k] < 1.0) {
                    // Derivatives turn and stretch but do not shift, hence the direction flag. The
                    // tolerance grows with their length: for a derivative of length 99 it is 1e-8.
                    EXPECT_VEC_NEAR(after[1], Apply(m, before[k][1], GDX_XFORM_DIRECTION),
                                    kTol * (1 + Norm(before[k][1])));
                }
            }
        }
    }
    void ExpectSurfacesFollow(const std::vector<Named> &surfaces, const mth_Matrix34 &m)
    {
        const double fs[] = {0.13, 0.47, 0.81};
        for (const Named &s : surfaces) {
            SCOPED_TRACE(s.name);
            std::vector<std::vector<Vec3>> before;
            for (double a : fs)
                for (double b : fs)
                    before.push_back(SurfAt(s.handle, a, b));
            ASSERT_EQ(gdx_TransformSurface(0, s.handle, &m), 0);
            EXPECT_EQ(LockCount(s.handle), 0u);
            int k = 0;
            for (double a : fs)
                for (double b : fs) {
                    // The counter relies on both loop nests running in the same order: with three
                    // fractions, the second a and the third b read sample 1 * 3 + 2 = 5.
                    const auto &ref = before[k++];
                    const auto after = SurfAt(s.handle, a, b);
                    EXPECT_VEC_NEAR(after[0], Apply(m, ref[0]), kTol) << a << "," << b;
                    EXPECT_VEC_NEAR(after[1], Apply(m, ref[1], GDX_XFORM_DIRECTION), kTol * (1 + Norm(ref[1])));
                    EXPECT_VEC_NEAR(after[2], Apply(m, ref[2], GDX_XFORM_DIRECTION), kTol * (1 + Norm(ref[2])));
                }
        }
    }
};

TEST_F(TransformEntity, EveryCurveFollowsARigidPlacement)
{
    ExpectCurvesFollow(EveryCurve(), Placement());
}

TEST_F(TransformEntity, EverySurfaceFollowsARigidPlacement)
{
    ExpectSurfacesFollow(EverySurface(), Placement());
}

TEST_F(TransformEntity, PointTypesFollowAnAffineMap)
{
    // The columns of R have different lengths and are not perpendicular, so no rigid or uniformly
    // scaled placement can stand in for this map. Its determinant is 3.015, so it is not a mirror
    // either.
    const double r[9] = {2, 0.5, 0, 0, 0.5, 0.3, 0.1, 0, 3}, t[3] = {1, 2, 3};
    const mth_Matrix34 m = Affine(r, t);
    ExpectCurvesFollow({{"nurb", CubicNurb()}, {"spline", SomeSpline()}, {"polyline", SomePolyline()}}, m);
    ExpectSurfacesFollow({{"nurb", NurbSurf(Net())}, {"spline", SomeSplineSurf()}}, m);
}

TEST_F(TransformEntity, PlaneNormalStaysNormalUnderAShear)
{
    const db_ptr h = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 2, 0}});
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    auto *rec = static_cast<gdx_polyline *>(raw);
    // The flag and the normal are written by hand while the record is locked, and the unlock marks
    // it modified so that the change counts as an edit of the record.
    rec->planar = 1;
    rec->plane_normal[2] = 1.0;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, h), 0);
    // For the normal (0, 0, 1), R n would be (0.7, 0.4, 1), which is neither of unit length nor
    // perpendicular to the mapped points.
    const double r[9] = {1, 0, 0.7, 0, 1, 0.4, 0, 0, 1}, t[3] = {0, 0, 5};
    // The shear moves x and y with z, so points of z = 0 stay where they are, up to the
    // shift to z = 5: the normal must stay (0, 0, 1), where R n would tilt it.
    const mth_Matrix34 m = Affine(r, t);
    ASSERT_EQ(gdx_TransformCurve(0, h, &m), 0);
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    rec = static_cast<gdx_polyline *>(raw);
    const double *n = rec->plane_normal;
    EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-15);
    for (int i = 1; i < 4; ++i) {
        // The normal is perpendicular to the plane when its product with each edge from point 0
        // vanishes. The loop starts at 1 because point 0 against itself is zero for any normal.
        double d = 0.0;
        for (int k = 0; k < 3; ++k)
            d += n[k] * (rec->points[i][k] - rec->points[0][k]);
        EXPECT_NEAR(d, 0.0, 1e-14) << i;
    }
    // The points now lie at z = 5, and the record is expected not to claim the xy plane.
    EXPECT_EQ(rec->xy_planar, 0);
    mda_Unlock(0, h);

    // A tilted plane: the normal must be the mapped plane's, which R n is not.
    const db_ptr tilted = Polyline({{0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 1}});
    ASSERT_EQ(mda_Lock(0, tilted, &raw), 0);
    rec = static_cast<gdx_polyline *>(raw);
    rec->planar = 1;
    // All four points satisfy z = x, so the unit normal is (-1, 0, 1) / sqrt(2).
    rec->plane_normal[0] = -std::sqrt(0.5);
    rec->plane_normal[2] = std::sqrt(0.5);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, tilted), 0);
    // Stretching x by 3 turns the plane into z = x / 3, with a normal along (-1, 0, 3). R n would
    // be along (-3, 0, 1), whose product with the mapped point (3, 0, 1) is -8 instead of 0.
    const double s[9] = {3, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
    const mth_Matrix34 stretch = Affine(s, zero);
    ASSERT_EQ(gdx_TransformCurve(0, tilted, &stretch), 0);
    ASSERT_EQ(mda_Lock(0, tilted, &raw), 0);
    rec = static_cast<gdx_polyline *>(raw);
    for (int i = 1; i < 4; ++i) {
        double d = 0.0;
        for (int k = 0; k < 3; ++k)
            d += rec->plane_normal[k] * (rec->points[i][k] - rec->points[0][k]);
        EXPECT_NEAR(d, 0.0, 1e-14) << i;
    }
    mda_Unlock(0, tilted);
}

TEST_F(TransformEntity, MirrorsAndScalingsOfAnalyticSurfaces)
{
    // Maps x to 0.5 - x and keeps y and z, so the determinant is -1.
    const double mirror_r[9] = {-1, 0, 0, 0, 1, 0, 0, 0, 1}, t[3] = {0.5, 0, 0};
    const mth_Matrix34 mirror = Affine(mirror_r, t);
    const db_ptr cyl = Cylinder(1.0, 2.0);
    const auto before = SurfAt(cyl, 0.3, 0.4);
    EXPECT_EQ(gdx_TransformSurface(0, cyl, &mirror), GDX_NEG_DET_MATRIX);
    EXPECT_EQ(LastCode(), GDX_NEG_DET_MATRIX);
    // The refusal must come before any change to the record: the same point is expected bit for
    // bit, and no lock may remain.
    EXPECT_VEC_EQ(SurfAt(cyl, 0.3, 0.4)[0], before[0]);
    EXPECT_EQ(LockCount(cyl), 0u);

    // A plane takes the mirror: its points map, and its axis turns so that (u, v) keep
    // their sense.
    const db_ptr plane = Plane(2.0, 3.0);
    ExpectSurfacesFollow({{"plane", plane}}, mirror);
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, plane, &raw), 0);
    // A cross product changes sign under a mirror: (-1, 0, 0) x (0, 1, 0) is (0, 0, -1). The
    // helper above has already transformed the plane, so this reads the mirrored record.
    EXPECT_EQ(static_cast<gdx_plane *>(raw)->axis_vec[2], -1.0);
    mda_Unlock(0, plane);

    const double scale_r[9] = {2, 0, 0, 0, 2, 0, 0, 0, 2};
    const mth_Matrix34 scale = Affine(scale_r, t);
    // The determinant here is 8, so the sphere is refused for the scaling and not as a mirror. The
    // next two calls pass the wrong kind of entity and expect a code naming the kind that was
    // wanted.
    EXPECT_EQ(gdx_TransformSurface(0, StoreSphere(1.0), &scale), GDX_ENTITYNOTSUPPORTED);
    EXPECT_EQ(gdx_TransformSurface(0, CubicNurb(), &scale), GDX_ENTITYNOTSURFACE);
    EXPECT_EQ(gdx_TransformCurve(0, plane, &scale), GDX_ENTITYNOTCURVE);
}

TEST_F(TransformEntity, ConicAndItsInverseLeaveNoPlacement)
{
    const double ellipse[5] = {2, 1, 0, 0, 0};
    const db_ptr h = Conic(GDX_CONIC_ELLIPSE, ellipse, 0, 3);
    mth_Matrix34 inverse;
    gdx__InvertRigidTransform(0, &Placement(), &inverse);
    ASSERT_EQ(gdx_TransformCurve(0, h, &Placement()), 0);
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    EXPECT_NE(static_cast<gdx_conic *>(raw)->matrix, nullptr);
    mda_Unlock(0, h);
    // The product of a placement and its computed inverse may miss the identity by rounding, yet
    // the conic must end with no matrix at all.
    ASSERT_EQ(gdx_TransformCurve(0, h, &inverse), 0);
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    EXPECT_EQ(static_cast<gdx_conic *>(raw)->matrix, nullptr);
    mda_Unlock(0, h);
}

TEST_F(TransformEntity, SharedBaseIsCopiedAndItsOtherUserStays)
{
    // Both the trim and the offset refer to this one curve, so moving it in place for the trim
    // would drag the offset along.
    const db_ptr base = CubicNurb();
    const db_ptr trim = Trim(1, 0.5, 2.5, base);
    const db_ptr other = Offset({0, 0, 1}, 0.0, 0.2, 2.0, base);
    const auto other_before = CurveAt(other, 0.4);
    ExpectCurvesFollow({{"trim", trim}}, Placement());
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, trim, &raw), 0);
    // The handle is copied out under the lock, since the record pointer must not be used after the
    // unlock.
    const db_ptr moved_base = static_cast<gdx_trim_curve *>(raw)->curve;
    mda_Unlock(0, trim);
    EXPECT_NE(moved_base, base);
    EXPECT_VEC_EQ(CurveAt(other, 0.4)[0], other_before[0]);
    int parents = 0;
    ASSERT_EQ(mda_GetParentCount(0, base, &parents), 0);
    // The trim now refers to its own copy, which leaves the offset as the only parent of the
    // original.
    EXPECT_EQ(parents, 1);
}

TEST_F(TransformEntity, TranslationMovesEveryPointOfRationalRecords)
{
    const db_ptr h = CubicNurb(true);
    const auto before = CurveAt(h, 0.35);
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, h, &raw), 0);
    const double v[3] = {1.5, -2, 0.25};
    // This helper works on the record itself and not on a handle, so the test does the locking and
    // marks the record modified on unlock.
    EXPECT_EQ(gdx__TranslateNurbCurve(v, static_cast<gdx_nurb_curve *>(raw)), 0);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, h), 0);
    EXPECT_VEC_NEAR(CurveAt(h, 0.35)[0], (Vec3{before[0].x + 1.5, before[0].y - 2, before[0].z + 0.25}), 1e-12);

    const db_ptr s = NurbSurf(Net());
    const auto sb = SurfAt(s, 0.3, 0.6);
    ASSERT_EQ(mda_Lock(0, s, &raw), 0);
    EXPECT_EQ(gdx__TranslateNurbSurf(v, static_cast<gdx_nurb_surf *>(raw)), 0);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, s), 0);
    EXPECT_VEC_NEAR(SurfAt(s, 0.3, 0.6)[0], (Vec3{sb[0].x + 1.5, sb[0].y - 2, sb[0].z + 0.25}), 1e-12);
}

} // namespace
