// Tests of compatible curve sets, joins of curves and surfaces and the parameter
// estimate from a control leg: shapes kept against the originals by dense sampling,
// the exact knot vectors, the refused inputs, and failures that change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "bsp.h"
#include "bsp_test_support.h"
#include "bsp_model_support.h"
#include "gdx_model_support.h"
#include "mpm.h"

namespace {

using bsp_test::CurvePoint;
using bsp_test::Distance;
using bsp_test::FailingHeap;
using bsp_test::Knots;
using bsp_test::MakeCurve;
using bsp_test::RandomKnots;
using bsp_test::RandomPoints;
using bsp_test::RandomWeights;
using bsp_test::SameCurveRecord;

struct Curve {
    gdx_nurb_curve *c;
    explicit Curve(gdx_nurb_curve *rec) : c(rec) {}
    Curve(const Curve &) = delete;
    ~Curve() { mda_FreeMem(0, c); }
};

// ---- compatible curves ----

class Compatible : public bsp_test::Started {};

// The knots on [lo, hi] instead of [0, 1].
std::vector<double> Mapped(std::vector<double> U, double lo, double hi)
{
    for (double &u : U)
        u = lo + (hi - lo) * u;
    return U;
}

// The largest distance between the original on [lo, hi] and the result on [0, 1] (or
// on [lo, hi] when the range was kept).
double MappedGap(const gdx_nurb_curve *orig, const gdx_nurb_curve *now, double lo, double hi, bool mapped)
{
    double worst = 0.0;
    for (int i = 0; i <= 400; ++i) {
        const double s = i / 400.0;
        const double t0 = lo + (hi - lo) * s;
        worst = std::max(worst, Distance(CurvePoint(orig, t0), CurvePoint(now, mapped ? s : t0)));
    }
    return worst;
}

std::map<double, int> InteriorMultiplicities(const gdx_nurb_curve *c)
{
    std::map<double, int> m;
    for (int j = c->degree + 1; j < c->num_of_ctrl_pts; ++j)
        ++m[c->knots[j]];
    return m;
}

TEST_F(Compatible, SnapsNearKnotsAndInsertsTheMissingOnes)
{
    std::mt19937 rng(41);
    const std::vector<double> U1 = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    const std::vector<double> U2 = {0, 0, 0, 0, 0.5 + 1e-11, 0.7, 1, 1, 1, 1};
    const auto P1 = RandomPoints(rng, 5), P2 = RandomPoints(rng, 6);
    Curve a(MakeCurve(3, U1, P1, {}, false)), b(MakeCurve(3, U2, P2, {}, false));
    Curve a0(MakeCurve(3, U1, P1, {}, false)), b0(MakeCurve(3, U2, P2, {}, false));
    gdx_nurb_curve *set[2] = {a.c, b.c};
    ASSERT_EQ(gdx__MakeNurbCurvesCompatible(0, 2, set), 0);
    const std::vector<double> want = {0, 0, 0, 0, 0.5, 0.7, 1, 1, 1, 1};
    EXPECT_EQ(Knots(a.c), want);
    EXPECT_EQ(Knots(b.c), want);
    EXPECT_EQ(a.c->num_of_ctrl_pts, 6);
    EXPECT_LT(MappedGap(a0.c, a.c, 0, 1, false), 1e-12);
    EXPECT_LT(MappedGap(b0.c, b.c, 0, 1, false), 1e-9);
}

// Sets of two or three curves of degrees 1 to 5, clamped or not, rational or not, with
// interior multiplicities, shared knots and different ranges.
TEST_F(Compatible, OneDegreeOneKnotVectorSameShapes)
{
    std::mt19937 rng(42);
    for (int trial = 0; trial < 24; ++trial) {
        const int count = 2 + trial % 2;
        const bool differ = trial % 3 == 0; // the ranges differ: all mapped onto [0, 1]
        std::vector<Curve *> work, orig;
        std::vector<double> lo, hi;
        std::vector<double> shared = {0.25, 0.25, 0.6};
        for (int i = 0; i < count; ++i) {
            const int p = 1 + (trial + 2 * i) % 5;
            const int n = p + 3 + i;
            // Some curves unclamped: they are clamped first.
            std::vector<double> U = RandomKnots(rng, p, n, (trial + i) % 4 != 1);
            // A knot the curves share, so that multiplicities meet.
            if (n - p >= 1)
                U[p + 1] = std::min(shared[i % 3], U[p + 2]);
            std::sort(U.begin() + p + 1, U.end() - p - 1);
            const double a = differ ? -1.0 + i : 0.0, b = differ ? 2.0 + 2 * i : 1.0;
            U = Mapped(U, a, b);
            const bool rational = (trial + i) % 2 == 1;
            const auto P = RandomPoints(rng, n + 1);
            const auto w = rational ? RandomWeights(rng, n + 1) : std::vector<double>{};
            work.push_back(new Curve(MakeCurve(p, U, P, w, rational)));
            orig.push_back(new Curve(MakeCurve(p, U, P, w, rational)));
            lo.push_back(a);
            hi.push_back(b);
        }
        std::vector<gdx_nurb_curve *> set;
        for (Curve *c : work)
            set.push_back(c->c);
        ASSERT_EQ(gdx__MakeNurbCurvesCompatible(0, count, set.data()), 0) << trial;
        // Every interior value with the largest multiplicity any curve had.
        std::map<double, int> most;
        int d = 0;
        for (Curve *c : orig) {
            d = std::max(d, c->c->degree);
            for (const auto &[v, m] : InteriorMultiplicities(c->c))
                most[differ ? 0.0 : v] = 0;
        }
        for (int i = 0; i < count; ++i) {
            const gdx_nurb_curve *c = set[i];
            EXPECT_EQ(c->degree, d) << trial;
            EXPECT_EQ(Knots(c), Knots(set[0])) << trial << " curve " << i;
            EXPECT_EQ(c->num_of_ctrl_pts, c->num_of_knots - d - 1);
            EXPECT_LT(MappedGap(orig[i]->c, c, lo[i], hi[i], differ), 1e-11) << trial << " curve " << i;
        }
        if (!differ) {
            // Each original multiplicity, raised by the elevation, is met.
            const auto result = InteriorMultiplicities(set[0]);
            for (Curve *c : orig)
                for (const auto &[v, m] : InteriorMultiplicities(c->c)) {
                    const auto it = result.find(v);
                    ASSERT_NE(it, result.end()) << trial << " value " << v;
                    EXPECT_GE(it->second, m + d - c->c->degree) << trial;
                }
            for (const auto &[v, m] : result) {
                int need = 0;
                for (Curve *c : orig) {
                    const auto mm = InteriorMultiplicities(c->c);
                    const auto it = mm.find(v);
                    if (it != mm.end())
                        need = std::max(need, it->second + d - c->c->degree);
                }
                EXPECT_EQ(m, need) << trial << " value " << v;
            }
        }
        for (Curve *c : work)
            delete c;
        for (Curve *c : orig)
            delete c;
    }
}

TEST_F(Compatible, FailuresLeaveEveryCurveAsItWas)
{
    std::mt19937 rng(43);
    const std::vector<double> U1 = {0, 0, 0.3, 1, 1};
    const std::vector<double> U2 = {0, 0, 0, 0.6, 0.8, 1, 1, 1};
    const auto P1 = RandomPoints(rng, 3), P2 = RandomPoints(rng, 5);
    auto attempt = [&](int which, int allowed) {
        Curve a(MakeCurve(1, U1, P1, {}, false)), b(MakeCurve(2, U2, P2, {}, false));
        Curve a0(MakeCurve(1, U1, P1, {}, false)), b0(MakeCurve(2, U2, P2, {}, false));
        gdx_nurb_curve *set[2] = {a.c, b.c};
        int rc;
        {
            FailingHeap heap(which == 0 ? FailingHeap::WORK : FailingHeap::BLOCKS, allowed);
            rc = gdx__MakeNurbCurvesCompatible(0, 2, set);
        }
        if (rc != 0) {
            EXPECT_TRUE(SameCurveRecord(a.c, a0.c)) << which << " " << allowed;
            EXPECT_TRUE(SameCurveRecord(b.c, b0.c)) << which << " " << allowed;
        } else {
            EXPECT_EQ(Knots(a.c), Knots(b.c));
        }
        return rc;
    };
    // Every allocation in turn fails until the whole run succeeds.
    for (int which : {0, 1}) {
        int allowed = 0;
        while (attempt(which, allowed) != 0 && allowed < 200)
            ++allowed;
        EXPECT_GT(allowed, 0);
        EXPECT_LT(allowed, 200);
    }
    // A bad curve anywhere in the set: nothing changes.
    Curve a(MakeCurve(1, U1, P1, {}, false)), b(MakeCurve(2, U2, P2, {}, false));
    Curve a0(MakeCurve(1, U1, P1, {}, false));
    b.c->num_of_knots = 9;
    gdx_nurb_curve *set[2] = {a.c, b.c};
    EXPECT_EQ(gdx__MakeNurbCurvesCompatible(0, 2, set), GDX_BADDATA);
    EXPECT_TRUE(SameCurveRecord(a.c, a0.c));
    EXPECT_EQ(gdx__MakeNurbCurvesCompatible(0, 0, set), GDX_BADDATA);
}

// ---- surface join ----

class JoinSurfs : public gdx_model_test::GdxLibrary<> {
protected:
    JoinSurfs() : GdxLibrary("bsp_join") {}
    void SetUp() override
    {
        GdxLibrary::SetUp();
        model_ = gdx_model_test::OpenGdxModel();
        ASSERT_NE(model_, 0);
    }
    int model_ = 0;
};

struct Surf {
    gdx_nurb_surf *s;
    explicit Surf(gdx_nurb_surf *rec = nullptr) : s(rec) {}
    Surf(const Surf &) = delete;
    ~Surf()
    {
        if (s != nullptr)
            mda_FreeMem(0, s);
    }
};

using Net = std::vector<std::vector<bsp_test::Point4>>;

Net RandomNet(std::mt19937 &rng, int nu, int nv, bool rational)
{
    std::uniform_real_distribution<double> c(-1, 1), w(0.5, 2);
    Net net(nv, std::vector<bsp_test::Point4>(nu));
    for (auto &row : net)
        for (auto &q : row) {
            const double wt = rational ? w(rng) : 1.0;
            q = {{wt * c(rng), wt * c(rng), wt * c(rng), wt}};
        }
    return net;
}

Net NetOf(const gdx_nurb_surf *s)
{
    Net net(s->num_of_v_ctrl_pts, std::vector<bsp_test::Point4>(s->num_of_u_ctrl_pts));
    for (int j = 0; j < s->num_of_v_ctrl_pts; ++j)
        for (int i = 0; i < s->num_of_u_ctrl_pts; ++i)
            std::memcpy(net[j][i].c, s->ctrl_pts[j] + 4 * i, sizeof(double) * 4);
    return net;
}

// The two pieces of the surface on either side of t in one direction: t inserted to
// multiplicity q (the landed insertion), the net and knots sliced there. The second
// piece is mapped onto [lo, hi] and its points scaled by f.
std::pair<gdx_nurb_surf *, gdx_nurb_surf *> Split(gdx_nurb_surf *s, bool in_u, double t, double lo, double hi,
                                                  double f)
{
    EXPECT_EQ(gdx__InsertNurbSurfKnot(in_u ? GDX_INSERT_U_KNOT : 0, s, t, in_u ? s->u_degree : s->v_degree, nullptr),
              0);
    const int q = in_u ? s->u_degree : s->v_degree;
    const std::vector<double> J = in_u ? std::vector<double>(s->u_knots, s->u_knots + s->num_of_u_knots)
                                       : std::vector<double>(s->v_knots, s->v_knots + s->num_of_v_knots);
    const std::vector<double> C = in_u ? std::vector<double>(s->v_knots, s->v_knots + s->num_of_v_knots)
                                       : std::vector<double>(s->u_knots, s->u_knots + s->num_of_u_knots);
    const int first = static_cast<int>(std::find(J.begin(), J.end(), t) - J.begin()); // first copy of t
    std::vector<double> ja(J.begin(), J.begin() + first + q), jb(J.begin() + first, J.end());
    ja.push_back(t);
    jb.insert(jb.begin(), t);
    const double b0 = jb.front(), b1 = jb.back();
    for (double &x : jb)
        x = lo + (hi - lo) * (x - b0) / (b1 - b0);
    const Net net = NetOf(s);
    const int cut = first - 1; // the line at t
    Net na, nb;
    for (int j = 0; j < static_cast<int>(net.size()); ++j) {
        std::vector<bsp_test::Point4> ra, rb;
        for (int i = 0; i < static_cast<int>(net[j].size()); ++i) {
            const int along = in_u ? i : j;
            bsp_test::Point4 pt = net[j][i];
            if (along <= cut)
                ra.push_back(pt);
            if (along >= cut) {
                for (double &c : pt.c)
                    c *= f;
                rb.push_back(pt);
            }
        }
        if (!ra.empty())
            na.push_back(ra);
        if (!rb.empty())
            nb.push_back(rb);
    }
    const int pu = s->u_degree, pv = s->v_degree;
    gdx_nurb_surf *a = in_u ? bsp_test::MakeSurf(pu, pv, ja, C, na, s->rational) : bsp_test::MakeSurf(pu, pv, C, ja, na, s->rational);
    gdx_nurb_surf *b = in_u ? bsp_test::MakeSurf(pu, pv, jb, C, nb, s->rational) : bsp_test::MakeSurf(pu, pv, C, jb, nb, s->rational);
    return {a, b};
}

// The joined surface against the original on [0, 1]^2, whose parameter t of the joined
// direction the join moved to r: s in [0, r] is t s / r, s in [r, 1] is
// t + (1 - t)(s - r) / (1 - r).
double SurfGap(const gdx_nurb_surf *joined, const gdx_nurb_surf *orig, bool in_u, double t, double r)
{
    auto back = [&](double s) { return s <= r ? t * s / r : t + (1 - t) * (s - r) / (1 - r); };
    double worst = 0.0;
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j) {
            const double u = i / 30.0, v = j / 30.0;
            const double ou = in_u ? back(u) : u, ov = in_u ? v : back(v);
            worst = std::max(worst, Distance(bsp_test::SurfPoint(joined, u, v), bsp_test::SurfPoint(orig, ou, ov)));
        }
    return worst;
}

