// Tests of the grid evaluators and the basis kernel: basis values against the Cox-de
// Boor recursion, NURB grids against the weighted sum of the control points on random
// and structured grids (rational and not, both contraction orders, sub-ranges, both
// output layouts), spline grids against the patch polynomials summed term by term,
// and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx_approx.h"
#include "gdx_surf_support.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Lcg;
using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;
using gdx_surf_test::RefBasis;
using gdx_surf_test::RefPoint;

// The reference is a Vec3, but the evaluators write flat doubles, so b must point at the first of
// three consecutive coordinates of a node.
double Dist(const Vec3 &a, const double *b)
{
    return std::sqrt((a.x - b[0]) * (a.x - b[0]) + (a.y - b[1]) * (a.y - b[1]) + (a.z - b[2]) * (a.z - b[2]));
}

// A clamped knot vector of degree p with n control points: interior knots random in
// (0, 4), some doubled.
std::vector<double> Knots(Lcg &rng, int p, int n)
{
    // Holds p + 1 zeros, n - p - 1 interior knots and p + 1 fours. For p = 3 and n = 9 that is 13
    // knots: zeros at 0..3, interior ones at 4..8 and fours at 9..12.
    std::vector<double> U(static_cast<std::size_t>(n + p + 1));
    for (int i = 0; i <= p; ++i) {
        U[static_cast<std::size_t>(i)] = 0.0;
        U[static_cast<std::size_t>(n + i)] = 4.0;
    }
    std::vector<double> in;
    // About one draw in four repeats the value before it; the size check keeps back() off an empty
    // list. Repeats can follow one another, so a knot may also occur more than twice.
    for (int i = p + 1; i < n; ++i)
        in.push_back(in.size() > 0 && rng.Next() % 4 == 0 ? in.back() : rng.Uniform(0.1, 3.9));
    // Values are drawn in random order, but a knot vector must not decrease. All of them lie
    // inside 0.1..3.9, so the end knots keep multiplicity p + 1.
    std::sort(in.begin(), in.end());
    for (std::size_t i = 0; i < in.size(); ++i)
        U[static_cast<std::size_t>(p + 1) + i] = in[i];
    return U;
}

// Control points are stored in homogeneous form (w x, w y, w z, w) with the u index running
// fastest, so point (i, j) is pts[j * nu + i]. They scatter by up to 0.4 around the integer grid.
NurbDesc RandomSurf(Lcg &rng, int p, int q, int nu, int nv, bool rational)
{
    NurbDesc d;
    d.p = p;
    d.q = q;
    d.nu = nu;
    d.nv = nv;
    // Both knot vectors and the points draw from one generator, so the order of these calls
    // decides which surface a seed gives.
    d.U = Knots(rng, p, nu);
    d.V = Knots(rng, q, nv);
    d.rational = rational;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const double w = rational ? rng.Uniform(0.3, 3.0) : 1.0;
            d.pts.push_back({w * (i + rng.Uniform(-0.4, 0.4)), w * (j + rng.Uniform(-0.4, 0.4)),
                             w * rng.Uniform(-1, 1), w});
        }
    return d;
}

// With ends set, lo and hi replace the first two draws, and the sort then moves them to the front
// and back. A list of one value has no room for both and stays random.
std::vector<double> Sorted(Lcg &rng, int n, double lo, double hi, bool ends)
{
    std::vector<double> x;
    for (int i = 0; i < n; ++i)
        x.push_back(rng.Uniform(lo, hi));
    if (ends && n >= 2) {
        x[0] = lo;
        x[1] = hi;
    }
    std::sort(x.begin(), x.end());
    return x;
}

class Grid : public gdx_surf_test::SurfModel {};

