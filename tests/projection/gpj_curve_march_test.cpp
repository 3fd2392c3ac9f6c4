// gpj_curve_march_test.cpp - model curves projected onto surfaces as runs of uv samples:
// by dense marching and through the vertices of a linear approximation. The surface
// image of every run is measured against the model curve by dense sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "../support/gdx_surf_support.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gpj.h"
#include "gpj_private.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;

const double kPi = std::acos(-1.0);

struct UVRun {
    std::vector<double> uv, t, xyz;
    int Count() const { return static_cast<int>(uv.size() / 2); }
};

// The runs of a list, which is freed.
std::vector<UVRun> Take(gdx_UVPolyNode *head)
{
    std::vector<UVRun> out;
    while (head != nullptr) {
        UVRun r;
        EXPECT_GE(head->count, 2);
        r.uv.assign(head->uv, head->uv + 2 * head->count);
        if (head->t != nullptr) {
            EXPECT_EQ(head->t, head->uv + 2 * head->count);
            EXPECT_EQ(head->xyz, head->uv + 4 * head->count);
            r.t.assign(head->t, head->t + head->count);
            r.xyz.assign(head->xyz, head->xyz + 3 * head->count);
            // Fit parameters: from 0 to 1, strictly increasing.
            EXPECT_EQ(head->s[0], 0.0);
            EXPECT_EQ(head->s[head->count - 1], 1.0);
            for (int i = 1; i < head->count; ++i)
                EXPECT_GT(head->s[i], head->s[i - 1]) << i;
        }
        out.push_back(r);
        gdx_UVPolyNode *next = head->next;
        std::free(head->uv);
        std::free(head);
        head = next;
    }
    return out;
}

// Bezier control points (weight 1) of the polynomial curve c of the given degree over
// [0, 1], by interpolation at equally spaced parameters.
std::vector<gdx_curve_test::Hom> BezierThrough(const std::function<Vec3(double)> &c, int degree)
{
    const int n = degree + 1;
    std::vector<double> A(n * n), B(3 * n);
    for (int r = 0; r < n; ++r) {
        const double s = static_cast<double>(r) / degree;
        for (int k = 0; k < n; ++k) {
            double binom = 1;
            for (int i = 1; i <= k; ++i)
                binom = binom * (degree - k + i) / i;
            A[r * n + k] = binom * std::pow(s, k) * std::pow(1 - s, degree - k);
        }
        const Vec3 p = c(s);
        B[3 * r] = p.x, B[3 * r + 1] = p.y, B[3 * r + 2] = p.z;
    }
    for (int col = 0; col < n; ++col) {
        int piv = col;
        for (int r = col + 1; r < n; ++r)
            if (std::fabs(A[r * n + col]) > std::fabs(A[piv * n + col]))
                piv = r;
        for (int k = 0; k < n; ++k)
            std::swap(A[col * n + k], A[piv * n + k]);
        for (int k = 0; k < 3; ++k)
            std::swap(B[3 * col + k], B[3 * piv + k]);
        for (int r = 0; r < n; ++r) {
            if (r == col)
                continue;
            const double f = A[r * n + col] / A[col * n + col];
            for (int k = 0; k < n; ++k)
                A[r * n + k] -= f * A[col * n + k];
            for (int k = 0; k < 3; ++k)
                B[3 * r + k] -= f * B[3 * col + k];
        }
    }
    std::vector<gdx_curve_test::Hom> pts;
    for (int r = 0; r < n; ++r) {
        const double d = A[r * n + r];
        pts.push_back({B[3 * r] / d, B[3 * r + 1] / d, B[3 * r + 2] / d, 1.0});
    }
    return pts;
}

