// bsp_test_support.h - independent reference models for the B-spline toolkit's tests: a
// recursive Cox-de Boor basis with its derivative recursion, a brute-force span scan,
// de Boor evaluation of curves and surfaces on homogeneous points, random knot vectors
// with repeated knots, and curve and surface records in memory blocks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bsp.h"
#include "gdx.h"
#include "gdx_private.h"
#include "mda.h"
#include "mda_mem_private.h"
#include "mpm.h"
#include "zox.h"

namespace bsp_test {

// The library core and GDX started for one test.
class Started : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(gdx_Init(0), 0);
        mpm_DiscardPending(0);
    }
    void TearDown() override
    {
        mpm_DiscardPending(0);
        gdx_Terminate(0);
        zox_Terminate(0);
    }
};

// ---- reference basis ----

// N(i, q) at t by the textbook recursion, 0/0 taken as 0. The degree-0 functions are 1
// on the given span only, so the recursion also covers the right end of the last span.
inline double RefBasis(const std::vector<double> &U, int span, int i, int q, double t)
{
    if (q == 0)
        return i == span ? 1.0 : 0.0;
    double v = 0.0;
    const double d1 = U[i + q] - U[i];
    const double d2 = U[i + q + 1] - U[i + 1];
    if (d1 != 0.0)
        v += (t - U[i]) / d1 * RefBasis(U, span, i, q - 1, t);
    if (d2 != 0.0)
        v += (U[i + q + 1] - t) / d2 * RefBasis(U, span, i + 1, q - 1, t);
    return v;
}

// The d-th derivative of N(i, q): q (N^(d-1)(i, q-1) / (U[i+q] - U[i]) - N^(d-1)(i+1, q-1) / (U[i+q+1] - U[i+1])).
inline double RefBasisDeriv(const std::vector<double> &U, int span, int i, int q, int d, double t)
{
    if (d == 0)
        return RefBasis(U, span, i, q, t);
    if (q == 0)
        return 0.0;
    double v = 0.0;
    const double d1 = U[i + q] - U[i];
    const double d2 = U[i + q + 1] - U[i + 1];
    if (d1 != 0.0)
        v += RefBasisDeriv(U, span, i, q - 1, d - 1, t) / d1;
    if (d2 != 0.0)
        v -= RefBasisDeriv(U, span, i + 1, q - 1, d - 1, t) / d2;
    return q * v;
}

// The span by a full scan: the k in p ... n with U[k] <= t < U[k+1] (side -1:
// U[k] < t <= U[k+1]); before the domain the first non-empty span, after it the last.
inline int BruteSpan(const std::vector<double> &U, int p, double t, int side)
{
    const int n = static_cast<int>(U.size()) - p - 2;
    int first = -1, last = -1;
    for (int k = p; k <= n; ++k)
        if (U[k] < U[k + 1]) {
            if (first < 0)
                first = k;
            last = k;
        }
    if (t <= U[p])
        return first;
    if (t >= U[n + 1])
        return last;
    for (int k = p; k <= n; ++k) {
        if (side == -1 ? (U[k] < t && t <= U[k + 1]) : (U[k] <= t && t < U[k + 1]))
            return k;
    }
    return -1;
}

// ---- de Boor evaluation ----

struct Point4 {
    double c[4];
};

// The homogeneous curve point at t (span by the scan, side +1) with stride-4 points.
inline Point4 DeBoorHomogeneous(const std::vector<double> &U, int p, const double *P, int stride, double t)
{
    const int k = BruteSpan(U, p, t, 1);
    std::vector<Point4> d(static_cast<std::size_t>(p + 1));
    for (int j = 0; j <= p; ++j)
        for (int c = 0; c < 4; ++c)
            d[j].c[c] = P[static_cast<std::size_t>(stride) * (j + k - p) + c];
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double a = (t - U[j + k - p]) / (U[j + 1 + k - r] - U[j + k - p]);
            for (int c = 0; c < 4; ++c)
                d[j].c[c] = (1.0 - a) * d[j - 1].c[c] + a * d[j].c[c];
        }
    return d[p];
}

// The model-space point (divided by the weight).
inline std::array<double, 3> Project(const Point4 &h)
{
    return {h.c[0] / h.c[3], h.c[1] / h.c[3], h.c[2] / h.c[3]};
}