TEST_F(Grid, BasisValuesAreTheCoxDeBoorFunctionsAndSumToOne)
{
    Lcg rng(7);
    for (int p : {0, 1, 2, 3, 5, 9}) {
        // Leaves five interior knots, hence six candidate spans, p to n - 1, whatever the degree.
        const int n = p + 6;
        const std::vector<double> U = Knots(rng, p, n);
        for (int trial = 0; trial < 60; ++trial) {
            // A parameter in a random non-empty span, its ends included.
            int k = p + rng.Next() % (n - p);
            // Repeated knots leave spans of zero length, which hold no parameter; such a trial is
            // dropped, not drawn again.
            if (!(U[static_cast<std::size_t>(k)] < U[static_cast<std::size_t>(k) + 1]))
                continue;
            const double a = U[static_cast<std::size_t>(k)], b = U[static_cast<std::size_t>(k) + 1];
            // Trial 0 takes the left end exactly. The others stop just short of b, because spans
            // are half open and b belongs to the next one.
            const double t = trial == 0 ? a : rng.Uniform(a, b - 1e-12 * (b - a));
            double N[GDX_MAX_DEG + 1];
            gdx__BSplineBasisFuns(U.data(), k, p, t, N);
            double sum = 0.0;
            for (int r = 0; r <= p; ++r) {
                // On span k only the p + 1 functions k - p to k can be non-zero, and N[r] is
                // number k - p + r. For p = 3 and k = 5, N[0] to N[3] are functions 2 to 5.
                EXPECT_NEAR(N[r], RefBasis(U, k - p + r, p, t), 1e-13) << "p " << p << " span " << k << " t " << t;
                EXPECT_GE(N[r], -1e-15);
                sum += N[r];
            }
            EXPECT_NEAR(sum, 1.0, 1e-14);
        }
    }
}

// Grid shapes that favour either contraction order, and spans that advance by one and
// by more than the degree between neighbouring values.
struct GridCase {
    // Degrees and control point counts of the surface; nu and nv below count the parameter values
    // of the grid.
    int p, q, nu_ctrl, nv_ctrl;
    int nu, nv;
    bool rational;
};
// googletest finds this function through the argument's namespace and uses it to name the case in
// its messages instead of dumping bytes.
void PrintTo(const GridCase &c, std::ostream *os)
{
    *os << "deg " << c.p << "x" << c.q << " grid " << c.nu << "x" << c.nv << (c.rational ? " rational" : "");
}

class NurbGrid : public Grid, public testing::WithParamInterface<GridCase> {};

TEST_P(NurbGrid, EqualsTheWeightedControlSumAtEveryNode)
{
    const GridCase c = GetParam();
    // Seeding from the shape gives each case the same surface and values however the tests are
    // ordered or filtered.
    Lcg rng(static_cast<uint32_t>(c.p * 131 + c.q * 17 + c.nu + c.nv));
    const NurbDesc d = RandomSurf(rng, c.p, c.q, c.nu_ctrl, c.nv_ctrl, c.rational);
    gdx_nurb_surf *rec = NurbRecord(d);
    const std::vector<double> U = Sorted(rng, c.nu, 0.0, 4.0, true);
    const std::vector<double> V = Sorted(rng, c.nv, 0.0, 4.0, true);
    // NAN marks nodes the evaluator fails to write: every comparison with it is false, so both the
    // distance and the equality checks would report them.
    std::vector<double> out(3 * U.size() * V.size(), NAN), tr(out.size(), NAN);
    ASSERT_EQ(gdx__EvalNurbSurfGrid(0, rec, U.data(), c.nu, V.data(), c.nv, out.data()), 0);
    ASSERT_EQ(gdx__EvalNurbSurfGrid(GDX_GRID_V_MAJOR, rec, U.data(), c.nu, V.data(), c.nv, tr.data()), 0);
    for (int i = 0; i < c.nu; ++i)
        for (int j = 0; j < c.nv; ++j) {
            const Vec3 ref = RefPoint(d, U[static_cast<std::size_t>(i)], V[static_cast<std::size_t>(j)]);
            // By default v runs fastest, with GDX_GRID_V_MAJOR u does. On a 40 x 3 grid node (2,
            // 1) starts at 3 * (2 * 3 + 1) = 21 here and at 3 * (1 * 40 + 2) = 126 in tr.
            const double *g = &out[3 * (static_cast<std::size_t>(i) * c.nv + j)];
            EXPECT_LT(Dist(ref, g), 1e-11) << "node " << i << "," << j;
            const double *t = &tr[3 * (static_cast<std::size_t>(j) * c.nu + i)];
            // Exact equality, not a tolerance: the layout may change where a node is stored but
            // not its value.
            EXPECT_EQ(g[0], t[0]);
            EXPECT_EQ(g[1], t[1]);
            EXPECT_EQ(g[2], t[2]);
        }
    mda_FreeMem(0, rec);
}

