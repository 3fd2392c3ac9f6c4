// Tests of the boundary loops of curve-bounded surfaces in the parameter square: loops on
// open surfaces stored as approximated (holes clockwise, a loop on the box, model-curve
// loops), the refusals, the outer-loop choice by area sign, and the seam helpers on
// hand-made loops over a cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "facet_loop_support.h"
#include "mpm.h"

namespace {

using namespace facet_loop_test;

// The outputs of one gdx__FacetApproxParmLoops call, freed afterwards.
struct Loops {
    // Every start value differs from what a finished call reports: -1 is outside the loop counts
    // and seam flags, and outer starts at -2 because -1 is a real answer there. A test that
    // expects 0 or -1 therefore can't pass on a field the call left untouched.
    int status = -1;
    int num_loops = -1, total = -1, outer = -2, u_seam = -1, v_seam = -1;
    int *counts = nullptr;
    double *uv = nullptr, *xyz = nullptr;
    double min[2], max[2], extent[2], deviation = -1;
    // The three blocks come from malloc and belong to the caller. After a refusal counts is still
    // null, which free accepts. Pass a Loops by pointer, as Approx does: a copy would hold the
    // same blocks and free them twice.
    ~Loops()
    {
        std::free(counts);
        std::free(uv);
        std::free(xyz);
    }
    // Loop k's points as a chain.
    Chain Loop(int k) const
    {
        // The loops lie one after another with no gaps, so loop k starts after the sum of the
        // counts before it. With counts 5, 9 and k = 1 the points are 5 to 13, at xyz[15] and
        // uv[10] onwards.
        int offset = 0;
        for (int m = 0; m < k; ++m)
            offset += counts[m];
        Chain c;
        for (int i = offset; i < offset + counts[k]; ++i) {
            c.p.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
            c.uv.push_back({uv[2 * i], uv[2 * i + 1]});
        }
        return c;
    }
};

// Fixture for the boundary pass. Cbs builds a curve-bounded surface from a base surface and its
// loops, and Approx runs the pass on its locked record. The helper tests further down skip both
// and use only the surfaces and the workspace of the base fixture.
class ParmLoops : public LoopModel {
protected:
    // It returns a value, so it can use only EXPECT; a failed build is recorded and the handle is
    // still returned.
    db_ptr Cbs(db_ptr surface, const std::vector<db_ptr> &loops)
    {
        db_ptr cbs = 0;
        EXPECT_EQ(gcr_CurveBoundedSurf2(0, 0, surface, 0, 1, static_cast<int>(loops.size()), loops.data(), model_,
                                        &cbs),
                  0);
        return cbs;
    }
    // It returns void so that ASSERT may be used; callers wrap it in ASSERT_NO_FATAL_FAILURE, or a
    // failed lock would let them go on with unset outputs. The status is stored and not checked
    // here, since the refusal tests expect it to be non-zero.
    static void Approx(db_ptr cbs, Loops *out)
    {
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(0, cbs, &record), 0);
        // The pass works in a nested workspace of its own, so the current one must be the same
        // object before and after, also when the pass refuses.
        const gdx_ApproxWorkspace *before = Ws();
        out->status = gdx__FacetApproxParmLoops(0, static_cast<const gdx_curve_bounded_surf *>(record),
                                                &out->num_loops, &out->counts, &out->uv, &out->xyz, &out->total,
                                                &out->outer, &out->u_seam, &out->v_seam, out->min, out->max,
                                                out->extent, &out->deviation);
        // From the lock to the unlock only EXPECT is used: an ASSERT would return early and leave
        // the record locked.
        EXPECT_EQ(Ws(), before) << "the nested workspace is popped";
        EXPECT_EQ(mda_Unlock(0, cbs), 0);
    }
};

