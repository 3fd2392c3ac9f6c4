// Tests of the approximation driver on stored curves: arcs approximated within the chord
// tolerance (measured against the circle itself), closed curves, composites with and
// without gaps as polylines, curve meshes and member lists, and the curve-points helper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "gcr.h"
#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_model_support.h"
#include "mda.h"

namespace {

// The callback receives nothing but the entity, so the running count sits at file scope.
// Entities() clears it before each walk.
int g_entities = 0;
int CountEntity(db_ptr)
{
    ++g_entities;
    return 0;
}

class DriverCurves : public gdx_model_test::GdxLibrary<> {
protected:
    DriverCurves() : GdxLibrary("approx_driver_curves") {}
    void SetUp() override
    {
        GdxLibrary::SetUp();
        model_ = gdx_model_test::OpenGdxModel();
        ASSERT_NE(model_, 0);
    }
    // Tests compare this count before and after a driver call, so any entity left behind or
    // wrongly deleted shows up as a difference.
    int Entities() const
    {
        g_entities = 0;
        mda_ForEachEntity(0, model_, CountEntity);
        return g_entities;
    }
    db_ptr Arc(double radius, double start, double end) const
    {
        const double center[2] = {1.0, -2.0};
        db_ptr arc = MDA_NULL_PTR;
        // The arc lies in the plane z = 0.5 about (1, -2), with angles in radians. CircleDeviation
        // has the same centre and height written in, so change both together. EXPECT is used
        // because ASSERT macros need a function that returns void.
        EXPECT_EQ(gcr_Arc(0, MDA_NULL_PTR, center, 0.5, radius, start, end, nullptr, model_, &arc), 0);
        return arc;
    }
    db_ptr Polyline(const std::vector<std::vector<double>> &pts) const
    {
        // The points are packed end to end so the buffer can be read as rows of three doubles.
        // Each inner vector must therefore hold exactly three values, or the rows after it shift.
        std::vector<double> flat;
        for (const auto &p : pts)
            flat.insert(flat.end(), p.begin(), p.end());
        db_ptr line = MDA_NULL_PTR;
        EXPECT_EQ(gcr_Polyline2(0, MDA_NULL_PTR, static_cast<int>(pts.size()),
                                reinterpret_cast<const double(*)[3]>(flat.data()), model_, &line),
                  0);
        return line;
    }
    db_ptr Composite(std::vector<db_ptr> members) const
    {
        const gdx_ContTolerances tol = {1e-6, 1e-6, 1e-6, 1e-6};
        db_ptr comp = MDA_NULL_PTR;
        EXPECT_EQ(gcr_CompCurve2(1, MDA_NULL_PTR, &tol, static_cast<int>(members.size()), members.data(), nullptr,
                                 nullptr, model_, &comp),
                  0);
        return comp;
    }
    static int Depth()
    {
        int n = 0;
        // Follows the previous links from the top of the stack. Zero after a call means the driver
        // has popped each workspace it pushed.
        for (gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack; ws; ws = ws->previous)
            ++n;
        return n;
    }
    int model_ = 0;
};

// The largest distance from the circle of radius r about (1, -2, 0.5) of the polyline's
// points and of 50 samples along every chord.
double CircleDeviation(const gdx_polyline *line, double r)
{
    double worst = 0.0;
    // Both chord ends are sampled, so the vertices are covered too. A polyline with fewer than two
    // points would give 0, which is why the arc test first asserts a point count.
    for (int i = 0; i + 1 < line->num_of_pnts; ++i)
        for (int k = 0; k <= 50; ++k) {
            // At k = 25 the sample is the chord's midpoint, where a chord with both ends on the
            // circle strays furthest, by r(1 - cos(angle/2)). For r = 10 and a limit of 0.01 that
            // allows about 0.089 rad per chord, so a quarter turn needs 18 chords.
            const double s = k / 50.0;
            double q[3];
            for (int j = 0; j < 3; ++j)
                q[j] = (1 - s) * line->points[i][j] + s * line->points[i + 1][j];
            const double rho = std::hypot(q[0] - 1.0, q[1] + 2.0);
            worst = std::max({worst, std::fabs(rho - r), std::fabs(q[2] - 0.5)});
        }
    return worst;
}

TEST_F(DriverCurves, ArcsStayWithinTheChordTolerance)
{
    struct Case {
        double radius, start, end, tol;
    };
    const double pi = std::numbers::pi;
    // The second case repeats the first with a tolerance 100 times tighter, which takes about ten
    // times as many chords because the deviation grows with the square of the angle. The last
    // spans 5.8 rad, just short of a full turn, and must still come out open.
    const Case cases[] = {{10, 0, pi / 2, 0.01}, {10, 0, pi / 2, 1e-4}, {0.5, 1, 4, 1e-3}, {100, 0.2, 6.0, 0.05}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tol);
        const db_ptr arc = Arc(c.radius, c.start, c.end);
        gdx_LinearApproxParms p;
        gdx_LinearApproxDefaults(0, &p);
        p.tolerance = c.tol;
        int count = 0;
        void **results = nullptr;
        ASSERT_EQ(gdx_LinearApprox(0, &p, arc, model_, &count, &results), 0);
        ASSERT_EQ(count, 1);
        // Without the store flag the result is read directly as a polyline record, with no handle
        // to lock.
        const auto *line = static_cast<const gdx_polyline *>(results[0]);
        ASSERT_EQ(gdx_RecordType(line), GDX_POLYLINE);
        ASSERT_GE(line->num_of_pnts, 3);
        // The relative slack of 1e-9 absorbs rounding when a chord uses up the whole tolerance.
        EXPECT_LE(CircleDeviation(line, c.radius), c.tol * (1 + 1e-9));
        // The ends are the arc's ends.
        EXPECT_NEAR(line->points[0][0], 1.0 + c.radius * std::cos(c.start), 1e-9);
        EXPECT_NEAR(line->points[line->num_of_pnts - 1][1], -2.0 + c.radius * std::sin(c.end), 1e-9);
        EXPECT_EQ(line->closed, 0);
        EXPECT_EQ(line->planar, 1);
        EXPECT_EQ(line->xy_planar, 0) << "the plane z = 0.5 is not z = 0";
        // The absolute value accepts a normal pointing up or down.
        EXPECT_NEAR(std::fabs(line->plane_normal[2]), 1.0, 1e-12);
        gdx__ApproxFreeResults(0, count, results);
        EXPECT_EQ(Depth(), 0);
        // The global model tolerance must read 1e-3 after the call, whatever p.tolerance was.
        EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    }
}

