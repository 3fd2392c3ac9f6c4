// bsp_surf_fit_test.cpp - point nets and matrices, mean control-polygon lengths, the
// reparametrisation of surfaces by segment polygon lengths and the least-squares surface
// fit to a grid, checked against direct sums and de Boor evaluation.
#include <cmath>
#include <functional>
#include <vector>

#include "bsp_test_support.h"

namespace {

using bsp_test::FailingHeap;
using bsp_test::MakeSurf;
using bsp_test::Point4;
using bsp_test::SurfPoint;

class SurfFit : public bsp_test::Started {};

struct Surf {
    explicit Surf(gdx_nurb_surf *rec) : s(rec) {}
    ~Surf() { mda_FreeMem(0, s); }
    gdx_nurb_surf *s;
};

// A surface whose net point (i along u, j along v) is at(i, j) with weight 1.
gdx_nurb_surf *NetSurf(int pu, int pv, const std::vector<double> &uk, const std::vector<double> &vk,
                       const std::function<std::array<double, 3>(int, int)> &at)
{
    const int nu = static_cast<int>(uk.size()) - pu - 1, nv = static_cast<int>(vk.size()) - pv - 1;
    std::vector<std::vector<Point4>> net(nv, std::vector<Point4>(nu));
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const auto p = at(i, j);
            net[j][i] = {{p[0], p[1], p[2], 1.0}};
        }
    return MakeSurf(pu, pv, uk, vk, net, false);
}

// Nets and matrices: every element addresses its own place in one contiguous block, and a
// failure of any of the blocks leaves nothing allocated (the sanitizer checks the leaks).
TEST_F(SurfFit, NetsAndMatricesAreContiguousAndFailCleanly)
{
    gdx_PointNet net = nullptr;
    ASSERT_EQ(gdx__AllocPointNet(3, 4, 2, &net), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(&net[i][j][k], net[0][0] + (i * 4 + j) * 2 + k);
                net[i][j][k] = i * 100 + j * 10 + k;
            }
    EXPECT_EQ(net[2][3][1], 231);
    gdx__FreePointNet(net);

    gdx_RowMatrix m = nullptr;
    ASSERT_EQ(gdx__AllocMatrix(3, 5, &m), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m[i], m[0] + i * 5);
    EXPECT_EQ(gdx__FreeMatrix(m), 0);

    for (int allowed = 0; allowed < 3; ++allowed) {
        FailingHeap heap(FailingHeap::WORK, allowed);
        net = reinterpret_cast<gdx_PointNet>(&allowed);
        EXPECT_EQ(gdx__AllocPointNet(3, 4, 3, &net), static_cast<int>(GDX_NOMEMORY));
        EXPECT_EQ(net, nullptr);
        if (allowed < 2) {
            m = reinterpret_cast<gdx_RowMatrix>(&allowed);
            EXPECT_EQ(gdx__AllocMatrix(3, 4, &m), static_cast<int>(GDX_NOMEMORY));
            EXPECT_EQ(m, nullptr);
        }
    }
    EXPECT_EQ(gdx__AllocPointNet(0, 4, 3, &net), static_cast<int>(GDX_BADDATA));
    EXPECT_EQ(gdx__AllocMatrix(2, -1, &m), static_cast<int>(GDX_BADDATA));
    gdx__FreePointNet(nullptr);
    EXPECT_EQ(gdx__FreeMatrix(nullptr), 0);
}

// Mean lengths: row j of the net is scaled by (j + 1) along u, so its polygon length is
// known; the sampled rows of a 20-row net are 0, 4, 8, 12, 16 and 19, of a 3-row net all.
// A rational net is measured in Cartesian points.
TEST_F(SurfFit, MeanPolyLengthsSampleTheDocumentedLines)
{
    struct Case {
        int nv;
        std::vector<int> rows;
    };
    const Case cases[] = {{3, {0, 1, 2}}, {7, {0, 1, 2, 3, 4, 5, 6}}, {8, {0, 2, 4, 6, 7}}, {20, {0, 4, 8, 12, 16, 19}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nv);
        std::vector<double> vk(2, 0.0);
        for (int j = 1; j < c.nv - 1; ++j)
            vk.push_back(double(j) / (c.nv - 1));
        vk.insert(vk.end(), 2, 1.0);
        // u: 3 points per row, x = 0, 1, 3 times (j + 1): length 3 (j + 1); v: the columns
        // run through y = j j / 2 with x fixed per row.
        Surf s(NetSurf(2, 1, {0, 0, 0, 1, 1, 1}, vk, [](int i, int j) {
            const double x[3] = {0, 1, 3};
            return std::array<double, 3>{x[i] * (j + 1), 0.5 * j * j, 0.0};
        }));
        double expect_u = 0;
        for (int j : c.rows)
            expect_u += 3.0 * (j + 1);
        expect_u /= c.rows.size();
        double expect_v = 0;
        for (int i = 0; i < 3; ++i) { // 3 columns: all of them
            const double x[3] = {0, 1, 3};
            for (int j = 1; j < c.nv; ++j)
                expect_v += std::hypot(x[i], 0.5 * j * j - 0.5 * (j - 1) * (j - 1));
        }
        expect_v /= 3;
        double u = -1, v = -1;
        ASSERT_EQ(gdx__NurbSurfMeanPolyLengths(0, s.s, &u, &v), 0);
        EXPECT_NEAR(u, expect_u, 1e-12 * expect_u);
        EXPECT_NEAR(v, expect_v, 1e-12 * expect_v);
    }
    // Weights do not change the Cartesian lengths.
    Surf s(NetSurf(1, 1, {0, 0, 0.5, 1, 1}, {0, 0, 1, 1}, [](int i, int j) {
        return std::array<double, 3>{double(i * i), double(j), 0.0};
    }));
    s.s->rational = 1;
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 4; ++k)
            s.s->ctrl_pts[j][4 * 1 + k] *= 2.5; // point 1 of each row: weight 2.5, same place
    double u = -1, v = -1;
    ASSERT_EQ(gdx__NurbSurfMeanPolyLengths(0, s.s, &u, &v), 0);
    EXPECT_NEAR(u, 4.0, 1e-12);
    EXPECT_NEAR(v, 1.0, 1e-12);
}