inline double Distance(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// ---- records ----

inline std::vector<double> Knots(const gdx_nurb_curve *c) { return {c->knots, c->knots + c->num_of_knots}; }

inline std::array<double, 3> CurvePoint(const gdx_nurb_curve *c, double t)
{
    return Project(DeBoorHomogeneous(Knots(c), c->degree, c->ctrl_pts, 4, t));
}

// A curve record in a memory block with its knots and homogeneous points chained to it.
// Points are given in model space with their weights (1 for a non-rational curve).
// With a model the record is allocated for it (mda_AllocEntityMem).
inline gdx_nurb_curve *MakeCurve(int degree, const std::vector<double> &knots, const std::vector<std::array<double, 3>> &pts,
                                 const std::vector<double> &weights, bool rational, int model = 0)
{
    gdx_nurb_curve *c = nullptr;
    if (model != 0)
        EXPECT_EQ(mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_CURVE), reinterpret_cast<void **>(&c)), 0);
    else
        EXPECT_EQ(mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(gdx_nurb_curve)), &c), 0);
    c->header.tf = gdx_MakeTF(GDX_NURB_CURVE);
    c->degree = degree;
    c->order = degree + 1;
    c->num_of_ctrl_pts = static_cast<int32_t>(pts.size());
    c->num_of_knots = static_cast<int32_t>(knots.size());
    c->rational = rational ? 1 : 0;
    EXPECT_EQ(mda_AllocMem(0, c, static_cast<int32_t>(sizeof(double) * knots.size()), &c->knots), 0);
    EXPECT_EQ(mda_AllocMem(0, c, static_cast<int32_t>(sizeof(double) * 4 * pts.size()), &c->ctrl_pts), 0);
    std::copy(knots.begin(), knots.end(), c->knots);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const double w = weights.empty() ? 1.0 : weights[i];
        for (int k = 0; k < 3; ++k)
            c->ctrl_pts[4 * i + k] = w * pts[i][k];
        c->ctrl_pts[4 * i + 3] = w;
    }
    c->bounds[0] = knots[degree];
    c->bounds[1] = knots[pts.size()];
    return c;
}

// A surface record: net[j][i] is point (i, j), i along u.
inline gdx_nurb_surf *MakeSurf(int pu, int pv, const std::vector<double> &uk, const std::vector<double> &vk,
                               const std::vector<std::vector<Point4>> &net, bool rational, int model = 0)
{
    gdx_nurb_surf *s = nullptr;
    if (model != 0)
        EXPECT_EQ(mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), reinterpret_cast<void **>(&s)), 0);
    else
        EXPECT_EQ(mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(gdx_nurb_surf)), &s), 0);
    s->header.tf = gdx_MakeTF(GDX_NURB_SURF);
    const int nv = static_cast<int>(net.size());
    const int nu = static_cast<int>(net[0].size());
    s->u_degree = pu;
    s->v_degree = pv;
    s->u_order = pu + 1;
    s->v_order = pv + 1;
    s->num_of_u_ctrl_pts = nu;
    s->num_of_v_ctrl_pts = nv;
    s->u_coords = 4 * nu;
    s->num_of_u_knots = static_cast<int32_t>(uk.size());
    s->num_of_v_knots = static_cast<int32_t>(vk.size());
    s->rational = rational ? 1 : 0;
    EXPECT_EQ(mda_AllocMem(0, s, static_cast<int32_t>(sizeof(double) * uk.size()), &s->u_knots), 0);
    EXPECT_EQ(mda_AllocMem(0, s, static_cast<int32_t>(sizeof(double) * vk.size()), &s->v_knots), 0);
    EXPECT_EQ(mda_AllocArray(0, s, static_cast<int32_t>(sizeof(double)), &s->ctrl_pts, 2, nv, 4 * nu), 0);
    std::copy(uk.begin(), uk.end(), s->u_knots);
    std::copy(vk.begin(), vk.end(), s->v_knots);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i)
            std::memcpy(s->ctrl_pts[j] + 4 * i, net[j][i].c, sizeof(double) * 4);
    s->u_bounds[0] = uk[pu];
    s->u_bounds[1] = uk[nu];
    s->v_bounds[0] = vk[pv];
    s->v_bounds[1] = vk[nv];
    return s;
}

// The surface point at (u, v): each row evaluated in u, then the column of results in v.
inline std::array<double, 3> SurfPoint(const gdx_nurb_surf *s, double u, double v)
{
    const std::vector<double> uk(s->u_knots, s->u_knots + s->num_of_u_knots);
    const std::vector<double> vk(s->v_knots, s->v_knots + s->num_of_v_knots);
    std::vector<double> column(4 * static_cast<std::size_t>(s->num_of_v_ctrl_pts));
    for (int j = 0; j < s->num_of_v_ctrl_pts; ++j) {
        const Point4 h = DeBoorHomogeneous(uk, s->u_degree, s->ctrl_pts[j], 4, u);
        std::memcpy(&column[4 * static_cast<std::size_t>(j)], h.c, sizeof h.c);
    }
    return Project(DeBoorHomogeneous(vk, s->v_degree, column.data(), 4, v));
}