// Two pieces of a split surface (the second on another range, its points scaled) join
// into the original, along u and along v, degrees 1 to 4, rational or not.
TEST_F(JoinSurfs, PiecesOfASplitSurfaceJoinIntoTheOriginal)
{
    std::mt19937 rng(51);
    for (int trial = 0; trial < 16; ++trial) {
        const bool in_u = trial % 2 == 0;
        const int pu = 1 + trial % 4, pv = 1 + (trial / 4) % 4;
        const bool rational = trial % 3 != 0;
        const int nu = pu + 3, nv = pv + 2;
        const std::vector<double> uk = RandomKnots(rng, pu, nu, true);
        const std::vector<double> vk = RandomKnots(rng, pv, nv, true);
        const Net net = RandomNet(rng, nu + 1, nv + 1, rational);
        Surf orig(bsp_test::MakeSurf(pu, pv, uk, vk, net, rational));
        Surf cut(bsp_test::MakeSurf(pu, pv, uk, vk, net, rational));
        const double t = 0.437;
        const auto [pa, pb] = Split(cut.s, in_u, t, 2.0, 5.0, rational ? 2.5 : 1.0);
        Surf a(pa), b(pb);
        gdx_nurb_surf *res = nullptr;
        double joint = -1;
        const std::string where = "trial " + std::to_string(trial);
        ASSERT_EQ(gdx__JoinNurbSurfs(in_u ? GDX_JOIN_ALONG_U : 0, a.s, b.s, 1e-9, model_, &joint, &res), 0) << where;
        Surf joined(res);
        // The shares follow the range lengths: a on [0, t], b on [2, 5].
        EXPECT_DOUBLE_EQ(joint, t / (t + 3.0)) << where;
        EXPECT_LT(SurfGap(joined.s, orig.s, in_u, t, joint), 1e-12) << where;
        EXPECT_EQ(res->u_degree, pu);
        EXPECT_EQ(res->v_degree, pv);
        EXPECT_EQ(res->num_of_u_ctrl_pts, res->num_of_u_knots - pu - 1) << where;
        EXPECT_EQ(res->num_of_v_ctrl_pts, res->num_of_v_knots - pv - 1) << where;
        EXPECT_EQ(res->u_coords, 4 * res->num_of_u_ctrl_pts);
        EXPECT_EQ(res->rational, rational ? 1 : 0);
        EXPECT_EQ(res->u_bounds[0], 0.0);
        EXPECT_EQ(res->u_bounds[1], 1.0);
        EXPECT_EQ(res->v_bounds[1], 1.0);
        EXPECT_EQ(res->header.tf, gdx_MakeTF(GDX_NURB_SURF));
        EXPECT_EQ(res->header.origin, a.s->header.origin);
        // The seam knot has multiplicity q.
        const double *J = in_u ? res->u_knots : res->v_knots;
        const int nj = in_u ? res->num_of_u_knots : res->num_of_v_knots;
        EXPECT_EQ(std::count(J, J + nj, joint), in_u ? pu : pv) << where;
    }
}

