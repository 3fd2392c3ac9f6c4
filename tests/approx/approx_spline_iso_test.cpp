// Tests of the spline-surface iso lines and net and of the NURB surface point: chords
// within the tolerance of the surface's own polynomial (evaluated independently of the
// patches), the patch walk across joins and gaps, the count method, the refusals, the
// bounded subdivision, and the NURB point against the Cox-de Boor sum.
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
using gdx_iso_test::IsoNetModel;
using gdx_surf_test::NurbDesc;
using gdx_surf_test::RefPoint;

// A polynomial surface F(U, V) = sum a[k][l] U^k V^l per coordinate, up to degree 3 in
// each parameter, and the coefficients of its patch at (U0, V0) by Taylor expansion.
struct Poly {
    double a[3][4][4] = {}; // coordinate, power of U, power of V
    Vec3 At(double U, double V) const
    {
        double r[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 4; ++k)
                for (int l = 0; l < 4; ++l)
                    r[c] += a[c][k][l] * std::pow(U, k) * std::pow(V, l);
        return {r[0], r[1], r[2]};
    }
    Vec3 Coef(double U0, double V0, int i, int j) const
    {
        static const double binom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
        double r[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c)
            for (int k = i; k < 4; ++k)
                for (int l = j; l < 4; ++l)
                    r[c] += a[c][k][l] * binom[k][i] * binom[l][j] * std::pow(U0, k - i) * std::pow(V0, l - j);
        return {r[0], r[1], r[2]};
    }
};

// A bicubic saddle-like surface over [0, 2] x [1, 3].
Poly Saddle()
{
    Poly p;
    p.a[0][1][0] = 1.0;                      // x = U
    p.a[1][0][1] = 1.0;                      // y = V
    p.a[2][2][0] = 0.4;                      // z = 0.4 U^2 - 0.3 U V^2 + 0.1 V^3 + 0.2 U^3 V
    p.a[2][1][2] = -0.3;
    p.a[2][0][3] = 0.1;
    p.a[2][3][1] = 0.2;
    return p;
}

class SplineIso : public IsoNetModel {
protected:
    // The spline surface of a polynomial on the given break points.
    gdx_spline_surf *FromPoly(const Poly &f, const std::vector<double> &ub, const std::vector<double> &vb, int p = 3,
                              int q = 3)
    {
        return Spline(p, q, ub, vb, [&](int s, int t, int i, int j) { return f.Coef(ub[s], vb[t], i, j); });
    }
    static gdx_iso_test::Exact Exact(const Poly &f, const std::vector<double> &ub, const std::vector<double> &vb)
    {
        return [=](double u, double v) {
            return f.At(ub.front() + u * (ub.back() - ub.front()), vb.front() + v * (vb.back() - vb.front()));
        };
    }
};

TEST_F(SplineIso, LinesStayWithinToleranceOfTheSurface)
{
    const Poly f = Saddle();
    const std::vector<double> ub{0.0, 0.5, 2.0}, vb{1.0, 2.2, 2.5, 3.0};
    gdx_spline_surf *rec = FromPoly(f, ub, vb);
    struct Case {
        int direction;
        double t, s0, s1, tol;
    };
    for (const Case c : {Case{0, 0.3, 0.0, 1.0, 1e-2}, Case{1, 0.7, 0.0, 1.0, 1e-2}, Case{0, 0.25, 0.1, 0.8, 1e-5},
                         Case{1, 1.0, 0.35, 0.95, 1e-5}, Case{1, 0.0, 0.0, 1.0, 1e-4}}) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " t " << c.t << " tol " << c.tol);
        OpenWorkspace(GDX_TOLERANCE, c.tol);
        ASSERT_EQ(gdx__ApproxSplineSurfIso(GDX_NORMALISED, rec, c.direction, c.t, c.s0, c.s1), 0);
        const NetChain chain = Chains().at(0);
        ASSERT_GE(chain.points.size(), 2u);
        EXPECT_LE(ChordError(chain, Exact(f, ub, vb)), c.tol * (1 + 1e-9));
        // Parameters normalised, the fixed one constant, the running one rising from s0
        // to s1.
        const int run = c.direction == 0 ? 1 : 0;
        EXPECT_DOUBLE_EQ(chain.parms.front()[run], c.s0);
        EXPECT_DOUBLE_EQ(chain.parms.back()[run], c.s1);
        for (std::size_t i = 0; i < chain.parms.size(); ++i) {
            EXPECT_DOUBLE_EQ(chain.parms[i][1 - run], c.t);
            if (i > 0) {
                EXPECT_GT(chain.parms[i][run], chain.parms[i - 1][run]);
            }
        }
        gdx_FreeApproxWorkspace();
    }
}