// ---- random data ----

// A knot vector of degree p with n + 1 control points on [0, 1]: clamped ends (or, when
// unclamped, p distinct knots outside each end and the domain ends of multiplicity 1),
// interior values of every multiplicity 1 ... p drawn at random.
inline std::vector<double> RandomKnots(std::mt19937 &rng, int p, int n, bool clamped)
{
    std::uniform_real_distribution<double> unit(0.02, 0.98);
    std::uniform_int_distribution<int> mult(1, std::max(1, p));
    const int interior = n - p; // knots between U[p] and U[n + 1]
    std::vector<double> inner;
    while (static_cast<int>(inner.size()) < interior) {
        const double v = unit(rng);
        const int m = std::min(mult(rng), interior - static_cast<int>(inner.size()));
        for (int k = 0; k < m; ++k)
            inner.push_back(v);
    }
    std::sort(inner.begin(), inner.end());
    std::vector<double> U;
    for (int k = 0; k <= p; ++k)
        U.push_back(clamped ? 0.0 : -0.1 * (p - k));
    U.insert(U.end(), inner.begin(), inner.end());
    for (int k = 0; k <= p; ++k)
        U.push_back(clamped ? 1.0 : 1.0 + 0.1 * k);
    return U;
}

inline std::vector<std::array<double, 3>> RandomPoints(std::mt19937 &rng, int count)
{
    std::uniform_real_distribution<double> coord(-1.0, 1.0);
    std::vector<std::array<double, 3>> pts(static_cast<std::size_t>(count));
    for (auto &q : pts)
        q = {coord(rng), coord(rng), coord(rng)};
    return pts;
}

inline std::vector<double> RandomWeights(std::mt19937 &rng, int count)
{
    std::uniform_real_distribution<double> w(0.5, 2.0);
    std::vector<double> ws(static_cast<std::size_t>(count));
    for (auto &x : ws)
        x = w(rng);
    return ws;
}

} // namespace bsp_test

namespace bsp_test {

// ---- failing heaps ----

// Lets the next `allowed` allocations of the GDX work-array heap (gdx__HeapAlloc) or of
// the memory-block heap (mda__HeapAlloc) succeed and fails the ones after, for as long
// as the object lives.
class FailingHeap {
public:
    enum Which { WORK, BLOCKS };
    FailingHeap(Which which, int allowed) : which_(which)
    {
        allowed_ = allowed;
        if (which == WORK) {
            saved_ = gdx__HeapAlloc;
            gdx__HeapAlloc = Alloc;
        } else {
            saved_ = mda__HeapAlloc;
            mda__HeapAlloc = Alloc;
        }
        next_ = saved_;
    }
    FailingHeap(const FailingHeap &) = delete;
    ~FailingHeap()
    {
        if (which_ == WORK)
            gdx__HeapAlloc = saved_;
        else
            mda__HeapAlloc = saved_;
    }

private:
    static void *Alloc(std::size_t bytes)
    {
        if (allowed_-- <= 0)
            return nullptr;
        return next_(bytes);
    }
    Which which_;
    void *(*saved_)(std::size_t);
    static inline int allowed_ = 0;
    static inline void *(*next_)(std::size_t) = nullptr;
};

inline bool SameCurveRecord(const gdx_nurb_curve *a, const gdx_nurb_curve *b)
{
    return a->degree == b->degree && a->order == b->order && a->num_of_knots == b->num_of_knots &&
           a->num_of_ctrl_pts == b->num_of_ctrl_pts && a->periodic == b->periodic &&
           std::equal(a->knots, a->knots + a->num_of_knots, b->knots) &&
           std::equal(a->ctrl_pts, a->ctrl_pts + 4 * a->num_of_ctrl_pts, b->ctrl_pts);
}

// The largest distance between two curves at count parameters of [lo, hi] (both ends
// included, the rest evenly spaced).
inline double CurveGap(const gdx_nurb_curve *a, const gdx_nurb_curve *b, double lo, double hi, int count = 400)
{
    double worst = 0.0;
    for (int i = 0; i < count; ++i) {
        const double t = lo + (hi - lo) * i / (count - 1);
        worst = std::max(worst, Distance(CurvePoint(a, t), CurvePoint(b, t)));
    }
    return worst;
}

} // namespace bsp_test