// The 40 x 3 and 3 x 40 grids swap the long direction. Four values over 20 control points of
// degree 2 skip spans, degree 0 is constant within a span, and the 1 x 1 grid has no forced ends.
INSTANTIATE_TEST_SUITE_P(Shapes, NurbGrid,
                         testing::Values(GridCase{3, 3, 9, 8, 40, 3, false}, GridCase{3, 3, 9, 8, 3, 40, false},
                                         GridCase{2, 3, 12, 5, 17, 23, true}, GridCase{3, 2, 5, 12, 23, 17, true},
                                         GridCase{1, 4, 6, 9, 7, 30, true}, GridCase{5, 1, 10, 4, 30, 4, false},
                                         GridCase{2, 2, 20, 20, 4, 4, true}, GridCase{0, 2, 3, 5, 6, 7, false},
                                         GridCase{3, 3, 9, 8, 1, 1, true}));

TEST_F(Grid, NurbGridMapsNormalisedValuesOntoTheBoundsAndRefusesValuesOutside)
{
    Lcg rng(11);
    const NurbDesc d = RandomSurf(rng, 3, 2, 8, 7, true);
    // Both ranges are narrower than the knots' 0..4, so mapping onto the knot range instead of the
    // bounds would show.
    const double ub[2] = {0.5, 3.25}, vb[2] = {1.0, 2.5};
    gdx_nurb_surf *rec = NurbRecord(d, ub, vb);
    // Normalised, with values that must snap onto the ends.
    const std::vector<double> U = {1e-17, 0.2, 0.5, 0.9999999999999999};
    const std::vector<double> V = {0.0, 1.0 / 3.0, 0.75, 1.0};
    std::vector<double> out(3 * U.size() * V.size());
    ASSERT_EQ(gdx__EvalNurbSurfGrid(GDX_NORMALISED, rec, U.data(), 4, V.data(), 4, out.data()), 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // The expected mapping, worked out separately: 0.2 becomes 0.5 + 0.2 * 2.75 = 1.05,
            // while values at or past the snap limits become the bound itself, free of rounding.
            const double u = U[i] <= GDX_NORM_LOW ? ub[0] : U[i] >= GDX_NORM_HIGH ? ub[1] : ub[0] + U[i] * (ub[1] - ub[0]);
            const double v = V[j] <= GDX_NORM_LOW ? vb[0] : V[j] >= GDX_NORM_HIGH ? vb[1] : vb[0] + V[j] * (vb[1] - vb[0]);
            EXPECT_LT(Dist(RefPoint(d, u, v), &out[3 * (i * 4 + j)]), 1e-11);
        }
    // Raw values outside the bounds (though inside the knots), at either end or inside an
    // unsorted list.
    const std::vector<std::vector<double>> bad = {{0.4, 1.0}, {1.0, 3.3}, {1.0, 0.2, 2.0}};
    // 1.5 lies inside both the u and the v bounds, so a refusal below can only come from the list
    // x. Each list in bad has a value outside either range.
    const double mid[1] = {1.5};
    for (const auto &x : bad) {
        const int n = static_cast<int>(x.size());
        EXPECT_EQ(gdx__EvalNurbSurfGrid(0, rec, x.data(), n, mid, 1, out.data()), GDX_PARMOUTOFRANGE);
        EXPECT_EQ(gdx__EvalNurbSurfGrid(0, rec, mid, 1, x.data(), n, out.data()), GDX_PARMOUTOFRANGE);
    }
    mda_FreeMem(0, rec);
}

