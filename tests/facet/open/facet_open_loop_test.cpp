// Tests of boundary loops on open surfaces: loops of parameter lines, circles and cubics on
// a plane, a twisted bilinear patch and a bicubic patch (points on the surface and on the
// curves, chords within the tolerance of the exact surface curve by dense sampling), the
// same loops given by model curves, projection deviations, poles, the count methods of
// parameter curves and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "facet_loop_support.h"
#include "mpm.h"

namespace {

using namespace facet_loop_test;
using gdx_curve_test::LastCode;

class OpenLoops : public LoopModel {};

TEST_F(OpenLoops, ParameterLoopsLieOnTheirCurvesWithChordsWithinTheTolerance)
{
    const NurbDesc surfaces[] = {Flat(), Twisted(), Bicubic()};
    const char *names[] = {"plane", "twisted bilinear", "bicubic"};
    for (int s = 0; s < 3; ++s)
        for (double tol : {1e-2, 1e-3}) {
            const NurbDesc &d = surfaces[s];
            const db_ptr surface = Surf(d);
            struct Case {
                std::string what;
                db_ptr loop;
                std::vector<UvCurve> forms;
            };
            const UV a{0.15, 0.2}, b{0.85, 0.7};
            const std::array<UV, 4> cubic{{{0.2, 0.3}, {0.35, 0.95}, {0.65, -0.1}, {0.8, 0.6}}};
            const Case cases[] = {
                {"square of four lines", ParmLoop(surface, UvRect(a, b)), RectForms(a, b)},
                {"circle", ParmLoop(surface, {UvCircle({0.5, 0.45}, 0.3, true)}),
                 {CircleForm({0.5, 0.45}, 0.3, true)}},
                {"cubic and a line back", ParmLoop(surface, {UvCubic(cubic), UvLine(cubic[3], cubic[0])}),
                 {CubicForm(cubic), LineForm(cubic[3], cubic[0])}},
            };
            for (const Case &c : cases) {
                SCOPED_TRACE(std::string(names[s]) + ", " + c.what + ", tol " + std::to_string(tol));
                Tolerance(tol);
                const Chain chain = ApproxLoop(c.loop);
                ASSERT_EQ(chain.status, 0);
                ASSERT_GE(chain.size(), 4u);
                EXPECT_EQ(Ws()->max_deviation, 0.0);
                EXPECT_EQ(chain.uv.back(), chain.uv.front()) << "closed in parameter space";
                EXPECT_LE(Dist(chain.p.back(), chain.p.front()), 1e-9);
                for (std::size_t k = 0; k + 1 < chain.size(); ++k)
                    EXPECT_GT(Dist(chain.p[k], chain.p[k + 1]), 0.0) << "junctions once, at " << k;
                EXPECT_LE(OffSurface(d, chain), 1e-9);
                EXPECT_LE(OffCurves(chain, c.forms), 1e-7);
                EXPECT_LE(ChordError(d, chain, c.forms), tol);
            }
        }
}

// The iso curve of a bicubic Bezier patch at fixed u (along v) or fixed v (along u), as a
// cubic model curve: the control rows blended with the Bernstein weights of the fixed value.
TEST_F(OpenLoops, ModelCurveLoopsGiveTheParameterPolygonOfTheSameLoop)
{
    const NurbDesc d = Bicubic();
    const db_ptr surface = Surf(d);
    auto iso = [&](bool fixed_u, double value, bool reversed) {
        const double s = 1 - value, w[4] = {s * s * s, 3 * s * s * value, 3 * s * value * value,
                                            value * value * value};
        std::vector<Hom> pts;
        for (int k = 0; k < 4; ++k) {
            double x[3] = {0, 0, 0};
            for (int m = 0; m < 4; ++m) {
                const Hom &h = fixed_u ? d.P(m, k) : d.P(k, m);
                x[0] += w[m] * h.wx;
                x[1] += w[m] * h.wy;
                x[2] += w[m] * h.wz;
            }
            pts.push_back({x[0], x[1], x[2], 1});
        }
        if (reversed)
            std::reverse(pts.begin(), pts.end());
        return Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, pts, false);
    };
    // The patch's boundary seen from the model side: its four boundary iso curves,
    // counter-clockwise; the last one is built the other way and used reversed.
    const db_ptr sides[4] = {iso(false, 0.0, false), iso(true, 1.0, false), iso(false, 1.0, true),
                             iso(true, 0.0, false)};
    const db_ptr loop = Loop({ModelEdge(surface, sides[0]), ModelEdge(surface, sides[1]), ModelEdge(surface, sides[2]),
                              ModelEdge(surface, sides[3])},
                             {1, 1, 1, 0});
    for (double tol : {1e-2, 1e-3}) {
        SCOPED_TRACE(tol);
        Tolerance(tol);
        const Chain model = ApproxLoop(loop);
        ASSERT_EQ(model.status, 0);
        // The projections settle within 1% of the tolerance.
        EXPECT_LE(Ws()->max_deviation, 0.01 * tol);
        EXPECT_LE(OffSurface(d, model), 1e-7); // parameters snapped onto the sides
        EXPECT_LE(OffCurves(model, RectForms({0, 0}, {1, 1})), 0.01 * tol);
        EXPECT_EQ(model.uv.back(), model.uv.front());
        const Chain parm = ApproxLoop(ParmLoop(surface, UvRect({0, 0}, {1, 1})));
        ASSERT_EQ(parm.status, 0);
        EXPECT_NEAR(UvArea(model), UvArea(parm), 0.04 * tol);
        EXPECT_NEAR(UvArea(parm), 1.0, 1e-15);
        // The model curves' own approximation judges a chord by its midpoint, which lets
        // the largest sag pass a little beyond the tolerance.
        EXPECT_LE(ChordError(d, model, RectForms({0, 0}, {1, 1})), 1.1 * tol);
    }
}