TEST_F(DriverCurves, AStoredFullCircleIsAClosedPolyline)
{
    const db_ptr arc = Arc(2.0, 0.0, 2 * std::numbers::pi);
    int count = 0;
    void **results = nullptr;
    ASSERT_EQ(gdx_LinearApprox(GDX_LINAPPROX_STORE, nullptr, arc, model_, &count, &results), 0);
    ASSERT_EQ(count, 1);
    const db_ptr handle = gdx_LinearApproxHandle(results[0]);
    // Frees just the array of results. The stored polyline has to stay in the model, as it is
    // locked and measured below.
    std::free(results);
    EXPECT_EQ(mda_GetEntityTF(handle), gdx_MakeTF(GDX_POLYLINE));
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, handle, &record), 0);
    const auto *line = static_cast<const gdx_polyline *>(record);
    EXPECT_EQ(line->closed, 1);
    // Exact equality is intended: the last point must repeat the first bit for bit. Evaluating the
    // sine at 2 pi instead would leave an error of about 5e-16 in y.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(line->points[line->num_of_pnts - 1][k], line->points[0][k]);
    // No parameters were passed, so the limit is the 0.001 expected of a call with null
    // parameters.
    EXPECT_LE(CircleDeviation(line, 2.0), 0.001 * (1 + 1e-9));
    mda_Unlock(0, handle);
    // The two start values differ, so the comparison cannot pass if neither call writes its
    // output.
    db_ptr origin = 1;
    db_ptr arc_origin = 2;
    ASSERT_EQ(mda_GetOrigPtr(0, handle, &origin), 0);
    ASSERT_EQ(mda_GetOrigPtr(0, arc, &arc_origin), 0);
    EXPECT_EQ(origin, arc_origin) << "the approximation keeps the arc's origin";
}