// A line along v of a surface of degree 1 in u and an S-shaped cubic in v, whose chord
// over the whole patch passes the midpoint test: the walk must still follow the cubic.
TEST_F(SplineIso, CubicAlongALinearDirectionIsFollowed)
{
    Poly f;
    f.a[0][1][0] = 1.0;   // x = U
    f.a[1][0][1] = 1.0;   // y = V
    f.a[2][0][1] = 0.5;   // z = 0.5 V - 1.5 V^2 + V^3 = V (V - 0.5) (V - 1)
    f.a[2][0][2] = -1.5;
    f.a[2][0][3] = 1.0;
    const std::vector<double> ub{0.0, 1.0}, vb{0.0, 1.0};
    gdx_spline_surf *rec = FromPoly(f, ub, vb, 1, 3);
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    ASSERT_EQ(gdx__ApproxSplineSurfIso(GDX_NORMALISED, rec, 0, 0.5, 0.0, 1.0), 0);
    EXPECT_LE(ChordError(Chains().at(0), Exact(f, ub, vb)), 1e-3 * (1 + 1e-9));
}

TEST_F(SplineIso, NetDrawsEveryLineAtEvenParameters)
{
    const Poly f = Saddle();
    const std::vector<double> ub{0.0, 2.0}, vb{1.0, 3.0};
    gdx_spline_surf *rec = FromPoly(f, ub, vb);
    OpenWorkspace(GDX_TOLERANCE, 1e-3, 10, 4, 3);
    ASSERT_EQ(gdx__ApproxSplineSurf(0, rec), 0);
    const auto chains = Chains();
    ASSERT_EQ(chains.size(), 7u);
    EXPECT_EQ(Ws()->chain_start, 0);
    for (std::size_t c = 0; c < chains.size(); ++c) {
        const bool u_line = c < 4;
        const double fixed = u_line ? c / 3.0 : (c - 4) / 2.0;
        EXPECT_NEAR(chains[c].parms.front()[u_line ? 0 : 1], fixed, 1e-15) << "chain " << c;
        EXPECT_LE(ChordError(chains[c], Exact(f, ub, vb)), 1e-3 * (1 + 1e-9)) << "chain " << c;
    }
}