TEST_F(JoinSurfs, RefusedPairsBuildNothing)
{
    std::mt19937 rng(52);
    const std::vector<double> uk = {0, 0, 0, 0.5, 1, 1, 1};
    const std::vector<double> vk = {0, 0, 0.4, 1, 1};
    const Net net = RandomNet(rng, 4, 3, true);
    struct Case {
        const char *name;
        void (*spoil)(gdx_nurb_surf *a, gdx_nurb_surf *b);
    } cases[] = {
        {"u degrees", [](gdx_nurb_surf *a, gdx_nurb_surf *) { a->u_degree = 1; a->u_order = 2; a->num_of_u_knots = 6; }},
        {"periodic", [](gdx_nurb_surf *, gdx_nurb_surf *b) { b->v_periodic = 1; }},
        {"a ends inside its knots", [](gdx_nurb_surf *a, gdx_nurb_surf *) { a->v_bounds[1] = 0.9; }},
        {"b starts inside its knots", [](gdx_nurb_surf *, gdx_nurb_surf *b) { b->v_bounds[0] = 1.1; }},
        {"a starts inside its knots", [](gdx_nurb_surf *a, gdx_nurb_surf *) { a->v_bounds[0] = 0.1; }},
        {"cross knots", [](gdx_nurb_surf *, gdx_nurb_surf *b) { b->u_knots[3] = 0.6; }},
        {"borders apart", [](gdx_nurb_surf *, gdx_nurb_surf *b) { b->ctrl_pts[0][1] += 1e-3; }},
        {"weights not proportional", [](gdx_nurb_surf *, gdx_nurb_surf *b) { for (int c = 0; c < 4; ++c) b->ctrl_pts[0][c] *= 2; }},
        {"unclamped", [](gdx_nurb_surf *a, gdx_nurb_surf *) { a->v_knots[0] = -0.5; }},
    };
    for (const Case &k : cases) {
        Surf whole(bsp_test::MakeSurf(2, 1, uk, vk, net, true));
        const auto [pa, pb] = Split(whole.s, false, 0.4, 1.0, 2.0, 1.0);
        Surf a(pa), b(pb);
        k.spoil(a.s, b.s);
        mpm_DiscardPending(0);
        const int pending = mpm_PendingCount();
        gdx_nurb_surf *res = reinterpret_cast<gdx_nurb_surf *>(&whole);
        EXPECT_EQ(gdx__JoinNurbSurfs(0, a.s, b.s, 1e-6, model_, nullptr, &res), GDX_BADDATA) << k.name;
        EXPECT_EQ(res, nullptr) << k.name;
        EXPECT_EQ(mpm_PendingCount(), pending) << k.name;
    }
}