TEST_F(Grid, NurbGridOfAnUnsortedListStillEvaluatesEveryValue)
{
    Lcg rng(5);
    const NurbDesc d = RandomSurf(rng, 3, 3, 10, 10, true);
    gdx_nurb_surf *rec = NurbRecord(d);
    // The list steps backwards, repeats 2.0 and has both ends out of place, so a span search that
    // only moved forward would evaluate on the wrong span.
    const std::vector<double> U = {3.9, 0.1, 2.0, 2.0, 0.0, 4.0};
    const std::vector<double> V = {1.0, 3.5, 0.2, 3.6, 0.3};
    std::vector<double> out(3 * U.size() * V.size());
    ASSERT_EQ(gdx__EvalNurbSurfGrid(0, rec, U.data(), 6, V.data(), 5, out.data()), 0);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_LT(Dist(RefPoint(d, U[i], V[j]), &out[3 * (i * 5 + j)]), 1e-11);
    mda_FreeMem(0, rec);
}

TEST_F(Grid, NonRationalSurfaceEqualsItsRationalFormWithUnitWeights)
{
    Lcg rng(3);
    NurbDesc d = RandomSurf(rng, 2, 3, 6, 7, false);
    gdx_nurb_surf *a = NurbRecord(d);
    // RandomSurf gave every point weight 1, so the same data is valid for both records and only
    // the flag differs.
    d.rational = true;
    gdx_nurb_surf *b = NurbRecord(d);
    const std::vector<double> U = Sorted(rng, 9, 0, 4, true), V = Sorted(rng, 11, 0, 4, true);
    std::vector<double> pa(3 * 99), pb(3 * 99);
    ASSERT_EQ(gdx__EvalNurbSurfGrid(0, a, U.data(), 9, V.data(), 11, pa.data()), 0);
    ASSERT_EQ(gdx__EvalNurbSurfGrid(0, b, U.data(), 9, V.data(), 11, pb.data()), 0);
    // The rational form may round differently, so the two agree to a tolerance only.
    for (std::size_t k = 0; k < pa.size(); ++k)
        EXPECT_NEAR(pa[k], pb[k], 1e-13);
    mda_FreeMem(0, a);
    mda_FreeMem(0, b);
}

// The spline fixture: patch (s, t) coefficient of su^i sv^j.
Vec3 Coef(int s, int t, int i, int j)
{
    // Neighbouring patches are not made to join, so a break point evaluated on the wrong patch
    // gives a visibly different point.
    return {std::sin(1.0 + s + 2.0 * t + 0.3 * i - 0.7 * j), std::cos(0.5 * s - t + i + 0.2 * j),
            0.1 * (s + 1) * (t + 2) - 0.05 * i * j};
}
// The patch polynomial summed term by term at the surface parameters (u, v) inside
// patch (s, t).
Vec3 PatchPoint(const std::vector<double> &ub, const std::vector<double> &vb, int p, int q, int s, int t, double u,
                double v)
{
    Vec3 r{0, 0, 0};
    for (int j = 0; j <= q; ++j)
        for (int i = 0; i <= p; ++i) {
            const Vec3 c = Coef(s, t, i, j);
            // Powers are of the distance from the patch's lower break point, not scaled by its
            // width. At that break point pow(0, 0) is 1, which keeps the constant term.
            const double m = std::pow(u - ub[static_cast<std::size_t>(s)], i) * std::pow(v - vb[static_cast<std::size_t>(t)], j);
            r.x += c.x * m;
            r.y += c.y * m;
            r.z += c.z * m;
        }
    return r;
}
// The patch a value belongs to: a value on an interior break point to the later one.
int Segment(const std::vector<double> &b, double x)
{
    // The size test stops at the last patch, so the final break point stays in it. With {0, 0.5,
    // 1.5, 2}, 0.5 gives patch 1 and 2 gives patch 2.
    int k = 0;
    while (k + 2 < static_cast<int>(b.size()) && b[static_cast<std::size_t>(k) + 1] <= x)
        ++k;
    return k;
}

