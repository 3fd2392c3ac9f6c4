// Tests of the NURB-surface iso lines and net: lines within the chord tolerance of the
// surface (Cox-de Boor sum), surface parameters stored normalised in place of the curve
// parameters (also for unnormalised requests and after a merged first point), the
// sampled and iso-curve forms of the net by method and degree, and the discontinuity
// warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx_iso_net_support.h"
#include "mpm_test_support.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Lcg;
using gdx_curve_test::Vec3;
using gdx_iso_test::NetChain;
using gdx_surf_test::NurbDesc;
using gdx_surf_test::RefPoint;

// A rational bicubic over [0, 4] x [0, 3] with a curved, twisted net.
NurbDesc Wavy()
{
    Lcg rng(11);
    NurbDesc d;
    d.p = 3;
    d.q = 2;
    d.U = {0, 0, 0, 0, 1, 2, 2.5, 4, 4, 4, 4};
    d.V = {0, 0, 0, 1, 1.5, 3, 3, 3};
    d.nu = 7;
    d.nv = 5;
    d.rational = true;
    for (int j = 0; j < d.nv; ++j)
        for (int i = 0; i < d.nu; ++i) {
            const double w = rng.Uniform(0.6, 1.6);
            const double x = i, y = j, z = std::sin(1.3 * i) * std::cos(0.9 * j) + rng.Uniform(-0.3, 0.3);
            d.pts.push_back({w * x, w * y, w * z, w});
        }
    return d;
}

class NurbIso : public gdx_iso_test::IsoNetModel {
protected:
    static int Issued(mpm_MsgCode code)
    {
        const mpm_MsgCount *c = mpm_test::CountRecord(code);
        return c ? c->issued : 0;
    }
};

TEST_F(NurbIso, LinesStayWithinToleranceAndCarrySurfaceParameters)
{
    const NurbDesc d = Wavy();
    const double ub[2] = {0.5, 3.5}, vb[2] = {0.25, 3.0};
    gdx_nurb_surf *rec = Nurb(d, ub, vb);
    const gdx_iso_test::Exact exact = [&](double u, double v) {
        return RefPoint(d, ub[0] + u * (ub[1] - ub[0]), vb[0] + v * (vb[1] - vb[0]));
    };
    struct Case {
        int direction;
        double t, s0, s1, tol;
    };
    for (const Case c : {Case{0, 0.4, 0.0, 1.0, 1e-2}, Case{1, 0.6, 0.0, 1.0, 1e-2}, Case{0, 1.0, 0.2, 0.7, 1e-4},
                         Case{1, 0.0, 0.3, 1.0, 1e-4}, Case{1, 0.35, 0.1, 0.9, 1e-6}}) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " t " << c.t << " tol " << c.tol);
        OpenWorkspace(GDX_TOLERANCE, c.tol);
        ASSERT_EQ(gdx__ApproxNurbSurfIso(GDX_NORMALISED, rec, c.direction, c.t, c.s0, c.s1), 0);
        const NetChain chain = Chains().at(0);
        ASSERT_GE(chain.points.size(), 2u);
        // The chords are the curve approximator's, accepted by its midpoint tests: the
        // curve between them may stray a little further than at the midpoints.
        EXPECT_LE(ChordError(chain, exact), 1.25 * c.tol);
        const int run = c.direction == 0 ? 1 : 0;
        EXPECT_NEAR(chain.parms.front()[run], c.s0, 1e-12);
        EXPECT_NEAR(chain.parms.back()[run], c.s1, 1e-12);
        for (std::size_t i = 0; i < chain.parms.size(); ++i) {
            EXPECT_DOUBLE_EQ(chain.parms[i][1 - run], c.t);
            if (i > 0) {
                EXPECT_GT(chain.parms[i][run], chain.parms[i - 1][run]);
            }
        }
        gdx_FreeApproxWorkspace();
    }
}

// Parameters passed as surface values are stored normalised over the bounds.
TEST_F(NurbIso, UnnormalisedRequestStoresNormalisedParameters)
{
    const NurbDesc d = Wavy();
    const double ub[2] = {0.5, 3.5}, vb[2] = {0.25, 3.0};
    gdx_nurb_surf *rec = Nurb(d, ub, vb);
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(gdx__ApproxNurbSurfIso(0, rec, 1, 1.625, 1.1, 2.9), 0);
    const NetChain chain = Chains().at(0);
    ASSERT_GE(chain.points.size(), 2u);
    EXPECT_NEAR(chain.parms.front()[0], 0.2, 1e-12);
    EXPECT_NEAR(chain.parms.back()[0], 0.8, 1e-12);
    for (std::size_t i = 0; i < chain.points.size(); ++i) {
        EXPECT_NEAR(chain.parms[i][1], 0.5, 1e-15);
        const Vec3 ref = RefPoint(d, ub[0] + chain.parms[i][0] * 3.0, 1.625);
        EXPECT_LE(gdx_curve_test::Dist(ref, chain.points[i]), 1e-9) << "point " << i;
    }
}