TEST_F(ParmLoops, LoopsOnOpenSurfacesAreStoredAsApproximated)
{
    const NurbDesc surfaces[] = {Flat(), Twisted(), Bicubic()};
    for (const NurbDesc &d : surfaces) {
        const db_ptr surface = Surf(d);
        const UV lo{0.1, 0.15}, hi{0.9, 0.8};
        struct Case {
            const char *what;
            std::vector<db_ptr> loops;
            std::vector<std::vector<UvCurve>> forms;
            // The expected box is that of the first loop alone, because the holes lie inside it:
            // the circle about (0.5, 0.5) of radius 0.2 spans 0.3 to 0.7, within 0.1 to 0.9 and
            // 0.15 to 0.8.
            double box[4]; // u min, v min, u max, v max
        } cases[] = {
            {"square with a round hole",
             {ParmLoop(surface, UvRect(lo, hi)), ParmLoop(surface, {UvCircle({0.5, 0.5}, 0.2, false)})},
             {RectForms(lo, hi), {CircleForm({0.5, 0.5}, 0.2, false)}},
             {0.1, 0.15, 0.9, 0.8}},
            {"the whole square with two holes",
             {ParmLoop(surface, UvRect({0, 0}, {1, 1})), ParmLoop(surface, {UvCircle({0.3, 0.3}, 0.1, false)}),
              ParmLoop(surface, {UvCircle({0.7, 0.6}, 0.15, false)})},
             {RectForms({0, 0}, {1, 1}), {CircleForm({0.3, 0.3}, 0.1, false)}, {CircleForm({0.7, 0.6}, 0.15, false)}},
             {0, 0, 1, 1}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            // The same 1e-3 is the limit for ChordError below; the two have to change together.
            Tolerance(1e-3);
            Loops out;
            ASSERT_NO_FATAL_FAILURE(Approx(Cbs(surface, c.loops), &out));
            ASSERT_EQ(out.status, 0);
            ASSERT_EQ(out.num_loops, static_cast<int>(c.loops.size()));
            EXPECT_EQ(std::accumulate(out.counts, out.counts + out.num_loops, 0), out.total);
            // On an open surface the pass names no outer loop, even with holes present: -1 is the
            // normal answer here, and the loops keep the order in which they were given.
            EXPECT_EQ(out.outer, -1);
            EXPECT_EQ(out.u_seam, 0);
            EXPECT_EQ(out.v_seam, 0);
            // Exactly zero, because these loops are given as curves in the parameter square. Loops
            // of model curves have to be brought into parameters first, and their test below
            // allows up to 1e-5.
            EXPECT_EQ(out.deviation, 0.0);
            EXPECT_DOUBLE_EQ(out.min[0], c.box[0]);
            EXPECT_DOUBLE_EQ(out.min[1], c.box[1]);
            EXPECT_DOUBLE_EQ(out.max[0], c.box[2]);
            EXPECT_DOUBLE_EQ(out.max[1], c.box[3]);
            EXPECT_DOUBLE_EQ(out.extent[0], c.box[2] - c.box[0]);
            EXPECT_DOUBLE_EQ(out.extent[1], c.box[3] - c.box[1]);
            for (int k = 0; k < out.num_loops; ++k) {
                SCOPED_TRACE(k);
                const Chain loop = out.Loop(k);
                // Compared exactly: the closing point has to repeat the first one bit for bit, not
                // just come near it.
                EXPECT_EQ(loop.uv.front(), loop.uv.back());
                EXPECT_LE(OffSurface(d, loop), 1e-9);
                EXPECT_LE(OffCurves(loop, c.forms[k]), 1e-7);
                EXPECT_LE(ChordError(d, loop, c.forms[k]), 1e-3);
                // The area sign gives the direction, positive for counter-clockwise. Loop 0 is the
                // outer one only because each case lists it first.
                if (k == 0)
                    EXPECT_GT(UvArea(loop), 0.0) << "the outer loop counter-clockwise";
                else
                    EXPECT_LT(UvArea(loop), 0.0) << "holes clockwise";
            }
        }
    }
}

TEST_F(ParmLoops, ModelCurveLoopsGiveTheParameterPolygonWithinTheTolerance)
{
    // The plane z = 0.25 x: the square 0.2 .. 0.8 of it as four model lines.
    const NurbDesc d = Flat();
    const db_ptr surface = Surf(d);
    // The first corner is repeated at the end, so that edge k runs from c[k] to c[k + 1] without
    // wrapping the index.
    const UV c[5] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}, {0.2, 0.2}};
    std::vector<db_ptr> edges;
    for (int k = 0; k < 4; ++k) {
        const Vec3 a = RefAt(d, c[k]), b = RefAt(d, c[k + 1]);
        edges.push_back(ModelEdge(surface, Line(a, b)));
    }
    Tolerance(1e-3);
    Loops out;
    ASSERT_NO_FATAL_FAILURE(Approx(Cbs(surface, {Loop(edges)}), &out));
    ASSERT_EQ(out.status, 0);
    ASSERT_EQ(out.num_loops, 1);
    EXPECT_LE(out.deviation, 1e-5);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(out.min[k], 0.2, 1e-5);
        EXPECT_NEAR(out.max[k], 0.8, 1e-5);
    }
    const Chain loop = out.Loop(0);
    EXPECT_LE(OffCurves(loop, RectForms({0.2, 0.2}, {0.8, 0.8})), 1e-5);
    // The side is 0.8 - 0.2 = 0.6, so the area is 0.36; its positive sign also checks that the
    // edges kept their counter-clockwise order.
    EXPECT_NEAR(UvArea(loop), 0.36, 1e-5);
}