class CurveMarch : public gdx_surf_test::SurfModel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SurfModel::SetUp());
        mspt_ = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
        pspt_ = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    }
    void TearDown() override
    {
        if (cache_ != nullptr)
            mda_FreeMem(0, cache_);
        cache_ = nullptr;
        SurfModel::TearDown();
    }
    // The tolerances and the workspace stack as the test found them.
    void ExpectStateKept(double mspt, double pspt, const gdx_ApproxWorkspace *ws)
    {
        EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, mspt);
        EXPECT_EQ(gdx_Tolerances->PARM_SPACE_PNT_TOL, pspt);
        EXPECT_EQ(gdx_ApproxWorkspaceStack, ws);
    }
    Vec3 S(db_ptr surface, double u, double v)
    {
        double p[3] = {0, 0, 0};
        EXPECT_EQ(gdx_EvalSurfPoint(0, surface, u, v, p), 0);
        return {p[0], p[1], p[2]};
    }
    Vec3 C(db_ptr curve, double t) { return Eval(0, curve, t, 0)[0]; }
    // The distance from p to the curve over [t0, t1], from a polyline of 4000 chords.
    double DistToCurve(db_ptr curve, double t0, double t1, const Vec3 &p)
    {
        constexpr int M = 4000;
        double best = 1e300;
        Vec3 a = C(curve, t0);
        for (int k = 1; k <= M; ++k) {
            const Vec3 b = C(curve, k == M ? t1 : t0 + (t1 - t0) * k / M);
            const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z}, w{p.x - a.x, p.y - a.y, p.z - a.z};
            const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
            double s = dd > 0 ? (w.x * d.x + w.y * d.y + w.z * d.z) / dd : 0.0;
            s = s < 0 ? 0 : s > 1 ? 1 : s;
            best = std::fmin(best, gdx_curve_test::Dist({a.x + s * d.x, a.y + s * d.y, a.z + s * d.z}, p));
            a = b;
        }
        return best;
    }
    // Every run inside the range; its uv points (and 20 points along each two-point run)
    // map within tol of the curve; feet and curve parameters agree with the uv; runs join
    // end to start in model space, from C(t0) to C(t1).
    void CheckImage(db_ptr surface, db_ptr curve, double t0, double t1, const std::vector<UVRun> &runs, double tol)
    {
        ASSERT_FALSE(runs.empty());
        gdx_SurfRange r;
        ASSERT_EQ(gdx_GetSurfaceRange(0, surface, r), 0);
        for (std::size_t k = 0; k < runs.size(); ++k) {
            const UVRun &run = runs[k];
            const int n = run.Count();
            for (int i = 0; i < n; ++i) {
                const double u = run.uv[2 * i], v = run.uv[2 * i + 1];
                EXPECT_TRUE(u >= r[0] - 1e-12 && u <= r[1] + 1e-12 && v >= r[2] - 1e-12 && v <= r[3] + 1e-12)
                    << "run " << k << " point " << i << " (" << u << ", " << v << ")";
                const int steps = n == 2 && i == 0 ? 20 : 1;
                for (int j = 0; j < steps; ++j) {
                    const double w = static_cast<double>(j) / 20;
                    const Vec3 p = n == 2 && i == 0 ? S(surface, u + w * (run.uv[2] - u), v + w * (run.uv[3] - v))
                                                    : S(surface, u, v);
                    EXPECT_LE(DistToCurve(curve, t0, t1, p), tol) << "run " << k << " point " << i << " at " << w;
                }
                if (!run.t.empty()) {
                    const Vec3 foot{run.xyz[3 * i], run.xyz[3 * i + 1], run.xyz[3 * i + 2]};
                    EXPECT_VEC_NEAR(foot, S(surface, u, v), tol);
                    EXPECT_VEC_NEAR(C(curve, run.t[i]), S(surface, u, v), tol) << "run " << k << " point " << i;
                }
            }
            if (k > 0) {
                const UVRun &prev = runs[k - 1];
                const int m = prev.Count();
                EXPECT_VEC_NEAR(S(surface, prev.uv[2 * m - 2], prev.uv[2 * m - 1]),
                                S(surface, run.uv[0], run.uv[1]), tol)
                    << "join " << k;
            }
        }
        EXPECT_VEC_NEAR(S(surface, runs[0].uv[0], runs[0].uv[1]), C(curve, t0), tol);
        const UVRun &last = runs.back();
        EXPECT_VEC_NEAR(S(surface, last.uv[2 * last.Count() - 2], last.uv[2 * last.Count() - 1]), C(curve, t1),
                        tol);
    }
    // Marching over the whole range of the curve.
    int March(db_ptr curve, db_ptr surface, double tol, std::vector<UVRun> *runs, double *dev = nullptr,
              double t0 = NAN, double t1 = NAN, double *carried = nullptr)
    {
        gdx_CurveRange cr;
        EXPECT_EQ(gdx_GetCurveRange(0, curve, cr), 0);
        double uv[2] = {0, 0};
        double d = 0;
        gdx_UVPolyNode *head = reinterpret_cast<gdx_UVPolyNode *>(&d); // overwritten
        const int status = gdx__ProjectCurveMarching(0, model_, curve, surface, std::isnan(t0) ? cr[0] : t0,
                                                     std::isnan(t1) ? cr[1] : t1, tol, &head, &d, &cache_,
                                                     carried ? carried : uv);
        *runs = Take(head);
        if (dev)
            *dev = d;
        return status;
    }
    int ViaLin(db_ptr curve, db_ptr surface, std::vector<UVRun> *runs, double t0 = NAN, double t1 = NAN,
               double *carried = nullptr, double *dev = nullptr)
    {
        gdx_CurveRange cr;
        EXPECT_EQ(gdx_GetCurveRange(0, curve, cr), 0);
        double uv[2] = {0, 0};
        double d = 0;
        gdx_UVPolyNode *head = nullptr;
        const int status = gdx__ProjectCurveViaLinApprox(0, model_, curve, surface, std::isnan(t0) ? cr[0] : t0,
                                                         std::isnan(t1) ? cr[1] : t1, &head, &d, &cache_,
                                                         carried ? carried : uv);
        *runs = Take(head);
        if (dev)
            *dev = d;
        return status;
    }
    db_ptr Sphere(double radius, Vec3 axis)
    {
        auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
        rec->radius = radius;
        rec->axis_vec[0] = axis.x, rec->axis_vec[1] = axis.y, rec->axis_vec[2] = axis.z;
        return Store(rec);
    }
    // A cone with its apex at the origin (radius v at height v), up to height top.
    db_ptr Cone(double top)
    {
        auto *rec = AnalyticRecord<gdx_cone>(GDX_CONE);
        rec->radius = 0;
        rec->angle = kPi / 4;
        rec->top_parm = top;
        return Store(rec);
    }
    // The arc from angle a0 to a1 on the cylinder of radius 2 about z, cut by the plane
    // z = 1 + 0.5 x: an ellipse arc, exact as rational quadratic pieces of at most 90
    // degrees.
    db_ptr EllipseOnCylinder(double a0, double a1)
    {
        const int n = static_cast<int>(std::ceil((a1 - a0) / (kPi / 2) - 1e-9));
        const double h = (a1 - a0) / (2 * n);
        std::vector<double> knots = {0, 0, 0};
        std::vector<gdx_curve_test::Hom> pts;
        auto map = [](double x, double y, double w) {
            // (x, y) on the unit circle, times w: (2x, 2y, 1 + x) homogeneous.
            return gdx_curve_test::Hom{2 * x, 2 * y, w + x, w};
        };
        for (int k = 0; k < n; ++k) {
            const double s = a0 + 2 * h * k, m = s + h;
            if (k == 0)
                pts.push_back(map(std::cos(s), std::sin(s), 1));
            const double w = std::cos(h);
            pts.push_back(map(std::cos(m), std::sin(m), w)); // (cos m, sin m) / cos h, times w
            pts.push_back(map(std::cos(s + 2 * h), std::sin(s + 2 * h), 1));
            if (k + 1 < n)
                knots.insert(knots.end(), {k + 1.0, k + 1.0});
        }
        knots.insert(knots.end(), {double(n), double(n), double(n)});
        return Nurb(2, knots, pts, true);
    }