// Appended to a chain that already ends where the line starts: the merged first point
// takes the line's parameters, and the points before it keep theirs.
TEST_F(NurbIso, LineAppendedToAChainRewritesOnlyItsOwnParameters)
{
    const NurbDesc d = Wavy();
    gdx_nurb_surf *rec = Nurb(d);
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    double start[3], before[3] = {-5.0, -5.0, -5.0};
    gdx__EvalNurbSurfPoint(0, rec, 0.0, 1.5, start);
    ASSERT_EQ(gdx__ApproxAddPointParms(before, 1e-3, 0.125, 0.75, 0, 0, 1, 1), 0);
    ASSERT_EQ(gdx__ApproxAddPointParms(start, 1e-3, 0.25, 0.375, 0, 0, 1, 1), 0);
    ASSERT_EQ(gdx__ApproxNurbSurfIso(GDX_NORMALISED, rec, 1, 0.5, 0.0, 1.0), 0);
    const NetChain chain = Chains().at(0);
    EXPECT_EQ(chain.parms[0][0], 0.125);
    EXPECT_EQ(chain.parms[0][1], 0.75);
    for (std::size_t i = 1; i < chain.parms.size(); ++i)
        EXPECT_DOUBLE_EQ(chain.parms[i][1], 0.5) << "point " << i;
    EXPECT_DOUBLE_EQ(chain.parms.back()[0], 1.0);
}

TEST_F(NurbIso, EmptyRunningRangeWritesNothing)
{
    gdx_nurb_surf *rec = Nurb(Wavy());
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    EXPECT_EQ(gdx__ApproxNurbSurfIso(GDX_NORMALISED, rec, 0, 0.5, 0.4, 0.4), 0);
    EXPECT_EQ(gdx__ApproxNurbSurfIso(GDX_NORMALISED, rec, 1, 0.5, 0.7, 0.3), 0);
    EXPECT_EQ(Ws()->num_points, 0);
}

TEST_F(NurbIso, NetSamplesOrDrawsIsoCurvesByMethodAndDegree)
{
    // Degree 3 along u, 1 along v with v knots 0, 1, 3, 4.
    NurbDesc d;
    d.p = 3;
    d.q = 1;
    d.U = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    d.V = {0, 0, 1, 3, 4, 4};
    d.nu = 5;
    d.nv = 4;
    for (int j = 0; j < d.nv; ++j)
        for (int i = 0; i < d.nu; ++i)
            d.pts.push_back({static_cast<double>(i), d.V[j + 1], 0.3 * i * i + 0.5 * j * j, 1.0});
    gdx_nurb_surf *rec = Nurb(d);
    const gdx_iso_test::Exact exact = [&](double u, double v) { return RefPoint(d, 2.0 * u, 4.0 * v); };
    struct Case {
        int method;
        std::size_t u_line_points, v_line_points; // 0: not checked
    };
    // Under NUM_OF_POINTS_OR_LINEAR the u lines run along the linear direction and go
    // through the iso curve (its knot points), the v lines are sampled.
    for (const Case c : {Case{GDX_NUM_OF_POINTS, 7, 7}, Case{GDX_NUM_OF_POINTS_OR_LINEAR, 4, 7}}) {
        SCOPED_TRACE(testing::Message() << "method " << c.method);
        OpenWorkspace(c.method, 1e-3, 7, 3, 2);
        ASSERT_EQ(gdx__ApproxNurbSurf(0, rec), 0);
        const auto chains = Chains();
        ASSERT_EQ(chains.size(), 5u);
        EXPECT_EQ(Ws()->chain_start, 0);
        for (std::size_t k = 0; k < chains.size(); ++k) {
            const bool u_line = k < 3;
            EXPECT_EQ(chains[k].points.size(), u_line ? c.u_line_points : c.v_line_points) << "chain " << k;
            const double fixed = u_line ? k / 2.0 : k - 3.0;
            EXPECT_DOUBLE_EQ(chains[k].parms.front()[u_line ? 0 : 1], fixed) << "chain " << k;
            ChordError(chains[k], exact, 1); // every vertex on the surface at its parameters
        }
        gdx_FreeApproxWorkspace();
    }
}

// A u knot of full multiplicity with a jump of the net: lines along u cross the jump.
TEST_F(NurbIso, JumpAcrossAKnotWarnsForTheSurfaceLine)
{
    NurbDesc d;
    d.p = 1;
    d.q = 1;
    d.U = {0, 0, 1, 1, 2, 2};
    d.V = {0, 0, 1, 1};
    d.nu = 4;
    d.nv = 2;
    const double xs[4] = {0.0, 1.0, 1.5, 2.5};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            d.pts.push_back({xs[i], static_cast<double>(j), 0.0, 1.0});
    gdx_nurb_surf *rec = Nurb(d);
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    const int before = Issued(GDX_UISODISCONTINUOUS);
    ASSERT_EQ(gdx__ApproxNurbSurfIso(GDX_NORMALISED, rec, 1, 0.5, 0.0, 1.0), 0);
    EXPECT_EQ(Issued(GDX_UISODISCONTINUOUS), before + 1);
    EXPECT_EQ(mpm_LastSeverity(), MPM_WARNING);

    // A DISCONTINUOUS left over from earlier work is no report of this line.
    NurbDesc smooth = Wavy();
    gdx_nurb_surf *other = Nurb(smooth);
    mpm_IssueMessage(0, GDX_DISCONTINUOUS, MPM_WARNING, 1, 2);
    const int v_before = Issued(GDX_VISODISCONTINUOUS);
    ASSERT_EQ(gdx__ApproxNurbSurfIso(GDX_NORMALISED, other, 0, 0.5, 0.0, 1.0), 0);
    EXPECT_EQ(Issued(GDX_VISODISCONTINUOUS), v_before);
}

} // namespace

namespace {

TEST_F(NurbIso, MeshFlagHandsTheSurfaceToItsMesh)
{
    gdx_nurb_surf *rec = Nurb(Wavy());
    OpenWorkspace(GDX_TOLERANCE, 1e-2);
    ASSERT_EQ(gdx_SetApproxMeshFlag(1), 0);
    ASSERT_EQ(gdx__ApproxNurbSurf(0, rec), 0);
    EXPECT_GT(Ws()->num_strips, 0); // the mesh's strips, which no net writes
}

} // namespace