TEST_F(ParmLoops, Refusals)
{
    const db_ptr surface = Surf(Bicubic());
    Tolerance(1e-3);
    {
        // Every point at u = 0.5: no area.
        const UV a{0.5, 0.2}, b{0.5, 0.8};
        // The loop runs up a line and back down it, so it is closed but its extent in u is 0. The
        // pass must refuse it, hand over no counts block, and set the loop count to 0 from its
        // start value of -1.
        Loops out;
        ASSERT_NO_FATAL_FAILURE(Approx(Cbs(surface, {ParmLoop(surface, {UvLine(a, b), UvLine(b, a)})}), &out));
        EXPECT_EQ(out.status, GDX_ZEROAREASURFACE);
        EXPECT_EQ(out.counts, nullptr);
        EXPECT_EQ(out.num_loops, 0);
    }
    {
        // A loop off the seam of a surface closed in u is stored as approximated.
        const db_ptr closed = Surf(Bicubic(), 1);
        // The counterpart to the refusal: closure of the surface alone changes nothing. With u
        // between 0.2 and 0.8 the loop never reaches the seam, so no seam is flagged and no outer
        // loop is built.
        Loops out;
        ASSERT_NO_FATAL_FAILURE(Approx(Cbs(closed, {ParmLoop(closed, UvRect({0.2, 0.2}, {0.8, 0.8}))}), &out));
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.num_loops, 1);
        EXPECT_EQ(out.u_seam, 0);
        EXPECT_EQ(out.outer, -1);
    }
}

// Joined loop arrays made by hand: loop k's points, model points numbered in order.
struct Joined {
    std::vector<int> counts;
    // Allocated with malloc because the helpers take the addresses of these pointers and may put
    // larger blocks in their place. The destructor frees whatever the pointers hold by then, so
    // keep no copy of them across a call.
    double *xyz = nullptr, *uv = nullptr;
    int total = 0;
    explicit Joined(const std::vector<std::vector<UV>> &loops)
    {
        for (const auto &l : loops) {
            counts.push_back(static_cast<int>(l.size()));
            total += static_cast<int>(l.size());
        }
        // One spare count behind the last loop, as the point arrays have 16 spare points behind
        // theirs.
        counts.push_back(0);
        xyz = static_cast<double *>(std::malloc(3 * sizeof(double) * (total + 16)));
        uv = static_cast<double *>(std::malloc(2 * sizeof(double) * (total + 16)));
        int i = 0;
        for (const auto &l : loops)
            for (const UV &q : l) {
                // The x coordinate is the point's number, not a place on any surface. Checks
                // against a surface are therefore valid only for points that a helper has added.
                xyz[3 * i] = i;
                xyz[3 * i + 1] = xyz[3 * i + 2] = 0;
                uv[2 * i] = q[0];
                uv[2 * i + 1] = q[1];
                ++i;
            }
    }
    ~Joined()
    {
        std::free(xyz);
        std::free(uv);
    }
    UV At(int i) const { return {uv[2 * i], uv[2 * i + 1]}; }
};