// A strip closed in u, joined from two halves along v, is closed in u; the seam is not a
// border, so it is not closed in v.
TEST_F(JoinSurfs, ClosedFlagsFromTheBorders)
{
    const std::vector<double> uk = {0, 0, 1, 2, 2};
    const std::vector<double> vk = {0, 0, 1, 1};
    Net na(2, std::vector<bsp_test::Point4>(3)), nb(2, std::vector<bsp_test::Point4>(3));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
            const double x = i == 1 ? 1.0 : 0.0;
            na[j][i] = {{x, i == 1 ? 1.0 : 0.0, double(j), 1}};
            nb[j][i] = {{x, i == 1 ? 1.0 : 0.0, double(j + 1), 1}};
        }
    Surf a(bsp_test::MakeSurf(1, 1, uk, vk, na, false)), b(bsp_test::MakeSurf(1, 1, uk, vk, nb, false));
    gdx_nurb_surf *res = nullptr;
    ASSERT_EQ(gdx__JoinNurbSurfs(0, a.s, b.s, 1e-9, model_, nullptr, &res), 0);
    Surf joined(res);
    EXPECT_EQ(res->u_closed, 1);
    EXPECT_EQ(res->v_closed, 0);
    EXPECT_EQ(res->num_of_v_ctrl_pts, 3);
    EXPECT_EQ(std::vector<double>(res->v_knots, res->v_knots + res->num_of_v_knots),
              (std::vector<double>{0, 0, 0.5, 1, 1}));
    EXPECT_EQ(res->u_bounds[1], 2.0);
}