public:
    db_ptr PolylineOf(const std::vector<Vec3> &points) { return Polyline(points); }

protected:
    // A bicubic Bezier patch over the unit square: x = u, y = v, z a bicubic of both.
    static NurbDesc BicubicGraph()
    {
        NurbDesc d;
        d.p = d.q = 3;
        d.U = d.V = {0, 0, 0, 0, 1, 1, 1, 1};
        d.nu = d.nv = 4;
        const double z[4][4] = {{0, 0.3, -0.2, 0.1}, {0.4, 1.0, 0.8, -0.3}, {-0.1, 0.9, 1.2, 0.2}, {0.2, -0.4, 0.1, 0}};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                d.pts.push_back({i / 3.0, j / 3.0, z[i][j], 1});
        return d;
    }

    gdx_rect_mesh *cache_ = nullptr;
    double mspt_ = 0, pspt_ = 0;
};

TEST_F(CurveMarch, MeanIsoLengthsOfBoundedAndUnboundedSurfaces)
{
    struct Case {
        db_ptr surface;
        double lu, lv;
        int mode;
    } cases[] = {
        // Eight chords of each circle of radius 2; the rulings are 3 long.
        {Cylinder(2, 3), 32 * std::sin(kPi / 8), 3, 0},
        {Cylinder(0.1, 100), 1.6 * std::sin(kPi / 8), 100, 2},
        {Cylinder(2, 0.1), 32 * std::sin(kPi / 8), 0.1, 1},
        {Cylinder(2, -1), 1, -1, 2},
        {Plane(-1, 1), -1, -1, 0},
    };
    for (const Case &c : cases) {
        double lu = 0, lv = 0;
        ASSERT_EQ(gdx__SurfaceMeanParmLengths(0, c.surface, &lu, &lv), 0);
        EXPECT_NEAR(lu, c.lu, 1e-12);
        EXPECT_NEAR(lv, c.lv, 1e-12);
        gdx__ProjPieceFrame f;
        ASSERT_EQ(gdx__GetProjPieceFrame(0, c.surface, &f), 0);
        EXPECT_EQ(f.mode, c.mode) << lu << " " << lv;
        EXPECT_TRUE(std::isfinite(f.near[0]) && std::isfinite(f.near[1]) && std::isfinite(f.jump[1]));
    }
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, mspt_);
}

TEST_F(CurveMarch, UnwrappingAndStraightPieces)
{
    gdx__ProjPieceFrame f;
    ASSERT_EQ(gdx__GetProjPieceFrame(0, Cylinder(2, 3), &f), 0);
    ASSERT_EQ(f.closed[0], 1);
    ASSERT_EQ(f.closed[1], 0);
    const double P = 2 * kPi;
    // Across the seam and back and across again: each point after a jump comes within
    // reach of the one before.
    const double raw[][2] = {{P - 0.2, 1}, {P - 0.1, 1}, {0.0, 1}, {0.1, 1}, {P - 0.1, 1.5}, {0.3, 2}};
    double out[6][2];
    int jumps[2];
    gdx__UnwrapProjPiece(f, 6, raw, out, jumps);
    const double expect_u[] = {P - 0.2, P - 0.1, P, P + 0.1, P - 0.1, P + 0.3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(out[i][0], expect_u[i]) << i;
        EXPECT_EQ(out[i][1], raw[i][1]);
    }
    EXPECT_EQ(jumps[0], 3);
    EXPECT_EQ(jumps[1], 0);

    struct Case {
        std::vector<double> uv;
        int straight;
    } cases[] = {
        {{0.1, 0.5, 0.2, 0.5, 0.3, 0.5, 0.4, 0.5}, 1},                 // along u
        {{0.1, 0.1, 0.2, 0.4, 0.3, 0.7, 0.4, 1.0}, 1},                 // slanted
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 1},                           // all in one point
        {{0.1, 0.5, 0.2, 0.6, 0.3, 0.5}, 0},                           // a kink
        {{0.1, 0.5, 0.2, 0.5, 0.3, 0.5, 0.2, 0.5, 0.4, 0.5}, 0},       // a step back along the line
        {{0.4, 0.5, 0.3, 0.5, 0.2, 0.5, 0.1, 0.5}, 1},                 // against the fitted direction
        {{0.1, 0.5, 0.2, 0.5, 0.2, 0.500025, 0.3, 0.500025, 0.4, 0.5}, 0}, // a step across the line
        {{0.1, 0.5, 0.2, 0.5, 0.3, 0.5 + 1e-4, 0.4, 0.5}, 0},          // a bump above the threshold
        {{0.1, 0.5, 0.2, 0.5, 0.3, 0.5 + 1e-8, 0.4, 0.5}, 1},          // and one within it
    };
    for (const Case &c : cases) {
        const int n = static_cast<int>(c.uv.size() / 2);
        double tu = -1, tv = -1;
        EXPECT_EQ(gdx__IsStraightProjPiece(f, n, reinterpret_cast<const double(*)[2]>(c.uv.data()), jumps, &tu,
                                           &tv),
                  c.straight)
            << c.uv[2] << " " << c.uv[5];
    }
}

