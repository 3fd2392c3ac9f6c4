// Tests of surface clamping, sub-surface extraction, iso curves and the closed flags of
// surfaces, on records of an open GDX model, against evaluation of the original surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "gdx_curve_support.h"

namespace {

using bsp_test::AllKinds;
using bsp_test::Distance;
using bsp_test::EvalCurve;
using bsp_test::EvalSurf;
using bsp_test::Kind;
using bsp_test::MakeSurf;
using bsp_test::Point4;
using bsp_test::RandomSurf;

class SubSurf : public bsp_test::ModelTest {};

double U0(const gdx_nurb_surf *s) { return s->u_knots[s->u_degree]; }
double U1(const gdx_nurb_surf *s) { return s->u_knots[s->num_of_u_ctrl_pts]; }
double V0(const gdx_nurb_surf *s) { return s->v_knots[s->v_degree]; }
double V1(const gdx_nurb_surf *s) { return s->v_knots[s->num_of_v_ctrl_pts]; }

// The largest distance between the surfaces on an n x n grid of [u0, u1] x [v0, v1].
double MaxDeviation(const gdx_nurb_surf *a, const gdx_nurb_surf *b, double u0, double u1, double v0, double v1,
                    int n = 13)
{
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double u = i + 1 == n ? u1 : u0 + (u1 - u0) * i / (n - 1);
            const double v = j + 1 == n ? v1 : v0 + (v1 - v0) * j / (n - 1);
            worst = std::max(worst, Distance(EvalSurf(a, u, v), EvalSurf(b, u, v)));
        }
    return worst;
}

void ExpectClamped(const double *U, int count, int p, double start, double end)
{
    for (int i = 0; i <= p; ++i) {
        EXPECT_EQ(U[i], start) << "knot " << i;
        EXPECT_EQ(U[count - 1 - i], end) << "knot " << count - 1 - i;
    }
}

TEST_F(SubSurf, ClampingKeepsTheSurface)
{
    std::mt19937 rng(21);
    for (const Kind &k : AllKinds()) {
        if (k.clamped)
            continue;
        SCOPED_TRACE(testing::Message() << "degree " << k.degree << " rational " << k.rational);
        gdx_nurb_surf *orig = RandomSurf(rng, k, 6 - k.degree, model_);
        gdx_nurb_surf *s = nullptr;
        ASSERT_EQ(gdx__CopyEntityMem(0, model_, orig, reinterpret_cast<void **>(&s)), 0);
        s->u_periodic = s->v_periodic = 1;
        ASSERT_EQ(gdx__ClampNurbSurfKnots(0, model_, s), 0);
        EXPECT_EQ(s->u_periodic + s->v_periodic, 0);
        EXPECT_EQ(s->num_of_u_ctrl_pts, orig->num_of_u_ctrl_pts);
        EXPECT_EQ(s->num_of_v_ctrl_pts, orig->num_of_v_ctrl_pts);
        ExpectClamped(s->u_knots, s->num_of_u_knots, s->u_degree, U0(orig), U1(orig));
        ExpectClamped(s->v_knots, s->num_of_v_knots, s->v_degree, V0(orig), V1(orig));
        EXPECT_LE(MaxDeviation(orig, s, U0(orig), U1(orig), V0(orig), V1(orig)), 1e-12);
        mda_FreeMem(0, s);
        mda_FreeMem(0, orig);
    }
}

TEST_F(SubSurf, SubSurfaceCoincidesWithTheOriginalOverItsRange)
{
    std::mt19937 rng(22);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Kind &k : AllKinds()) {
        for (int trial = 0; trial < 3; ++trial) {
            gdx_nurb_surf *orig = RandomSurf(rng, k, 1 + (k.degree + trial) % 5, model_);
            double u0 = U0(orig) + 0.3 * unit(rng), u1 = U1(orig) - 0.3 * unit(rng);
            double v0 = V0(orig) + 0.3 * unit(rng), v1 = V1(orig) - 0.3 * unit(rng);
            if (trial == 1) { // interior knots as ends, full multiplicity included
                u0 = orig->u_knots[orig->u_degree + 1];
                v1 = orig->v_knots[orig->num_of_v_ctrl_pts - 1];
                if (!(v1 > v0 + 1e-6))
                    v0 = V0(orig);
            } else if (trial == 2) { // one direction whole
                u0 = U0(orig);
                u1 = U1(orig);
            }
            SCOPED_TRACE(testing::Message() << "degree " << k.degree << "x" << orig->v_degree << " clamped "
                                            << k.clamped << " rational " << k.rational << " [" << u0 << ", " << u1
                                            << "] x [" << v0 << ", " << v1 << "]");
            gdx_nurb_surf *sub = nullptr;
            ASSERT_EQ(gdx__ExtractNurbSurfRange(0, orig, u0, u1, v0, v1, 1e-3, model_, &sub), 0);
            ExpectClamped(sub->u_knots, sub->num_of_u_knots, sub->u_degree, u0, u1);
            ExpectClamped(sub->v_knots, sub->num_of_v_knots, sub->v_degree, v0, v1);
            EXPECT_EQ(sub->u_coords, 4 * sub->num_of_u_ctrl_pts);
            EXPECT_EQ(sub->u_bounds[0], u0);
            EXPECT_EQ(sub->v_bounds[1], v1);
            EXPECT_LE(MaxDeviation(orig, sub, u0, u1, v0, v1), 1e-12);
            mda_FreeMem(0, sub);
            mda_FreeMem(0, orig);
        }
    }
}