TEST_F(ParmLoops, TheOuterLoopIsTheFirstCounterClockwiseOne)
{
    // Both run round the unit square, with areas +1 and -1, so only the direction tells them
    // apart.
    const std::vector<UV> ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, cw{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Its area is negative, yet as the only loop it is accepted with no outer loop named, whereas
    // two clockwise loops are refused.
    const std::vector<UV> sliver{{0, 0}, {0.5, 1e-9}, {1, 0}, {0, 0}}; // area -5e-10
    struct Case {
        const char *what;
        std::vector<std::vector<UV>> loops;
        int status, outer;
    } cases[] = {
        {"hole first", {cw, ccw}, 0, 1},
        {"outer first", {ccw, cw}, 0, 0},
        {"a single loop nearly flat", {sliver}, 0, -1},
        {"holes only", {cw, cw}, GDX_ENTITYNOTSUPPORTED, -1},
    };
    const db_ptr surface = Surf(Bicubic());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Joined j(c.loops);
        int u = 0, v = 0, outer = -1, n = static_cast<int>(c.loops.size());
        int *counts = j.counts.data();
        EXPECT_EQ(gdx__FacetChooseOuterLoop(0, surface, &u, &v, &outer, &n, &j.total, &counts, &j.xyz, &j.uv),
                  c.status);
        EXPECT_EQ(outer, c.outer);
    }
}