TEST_F(CurveMarch, SampleCountFollowsLengthAndTolerance)
{
    // An ellipse arc of about 4.3 on a cylinder, off the seam: every sample is kept, so
    // the run holds exactly the sample count.
    const db_ptr cyl = Cylinder(2, 3);
    const db_ptr arc = EllipseOnCylinder(0.5, 2.5);
    struct Case {
        double mspt, tol;
        int count;
    } cases[] = {
        {1e-3, 1.0, 60},    // length <= 10 tol
        {1e-6, 0.01, 60},   // long, but 0.0009 tol > MODEL_SPACE_PNT_TOL
        {1e-3, 0.1, 90},    // length <= 75 tol
        {1e-6, 0.001, 90},  // 0.009 tol > MODEL_SPACE_PNT_TOL
        {1e-3, 0.01, 120},
    };
    for (const Case &c : cases) {
        gdx_Tolerances->MODEL_SPACE_PNT_TOL = c.mspt;
        std::vector<UVRun> runs;
        ASSERT_EQ(March(arc, cyl, c.tol, &runs), 0);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].Count(), c.count) << c.mspt << " " << c.tol;
        EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, c.mspt);
        gdx_Tolerances->MODEL_SPACE_PNT_TOL = mspt_;
        CheckImage(cyl, arc, 0, 2, runs, 1e-6);
        // Fit parameters: increasing chord-length fractions from 0 to 1.
        const gdx_UVPolyNode *none = nullptr;
        (void)none;
    }
}

TEST_F(CurveMarch, SamplerSkipsStandstillsAndKeepsTheEnd)
{
    // Degree-1 curves along x on a plane that stand still over part of their range.
    const db_ptr plane = Plane(4, 4);
    struct Case {
        std::vector<double> knots;
        std::vector<double> x; // control points (x, 0.5, 0)
        int kept;              // of 31 samples at steps of 1/30
    } cases[] = {
        {{0, 0, 1, 1}, {0.5, 3.5}, 31},                            // moving all along
        {{0, 0, 1.0 / 3, 2.0 / 3, 1, 1}, {0.5, 1.5, 1.5, 2.5}, 21}, // still in the middle third
        {{0, 0, 0.5, 1, 1}, {0.5, 2.5, 2.5}, 16},                  // still over the second half
    };
    for (const Case &c : cases) {
        std::vector<gdx_curve_test::Hom> pts;
        for (double x : c.x)
            pts.push_back({x, 0.5, 0, 1});
        const db_ptr curve = Nurb(1, c.knots, pts, false);
        int count = 31;
        std::vector<double> uv(2 * 36), t(36), xyz(3 * 36);
        double point[3] = {c.x[0], 0.5, 0}, foot[3] = {c.x[0], 0.5, 0};
        uv[0] = c.x[0], uv[1] = 0.5, t[0] = 0;
        std::copy(foot, foot + 3, xyz.begin());
        double max2 = 0, chord = -1;
        gdx_PoleRecord poles = {{-1, 0, 0, 0}};
        const double zero[3] = {0, 0, 0};
        ASSERT_EQ(gdx__SampleCurveOnSurf(0, model_, plane, curve, 0, 1, &count, reinterpret_cast<double(*)[2]>(uv.data()),
                                         t.data(), reinterpret_cast<double(*)[3]>(xyz.data()), point, foot, 0, zero,
                                         &max2, &chord, &cache_, &poles),
                  0);
        EXPECT_EQ(count, c.kept);
        EXPECT_EQ(t[count - 1], 1.0); // the end is always kept
        EXPECT_NEAR(chord, c.x.back() - c.x.front(), 1e-12);
        EXPECT_LE(max2, 1e-24);
        for (int i = 1; i < count; ++i) {
            EXPECT_GT(t[i], t[i - 1]);
            EXPECT_GT(std::fabs(uv[2 * i] - uv[2 * i - 2]), 0.5 * mspt_) << i;
            EXPECT_NEAR(uv[2 * i], C(curve, t[i]).x, 1e-12);
        }
    }
}

TEST_F(CurveMarch, StraightLineOnAPlaneIsOneTwoPointRun)
{
    // Bounded, and unbounded in both directions; on the plane and 0.25 above it (the
    // deviation).
    for (double extent : {4.0, -1.0})
        for (double height : {0.0, 0.25}) {
            const db_ptr plane = Plane(extent, extent);
            const db_ptr line = Line({0.5, 0.5, height}, {3, 2, height});
            std::vector<UVRun> runs;
            double dev = -1;
            ASSERT_EQ(March(line, plane, 1e-4, &runs, &dev), 0);
            ASSERT_EQ(runs.size(), 1u);
            ASSERT_EQ(runs[0].Count(), 2);
            EXPECT_NEAR(runs[0].uv[0], 0.5, 1e-12);
            EXPECT_NEAR(runs[0].uv[1], 0.5, 1e-12);
            EXPECT_NEAR(runs[0].uv[2], 3, 1e-12);
            EXPECT_NEAR(runs[0].uv[3], 2, 1e-12);
            ASSERT_EQ(runs[0].t.size(), 2u);
            EXPECT_EQ(runs[0].t[0], 0);
            EXPECT_EQ(runs[0].t[1], 1);
            EXPECT_NEAR(dev, height, 1e-12);
        }
}

