// Tests of the iso-line nets of extruded, revolved and ruled surfaces: chords within the
// tolerance of the closed-form surface over arcs and lines, stored parameters, the sweep
// of a revolution run backwards, a generatrix on the axis, and a first rail run
// backwards.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "gdx_iso_net_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_iso_test::NetChain;
using gdx_iso_test::Exact;

constexpr double kPi = std::numbers::pi;

Vec3 Lerp(const Vec3 &a, const Vec3 &b, double s)
{
    return {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)};
}

class SweptNets : public gdx_iso_test::IsoNetModel {
protected:
    template <class Rec> Rec *Record(int type) { return Keep(NewRecord<Rec>(type)); }
    template <class Rec> Rec *Keep(Rec *rec)
    {
        kept_.push_back(rec);
        return rec;
    }
    void TearDown() override
    {
        for (void *r : kept_)
            mda_FreeMem(0, r);
        IsoNetModel::TearDown();
    }
    // Every chain within tol of the exact surface; returns the chains.
    std::vector<NetChain> CheckNet(const Exact &exact, double tol, std::size_t chains_expected)
    {
        const auto chains = Chains();
        EXPECT_EQ(chains.size(), chains_expected);
        for (std::size_t c = 0; c < chains.size(); ++c)
            EXPECT_LE(ChordError(chains[c], exact), tol * (1 + 1e-6)) << "chain " << c;
        return chains;
    }

private:
    std::vector<void *> kept_;
};