// Loops of the current workspace written into the joined arrays by their u seam: the
// model points are numbered, so the written order shows.
TEST_F(ParmLoops, SeamLoopsAreTurnedToTheSeamAndMerged)
{
    auto load = [](const std::vector<double> &u) {
        // Resetting the count reuses the current workspace for the next loop. Capacity is ensured
        // before each write and the count is raised after it; Ws() is fetched anew each time, so
        // no pointer is held across a call that may grow the arrays.
        Ws()->num_points = 0;
        for (std::size_t i = 0; i < u.size(); ++i) {
            ASSERT_EQ(gdx__ApproxEnsureCapacity(0, 1), 0);
            Ws()->points[i][0] = static_cast<double>(i);
            Ws()->points[i][1] = Ws()->points[i][2] = 0;
            Ws()->parms[i][0] = u[i];
            Ws()->parms[i][1] = 0.5;
            ++Ws()->num_points;
        }
    };
    // The order lists which input points are stored, by number. In the first case the stored loop
    // starts at point 3 (u = 2) and runs on round the end, giving u = 2, 1.25, 0.25, 0.25, 0.5,
    // 0.75: the closing copy stays. In the second it starts behind the seam point and ends on it,
    // giving 0.8, 0.5, 2, and one of the two equal end points is dropped.
    struct Case {
        const char *what;
        std::vector<double> u;
        std::vector<int> order; // empty: nothing stored
    } cases[] = {
        {"return point two on", {0.25, 0.5, 0.75, 2.0, 1.25, 0.25}, {3, 4, 5, 0, 1, 2}},
        {"return point next, a point below before", {0.5, 2.0, 0.8, 0.5}, {2, 0, 1}},
        {"return point next, none before", {1.5, 2.0, 0.5, 1.5}, {2, 3, 1}},
        {"seam point last", {0.5, 0.7, 2.0}, {0, 1, 2}},
        {"a step of exactly one", {0.5, 1.0, 2.0, 1.5, 0.5}, {1, 2, 3, 4, 0}},
        {"no seam point", {0.2, 0.5, 0.8, 0.2}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(load(c.u));
        const int n = static_cast<int>(c.u.size());
        std::vector<double> xyz(3 * n), uv(2 * n);
        int counts[2] = {0, 0}, total = 0, loops = 0, seam = -1, us = 0, vs = 0;
        ASSERT_EQ(gdx__FacetCopyLoopSeamWrap(0, 1, 0, n, &total, counts, xyz.data(), uv.data(), &loops, &seam, &us,
                                             &vs),
                  0);
        // This has to be an ASSERT: the loop below indexes order with k up to total.
        ASSERT_EQ(total, static_cast<int>(c.order.size()));
        EXPECT_EQ(loops, c.order.empty() ? 0 : 1);
        EXPECT_EQ(us, c.order.empty() ? 0 : 1);
        EXPECT_EQ(seam, c.order.empty() ? -1 : 0);
        for (int k = 0; k < total; ++k) {
            EXPECT_EQ(xyz[3 * k], c.order[k]);
            EXPECT_EQ(uv[2 * k], c.u[c.order[k]]);
        }
    }

    // A seam loop, a plain loop behind it, then a second seam loop merged into the first:
    // the plain loop moves back and the counts add up.
    std::vector<double> xyz(3 * 32), uv(2 * 32);
    // The counts, total, seam index and flags carry over from one copy to the next, so each call
    // sees the loops stored before it.
    int counts[4] = {0, 0, 0, 0}, total = 0, loops = 0, seam = -1, us = 0, vs = 0;
    auto copy = [&](int u_closed) {
        ASSERT_EQ(gdx__FacetCopyLoopSeamWrap(0, u_closed, 0, Ws()->num_points, &total, counts, xyz.data(), uv.data(),
                                             &loops, &seam, &us, &vs),
                  0);
    };
    ASSERT_NO_FATAL_FAILURE(load({0.5, 2.0, 0.8, 0.5}));
    ASSERT_NO_FATAL_FAILURE(copy(1));
    ASSERT_NO_FATAL_FAILURE(load({0.3, 0.4, 0.35, 0.3}));
    // With u not closed the loop is appended as it stands, closing point included: four points
    // behind the three of the seam loop.
    ASSERT_NO_FATAL_FAILURE(copy(0));
    ASSERT_NO_FATAL_FAILURE(load({0.25, 0.5, 0.75, 2.0, 1.25, 0.25}));
    ASSERT_NO_FATAL_FAILURE(copy(1));
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(seam, 0);
    // The second seam loop's 6 points go in behind the first one's 3, so the plain loop moves from
    // point 3 to point 9 and the total is 3 + 6 + 4 = 13. The loop count stays at 2.
    EXPECT_EQ(counts[0], 3 + 6);
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(total, 13);
    const std::vector<double> want_u{0.8, 0.5, 2.0, 2.0, 1.25, 0.25, 0.25, 0.5, 0.75, 0.3, 0.4, 0.35, 0.3};
    for (int k = 0; k < total; ++k)
        EXPECT_EQ(uv[2 * k], want_u[k]) << k;
}

// The segments are filled on a cylinder of radius 2 and height 3 (closed in u), whose
// point at normalised (u, v) is (2 cos 2 pi u, 2 sin 2 pi u, 3 v), along its circles; the
// seam lines themselves on a sphere of radius 1.5, (1.5 cos b cos a, 1.5 cos b sin a,
// 1.5 sin b) with a = 2 pi u and b = pi (v - 1/2), whose meridians are curved.
TEST_F(ParmLoops, SeamSegmentsAreFilledWithTheIsoLine)
{
    const db_ptr cyl = Cylinder(2, 3);
    // The nested hypot is the distance in space. The angle repeats, so u may lie above 1, but the
    // height doesn't, so callers must fold v first.
    auto on_cylinder = [](const double *p, UV q) {
        const double a = 2 * kPi * q[0];
        return std::hypot(p[0] - 2 * std::cos(a), std::hypot(p[1] - 2 * std::sin(a), p[2] - 3 * q[1]));
    };
    Tolerance(1e-3);
    struct Case {
        const char *what;
        UV from, to;
    } cases[] = {
        {"along v = 1, u rising", {0.2, 1.0}, {0.8, 1.0}},
        {"along v = 0, u falling", {0.9, 0.0}, {0.1, 0.0}},
        {"a fixed value above 1", {0.3, 2.0}, {0.6, 2.0}},
        {"values across the seam", {1.2, 0.5}, {1.7, 0.5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A loop before the one filled, so that offsets count.
        Joined j({{{0.1, 0.1}, {0.2, 0.1}, {0.1, 0.1}}, {{0.5, 0.5}, c.from, c.to, {0.5, 0.5}}});
        // Counts is passed as a plain pointer and updated in place, unlike the point arrays, which
        // are passed by address.
        int *counts = j.counts.data();
        ASSERT_EQ(gdx__FacetLoopCloseAlongSeam(0, cyl, 0, 1, 1, 1, &j.total, counts, &j.xyz, &j.uv), 0);
        const int added = counts[1] - 4;
        EXPECT_GT(added, 0);
        EXPECT_EQ(j.total, 7 + added);
        // The segment starts at point 1 of the second loop, which is 3 + 1 = 4 in the joined
        // arrays. Its end was point 5 and moves back by the number of points added.
        EXPECT_EQ(j.At(4), c.from);
        EXPECT_EQ(j.At(5 + added), c.to);
        double prev = c.from[0];
        for (int i = 5; i < 5 + added; ++i) {
            const UV q = j.At(i);
            // The fixed value is kept unwrapped: a segment at v = 2 gets points at v = 2, and only
            // the distance check folds them to v = 1.
            EXPECT_EQ(q[1], c.from[1]);
            // The product is positive when the step goes the same way as the whole segment, so one
            // test serves rising and falling u. From 0.9 to 0.1 both factors are negative. A
            // repeated point gives 0 and fails.
            EXPECT_GT((q[0] - prev) * (c.to[0] - c.from[0]), 0.0) << "in order from the one end to the other";
            EXPECT_LE(on_cylinder(j.xyz + 3 * i, {q[0], q[1] > 1 ? q[1] - 1 : q[1]}), 1e-12);
            prev = q[0];
        }
        // The last added point must lie strictly before the end, so the end point is not stored
        // twice.
        EXPECT_GT((c.to[0] - prev) * (c.to[0] - c.from[0]), 0.0);
    }
}

TEST_F(ParmLoops, SeamLoopsAreClosedAlongTheSeamAndJoinedToTheBoundary)
{
    const db_ptr sphere = Sphere(1.5);
    int uc = 0, vc = 0;
    // The seam joins below make sense only on a surface closed in u, so this is checked first.
    ASSERT_EQ(gdx_IsSurfaceClosed(0, sphere, &uc, &vc), 0);
    ASSERT_EQ(uc, 1);
    auto on_sphere = [](const double *p, UV q) {
        const double a = 2 * kPi * q[0], b = kPi * (q[1] - 0.5);
        return std::hypot(p[0] - 1.5 * std::cos(b) * std::cos(a),
                          std::hypot(p[1] - 1.5 * std::cos(b) * std::sin(a), p[2] - 1.5 * std::sin(b)));
    };
    Tolerance(1e-3);
    // A seam loop closed behind its last point by a copy of its first, along u = 1.
    {
        Joined j({{{1, 0.2}, {1.5, 0.2}, {2, 0.2}, {2, 0.8}, {1.5, 0.8}, {1, 0.8}}});
        int *counts = j.counts.data();
        ASSERT_EQ(gdx__FacetLoopInsertSlot(0, sphere, 1, 0, 0, 1, &j.total, counts, &j.xyz, &j.uv), 0);
        EXPECT_EQ(j.total, counts[0]);
        // Six points and the closing copy make 7; more means the seam was filled as well. It has
        // to be: the gap from v = 0.8 to 0.2 is an arc of 0.6 pi on a radius of 1.5, and a single
        // chord would miss it by about 0.6, against a tolerance of 1e-3.
        EXPECT_GT(counts[0], 7);
        EXPECT_EQ(j.At(counts[0] - 1), (UV{1, 0.2}));
        for (int i = 6; i + 1 < counts[0]; ++i) {
            EXPECT_EQ(j.At(i)[0], 1.0);
            EXPECT_GT(j.At(i)[1], 0.2);
            EXPECT_LT(j.At(i)[1], 0.8);
        }
    }

    // A seam loop running once around at v = 0.5 joined to the side v = 1: the region
    // between them, u from 1 to 2 unwrapped, has area 0.5.
    {
        Joined j({{{1, 0.5}, {1.25, 0.5}, {1.5, 0.5}, {1.75, 0.5}, {2, 0.5}}});
        int *counts = j.counts.data();
        ASSERT_EQ(gdx__FacetLoopSeamInsert(0, sphere, 1, 0, 0, 1, &j.total, counts, &j.xyz, &j.uv), 0);
        const int n = counts[0];
        ASSERT_GT(n, 7);
        EXPECT_EQ(j.total, n);
        // The side v = 1 is the pole, a single point in space, so its two ends follow each other
        // with nothing filled in between. The added points before them climb the meridian u = 2
        // from v = 0.5.
        EXPECT_EQ(j.At(n - 2), (UV{2, 1}));
        EXPECT_EQ(j.At(n - 1), (UV{1, 1}));
        Chain loop;
        for (int i = 0; i < n; ++i) {
            loop.uv.push_back(j.At(i));
            loop.p.push_back({j.xyz[3 * i], j.xyz[3 * i + 1], j.xyz[3 * i + 2]});
            // The first five are the hand-made points, whose model coordinates are only numbers.
            if (i >= 5) {
                EXPECT_LE(on_sphere(j.xyz + 3 * i, j.At(i)), 1e-12) << i;
            }
        }
        // The joined loop is stored open, from (1, 1) back to (1, 0.5), so the first point is
        // repeated here to close it for the area: 1 wide and 0.5 high, counter-clockwise.
        loop.uv.push_back(j.At(0));
        loop.p.push_back(loop.p.front());
        EXPECT_NEAR(UvArea(loop), 0.5, 1e-15);
    }
}

} // namespace