// ---- curve join ----

class JoinCurves : public bsp_test::ModelTest {};

// The pieces of a curve between the cuts: each cut inserted p times with the landed
// insertion, then the knots and points sliced there (a piece ends with the p copies of
// its cut and one more, and starts with one more copy of the cut before it and the
// point at it). They are records of the model; piece k keeps the original parameters,
// its range is its share of the domain, and its points are scaled by scale[k].
std::vector<gdx_nurb_curve *> SplitCurve(const gdx_nurb_curve *orig, const std::vector<double> &cuts,
                                         const std::vector<double> &scale, int model)
{
    gdx_nurb_curve *c = nullptr;
    EXPECT_EQ(mda_CopyEntityMem(0, model, orig, &c), 0);
    const int p = c->degree;
    for (double t : cuts)
        EXPECT_EQ(gdx__InsertNurbCurveKnot(0, c, t, p, nullptr), 0);
    const std::vector<double> U = Knots(c);
    const int n = c->num_of_ctrl_pts - 1;
    // f[k]: the index of the first copy of cut k; the piece boundaries in points.
    std::vector<int> f;
    for (double t : cuts)
        f.push_back(static_cast<int>(std::find(U.begin(), U.end(), t) - U.begin()));
    std::vector<gdx_nurb_curve *> out;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const int first_pt = k == 0 ? 0 : f[k - 1] - 1;
        const int last_pt = k == cuts.size() ? n : f[k] - 1;
        std::vector<double> pk(U.begin() + first_pt, U.begin() + last_pt + p + 2);
        if (k > 0)
            pk.front() = cuts[k - 1];
        if (k < cuts.size())
            pk.back() = cuts[k];
        std::vector<std::array<double, 3>> pts;
        std::vector<double> ws;
        for (int j = first_pt; j <= last_pt; ++j) {
            const double *q = c->ctrl_pts + 4 * j;
            pts.push_back({q[0] / q[3], q[1] / q[3], q[2] / q[3]});
            ws.push_back(q[3] * scale[k]);
        }
        gdx_nurb_curve *piece = MakeCurve(p, pk, pts, ws, orig->rational || scale[k] != 1.0, model);
        piece->bounds[0] = k == 0 ? U[p] : cuts[k - 1];
        piece->bounds[1] = k == cuts.size() ? U[n + 1] : cuts[k];
        out.push_back(piece);
    }
    mda_FreeMem(0, c);
    return out;
}