TEST_F(SweptNets, ExtrusionOfAnArc)
{
    const db_ptr arc = Arc(0.5, -1.0, 0.25, 2.0, 0.0, 1.5 * kPi);
    auto *rec = Record<gdx_ext_surf>(GDX_EXT_SURF);
    rec->gen_curve = arc;
    rec->extrude_vec[0] = 0.2;
    rec->extrude_vec[2] = 1.5;
    rec->v_parm = 2.0;
    const Exact exact = [](double u, double v) {
        const double a = 1.5 * kPi * u;
        return Vec3{0.5 + 2 * std::cos(a) + 0.4 * v, -1.0 + 2 * std::sin(a), 0.25 + 3.0 * v};
    };
    for (double tol : {1e-2, 1e-4}) {
        SCOPED_TRACE(testing::Message() << "tol " << tol);
        OpenWorkspace(GDX_TOLERANCE, tol, 10, 4, 3);
        ASSERT_EQ(gdx__ApproxExtSurf(0, rec), 0);
        const auto chains = CheckNet(exact, tol, 7);
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ(chains[c].points.size(), 2u) << "ruling " << c;
        EXPECT_EQ(Ws()->previous, nullptr); // the nested workspace is gone
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(SweptNets, RevolutionFollowsItsSweepEitherWay)
{
    const db_ptr line = Line({1.0, 0.0, 0.0}, {2.0, 0.0, 1.0});
    struct Case {
        double start, end, tol;
    };
    // The last sweep, a little over pi, is 64.5 chords of twice the halved angle a whose
    // sagitta on the widest circle (radius 2) stays within a tolerance only 0.5% above
    // it: 64 chords would be too long.
    const double a = kPi / 128, tight = 2.0 * (1.0 - std::cos(1.005 * a));
    for (const Case c : {Case{0.3, 2.5, 1e-3}, Case{2.5, 0.3, 1e-3}, Case{-1.0, 2 * kPi - 1.0, 1e-3},
                         Case{0.0, 129.0 * a, tight}}) {
        SCOPED_TRACE(testing::Message() << "sweep " << c.start << " to " << c.end);
        auto *rec = Record<gdx_rev_surf>(GDX_REV_SURF);
        rec->gen_curve = line;
        rec->revolve_vec[2] = 2.0; // used as a unit vector
        rec->start_angle = c.start;
        rec->end_angle = c.end;
        const Exact exact = [c](double u, double v) {
            const double r = 1.0 + u, th = c.start + v * (c.end - c.start);
            return Vec3{r * std::cos(th), r * std::sin(th), u};
        };
        OpenWorkspace(GDX_TOLERANCE, c.tol, 10, 3, 4);
        ASSERT_EQ(gdx__ApproxRevSurf(0, rec), 0);
        CheckNet(exact, c.tol, 7);
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(SweptNets, RevolutionOfDegenerateGeneratrixOrSweep)
{
    struct Case {
        Vec3 a, b;
        double end;
    };
    // All generatrix points on the axis; a sweep of zero angle.
    for (const Case c : {Case{{0, 0, 0}, {0, 0, 1}, 1.0}, Case{{1, 0, 0}, {2, 0, 1}, 0.5}}) {
        auto *rec = Record<gdx_rev_surf>(GDX_REV_SURF);
        rec->gen_curve = Line(c.a, c.b);
        rec->revolve_vec[2] = 1.0;
        rec->start_angle = 0.5;
        rec->end_angle = c.end;
        OpenWorkspace(GDX_TOLERANCE, 1e-3, 10, 3, 2);
        ASSERT_EQ(gdx__ApproxRevSurf(0, rec), 0);
        const auto chains = Chains();
        ASSERT_EQ(chains.size(), 5u);
        for (std::size_t k = 2; k < 5; ++k) { // the circles
            EXPECT_EQ(chains[k].points.size(), 2u) << "circle " << k;
            for (const Vec3 &p : chains[k].points)
                EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
        }
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(SweptNets, RuledSurfaceBetweenALineAndAnArc)
{
    const db_ptr first = Line({0.0, 0.0, 0.0}, {4.0, 0.0, 0.0});
    const db_ptr second = Arc(2.0, 0.0, 1.0, 1.0, 0.0, kPi);
    for (int end_flag : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "end_flag " << end_flag);
        auto *rec = Record<gdx_ruled_surf>(GDX_RULED_SURF);
        rec->end_flag = static_cast<char>(end_flag);
        rec->first_curve = first;
        rec->second_curve = second;
        const Exact exact = [end_flag](double u, double v) {
            const double t = end_flag ? 1.0 - u : u;
            const Vec3 p1{4.0 * t, 0.0, 0.0}, p2{2.0 + std::cos(kPi * u), std::sin(kPi * u), 1.0};
            return Lerp(p1, p2, v);
        };
        OpenWorkspace(GDX_TOLERANCE, 1e-3, 10, 3, 3);
        ASSERT_EQ(gdx__ApproxRuledSurf(0, rec), 0);
        const auto chains = CheckNet(exact, 1e-3, 6);
        // The ruling at u = 0 joins the first rail's start (its end when run backwards)
        // to the second rail's start.
        ASSERT_EQ(chains[0].points.size(), 2u);
        EXPECT_NEAR(chains[0].points[0].x, end_flag ? 4.0 : 0.0, 1e-12);
        EXPECT_NEAR(chains[0].points[1].x, 3.0, 1e-12);
        EXPECT_NEAR(chains[0].points[1].z, 1.0, 1e-12);
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(SweptNets, CountMethodGivesFixedRulingsAndTheCurvesPoints)
{
    const db_ptr first = Line({0.0, 0.0, 0.0}, {4.0, 0.0, 0.0});
    const db_ptr second = Line({0.0, 1.0, 1.0}, {4.0, 1.0, 1.0});
    auto *ruled = Record<gdx_ruled_surf>(GDX_RULED_SURF);
    ruled->first_curve = first;
    ruled->second_curve = second;
    auto *ext = Record<gdx_ext_surf>(GDX_EXT_SURF);
    ext->gen_curve = Arc(0.0, 0.0, 0.0, 1.0, 0.0, kPi);
    ext->extrude_vec[2] = 1.0;
    ext->v_parm = 1.0;
    OpenWorkspace(GDX_NUM_OF_POINTS, 1e-3, 6, 3, 2);
    ASSERT_EQ(gdx__ApproxRuledSurf(0, ruled), 0);
    ASSERT_EQ(gdx__ApproxExtSurf(0, ext), 0);
    const auto chains = Chains();
    ASSERT_EQ(chains.size(), 10u);
    for (std::size_t c : {0u, 1u, 2u, 5u, 6u, 7u})
        EXPECT_EQ(chains[c].points.size(), 6u) << "chain " << c;
    EXPECT_EQ(chains[8].points.size(), 6u); // the arc's own count
}

} // namespace

namespace {

TEST_F(SweptNets, MeshFlagHandsTheSurfaceToItsMesh)
{
    const db_ptr line = Line({1.0, 0.0, 0.0}, {2.0, 0.0, 1.0});
    const db_ptr arc = Arc(0.0, 0.0, 0.0, 1.0, 0.0, kPi);
    auto *ext = Record<gdx_ext_surf>(GDX_EXT_SURF);
    ext->gen_curve = arc;
    ext->extrude_vec[2] = 1.0;
    ext->v_parm = 1.0;
    auto *rev = Record<gdx_rev_surf>(GDX_REV_SURF);
    rev->gen_curve = line;
    rev->revolve_vec[2] = 1.0;
    rev->end_angle = 2.0;
    auto *ruled = Record<gdx_ruled_surf>(GDX_RULED_SURF);
    ruled->first_curve = line;
    ruled->second_curve = arc;
    const std::function<int()> nets[] = {[&] { return gdx__ApproxExtSurf(0, ext); },
                                         [&] { return gdx__ApproxRevSurf(0, rev); },
                                         [&] { return gdx__ApproxRuledSurf(0, ruled); }};
    for (const auto &net : nets) {
        OpenWorkspace(GDX_TOLERANCE, 1e-2);
        ASSERT_EQ(gdx_SetApproxMeshFlag(1), 0);
        ASSERT_EQ(net(), 0);
        EXPECT_GT(Ws()->num_strips, 0); // the mesh's strips, which no net writes
        gdx_FreeApproxWorkspace();
    }
}

} // namespace