TEST_F(CurveMarch, ImageLiesOnTheCurveAcrossSeamsPolesAndApex)
{
    // The point tolerance as the curve projection sets it for the call.
    const double tol = 1e-4;
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 0.01 * tol;
    // A horizontal circle arc across the cylinder's seam: straight in uv, cut at the
    // seam into two runs ending and starting on the opposite bounds.
    {
        const db_ptr cyl = Cylinder(2, 3);
        const db_ptr arc = Arc(0, 0, 1, 2, -1.0, 1.0);
        std::vector<UVRun> runs;
        ASSERT_EQ(March(arc, cyl, tol, &runs), 0);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].uv[2], 2 * kPi);
        EXPECT_EQ(runs[1].uv[0], 0.0);
        CheckImage(cyl, arc, -1, 1, runs, tol);
    }
    // A tilted ellipse all round the cylinder, starting off the seam: sampled runs.
    {
        const db_ptr cyl = Cylinder(2, 3);
        const db_ptr ell = EllipseOnCylinder(1.0, 1.0 + 2 * kPi);
        gdx_CurveRange cr;
        ASSERT_EQ(gdx_GetCurveRange(0, ell, cr), 0);
        std::vector<UVRun> runs;
        ASSERT_EQ(March(ell, cyl, tol, &runs), 0);
        ASSERT_GE(runs.size(), 2u);
        EXPECT_GT(runs[0].Count(), 2);
        CheckImage(cyl, ell, cr[0], cr[1], runs, tol);
    }
    // A great-circle arc over the pole of a sphere: cut at the pole, both pieces meet
    // there.
    {
        const db_ptr sph = Sphere(2, {0, 1, 0});
        const db_ptr arc = Arc(0, 0, 0, 2, kPi / 6, 5 * kPi / 6);
        std::vector<UVRun> runs;
        ASSERT_EQ(March(arc, sph, tol, &runs), 0);
        ASSERT_GE(runs.size(), 2u);
        CheckImage(sph, arc, kPi / 6, 5 * kPi / 6, runs, tol);
    }
    // A great-circle arc passing 0.02 from the pole of a sphere: u turns by almost half a
    // turn in a few samples, whose long steps are filled with further samples.
    {
        const db_ptr sph = Sphere(2, {0, 0, 1});
        const double e = 0.02;
        const mth_Matrix34 m = {{1, 0, 0, 0, 0, std::sin(e), -std::cos(e), 0, 0, std::cos(e), std::sin(e), 0}};
        const db_ptr arc = Arc(0, 0, 0, 2, kPi / 2 - 1, kPi / 2 + 1, &m);
        std::vector<UVRun> runs;
        ASSERT_EQ(March(arc, sph, tol, &runs), 0);
        std::size_t samples = 0;
        for (const UVRun &run : runs)
            samples += run.Count();
        EXPECT_GT(samples, 130u); // more than the 120 equal steps
        CheckImage(sph, arc, kPi / 2 - 1, kPi / 2 + 1, runs, tol);
    }
    // Down one ruling of a cone into its apex and up another (at least 0.4 of a turn
    // further, so that the step between the samples around the apex shows the passage).
    {
        const db_ptr cone = Cone(2);
        const db_ptr vee = Nurb(1, {0, 0, 0.5, 1, 1},
                                {{std::cos(1.0), std::sin(1.0), 1, 1}, {0, 0, 0, 1}, {std::cos(4.0), std::sin(4.0), 1, 1}},
                                false);
        std::vector<UVRun> runs;
        ASSERT_EQ(March(vee, cone, tol, &runs), 0);
        ASSERT_GE(runs.size(), 2u);
        CheckImage(cone, vee, 0, 1, runs, tol);
        EXPECT_NEAR(runs.front().uv[0], 1.0, 1e-9);
        EXPECT_NEAR(runs.back().uv[2 * runs.back().Count() - 2], 4.0, 1e-9);
        // The pieces meet at the apex, each on its own ruling.
        EXPECT_EQ(runs.front().uv[2 * runs.front().Count() - 1], 0.0);
        EXPECT_NEAR(runs.front().uv[2 * runs.front().Count() - 2], 1.0, 1e-6);
        EXPECT_EQ(runs.back().uv[1], 0.0);
        EXPECT_NEAR(runs.back().uv[0], 4.0, 1e-6);
    }
    // A curve of degree 9 on a bicubic graph surface z = f(x, y), x = u, y = v.
    {
        const NurbDesc d = BicubicGraph();
        const db_ptr surf = NurbSurf(d);
        auto path = [&](double s) {
            const double u = 0.1 + 0.8 * s, v = 0.2 + 0.7 * s * s;
            return gdx_surf_test::RefPoint(d, u, v);
        };
        std::vector<gdx_curve_test::Hom> pts = BezierThrough(path, 9);
        std::vector<double> knots(10, 0.0);
        knots.insert(knots.end(), 10, 1.0);
        const db_ptr curve = Nurb(9, knots, pts, false);
        EXPECT_VEC_NEAR(C(curve, 0.37), path(0.37), 1e-12);
        std::vector<UVRun> runs;
        double dev = -1;
        ASSERT_EQ(March(curve, surf, tol, &runs, &dev), 0);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_GT(runs[0].Count(), 2);
        EXPECT_LE(dev, 1e-6);
        CheckImage(surf, curve, 0, 1, runs, tol);
    }
    ExpectStateKept(0.01 * tol, pspt_, nullptr);
}