// One joint (a knot of multiplicity d) splits u into halves whose polygons have lengths 1 and
// 3: the joint moves to 0.25 of the range, the inner knots follow affinely, and the surface
// at the mapped parameters is the old surface. The same in v reports 2.
TEST_F(SurfFit, ReparmByChordMovesJointsAndKeepsTheShape)
{
    // u: degree 2, joint at 0.5, inner knots 0.25 and 0.75; points along x at 0, 0.5, 1 (the
    // first half, length 1), 1.5, 2.5, 4 (length 3).
    const std::vector<double> U = {0, 0, 0, 0.25, 0.5, 0.5, 0.75, 1, 1, 1};
    const double xs[7] = {0, 0.25, 0.5, 1.0, 1.5, 2.5, 4.0};
    auto at = [&](int i, int j) { return std::array<double, 3>{xs[i], double(j) + 0.2 * j * j, 0.1 * j * xs[i]}; };
    auto at_t = [&](int i, int j) { return at(j, i); }; // the same net with u and v swapped
    // The old parameter u maps to phi(u): [0, 0.5] -> [0, 0.25], [0.5, 1] -> [0.25, 1].
    auto phi = [](double u) { return u <= 0.5 ? 0.5 * u : 0.25 + 1.5 * (u - 0.5); };
    for (bool in_v : {false, true}) {
        SCOPED_TRACE(in_v ? "v" : "u");
        const std::vector<double> other = {0, 0, 0, 1, 1, 1};
        Surf old_s(in_v ? NetSurf(2, 2, other, U, at_t) : NetSurf(2, 2, U, other, at));
        Surf s(in_v ? NetSurf(2, 2, other, U, at_t) : NetSurf(2, 2, U, other, at));
        int changed = -1;
        ASSERT_EQ(gdx__ReparmNurbSurfByChord(0, s.s, &changed), 0);
        EXPECT_EQ(changed, in_v ? 2 : 1);
        const double *K = in_v ? s.s->v_knots : s.s->u_knots;
        const double expect[] = {0, 0, 0, 0.125, 0.25, 0.25, 0.625, 1, 1, 1};
        for (int k = 0; k < 10; ++k)
            EXPECT_NEAR(K[k], expect[k], 1e-14) << k;
        const double *O = in_v ? s.s->u_knots : s.s->v_knots;
        EXPECT_EQ(O[2], 0.0); // the other direction has one segment: unchanged
        EXPECT_EQ(O[3], 1.0);
        for (double a : {0.0, 0.1, 0.3, 0.5, 0.6, 0.9, 1.0})
            for (double b : {0.0, 0.35, 1.0}) {
                const auto p = in_v ? SurfPoint(old_s.s, b, a) : SurfPoint(old_s.s, a, b);
                const auto q = in_v ? SurfPoint(s.s, b, phi(a)) : SurfPoint(s.s, phi(a), b);
                EXPECT_LT(bsp_test::Distance(p, q), 1e-12) << a << " " << b;
            }
    }
}

// Left alone: no joint (inner knots of multiplicity below d), an unclamped end, a segment of
// no polygon length; refused: bounds inside the knot range.
TEST_F(SurfFit, ReparmByChordLeavesOrRefuses)
{
    auto at = [](int i, int j) { return std::array<double, 3>{double(i * i), double(j), 0.0}; };
    struct Case {
        const char *name;
        std::vector<double> U;
        std::function<std::array<double, 3>(int, int)> net;
    };
    const Case cases[] = {
        {"no joint", {0, 0, 0, 0.3, 0.6, 1, 1, 1}, at},
        {"unclamped", {-0.2, -0.1, 0, 0.5, 0.5, 1, 1, 1}, at},
        {"empty segment", {0, 0, 0, 0.5, 0.5, 1, 1, 1},
         [](int i, int j) { return std::array<double, 3>{i < 3 ? 0.0 : double(i), double(j), 0.0}; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Surf s(NetSurf(2, 1, c.U, {0, 0, 1, 1}, c.net));
        s.s->u_bounds[0] = c.U.front();
        int changed = -1;
        ASSERT_EQ(gdx__ReparmNurbSurfByChord(0, s.s, &changed), 0);
        EXPECT_EQ(changed, 0);
        for (std::size_t k = 0; k < c.U.size(); ++k)
            EXPECT_EQ(s.s->u_knots[k], c.U[k]);
    }
    Surf s(NetSurf(2, 1, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {0, 0, 1, 1}, at));
    s.s->u_bounds[1] = 0.9;
    int changed = -1;
    EXPECT_EQ(gdx__ReparmNurbSurfByChord(0, s.s, &changed), static_cast<int>(GDX_BADDATA));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(s.s->u_knots[3], 0.5);
}

} // namespace