TEST_F(Grid, SplineGridEqualsThePatchPolynomials)
{
    const std::vector<double> ub = {0.0, 0.5, 1.5, 2.0}, vb = {-1.0, 0.0, 0.25};
    Lcg rng(19);
    for (auto [p, q] : {std::pair{3, 3}, std::pair{1, 5}, std::pair{5, 2}, std::pair{0, 1}}) {
        const db_ptr h = SplineSurf(p, q, ub, vb, Coef);
        void *rec = nullptr;
        ASSERT_EQ(mda_Lock(0, h, &rec), 0);
        // Break points themselves, ends included, and random values; both shapes.
        for (auto [n, m] : {std::pair{30, 4}, std::pair{4, 30}}) {
            std::vector<double> U = Sorted(rng, n, 0.0, 2.0, true), V = Sorted(rng, m, -1.0, 0.25, true);
            // Index n / 2 is neither first nor last for 4 or 30 values, so the forced ends
            // survive. The new value can break the order, hence the second sort.
            U[static_cast<std::size_t>(n / 2)] = 0.5;
            V[static_cast<std::size_t>(m / 2)] = 0.0;
            std::sort(U.begin(), U.end());
            std::sort(V.begin(), V.end());
            std::vector<double> out(3 * static_cast<std::size_t>(n * m)), tr(out.size());
            const auto *sr = static_cast<const gdx_spline_surf *>(rec);
            ASSERT_EQ(gdx__EvalSplineSurfGrid(0, sr, U.data(), n, V.data(), m, out.data()), 0);
            ASSERT_EQ(gdx__EvalSplineSurfGrid(GDX_GRID_V_MAJOR, sr, U.data(), n, V.data(), m, tr.data()), 0);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < m; ++j) {
                    const double u = U[static_cast<std::size_t>(i)], v = V[static_cast<std::size_t>(j)];
                    const Vec3 ref = PatchPoint(ub, vb, p, q, Segment(ub, u), Segment(vb, v), u, v);
                    const double *g = &out[3 * static_cast<std::size_t>(i * m + j)];
                    EXPECT_LT(Dist(ref, g), 1e-12) << p << "x" << q << " at " << u << "," << v;
                    const double *t = &tr[3 * static_cast<std::size_t>(j * n + i)];
                    EXPECT_EQ(g[0], t[0]);
                    EXPECT_EQ(g[2], t[2]);
                }
        }
        ASSERT_EQ(mda_Unlock(0, h), 0);
    }
}

TEST_F(Grid, SplineGridPutsTheEndBreakPointsInTheFirstAndLastPatches)
{
    const std::vector<double> ub = {0.0, 1.0, 3.0}, vb = {0.0, 2.0};
    const db_ptr h = SplineSurf(2, 1, ub, vb, Coef);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, h, &rec), 0);
    const auto *sr = static_cast<const gdx_spline_surf *>(rec);
    // Normalised ends: 0 evaluates patch 0 at local 0, 1 patch 1 at its local 2.
    const double U[2] = {0.0, 1.0}, V[2] = {0.0, 1.0};
    double out[12];
    ASSERT_EQ(gdx__EvalSplineSurfGrid(GDX_NORMALISED, sr, U, 2, V, 2, out), 0);
    EXPECT_LT(Dist(PatchPoint(ub, vb, 2, 1, 0, 0, 0.0, 0.0), out), 1e-14);
    // The last of the four nodes, (1, 1), starts at 3 * (1 * 2 + 1) = 9.
    EXPECT_LT(Dist(PatchPoint(ub, vb, 2, 1, 1, 0, 3.0, 2.0), out + 9), 1e-12);
    // Outside the break points.
    const double far[2] = {-0.01, 1.0};
    // Without GDX_NORMALISED the values are raw. V still fits its range 0..2, so only -0.01 can
    // cause the refusal; in the next call only 3.0001 can.
    EXPECT_EQ(gdx__EvalSplineSurfGrid(0, sr, far, 2, V, 2, out), GDX_PARMOUTOFRANGE);
    const double beyond[2] = {1.0, 3.0001};
    EXPECT_EQ(gdx__EvalSplineSurfGrid(0, sr, U, 2, beyond, 2, out), GDX_PARMOUTOFRANGE);
    ASSERT_EQ(mda_Unlock(0, h), 0);
}

} // namespace