// A curve cut into two or three pieces (the second scaled) joins into the original:
// degrees 1 to 5, clamped or not, rational or not, interior multiplicities.
TEST_F(JoinCurves, PiecesOfASplitCurveJoinIntoTheOriginal)
{
    std::mt19937 rng(61);
    for (const bsp_test::Kind &kind : bsp_test::AllKinds()) {
        for (int count : {2, 3}) {
            gdx_nurb_curve *orig = bsp_test::RandomCurve(rng, kind, model_);
            const std::vector<double> cuts = count == 2 ? std::vector<double>{0.4123} : std::vector<double>{0.3, 0.7071};
            const std::vector<double> scale = {1.0, 2.5, 1.0};
            std::vector<gdx_nurb_curve *> pieces = SplitCurve(orig, cuts, scale, model_);
            const std::string where = "p " + std::to_string(kind.degree) + (kind.clamped ? " clamped" : " unclamped") +
                                      (kind.rational ? " rational" : "") + " pieces " + std::to_string(count);
            gdx_nurb_curve *joined = nullptr;
            ASSERT_EQ(gdx_JoinNurbCurves(0, model_, count, pieces.data(), 1e-9, &joined), 0) << where;
            EXPECT_EQ(joined->type, GDX_NURB_JOINED);
            EXPECT_EQ(joined->degree, kind.degree);
            EXPECT_EQ(joined->knots[0], 0.0);
            EXPECT_EQ(joined->knots[joined->num_of_knots - 1], 1.0);
            EXPECT_EQ(joined->bounds[0], 0.0);
            EXPECT_EQ(joined->bounds[1], 1.0);
            EXPECT_EQ(joined->num_of_ctrl_pts, joined->num_of_knots - kind.degree - 1);
            EXPECT_EQ(joined->header.origin, pieces[0]->header.origin);
            // The pieces' knot lengths are their parameter lengths: the join is the
            // original at the same parameters.
            EXPECT_LT(bsp_test::CurveGap(joined, orig, 0, 1, 600), 1e-12) << where;
            for (double t : cuts)
                EXPECT_EQ(std::count(joined->knots, joined->knots + joined->num_of_knots, t), kind.degree) << where;
            mda_FreeMem(0, joined);
            for (gdx_nurb_curve *c : pieces)
                mda_FreeMem(0, c);
            mda_FreeMem(0, orig);
        }
    }
}

