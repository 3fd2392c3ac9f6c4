// bsp_model_support.h - the B-spline toolkit's tests on records of an open GDX model:
// the library started with one model, evaluation through the library's evaluators, and
// random curves and surfaces of every kind the toolkit meets.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_test_support.h"
#include "gdx.h"
#include "gdx_eval_private.h"
#include "gdx_model_support.h"
#include "mda.h"
#include "mpm.h"

namespace bsp_test {

// The core and GDX started with one open GDX model.
class ModelTest : public gdx_model_test::GdxLibrary<> {
protected:
    ModelTest() : GdxLibrary("bsp_model_test") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GdxLibrary::SetUp());
        model_ = gdx_model_test::OpenGdxModel();
        ASSERT_NE(model_, 0);
        mpm_DiscardPending(0);
    }
    void TearDown() override
    {
        mpm_DiscardPending(0);
        GdxLibrary::TearDown();
    }
    int model_ = 0;
};

// The point of a curve record by the library's evaluator (raw parameter).
inline std::array<double, 3> EvalCurve(const gdx_nurb_curve *c, double t)
{
    double out[1][3] = {};
    EXPECT_EQ(gdx__EvalNurbCurve(0, c, t, 0, out), 0) << "t = " << t;
    return {out[0][0], out[0][1], out[0][2]};
}

// The point of a surface record by the library's evaluator (raw parameters).
inline std::array<double, 3> EvalSurf(const gdx_nurb_surf *s, double u, double v)
{
    double p[3] = {};
    EXPECT_EQ(gdx__NurbSurfPoint(0, s, u, v, p), 0) << "u = " << u << " v = " << v;
    return {p[0], p[1], p[2]};
}

// One kind of test record: degree, clamped or not, rational or not, points count.
struct Kind {
    int degree;
    bool clamped;
    bool rational;
    int points;
};

// All kinds of degree 1 ... 5 with enough points for interior knots of every
// multiplicity.
inline std::vector<Kind> AllKinds()
{
    std::vector<Kind> kinds;
    for (int p = 1; p <= 5; ++p)
        for (int c = 0; c < 2; ++c)
            for (int r = 0; r < 2; ++r)
                kinds.push_back({p, c == 1, r == 1, 2 * p + 4});
    return kinds;
}

inline gdx_nurb_curve *RandomCurve(std::mt19937 &rng, const Kind &k, int model)
{
    const auto U = RandomKnots(rng, k.degree, k.points - 1, k.clamped);
    return MakeCurve(k.degree, U, RandomPoints(rng, k.points), k.rational ? RandomWeights(rng, k.points)
                                                                          : std::vector<double>{},
                     k.rational, model);
}

// A net of nu x nv random points (net[j][i], homogeneous, weights 1 unless rational).
inline std::vector<std::vector<Point4>> RandomNet(std::mt19937 &rng, int nu, int nv, bool rational)
{
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    std::uniform_real_distribution<double> weight(0.5, 2.0);
    std::vector<std::vector<Point4>> net(static_cast<std::size_t>(nv), std::vector<Point4>(static_cast<std::size_t>(nu)));
    for (auto &row : net)
        for (auto &q : row) {
            const double w = rational ? weight(rng) : 1.0;
            q = {{w * coord(rng), w * coord(rng), w * coord(rng), w}};
        }
    return net;
}

// A surface of the kind in u and of degree dv (same clamping and rationality) in v.
inline gdx_nurb_surf *RandomSurf(std::mt19937 &rng, const Kind &k, int dv, int model)
{
    const int nu = k.points;
    const int nv = dv + 3;
    const auto uk = RandomKnots(rng, k.degree, nu - 1, k.clamped);
    const auto vk = RandomKnots(rng, dv, nv - 1, k.clamped);
    return MakeSurf(k.degree, dv, uk, vk, RandomNet(rng, nu, nv, k.rational), k.rational, model);
}

} // namespace bsp_test