TEST_F(CurveMarch, WholeClosedCurvesGoRoundTheSeam)
{
    const double tol = 1e-4;
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 0.01 * tol;
    const db_ptr cyl = Cylinder(2, 3);
    // A horizontal circle from the seam: one straight run from u = 0 to u = 2 pi.
    {
        const db_ptr circle = Arc(0, 0, 1, 2, 0, 2 * kPi);
        std::vector<UVRun> runs;
        ASSERT_EQ(March(circle, cyl, tol, &runs), 0);
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].Count(), 2);
        EXPECT_EQ(runs[0].uv[0], 0.0);
        EXPECT_EQ(runs[0].uv[2], 2 * kPi);
        EXPECT_NEAR(runs[0].uv[1], 1.0, 1e-9);
        EXPECT_EQ(runs[0].uv[3], runs[0].uv[1]);
        EXPECT_EQ(runs[0].xyz[3], runs[0].xyz[0]);
    }
    // A tilted ellipse from the seam: sampled, from u = 0 round to u = 2 pi.
    {
        const db_ptr ell = EllipseOnCylinder(0, 2 * kPi);
        gdx_CurveRange cr;
        ASSERT_EQ(gdx_GetCurveRange(0, ell, cr), 0);
        std::vector<UVRun> runs;
        ASSERT_EQ(March(ell, cyl, tol, &runs), 0);
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.front().uv[0], 0.0);
        const UVRun &last = runs.back();
        EXPECT_NEAR(last.uv[2 * last.Count() - 2], 2 * kPi, 1e-9);
        EXPECT_NEAR(last.uv[2 * last.Count() - 1], runs.front().uv[1], 1e-6);
        CheckImage(cyl, ell, cr[0], cr[1], runs, tol);
    }
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = mspt_;
}

TEST_F(CurveMarch, TinyIntervalYieldsNothing)
{
    const db_ptr plane = Plane(4, 4);
    const db_ptr line = Line({0.5, 0.5, 0}, {3, 2, 0});
    std::vector<UVRun> runs;
    double carried[2] = {0.5, 0.5};
    ASSERT_EQ(March(line, plane, 1e-4, &runs, nullptr, 0.0, 1e-5), 0);
    EXPECT_TRUE(runs.empty());
    ASSERT_EQ(March(line, plane, 1e-4, &runs, nullptr, 0.5, 0.5 + 1e-5, carried), 0);
    EXPECT_TRUE(runs.empty());
}

TEST_F(CurveMarch, ApexStartTakesTheRulingOfTheCurve)
{
    const db_ptr cone = Cone(2);
    // Up the ruling u = 1 from the apex.
    {
        const db_ptr ruling = Line({0, 0, 0}, {std::cos(1.0), std::sin(1.0), 1});
        std::vector<UVRun> runs;
        ASSERT_EQ(March(ruling, cone, 1e-4, &runs), 0);
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].Count(), 2);
        EXPECT_NEAR(runs[0].uv[0], 1.0, 1e-9);
        EXPECT_EQ(runs[0].uv[1], 0.0);
        EXPECT_NEAR(runs[0].uv[2], 1.0, 1e-9);
        EXPECT_NEAR(runs[0].uv[3], 1.0, 1e-9);
    }
    // A closed loop through the apex (arc at height 1 from u = 1.5 to 2, down the ruling
    // u = 2, up the ruling u = 1, arc back to 1.5); its inner interval from the apex on
    // gets the passage from the arriving ruling to the leaving one in front.
    {
        const Vec3 a1{std::cos(1.0), std::sin(1.0), 1}, a2{std::cos(2.0), std::sin(2.0), 1};
        const db_ptr loop = Composite({Arc(0, 0, 1, 1, 1.5, 2.0), Line(a2, {0, 0, 0}), Line({0, 0, 0}, a1),
                                       Arc(0, 0, 1, 1, 1.0, 1.5)});
        gdx_CurveRange cr;
        ASSERT_EQ(gdx_GetCurveRange(0, loop, cr), 0);
        ASSERT_NEAR(cr[1], 3.0, 1e-12);
        int closed = 0;
        ASSERT_EQ(gdx_IsCurveClosed(0, loop, &closed), 0);
        ASSERT_EQ(closed, 1);
        double carried[2] = {2.0, 0.0}; // where the interval before it ended
        std::vector<UVRun> runs;
        ASSERT_EQ(March(loop, cone, 1e-4, &runs, nullptr, 1.5, 2.5, carried), 0);
        ASSERT_GE(runs.size(), 2u);
        ASSERT_EQ(runs[0].Count(), 2);
        EXPECT_TRUE(runs[0].t.empty());
        EXPECT_NEAR(runs[0].uv[0], 2.0, 1e-6);
        EXPECT_EQ(runs[0].uv[1], 0.0);
        EXPECT_NEAR(runs[0].uv[2], 1.0, 1e-6);
        EXPECT_EQ(runs[0].uv[3], 0.0);
        EXPECT_EQ(runs[1].uv[0], runs[0].uv[2]);
        std::vector<UVRun> rest(runs.begin() + 1, runs.end());
        CheckImage(cone, loop, 1.5, 2.5, rest, 1e-4);
        // The last uv is carried to the next interval.
        const UVRun &last = runs.back();
        EXPECT_EQ(carried[0], last.uv[2 * last.Count() - 2]);
        EXPECT_EQ(carried[1], last.uv[2 * last.Count() - 1]);
    }
}