TEST_F(SubSurf, NarrowOrOutsideRangesAreRefusedWithBadSubParms)
{
    std::mt19937 rng(23);
    gdx_nurb_surf *s = RandomSurf(rng, {3, true, false, 7}, 2, model_);
    const double cases[][4] = {{0.2, 0.2 + 1e-11, 0.1, 0.9}, {0.2, 0.8, 0.5, 0.5}, {0.2, 0.8, 0.9, 0.1},
                               {-1.0, 0.8, 0.1, 0.9}, {0.2, 0.8, 0.1, 2.0}};
    for (const auto &c : cases) {
        gdx_nurb_surf *sub = nullptr;
        EXPECT_EQ(gdx__ExtractNurbSurfRange(0, s, c[0], c[1], c[2], c[3], 1e-3, model_, &sub), GDX_BADSUBPARMS);
        EXPECT_EQ(sub, nullptr);
    }
    mda_FreeMem(0, s);
}

// The iso curve at t equals the surface along the line, in both directions.
TEST_F(SubSurf, IsoCurvesFollowTheSurface)
{
    std::mt19937 rng(24);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Kind &k : AllKinds()) {
        gdx_nurb_surf *s = RandomSurf(rng, k, 1 + k.degree % 4, model_);
        for (int fixed_u = 0; fixed_u < 2; ++fixed_u) {
            const double lo = fixed_u ? U0(s) : V0(s), hi = fixed_u ? U1(s) : V1(s);
            const double interior = fixed_u ? s->u_knots[s->u_degree + 1] : s->v_knots[s->v_degree + 1];
            for (double t : {lo, hi, interior, lo + (hi - lo) * unit(rng)}) {
                SCOPED_TRACE(testing::Message() << "degree " << k.degree << " clamped " << k.clamped << " rational "
                                                << k.rational << " fixed u " << fixed_u << " t " << t);
                gdx_nurb_curve *c = nullptr;
                ASSERT_EQ(gdx_NurbSurfIsoCurve(fixed_u ? GDX_ISO_FIXED_U : 0, s, model_, t, &c), 0);
                const double r0 = c->knots[c->degree], r1 = c->knots[c->num_of_ctrl_pts];
                double worst = 0.0;
                for (int i = 0; i <= 30; ++i) {
                    const double r = i == 30 ? r1 : r0 + (r1 - r0) * i / 30;
                    const auto on_surface = fixed_u ? EvalSurf(s, t, r) : EvalSurf(s, r, t);
                    worst = std::max(worst, Distance(EvalCurve(c, r), on_surface));
                }
                EXPECT_LE(worst, 1e-12);
                mda_FreeMem(0, c);
            }
        }
        mda_FreeMem(0, s);
    }
}