TEST_F(JoinCurves, TwoLinesInTheXYPlane)
{
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {3, 0, 0};
    gdx_nurb_curve *l1 = nullptr, *l2 = nullptr;
    ASSERT_EQ(gdx_MakeNurbLine(0, model_, a, b, &l1), 0);
    ASSERT_EQ(gdx_MakeNurbLine(0, model_, b, c, &l2), 0);
    gdx_nurb_curve *lines[2] = {l1, l2};
    gdx_nurb_curve *j = nullptr;
    ASSERT_EQ(gdx_JoinNurbCurves(0, model_, 2, lines, 1e-9, &j), 0);
    EXPECT_EQ(j->degree, 1);
    EXPECT_EQ(Knots(j), (std::vector<double>{0, 0, 0.5, 1, 1}));
    EXPECT_EQ(std::vector<double>(j->ctrl_pts, j->ctrl_pts + 12), (std::vector<double>{0, 0, 0, 1, 1, 0, 0, 1, 3, 0, 0, 1}));
    EXPECT_EQ(j->type, GDX_NURB_JOINED);
    EXPECT_EQ(j->xy_planar, 1);
    EXPECT_EQ(j->planar, 1);
    EXPECT_EQ(j->plane_normal[2], 1.0);
    EXPECT_EQ(j->closed, 0);
    EXPECT_EQ(j->rational, 0);
    mda_FreeMem(0, j);

    // Stored: a handle of a curve in the model.
    db_ptr handle = MDA_NULL_PTR;
    ASSERT_EQ(gdx_JoinNurbCurves(GDX_STORE, model_, 2, lines, 1e-9, &handle), 0);
    EXPECT_NE(handle, MDA_NULL_PTR);
    EXPECT_EQ(mda_GetEntityTF(handle), gdx_MakeTF(GDX_NURB_CURVE));

    // One curve: a copy on [0, 1].
    ASSERT_EQ(gdx_JoinNurbCurves(0, model_, 1, lines + 1, 1e-9, &j), 0);
    EXPECT_EQ(Knots(j), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(j->ctrl_pts[4], 3.0);
    EXPECT_EQ(j->type, GDX_NURB_JOINED);
    mda_FreeMem(0, j);
    mda_FreeMem(0, l1);
    mda_FreeMem(0, l2);
}

// A line and a cubic: the line is raised to degree 3 and each keeps its geometry on its
// share of [0, 1].
TEST_F(JoinCurves, LowerDegreesAreRaised)
{
    std::mt19937 rng(62);
    const double a[3] = {-1, 0.5, 0.25};
    gdx_nurb_curve *cubic = bsp_test::RandomCurve(rng, {3, true, true, 7}, model_);
    const auto start = CurvePoint(cubic, 0.0);
    const double b[3] = {start[0], start[1], start[2]};
    gdx_nurb_curve *line = nullptr;
    ASSERT_EQ(gdx_MakeNurbLine(0, model_, a, b, &line), 0);
    gdx_nurb_curve *set[2] = {line, cubic};
    gdx_nurb_curve *j = nullptr;
    ASSERT_EQ(gdx_JoinNurbCurves(0, model_, 2, set, 1e-9, &j), 0);
    EXPECT_EQ(j->degree, 3);
    EXPECT_EQ(j->rational, 1);
    for (int i = 0; i <= 200; ++i) {
        const double s = i / 200.0;
        const auto on_line = CurvePoint(line, s);
        const auto on_cubic = CurvePoint(cubic, s);
        EXPECT_LT(Distance(CurvePoint(j, 0.5 * s), on_line), 1e-12) << s;
        EXPECT_LT(Distance(CurvePoint(j, 0.5 + 0.5 * s), on_cubic), 1e-12) << s;
    }
    mda_FreeMem(0, j);
    mda_FreeMem(0, line);
    mda_FreeMem(0, cubic);
}

TEST_F(JoinCurves, RefusedInput)
{
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {1, 1e-3, 0}, d[3] = {2, 0, 0};
    gdx_nurb_curve *l1 = nullptr, *l2 = nullptr;
    ASSERT_EQ(gdx_MakeNurbLine(0, model_, a, b, &l1), 0);
    ASSERT_EQ(gdx_MakeNurbLine(0, model_, c, d, &l2), 0);
    gdx_nurb_curve *set[2] = {l1, l2};
    gdx_nurb_curve *j = reinterpret_cast<gdx_nurb_curve *>(1);
    mpm_DiscardPending(0);
    // The pieces do not meet within tol.
    EXPECT_EQ(gdx_JoinNurbCurves(0, model_, 2, set, 1e-6, &j), GDX_BADDATA);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    // Within a larger tol they do: the joint is the mid-point.
    ASSERT_EQ(gdx_JoinNurbCurves(0, model_, 2, set, 1e-2, &j), 0);
    EXPECT_DOUBLE_EQ(j->ctrl_pts[5], 5e-4);
    mda_FreeMem(0, j);
    EXPECT_EQ(gdx_JoinNurbCurves(0, model_, 0, set, 1e-6, &j), GDX_NOCOMPOSITE);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    l2->num_of_knots = 5;
    EXPECT_EQ(gdx_JoinNurbCurves(0, model_, 2, set, 1e-2, &j), GDX_BADDATA);
    l2->num_of_knots = 4;
    // Work arrays that cannot be had.
    for (int allowed : {0, 1}) {
        FailingHeap heap(FailingHeap::WORK, allowed);
        EXPECT_EQ(gdx_JoinNurbCurves(0, model_, 2, set, 1e-2, &j), GDX_NOMEMORY);
    }
    mda_FreeMem(0, l1);
    mda_FreeMem(0, l2);
}

// ---- parameter from a control leg ----

class CtrlLeg : public bsp_test::Started {};

TEST_F(CtrlLeg, ShareOfTheLegBetweenTheKnots)
{
    const std::vector<double> U = {0, 0, 0, 0.2, 0.6, 1, 1, 1};
    const std::vector<std::array<double, 3>> P = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {6, 3, 0}, {6, 6, 0}};
    Curve c(MakeCurve(2, U, P, {}, false));
    // A third of the way along leg 2 (from P1 to P2): a third of the way from U[2] to U[4].
    const double x[3] = {3, 1, 0};
    double t = -1;
    ASSERT_EQ(gdx__ParmFromCtrlLeg(c.c, x, 2, &t), 0);
    EXPECT_DOUBLE_EQ(t, 0.0 + (0.6 - 0.0) / 3);
    // Rational: the distances are weighted by their points' weights.
    Curve r(MakeCurve(2, U, P, {1, 2, 0.5, 1, 1}, true));
    ASSERT_EQ(gdx__ParmFromCtrlLeg(r.c, x, 2, &t), 0);
    const double d0 = 1 * 2, d1 = 2 * 0.5;
    EXPECT_DOUBLE_EQ(t, 0.6 * d0 / (d0 + d1));
    // Refused legs and a degenerate leg.
    for (int leg : {0, 5, -1}) {
        t = -7;
        EXPECT_EQ(gdx__ParmFromCtrlLeg(c.c, x, leg, &t), GDX_BADDATA) << leg;
        EXPECT_EQ(t, -7);
    }
    const std::vector<std::array<double, 3>> same = {{1, 1, 1}, {1, 1, 1}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    Curve degenerate(MakeCurve(2, U, same, {}, false));
    const double on[3] = {1, 1, 1};
    EXPECT_EQ(gdx__ParmFromCtrlLeg(degenerate.c, on, 1, &t), GDX_DEGNURBCURVE);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
}

} // namespace