// A polyline over a sphere of radius 2 about z through its north pole six times, on the
// meridians u = pi / 2 and u = 3 pi / 2 by turns.
db_ptr SixPolePassages(CurveMarch *t, std::vector<Vec3> *vertices)
{
    const double c = 1.0, h = std::sqrt(3.0);
    for (int k = 0; k < 7; ++k) {
        vertices->push_back({0, k % 2 ? -c : c, h});
        if (k < 6)
            vertices->push_back({0, 0, 2});
    }
    return t->PolylineOf(*vertices);
}

TEST_F(CurveMarch, SixthPolePassageFails)
{
    const db_ptr sph = Sphere(2, {0, 0, 1});
    std::vector<Vec3> vertices;
    const db_ptr path = SixPolePassages(this, &vertices);
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 1e-6;
    for (int linear = 0; linear < 2; ++linear) {
        double carried[2] = {0, 0}, dev = 0;
        gdx_UVPolyNode *head = reinterpret_cast<gdx_UVPolyNode *>(&dev);
        const int status =
            linear ? gdx__ProjectCurveViaLinApprox(0, model_, path, sph, 0, 12, &head, &dev, &cache_, carried)
                   : gdx__ProjectCurveMarching(0, model_, path, sph, 0, 12, 1e-4, &head, &dev, &cache_, carried);
        EXPECT_EQ(status, linear ? static_cast<int>(GDX_BADDATA) : static_cast<int>(GDX_NOCONVERGE));
        EXPECT_EQ(head, nullptr);
        ExpectStateKept(1e-6, pspt_, nullptr);
    }
    // Four passages and the end make the five breaks there is room for.
    vertices.resize(vertices.size() - 4);
    const db_ptr four = PolylineOf(vertices);
    std::vector<UVRun> runs;
    ASSERT_EQ(March(four, sph, 1e-4, &runs), 0);
    ASSERT_EQ(runs.size(), 5u);
    // Each run keeps to its own meridian: the first from 60 degrees north up to the pole,
    // the inner ones down from the pole to 60 degrees and back (sampled, since they turn
    // back along their line), the last from the pole down.
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const UVRun &r = runs[k];
        const int n = r.Count();
        double vmin = 10, vmax = -10;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(r.uv[2 * i], k % 2 ? 1.5 * kPi : 0.5 * kPi, 1e-6) << k << " " << i;
            vmin = std::fmin(vmin, r.uv[2 * i + 1]);
            vmax = std::fmax(vmax, r.uv[2 * i + 1]);
        }
        EXPECT_NEAR(vmin, kPi / 3, 0.05) << k;
        EXPECT_EQ(vmax, kPi / 2) << k;
        EXPECT_EQ(n > 2, k > 0 && k + 1 < runs.size()) << k;
    }
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = mspt_;
}

TEST_F(CurveMarch, FailuresFreeTheCacheAndKeepTheState)
{
    const db_ptr cyl = BicubicGraph().nu ? NurbSurf(BicubicGraph()) : MDA_NULL_PTR;
    const db_ptr arc = Line({0.1, 0.2, 0.5}, {0.8, 0.7, 0.5}, 0, 2); // projected down onto the patch
    std::vector<UVRun> runs;
    ASSERT_EQ(March(arc, cyl, 1e-4, &runs), 0);
    ASSERT_NE(cache_, nullptr); // the first projection built a grid
    struct Case {
        db_ptr curve, surface;
        double t0, t1;
    } cases[] = {
        {arc, arc, 0, 2},    // not a surface
        {cyl, cyl, 0, 2},    // not a curve
        {arc, cyl, 0, 2.5},  // beyond the curve's range
    };
    for (const Case &c : cases) {
        double carried[2] = {1, 1}, dev = 0;
        gdx_UVPolyNode *head = reinterpret_cast<gdx_UVPolyNode *>(&dev);
        EXPECT_NE(gdx__ProjectCurveMarching(0, model_, c.curve, c.surface, c.t0, c.t1, 1e-4, &head, &dev, &cache_,
                                            carried),
                  0);
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(cache_, nullptr);
        ExpectStateKept(mspt_, pspt_, nullptr);
        ASSERT_EQ(March(arc, cyl, 1e-4, &runs), 0);
    }
}

} // namespace

namespace {

using CurveViaLinApprox = CurveMarch;

TEST_F(CurveViaLinApprox, PolylinesOnAPlane)
{
    const db_ptr plane = Plane(4, 4);
    // Collinear vertices: one straight run from end to end.
    {
        const db_ptr line = Polyline({{0.5, 0.5, 0}, {1.0, 0.8, 0}, {3.0, 2.0, 0}});
        std::vector<UVRun> runs;
        ASSERT_EQ(ViaLin(line, plane, &runs), 0);
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].Count(), 2);
        EXPECT_TRUE(runs[0].t.empty());
        EXPECT_NEAR(runs[0].uv[0], 0.5, 1e-12);
        EXPECT_NEAR(runs[0].uv[3], 2.0, 1e-12);
    }
    // A closed square: every vertex, the closing one not projected but the first again.
    {
        const db_ptr square = Polyline({{1, 1, 0.2}, {3, 1, 0.2}, {3, 3, 0.2}, {1, 3, 0.2}, {1, 1, 0.2}});
        std::vector<UVRun> runs;
        double dev = -1;
        ASSERT_EQ(ViaLin(square, plane, &runs, NAN, NAN, nullptr, &dev), 0);
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].Count(), 5);
        EXPECT_EQ(runs[0].uv[8], runs[0].uv[0]);
        EXPECT_EQ(runs[0].uv[9], runs[0].uv[1]);
        const double corners[][2] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(runs[0].uv[2 * i], corners[i][0], 1e-12);
            EXPECT_NEAR(runs[0].uv[2 * i + 1], corners[i][1], 1e-12);
        }
        // Every vertex lies 0.2 above the plane, the last projected one included.
        EXPECT_NEAR(dev, 0.2, 1e-12);
    }
    ExpectStateKept(mspt_, pspt_, nullptr);
}