TEST_F(DriverCurves, CompositesWithAndWithoutGaps)
{
    // a ends at (1, 1, 0), where b begins. c begins at (5, 5, 0), about 5.66 away and far beyond
    // the 1e-6 given to Composite.
    const db_ptr a = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const db_ptr b = Polyline({{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {3, 2, 0}});
    const db_ptr c = Polyline({{5, 5, 0}, {6, 5, 0}, {6, 6, 0}, {7, 6, 0}});
    const db_ptr joined = Composite({a, b});
    const db_ptr gapped = Composite({a, c});
    // Counted after the inputs are built, so they belong to the baseline.
    const int before = Entities();

    struct Case {
        const char *name;
        db_ptr curve;
        int flags;
        int want_count;
        int want_type;
    };
    // Storing gives one entity either way: a polyline if the runs connect, a curve mesh if they do
    // not. The members flag gives one polyline per connected run, hence two for the gapped
    // composite.
    const Case cases[] = {
        {"joined, stored", joined, GDX_LINAPPROX_STORE, 1, GDX_POLYLINE},
        {"joined, members", joined, GDX_LINAPPROX_MEMBERS, 1, GDX_POLYLINE},
        {"gap, stored", gapped, GDX_LINAPPROX_STORE, 1, GDX_CURVE_MESH},
        {"gap, members", gapped, GDX_LINAPPROX_MEMBERS, 2, GDX_POLYLINE},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        int count = 0;
        void **results = nullptr;
        ASSERT_EQ(gdx_LinearApprox(k.flags, nullptr, k.curve, model_, &count, &results), 0);
        ASSERT_EQ(count, k.want_count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(mda_GetEntityTF(gdx_LinearApproxHandle(results[i])), gdx_MakeTF(k.want_type));
        // The flags of the call are handed on with its results. The entity count then also proves
        // that the polylines inside a curve mesh went with it.
        gdx__ApproxFreeResults(k.flags, count, results);
        EXPECT_EQ(Entities(), before) << "the results and their polylines are gone";
    }

    // The points helper: the joint of a connected composite once, both runs of a gapped one.
    struct PointsCase {
        db_ptr curve;
        int want;
    };
    // Joined, 3 + 4 points share one joint and give 6; gapped, all 7 remain. The index 3 * (n - 1)
    // is the x of the last point: 3 from b, 7 from c.
    for (const PointsCase &k : {PointsCase{joined, 6}, PointsCase{gapped, 7}}) {
        int n = 0;
        double *points = nullptr;
        ASSERT_EQ(gdx_LinearApproxCurvePoints(0, nullptr, k.curve, &n, &points), 0);
        EXPECT_EQ(n, k.want);
        EXPECT_EQ(points[3 * (n - 1)], k.curve == joined ? 3.0 : 7.0);
        std::free(points);
        EXPECT_EQ(Entities(), before);
    }
}

TEST_F(DriverCurves, CurvePointsIgnoreTheMeshFlag)
{
    // A closed planar polyline: with the mesh flag the driver may return a polygon; the
    // helper still gives the points.
    const db_ptr square = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    const int before = Entities();
    gdx_LinearApproxParms p;
    gdx_LinearApproxDefaults(0, &p);
    p.mesh_flag = 1;
    int n = 0;
    double *points = nullptr;
    ASSERT_EQ(gdx_LinearApproxCurvePoints(0, &p, square, &n, &points), 0);
    // The closing point is kept as a fifth point. Index 3 * 2 + 1 is the y of the third one, (1,
    // 1, 0).
    EXPECT_EQ(n, 5);
    EXPECT_EQ(points[3 * 2 + 1], 1.0);
    std::free(points);
    EXPECT_EQ(Entities(), before);
    EXPECT_EQ(Depth(), 0);
}

} // namespace