// On a patch whose knots run over [0, 4] x [1, 4] the parameter curves are given in knot
// parameters and the stored parameters are normalised over the ranges.
TEST_F(OpenLoops, StoredParametersAreNormalisedOverTheSurfaceRange)
{
    NurbDesc d = Twisted();
    d.U = {0, 0, 4, 4};
    d.V = {1, 1, 4, 4};
    const db_ptr surface = Surf(d);
    Tolerance(1e-3);
    const Chain c = ApproxLoop(ParmLoop(surface, UvRect({1, 1.6}, {3, 3.4})));
    ASSERT_EQ(c.status, 0);
    EXPECT_LE(OffCurves(c, RectForms({0.25, 0.2}, {0.75, 0.8})), 1e-12);
    for (std::size_t k = 0; k < c.size(); ++k)
        EXPECT_LE(Dist(c.p[k], gdx_surf_test::RefPoint(d, 4 * c.uv[k][0], 1 + 3 * c.uv[k][1])), 1e-9) << k;
}

TEST_F(OpenLoops, TheDeviationIsTheLargestProjectionDistance)
{
    // The plane z = 0 over 4 x 3 and a circle of radius 1 about (2, 1.5) lifted by h.
    const NurbDesc d = Bilinear({0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {4, 3, 0});
    const db_ptr surface = Surf(d);
    const double h = 0.05, w = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<Hom> pts;
    for (int k = 0; k < 9; ++k) {
        const double wk = k % 2 ? w : 1.0;
        pts.push_back({wk * (2 + xy[k][0]), wk * (1.5 + xy[k][1]), wk * h, wk});
    }
    const db_ptr circle = Nurb(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, pts, true);
    Tolerance(1e-3);
    const Chain c = ApproxLoop(Loop({ModelEdge(surface, circle)}));
    ASSERT_EQ(c.status, 0);
    EXPECT_NEAR(Ws()->max_deviation, h, 1e-9);
    for (std::size_t k = 0; k < c.size(); ++k) {
        EXPECT_NEAR(c.p[k].z, 0.0, 1e-12);
        EXPECT_NEAR(std::hypot(4 * c.uv[k][0] - 2, 3 * c.uv[k][1] - 1.5), 1.0, 1e-9);
    }
}

TEST_F(OpenLoops, ALoopTouchingACollapsedSideKeepsThePoleOnBothSides)
{
    const NurbDesc d = Bicubic(true);
    const db_ptr surface = Surf(d);
    int poles = 0;
    ASSERT_EQ(gdx_GetSurfacePoles(0, surface, &poles), 0);
    ASSERT_EQ(poles, GDX_POLE_V0);
    Tolerance(1e-3);
    const UV p{0.2, 0.6}, q{0.5, 0.0}, r{0.8, 0.6};
    const Chain c = ApproxLoop(ParmLoop(surface, {UvLine(p, q), UvLine(q, r), UvLine(r, p)}));
    ASSERT_EQ(c.status, 0);
    int at_pole = 0;
    for (std::size_t k = 0; k < c.size(); ++k)
        if (c.uv[k][1] == 0.0) {
            ++at_pole;
            EXPECT_LE(Dist(c.p[k], {1.5, -0.5, 0}), 1e-12);
        }
    EXPECT_EQ(at_pole, 2) << "the pole point once at the end of each side that meets it";
    EXPECT_LE(ChordError(d, c, {LineForm(p, q), LineForm(q, r), LineForm(r, p)}), 1e-3);
}

// The model path over the same pole: the patch's boundary without its collapsed side, as
// its iso curves (the columns u = 0 and u = 1 and the row v = 1 of the control net). The
// pole is reached at the end of one curve and left at the start of the next, and gets
// the u of each of them.
TEST_F(OpenLoops, AModelLoopThroughAPoleMeetsItOnBothSides)
{
    const NurbDesc d = Bicubic(true);
    const db_ptr surface = Surf(d);
    auto net_curve = [&](bool column, int index, bool reversed) {
        std::vector<Hom> pts;
        for (int k = 0; k < 4; ++k)
            pts.push_back(column ? d.P(index, k) : d.P(k, index));
        if (reversed)
            std::reverse(pts.begin(), pts.end());
        return Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, pts, false);
    };
    const db_ptr loop = Loop({ModelEdge(surface, net_curve(true, 0, true)), ModelEdge(surface, net_curve(true, 3, false)),
                              ModelEdge(surface, net_curve(false, 3, true))});
    Tolerance(1e-3);
    const Chain c = ApproxLoop(loop);
    ASSERT_EQ(c.status, 0);
    std::vector<double> pole_u;
    for (std::size_t k = 0; k < c.size(); ++k)
        if (c.uv[k][1] == 0.0) {
            pole_u.push_back(c.uv[k][0]);
            EXPECT_LE(Dist(c.p[k], {1.5, -0.5, 0}), 1e-12);
        }
    EXPECT_EQ(pole_u, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(c.uv.back(), c.uv.front());
    EXPECT_LE(OffCurves(c, RectForms({0, 0}, {1, 1})), 1e-5);
    EXPECT_NEAR(UvArea(c), 1.0, 1e-4);
}

// A loop that does not close is closed for facetting by a copy of its first point: every
// point keeps the parameters of its own model point.
TEST_F(OpenLoops, AnOpenLoopIsClosedByACopyOfItsFirstPoint)
{
    const NurbDesc d = Bicubic();
    const db_ptr surface = Surf(d);
    const UV a{0.2, 0.2}, b{0.8, 0.2}, c{0.8, 0.8};
    Tolerance(1e-3);
    const Chain chain = ApproxLoop(ParmLoop(surface, {UvLine(a, b), UvLine(b, c)}));
    ASSERT_EQ(chain.status, 0);
    ASSERT_GE(chain.size(), 4u);
    EXPECT_EQ(chain.uv.back(), a);
    EXPECT_EQ(chain.uv[chain.size() - 2], c);
    EXPECT_LE(Dist(chain.p.back(), chain.p.front()), 0.0);
    EXPECT_LE(OffSurface(d, chain), 1e-9);
}

// The count methods put points exactly at the curve parameters they are given and at
// even steps between them; the point filter merges nothing across a given parameter (on
// a plane every point is collinear with its neighbours).
TEST_F(OpenLoops, ParameterCurvePointsByMethod)
{
    const NurbDesc flat = Flat(), twisted = Twisted();
    const db_ptr flat_surface = Surf(flat), twisted_surface = Surf(twisted);
    const UV a{0.1, 0.2}, b{0.9, 0.7};
    const db_ptr line = UvLine(a, b);
    const double t[] = {0.0, 0.5, 1.0};
    const std::vector<double> sixths{0, 1 / 6., 2 / 6., 0.5, 4 / 6., 5 / 6., 1};
    struct Case {
        const char *what;
        bool on_twisted;
        int method;
        double tol;
        std::vector<double> expected; // the curve parameters of the points
    } cases[] = {
        {"fixed count, unfiltered", false, GDX_NUM_OF_POINTS, 1e-3, {0, 0.5, 1}},
        {"count or linear", false, GDX_NUM_OF_POINTS_OR_LINEAR, 1e-3, {0, 0.5, 1}},
        {"per segment, no tolerance", false, GDX_NUM_OF_POINTS_PER_SEG, 0.0, sixths},
        // A tolerance below the interval gives as many pieces as the count allows (the
        // twisted patch keeps the filter from merging them).
        {"per segment, small tolerance", true, GDX_NUM_OF_POINTS_PER_SEG, 1e-6, sixths},
        {"tolerance on a plane", false, GDX_TOLERANCE, 1e-3, {0, 0.5, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(gdx_SetApproxMethod(GDX_NUM_OF_POINTS_PER_SEG), 0);
        ASSERT_EQ(gdx_SetApproxTolerance(c.tol), 0);
        ASSERT_EQ(gdx_SetApproxMethod(c.method), 0);
        ASSERT_EQ(gdx_SetApproxPntsPerSeg(4), 0);
        const int chains = Ws()->num_chains;
        const NurbDesc &d = c.on_twisted ? twisted : flat;
        const db_ptr surface = c.on_twisted ? twisted_surface : flat_surface;
        const Chain chain = Appended([&] { return gdx__ApproxParmCurveOnSurf(GDX_NORMALISED, surface, line, t, 3); });
        ASSERT_EQ(chain.status, 0);
        EXPECT_EQ(Ws()->num_chains, chains + 1);
        ASSERT_EQ(chain.size(), c.expected.size());
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const UV want = LineForm(a, b)(c.expected[k]);
            EXPECT_NEAR(chain.uv[k][0], want[0], 1e-15);
            EXPECT_NEAR(chain.uv[k][1], want[1], 1e-15);
            EXPECT_LE(Dist(chain.p[k], RefAt(d, want)), 1e-12);
        }
    }
}

TEST_F(OpenLoops, Refusals)
{
    const db_ptr open = Surf(Bicubic());
    const db_ptr loop = ParmLoop(open, UvRect({0.2, 0.2}, {0.8, 0.8}));
    // A loop on a surface closed in u goes to the closed-surface approximator, which sets
    // the wrap flags (none here).
    const db_ptr closed = Surf(Bicubic(), 1);
    const db_ptr on_closed = ParmLoop(closed, UvRect({0.2, 0.2}, {0.8, 0.8}));
    Ws()->u_closed = 1;
    EXPECT_EQ(ApproxLoop(on_closed).status, 0);
    EXPECT_EQ(Ws()->u_closed, 0);
    // The open-surface approximator can still be asked for.
    Tolerance(1e-3);
    EXPECT_EQ(ApproxLoop(on_closed, GDX_FACET_LOOP_CLOSED | GDX_FACET_OPEN_SURF).status, 0);
    while (gdx_ApproxWorkspaceStack)
        gdx_FreeApproxWorkspace();
    double dev = 1;
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, loop, &record), 0);
    EXPECT_EQ(gdx__ApproxOpenSurfCmpEdgCrv(GDX_FACET_LOOP_CLOSED, static_cast<gdx_comp_edge_curve *>(record), &dev),
              GDX_NOAPPROXDATA);
    EXPECT_EQ(mda_Unlock(0, loop), 0);
    const double t[] = {0, 1};
    EXPECT_EQ(gdx__ApproxParmCurveOnSurf(1, open, UvLine({0, 0}, {1, 1}), t, 2), GDX_NOAPPROXDATA);
}

} // namespace
