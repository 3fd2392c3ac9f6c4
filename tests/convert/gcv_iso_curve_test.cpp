// Tests of iso-parameter curve extraction: a NURB surface's piece between two running
// parameters (either order) against the reference surface, straight iso lines as
// polylines of two points or one, and the refusals of non-surfaces.
#include <gtest/gtest.h>

#include "gcv.h"
#include "gdx_model_curve_support.h"

namespace {

using namespace gdx_model_curve_test;
using gdx_surf_test::RefPoint;

// Adds nothing to the shared fixture. It exists so that the parameterised suite and the plain
// tests below have a common base of their own.
class IsoCurveTest : public ModelCurveTest {};

// One request for a piece: value is the parameter held fixed, start and end bound the one that
// runs. A start above end asks for the piece in the opposite direction.
struct SubIsoCase {
    const char *name;
    int flags;
    double value, start, end;
};
void PrintTo(const SubIsoCase &c, std::ostream *os) { *os << c.name; }
class SubIsoTest : public IsoCurveTest, public testing::WithParamInterface<SubIsoCase> {};

TEST_P(SubIsoTest, PieceRunsFromStartToEndOnTheSurface)
{
    const SubIsoCase &c = GetParam();
    const NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    db_ptr iso = MDA_NULL_PTR;
    ASSERT_EQ(gdx_ExtractSubIsoCurve(c.flags, surf, model_, c.value, c.start, c.end, 1e-3, 10, &iso), 0);
    ASSERT_EQ(TypeOf(iso), GDX_NURB_CURVE);
    // With the flag set u stays at value and v runs; without it v stays at value and u runs. The
    // arguments of the reference evaluation swap accordingly.
    const bool along_v = (c.flags & GDX_CONV_ISO_ALONG_V) != 0;
    double worst = 0.0;
    for (int i = 0; i <= 200; ++i) {
        // Compares at equal fractions, so direction and speed are checked as well as shape. For
        // along_u_backwards, s = 0.5 gives w = 0.7 + 0.5 * (0.1 - 0.7) = 0.4, and the curve's
        // normalised middle must lie at u = 0.4.
        const double s = i / 200.0, w = c.start + s * (c.end - c.start);
        const Vec3 ref = along_v ? RefPoint(d, c.value, w) : RefPoint(d, w, c.value);
        worst = std::max(worst, Len(Sub(Eval(GDX_NORMALISED, iso, s, 0)[0], ref)));
    }
    EXPECT_LT(worst, 1e-12);
    // Only the piece is left in the model: the whole iso curve is gone.
    int parents = -1;
    ASSERT_EQ(mda_GetParentCount(0, iso, &parents), 0);
    EXPECT_EQ(parents, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SubIsoTest,
                         testing::Values(SubIsoCase{"along_u", 0, 0.4, 0.1, 0.7},
                                         SubIsoCase{"along_u_backwards", 0, 0.4, 0.7, 0.1},
                                         SubIsoCase{"along_v", GDX_CONV_ISO_ALONG_V, 0.25, 0.0, 1.0},
                                         SubIsoCase{"along_v_backwards", GDX_CONV_ISO_ALONG_V, 0.25, 0.9, 0.2}),
                         [](const testing::TestParamInfo<SubIsoCase> &i) { return std::string(i.param.name); });

TEST_F(IsoCurveTest, StraightIsoLineIsAPolylineOfItsEnds)
{
    const db_ptr plane = Plane(-1, -1); // unbounded
    db_ptr iso = MDA_NULL_PTR;
    // u is held at 2 while v runs from 1 down to -3, so the points must come in that order: (2, 1,
    // 0), then (2, -3, 0).
    ASSERT_EQ(gdx_ExtractSubIsoCurve(GDX_CONV_ISO_ALONG_V, plane, model_, 2.0, 1.0, -3.0, 1e-3, 10, &iso), 0);
    ASSERT_EQ(TypeOf(iso), GDX_POLYLINE);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, iso, &rec), 0);
    const auto *poly = static_cast<const gdx_polyline *>(rec);
    ASSERT_EQ(poly->num_of_pnts, 2);
    EXPECT_EQ(Len(Sub({poly->points[0][0], poly->points[0][1], poly->points[0][2]}, {2, 1, 0})), 0.0);
    EXPECT_EQ(Len(Sub({poly->points[1][0], poly->points[1][1], poly->points[1][2]}, {2, -3, 0})), 0.0);
    // The lock has to be released here, because the next extraction overwrites iso and the handle
    // would be lost.
    mda_Unlock(0, iso);
    // Start equals end: on a straight iso line this succeeds and gives a polyline of one point,
    // not an error.
    ASSERT_EQ(gdx_ExtractSubIsoCurve(0, plane, model_, 2.0, 1.0, 1.0, 1e-3, 10, &iso), 0);
    ASSERT_EQ(mda_Lock(0, iso, &rec), 0);
    EXPECT_EQ(static_cast<const gdx_polyline *>(rec)->num_of_pnts, 1);
    mda_Unlock(0, iso);
}

TEST_F(IsoCurveTest, NonSurfacesAreRefused)
{
    const db_ptr line = UvLine(0, 0, 1, 1);
    db_ptr iso = MDA_NULL_PTR;
    // The output handle must still be null after the refusal. The two entry points report the same
    // mistake with different codes, so a caller cannot test for just one of them.
    EXPECT_EQ(gdx_ExtractSubIsoCurve(0, line, model_, 0.5, 0.0, 1.0, 1e-3, 10, &iso), GDX_ENTITYNOTSURFACE);
    EXPECT_EQ(iso, MDA_NULL_PTR);
    void *out = nullptr;
    EXPECT_EQ(gdx_ExtractIsoCurve(0, line, model_, 0.5, 1e-3, 10, &out), GDX_INVALIDENTITYTYPE);
}

} // namespace