TEST_F(CurveViaLinApprox, CarriedUVStartsAnInnerInterval)
{
    const db_ptr plane = Plane(4, 4);
    const db_ptr line = Line({0.5, 0.5, 0}, {3, 2, 0});
    // The carried uv is taken as it is, even off the curve's own foot.
    double carried[2] = {1.75, 1.3};
    std::vector<UVRun> runs;
    ASSERT_EQ(ViaLin(line, plane, &runs, 0.5, 1.0, carried), 0);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].uv[0], 1.75);
    EXPECT_EQ(runs[0].uv[1], 1.3);
    const UVRun &last = runs.back();
    EXPECT_EQ(carried[0], last.uv[2 * last.Count() - 2]);
    EXPECT_EQ(carried[1], last.uv[2 * last.Count() - 1]);
    EXPECT_NEAR(carried[0], 3.0, 1e-12);
    EXPECT_NEAR(carried[1], 2.0, 1e-12);
    // Then from the curve's foot: the whole image lies on the curve's second half.
    double from[2] = {1.75, 1.25};
    ASSERT_EQ(ViaLin(line, plane, &runs, 0.5, 1.0, from), 0);
    CheckImage(plane, line, 0.5, 1.0, runs, 1e-9);
    EXPECT_EQ(mda_DbgCountLocked(0, model_), 0);
}

TEST_F(CurveViaLinApprox, SeamRunOfSeveralPointsKeepsItsEnds)
{
    // A quarter turn at height 0 up to the seam of the cylinder, then up along the seam.
    const db_ptr cyl = Cylinder(2, 3);
    const double r = 2, a = 3 * kPi / 2;
    const std::vector<Vec3> vertices = {{r * std::cos(a), r * std::sin(a), 0}, {2, 0, 0}, {2, 0, 1}, {2, 0, 2}};
    const db_ptr path = Polyline(vertices);
    std::vector<UVRun> runs;
    ASSERT_EQ(ViaLin(path, cyl, &runs), 0);
    ASSERT_GE(runs.size(), 2u);
    const UVRun &seam = runs.back();
    ASSERT_EQ(seam.Count(), 2);
    EXPECT_TRUE(seam.uv[0] == 0.0 || seam.uv[0] == 2 * kPi);
    EXPECT_EQ(seam.uv[2], seam.uv[0]);
    EXPECT_NEAR(seam.uv[1], 0.0, 1e-12);
    EXPECT_NEAR(seam.uv[3], 2.0, 1e-12);
    // Every uv point is the foot of a vertex.
    for (const UVRun &run : runs)
        for (int i = 0; i < run.Count(); ++i) {
            double best = 1e300;
            for (const Vec3 &p : vertices)
                best = std::fmin(best, gdx_curve_test::Dist(p, S(cyl, run.uv[2 * i], run.uv[2 * i + 1])));
            EXPECT_LE(best, 1e-9);
        }
}

TEST_F(CurveViaLinApprox, FailuresLeaveTheWorkspaceStackTolerancesAndModelAsFound)
{
    const db_ptr cyl = Cylinder(2, 3);
    const db_ptr line = Line({2, 0, 0}, {2, 0, 2});
    // A workspace of the caller's stays the current one.
    eam_Desc desc{};
    gdx__ApproxListSpec(0, &desc);
    ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, 0, 0, 0, &desc), 0);
    const gdx_ApproxWorkspace *outer = gdx_ApproxWorkspaceStack;
    struct Case {
        db_ptr curve, surface;
        double t0, t1;
    } cases[] = {
        {line, line, 0, 1},   // not a surface
        {cyl, cyl, 0, 1},     // not a curve
        {line, cyl, 0.6, 0.4}, // an inner interval the wrong way round
        {line, cyl, 0.2, 1.5}, // beyond the curve's range
    };
    for (const Case &c : cases) {
        double carried[2] = {0.5, 0.5}, dev = 0;
        gdx_UVPolyNode *head = reinterpret_cast<gdx_UVPolyNode *>(&dev);
        EXPECT_NE(gdx__ProjectCurveViaLinApprox(0, model_, c.curve, c.surface, c.t0, c.t1, &head, &dev, &cache_,
                                                carried),
                  0);
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(carried[0], 0.5);
        ExpectStateKept(mspt_, pspt_, outer);
        EXPECT_EQ(mda_DbgCountLocked(0, model_), 0);
    }
    // And after a success.
    std::vector<UVRun> runs;
    ASSERT_EQ(ViaLin(line, cyl, &runs, 0.25, 0.75), 0);
    ExpectStateKept(mspt_, pspt_, outer);
    gdx_FreeApproxWorkspace();
}

} // namespace