// Two patches in u joined by a continuous polynomial, or moved apart by a gap.
TEST_F(SplineIso, GapBetweenPatchesAddsThePointAndOneWarningPerCrossing)
{
    const Poly f = Saddle();
    const std::vector<double> ub{0.0, 1.0, 2.0}, vb{1.0, 3.0};
    for (double gap : {0.0, 0.05}) {
        SCOPED_TRACE(testing::Message() << "gap " << gap);
        gdx_spline_surf *rec = Spline(3, 3, ub, vb, [&](int s, int t, int i, int j) {
            Vec3 c = f.Coef(ub[s], vb[t], i, j);
            if (s == 1 && i == 0 && j == 0)
                c.z += gap;
            return c;
        });
        const mpm_MsgCount *before = mpm_test::CountRecord(GDX_UDISCONTINUOUS);
        const int warned = before ? before->issued : 0;
        OpenWorkspace(GDX_TOLERANCE, 1e-3, 10, 3, 4);
        ASSERT_EQ(gdx__ApproxSplineSurf(0, rec), 0);
        const mpm_MsgCount *after = mpm_test::CountRecord(GDX_UDISCONTINUOUS);
        EXPECT_EQ((after ? after->issued : 0) - warned, gap > 0 ? 4 : 0);
        EXPECT_EQ(mpm_test::CountRecord(GDX_VDISCONTINUOUS), nullptr);
        // Lines along u (the last four) meet the join at u = 1: with the gap both sides
        // of it are vertices, without it the join is crossed like any point.
        const auto chains = Chains();
        ASSERT_EQ(chains.size(), 7u);
        for (std::size_t c = 3; c < 7; ++c) {
            int at_join = 0;
            for (const auto &p : chains[c].parms)
                at_join += p[0] == 0.5;
            EXPECT_EQ(at_join, gap > 0 ? 2 : 1) << "chain " << c;
        }
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(SplineIso, CountMethodPutsTheSameNumberOfPointsInEverySpan)
{
    const Poly f = Saddle();
    const std::vector<double> ub{0.0, 0.5, 2.0}, vb{1.0, 3.0};
    gdx_spline_surf *rec = FromPoly(f, ub, vb);
    OpenWorkspace(GDX_NUM_OF_POINTS_PER_SEG, 1e-3, 6);
    ASSERT_EQ(gdx_SetApproxTolerance(0.0), 0); // no collinear merge
    ASSERT_EQ(gdx__ApproxSplineSurfIso(GDX_NORMALISED, rec, 1, 0.5, 0.0, 1.0), 0);
    const NetChain chain = Chains().at(0);
    ASSERT_EQ(chain.points.size(), 11u);
    // Five even steps in each span, the join at u = 0.5 / 2 shared.
    EXPECT_DOUBLE_EQ(chain.parms[5][0], 0.25);
    EXPECT_DOUBLE_EQ(chain.parms[2][0], 0.1);
    EXPECT_DOUBLE_EQ(chain.parms[10][0], 1.0);
}

TEST_F(SplineIso, ParametersOutsideTheBreakPointsAreRefused)
{
    const Poly f = Saddle();
    gdx_spline_surf *rec = FromPoly(f, {0.0, 2.0}, {1.0, 3.0});
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    // t outside every span: nothing written.
    EXPECT_EQ(gdx__ApproxSplineSurfIso(0, rec, 0, 2.5, 1.0, 3.0), GDX_PARMOUTOFRANGE);
    EXPECT_EQ(Ws()->num_points, 0);
    EXPECT_EQ(gdx__ApproxSplineSurfIso(0, rec, 1, 0.5, 0.0, 2.0), GDX_PARMOUTOFRANGE);
    EXPECT_EQ(Ws()->num_points, 0);
    // The line's end beyond the last break point.
    EXPECT_EQ(gdx__ApproxSplineSurfIso(0, rec, 0, 1.0, 1.0, 3.5), GDX_PARMOUTOFRANGE);
}

TEST_F(SplineIso, SubdivisionStopsAtTheConvergenceLimit)
{
    const Poly f = Saddle();
    gdx_spline_surf *rec = FromPoly(f, {0.0, 2.0}, {1.0, 3.0});
    OpenWorkspace(GDX_TOLERANCE, 1e-9);
    gdx_Tolerances->CONVERGE_TOL = 1e-3;
    EXPECT_EQ(gdx__ApproxSplineSurfIso(GDX_NORMALISED, rec, 1, 0.5, 0.0, 1.0), GDX_NOCONVERGE);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_GE(Ws()->num_points, 0);
    EXPECT_LT(Ws()->num_points, 2000);
}

// ---- the NURB surface point ----

class NurbPoint : public IsoNetModel {};

TEST_F(NurbPoint, MatchesTheCoxDeBoorSumAndItsCorners)
{
    Lcg rng(7);
    NurbDesc plain;
    plain.p = 2;
    plain.q = 3;
    plain.U = {0, 0, 0, 0.4, 0.4, 1.1, 2, 2, 2};
    plain.V = {-1, -1, -1, -1, 0, 0.5, 1, 1, 1, 1};
    plain.nu = 6;
    plain.nv = 6;
    for (int j = 0; j < plain.nv; ++j)
        for (int i = 0; i < plain.nu; ++i)
            plain.pts.push_back({rng.Uniform(-2, 2), rng.Uniform(-2, 2), rng.Uniform(-2, 2), 1.0});
    NurbDesc rational = plain;
    rational.rational = true;
    for (std::size_t k = 0; k < rational.pts.size(); ++k) {
        const double w = (k == 0 || k + 1 == rational.pts.size() || k == 5 || k == 30) ? 2.0 : rng.Uniform(0.5, 1.5);
        Hom &h = rational.pts[k];
        h = {h.wx * w, h.wy * w, h.wz * w, w};
    }
    for (const NurbDesc *d : {&plain, &rational}) {
        gdx_nurb_surf *rec = Nurb(*d);
        std::vector<std::pair<double, double>> uv{{0, -1}, {2, -1}, {0, 1}, {2, 1}, {0.4, 0.5}, {2, 0.25}};
        for (int k = 0; k < 40; ++k)
            uv.push_back({rng.Uniform(0, 2), rng.Uniform(-1, 1)});
        for (auto [u, v] : uv) {
            double p[3];
            ASSERT_EQ(gdx__EvalNurbSurfPoint(0, rec, u, v, p), 0);
            const Vec3 ref = RefPoint(*d, u, v);
            EXPECT_NEAR(p[0], ref.x, 1e-12) << "rational " << d->rational << " at " << u << ", " << v;
            EXPECT_NEAR(p[1], ref.y, 1e-12);
            EXPECT_NEAR(p[2], ref.z, 1e-12);
        }
    }
}

// A knot of full multiplicity inside: the left-hand span ends on the left control point.
TEST_F(NurbPoint, LeftHandSpanAtABreak)
{
    NurbDesc d;
    d.p = 1;
    d.q = 1;
    d.U = {0, 0, 1, 1, 2, 2};
    d.V = {0, 0, 1, 1};
    d.nu = 4;
    d.nv = 2;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            d.pts.push_back({static_cast<double>(10 * i), static_cast<double>(j), 0.0, 1.0});
    gdx_nurb_surf *rec = Nurb(d);
    double right[3], left[3];
    ASSERT_EQ(gdx__EvalNurbSurfPoint(0, rec, 1.0, 0.5, right), 0);
    ASSERT_EQ(gdx__EvalNurbSurfPoint(GDX_LEFT_U, rec, 1.0, 0.5, left), 0);
    EXPECT_DOUBLE_EQ(right[0], 20.0);
    EXPECT_DOUBLE_EQ(left[0], 10.0);
    EXPECT_DOUBLE_EQ(left[1], 0.5);
}

} // namespace

namespace {

TEST_F(SplineIso, MeshFlagHandsTheSurfaceToItsMesh)
{
    gdx_spline_surf *rec = FromPoly(Saddle(), {0.0, 1.0, 2.0}, {1.0, 3.0});
    OpenWorkspace(GDX_TOLERANCE, 1e-2);
    ASSERT_EQ(gdx_SetApproxMeshFlag(1), 0);
    ASSERT_EQ(gdx__ApproxSplineSurf(0, rec), 0);
    EXPECT_GT(Ws()->num_strips, 0); // the mesh's strips, which no net writes
}

} // namespace