TEST_F(SubSurf, IsoCurveAtAClampedEndCopiesTheBorderAndDropsEqualWeights)
{
    // A rational bilinear-by-quadratic surface whose first row has equal weights.
    std::vector<std::vector<Point4>> net = {
        {{{0, 0, 0, 2}}, {{2, 0, 0, 2}}, {{4, 0, 2, 2}}},
        {{{0, 3, 0, 3}}, {{3, 3, 3, 3}}, {{6, 3, 0, 1.5}}},
    };
    gdx_nurb_surf *s = MakeSurf(2, 1, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, net, true, model_);
    gdx_nurb_curve *c = nullptr;
    ASSERT_EQ(gdx_NurbSurfIsoCurve(0, s, model_, 0.0, &c), 0);
    EXPECT_EQ(c->rational, 0);
    const double expected[] = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 1, 1};
    EXPECT_EQ(std::vector<double>(c->ctrl_pts, c->ctrl_pts + 12), std::vector<double>(expected, expected + 12));
    mda_FreeMem(0, c);
    ASSERT_EQ(gdx_NurbSurfIsoCurve(0, s, model_, 1.0, &c), 0);
    EXPECT_EQ(c->rational, 1);
    EXPECT_EQ(c->ctrl_pts[4 * 2 + 3], 1.5);
    mda_FreeMem(0, c);
    // Two points along v: a straight line.
    ASSERT_EQ(gdx_NurbSurfIsoCurve(GDX_ISO_FIXED_U, s, model_, 0.5, &c), 0);
    EXPECT_EQ(c->type, GDX_NURB_LINE);
    mda_FreeMem(0, c);
    EXPECT_EQ(gdx_NurbSurfIsoCurve(0, s, model_, 1.5, &c), GDX_BADDATA);
    mda_FreeMem(0, s);
}

TEST_F(SubSurf, ClosedFlagsCompareTheBoundaryCurves)
{
    // A tube: the v rows 0 and 3 coincide, the u columns do not.
    auto tube = [](double last_weight) {
        std::vector<std::vector<Point4>> net;
        const double ring[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {1, 0}};
        for (int j = 0; j < 4; ++j) {
            std::vector<Point4> row;
            for (int i = 0; i < 3; ++i) {
                const double w = (j == 3 && i == 1) ? last_weight : 1.0;
                row.push_back({{w * ring[j][0], w * ring[j][1], w * i, w}});
            }
            net.push_back(row);
        }
        return net;
    };
    gdx_nurb_surf *s = MakeSurf(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, tube(1.0), false, model_);
    ASSERT_EQ(gdx__SetNurbSurfClosed(0, s, 1e-3), 0);
    EXPECT_EQ(s->v_closed, 1);
    EXPECT_EQ(s->u_closed, 0);
    // The same rows with a different weight: not closed (the points are compared
    // homogeneously).
    gdx_nurb_surf *r = MakeSurf(2, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, tube(2.0), true, model_);
    ASSERT_EQ(gdx__SetNurbSurfClosed(0, r, 1e-3), 0);
    EXPECT_EQ(r->v_closed, 0);
    // A v range inside the knots cuts the boundary curves first: rows 0 and 3 still
    // bound the u range, but the curves at v = 0.1 and 0.9 differ.
    s->v_bounds[0] = 0.1;
    s->v_bounds[1] = 0.9;
    ASSERT_EQ(gdx__SetNurbSurfClosed(0, s, 1e-3), 0);
    EXPECT_EQ(s->v_closed, 0);
    EXPECT_EQ(s->u_closed, 0);
    mda_FreeMem(0, s);
    mda_FreeMem(0, r);
}

// Ranges given as the outer knots of unclamped directions (as hosts pass them) are taken
// as the domains: the closed test neither fails nor reads outside the knots.
TEST_F(SubSurf, ClosedFlagsOfAnUnclampedSurfaceWithHostRanges)
{
    std::mt19937 rng(25);
    gdx_nurb_surf *s = RandomSurf(rng, {3, false, true, 7}, 2, model_);
    // Make the first and last rows of the domain's boundary curves coincide in v by
    // making the net periodic in v: rows j and j + nv - pv equal.
    const int nv = s->num_of_v_ctrl_pts, pv = s->v_degree;
    for (int j = 0; j < pv; ++j)
        std::memcpy(s->ctrl_pts[nv - pv + j], s->ctrl_pts[j], sizeof(double) * s->u_coords);
    for (int i = 0; i < s->num_of_v_knots; ++i)
        s->v_knots[i] = i; // uniform, so the shifted basis repeats
    s->u_bounds[0] = s->u_knots[0];
    s->u_bounds[1] = s->u_knots[s->num_of_u_knots - 1];
    s->v_bounds[0] = s->v_knots[0];
    s->v_bounds[1] = s->v_knots[s->num_of_v_knots - 1];
    ASSERT_EQ(gdx__SetNurbSurfClosed(0, s, 1e-6), 0);
    EXPECT_EQ(s->v_closed, 1);
    EXPECT_EQ(s->u_closed, 0);
    mda_FreeMem(0, s);
}

} // namespace
