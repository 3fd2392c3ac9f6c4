// approx_curve_support.h - a GDX model with curve builders and an open approximation
// workspace for tests of curve approximation, with independent reference geometry: de
// Boor evaluation of NURB curves and the distance of a point from a polyline.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "eam.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_curve_support.h"
#include "mda_lock.h"

namespace approx_curve_test {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;

// The point of a NURB curve by de Boor's algorithm on the homogeneous points (The NURBS
// Book, A4.3 through A3.1's triangle); at a knot the span that starts there, with left
// the span that ends there.
inline Vec3 DeBoor(int p, const std::vector<double> &U, const std::vector<Hom> &P, double t, bool left = false)
{
    const int n = static_cast<int>(P.size()) - 1;
    int k = p;
    if (left) {
        while (k < n && U[k + 1] < t)
            ++k;
    } else {
        while (k < n && U[k + 1] <= t)
            ++k;
    }
    std::vector<Hom> d(P.begin() + (k - p), P.begin() + (k + 1));
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const int i = k - p + j;
            const double den = U[i + p + 1 - r] - U[i];
            const double a = den > 0 ? (t - U[i]) / den : 0.0;
            d[j] = {(1 - a) * d[j - 1].wx + a * d[j].wx, (1 - a) * d[j - 1].wy + a * d[j].wy,
                    (1 - a) * d[j - 1].wz + a * d[j].wz, (1 - a) * d[j - 1].w + a * d[j].w};
        }
    return {d[p].wx / d[p].w, d[p].wy / d[p].w, d[p].wz / d[p].w};
}

inline double SegmentDistance(const Vec3 &q, const Vec3 &a, const Vec3 &b)
{
    const Vec3 ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const Vec3 aq{q.x - a.x, q.y - a.y, q.z - a.z};
    const double len2 = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    double s = len2 > 0 ? (aq.x * ab.x + aq.y * ab.y + aq.z * ab.z) / len2 : 0.0;
    s = std::clamp(s, 0.0, 1.0);
    const Vec3 f{a.x + s * ab.x, a.y + s * ab.y, a.z + s * ab.z};
    return gdx_curve_test::Dist(q, f);
}
// The distance of q from the polyline.
inline double PolylineDistance(const Vec3 &q, const std::vector<Vec3> &poly)
{
    if (poly.size() == 1)
        return gdx_curve_test::Dist(q, poly[0]);
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < poly.size(); ++i)
        best = std::min(best, SegmentDistance(q, poly[i], poly[i + 1]));
    return best;
}
// The largest distance from the polyline of the curve sampled densely over [t0, t1].
inline double MaxDeviation(const std::function<Vec3(double)> &curve, double t0, double t1,
                           const std::vector<Vec3> &poly, int samples = 4000)
{
    double worst = 0;
    for (int i = 0; i <= samples; ++i)
        worst = std::max(worst, PolylineDistance(curve(t0 + (t1 - t0) * i / samples), poly));
    return worst;
}

// A started library with one GDX model and one approximation workspace open.
class CurveApprox : public gdx_curve_test::CurveModel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CurveModel::SetUp());
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc), 0);
    }
    void TearDown() override
    {
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
        CurveModel::TearDown();
    }
    static gdx_ApproxWorkspace *Ws() { return gdx_ApproxWorkspaceStack; }
    // Sets method and tolerance (tolerance first, so that any pair is accepted).
    static void Use(int method, double tol)
    {
        Ws()->tolerance = tol;
        Ws()->tolerance_sq = tol * tol;
        ASSERT_EQ(gdx_SetApproxMethod(method), 0);
        if (tol > 0) {
            ASSERT_EQ(gdx_SetApproxTolerance(tol), 0);
        }
    }
    // The points of the workspace, or of its range [from, to).
    static std::vector<Vec3> Points(int from = 0, int to = -1)
    {
        if (to < 0)
            to = Ws()->num_points;
        std::vector<Vec3> out;
        for (int i = from; i < to; ++i)
            out.push_back({Ws()->points[i][0], Ws()->points[i][1], Ws()->points[i][2]});
        return out;
    }
    static std::vector<double> Parms()
    {
        std::vector<double> out;
        for (int i = 0; i < Ws()->num_points; ++i)
            out.push_back(Ws()->parms ? Ws()->parms[i][0] : -1.0);
        return out;
    }
    // Runs the approximator on the locked record of a stored curve.
    template <class R>
    static int OnRecord(db_ptr curve, int (*approx)(int, const R *), int flags = 0)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, curve, &record), 0);
        return lock.Release(approx(flags, static_cast<const R *>(record)));
    }
};

// Whether the values rise (non-strictly) from 0 to 1.
inline testing::AssertionResult RisingUnit(const std::vector<double> &v)
{
    if (v.empty())
        return testing::AssertionFailure() << "no parameters";
    if (v.front() != 0.0 || v.back() != 1.0)
        return testing::AssertionFailure() << "runs from " << v.front() << " to " << v.back();
    for (std::size_t i = 1; i < v.size(); ++i)
        if (v[i] < v[i - 1])
            return testing::AssertionFailure() << "falls at " << i << ": " << v[i - 1] << " > " << v[i];
    return testing::AssertionSuccess();
}

} // namespace approx_curve_test
