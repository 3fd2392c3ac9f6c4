// gpj_nurb_span_test.cpp - one span of a NURB curve projected onto NURB surfaces: every
// sample maps back onto the curve, seams split the trace with ends on both bounds, a pass
// through a pole gives two pieces, the grid counts and sample counts follow the surface
// and the tolerance, and degenerate spans release the carried grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../support/gpj_nurb_proj_support.h"
#include "bsp.h"
#include "gpj_private.h"

namespace {

using namespace gpj_nurb_test;

struct Nodes {
    gdx_UVPolyNode *head = nullptr;
    ~Nodes()
    {
        while (head != nullptr) {
            gdx_UVPolyNode *next = head->next;
            std::free(head->uv);
            std::free(head);
            head = next;
        }
    }
    std::vector<const gdx_UVPolyNode *> All() const
    {
        std::vector<const gdx_UVPolyNode *> v;
        for (const gdx_UVPolyNode *n = head; n != nullptr; n = n->next)
            v.push_back(n);
        return v;
    }
};

class NurbSpan : public gdx_surf_test::SurfModel {
protected:
    gdx_nurb_curve *CurveRecord(int degree, const std::vector<double> &knots, const std::vector<Hom> &pts,
                                bool rational, bool closed = false)
    {
        auto *rec = NewRecord<gdx_nurb_curve>(GDX_NURB_CURVE);
        rec->degree = degree;
        rec->order = degree + 1;
        rec->num_of_knots = static_cast<int32_t>(knots.size());
        rec->num_of_ctrl_pts = static_cast<int32_t>(pts.size());
        rec->rational = rational;
        rec->closed = closed;
        Copy(rec, &rec->knots, knots.data(), knots.size());
        Copy(rec, &rec->ctrl_pts, &pts[0].wx, 4 * pts.size());
        rec->bounds[0] = knots[degree];
        rec->bounds[1] = knots[knots.size() - degree - 1];
        owned_.push_back(rec);
        return rec;
    }
    gdx_nurb_surf *Surface(const NurbDesc &d, int u_closed = 0, int v_closed = 0)
    {
        gdx_nurb_surf *rec = NurbRecord(d);
        rec->u_closed = static_cast<char>(u_closed);
        rec->v_closed = static_cast<char>(v_closed);
        owned_.push_back(rec);
        return rec;
    }
    // The span [t0, t1] of a fresh curve (no grid yet).
    int Span(const gdx_nurb_curve *c, const gdx_nurb_surf *s, double t0, double t1, double tol, Nodes &out)
    {
        return gdx__ProjectNurbSpanToNurbSurf(0, model_, c, s, t0, t1, tol, &out.head, &max_dev_, &grid_, start_uv_,
                                              &nu_, &nv_, &density_, &poles_);
    }
    void TearDown() override
    {
        if (grid_ != nullptr)
            gdx__FreePointNet(grid_);
        for (void *rec : owned_)
            mda_FreeMem(0, rec);
        SurfModel::TearDown();
    }
    // Every sample of every node: xyz is the surface point at uv, which lies on the curve at t.
    void CheckSamples(const Nodes &nodes, const NurbDesc &d, const std::function<Vec3(double)> &exact, double tol)
    {
        for (const gdx_UVPolyNode *n : nodes.All()) {
            ASSERT_GE(n->count, 2);
            if (n->t == nullptr)
                continue;
            for (int i = 0; i < n->count; ++i) {
                const Vec3 s = gdx_surf_test::RefPoint(d, n->uv[2 * i], n->uv[2 * i + 1]);
                const Vec3 x{n->xyz[3 * i], n->xyz[3 * i + 1], n->xyz[3 * i + 2]};
                EXPECT_LT(gdx_curve_test::Dist(s, x), 1e-9) << "sample " << i;
                EXPECT_LT(gdx_curve_test::Dist(exact(n->t[i]), x), tol) << "sample " << i << " t " << n->t[i];
            }
            EXPECT_EQ(n->s[0], 0.0);
            EXPECT_EQ(n->s[n->count - 1], 1.0);
            for (int i = 1; i < n->count; ++i)
                EXPECT_GT(n->s[i], n->s[i - 1]);
        }
    }

    std::vector<void *> owned_;
    gdx_PointNet grid_ = nullptr;
    double start_uv_[2] = {0, 0}, max_dev_ = 0;
    int nu_ = 0, nv_ = 0, density_ = 0;
    gdx_PoleRecord poles_{{GDX_POLES_UNKNOWN, 0, 0, 0}};
};

TEST_F(NurbSpan, CubicOnBicubicSamplesMapOntoTheCurveAndCountFollowsTheTolerance)
{
    const NurbDesc g = Graph();
    gdx_nurb_surf *s = Surface(g);
    gdx_nurb_curve *c = CurveRecord(3, {0, 0, 0, 0, 1, 1, 1, 1}, GraphCubic(), false);
    // Span length about 1.2: 10 tol >= L gives 60 samples; 75 tol >= L or a point
    // tolerance below 0.009 tol gives 90; else 120.
    const struct {
        double tol, point_tol;
        int samples;
    } cases[] = {{0.2, 1e-5, 60}, {0.02, 1e-4, 90}, {1e-3, 1e-5, 120}, {1e-3, 1e-7, 60}};
    for (const auto &k : cases) {
        gdx_Tolerances->MODEL_SPACE_PNT_TOL = k.point_tol;
        Nodes nodes;
        max_dev_ = 0;
        ASSERT_EQ(Span(c, s, 0.0, 1.0, k.tol, nodes), 0);
        EXPECT_EQ(grid_, nullptr) << "the last span frees the grid";
        const auto all = nodes.All();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0]->count, k.samples) << "tol " << k.tol;
        CheckSamples(nodes, g, GraphCubicPoint, 4 * k.point_tol);
        EXPECT_LT(max_dev_, 4 * k.point_tol);
        poles_.side[0] = GDX_POLES_UNKNOWN;
    }
}

TEST_F(NurbSpan, SpansCarryTheirEndToTheNextAndKeepTheGridUntilTheLast)
{
    const NurbDesc g = Graph();
    gdx_nurb_surf *s = Surface(g);
    gdx_nurb_curve *c = CurveRecord(3, {0, 0, 0, 0, 1, 1, 1, 1}, GraphCubic(), false);
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 1e-5;
    Nodes a, b;
    ASSERT_EQ(Span(c, s, 0.0, 0.5, 1e-3, a), 0);
    ASSERT_NE(grid_, nullptr);
    const Vec3 mid = GraphCubicPoint(0.5);
    EXPECT_NEAR(start_uv_[0], mid.x, 3e-5);
    EXPECT_NEAR(start_uv_[1], mid.y, 3e-5);
    ASSERT_EQ(Span(c, s, 0.5, 1.0, 1e-3, b), 0);
    EXPECT_EQ(grid_, nullptr);
    CheckSamples(a, g, GraphCubicPoint, 3e-5);
    CheckSamples(b, g, GraphCubicPoint, 3e-5);
}

TEST_F(NurbSpan, DegenerateSpanIsEmptyAndTheLastOneFreesTheGrid)
{
    gdx_nurb_surf *s = Surface(Graph());
    gdx_nurb_curve *c = CurveRecord(3, {0, 0, 0, 0, 1, 1, 1, 1}, GraphCubic(), false);
    Nodes inner;
    ASSERT_EQ(Span(c, s, 0.5, 0.5 + 1e-7, 1e-3, inner), 0);
    EXPECT_EQ(inner.head, nullptr);
    EXPECT_NE(grid_, nullptr) << "a span before the end keeps the grid";
    Nodes last;
    ASSERT_EQ(Span(c, s, 1.0 - 1e-7, 1.0, 1e-3, last), 0);
    EXPECT_EQ(last.head, nullptr);
    EXPECT_EQ(grid_, nullptr);
}

TEST_F(NurbSpan, GridCountsFollowControlCountsPolygonRatiosAndPoles)
{
    auto flat = [](double lu, double lv) {
        NurbDesc d;
        d.U = d.V = {0, 0, 1, 1};
        d.nu = d.nv = 2;
        d.pts = {{0, 0, 0, 1}, {lu, 0, 0, 1}, {0, lv, 0, 1}, {lu, lv, 0, 1}};
        return d;
    };
    const struct {
        NurbDesc d;
        int u_closed, v_closed;
        int nu, nv, density;
    } cases[] = {
        {flat(200, 1), 0, 0, 30, 10, 1}, // r = 200: nu x 3
        {flat(20, 1), 0, 0, 20, 10, 1},  // r = 20: nu x 2
        {flat(1, 200), 0, 0, 10, 30, 2}, // r = 1/200: nv x 3
        {gpj_nurb_test::Cylinder(), 1, 0, 13, 10, 0},   // 9 and 2 control points, r = 4
        {gpj_nurb_test::Sphere(), 1, 0, 19, 13, 0},     // poles at v-min and v-max: nu x 3/2
    };
    for (const auto &k : cases) {
        gdx_nurb_surf *s = Surface(k.d, k.u_closed, k.v_closed);
        // A short line near the middle of the surface (its model span is what matters
        // little here: the counts are fixed before marching).
        const Vec3 a = gdx_surf_test::RefPoint(k.d, s->u_bounds[0] + 0.3 * (s->u_bounds[1] - s->u_bounds[0]),
                                               s->v_bounds[0] + 0.4 * (s->v_bounds[1] - s->v_bounds[0]));
        gdx_nurb_curve *c = CurveRecord(1, {0, 0, 1, 1}, {{a.x, a.y, a.z, 1}, {a.x, a.y, a.z, 1}}, false);
        Nodes nodes;
        poles_.side[0] = GDX_POLES_UNKNOWN;
        ASSERT_EQ(Span(c, s, 0.0, 1.0, 1e-3, nodes), 0);
        EXPECT_EQ(nu_, k.nu);
        EXPECT_EQ(nv_, k.nv);
        EXPECT_EQ(density_, k.density);
    }
}

TEST_F(NurbSpan, ArcAcrossTheCylinderSeamSplitsOntoBothBounds)
{
    const NurbDesc cyl = gpj_nurb_test::Cylinder();
    gdx_nurb_surf *s = Surface(cyl, 1, 0);
    // The arc at z = 1 from -60 to +60 degrees: its middle control point (2, 0, 1), weight 1/2.
    const double h = std::sqrt(3.0) / 2.0;
    gdx_nurb_curve *c =
        CurveRecord(2, {0, 0, 0, 1, 1, 1}, {{0.5, -h, 1, 1}, {1.0, 0, 0.5, 0.5}, {0.5, h, 1, 1}}, true);
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 1e-5;
    Nodes nodes;
    ASSERT_EQ(Span(c, s, 0.0, 1.0, 1e-3, nodes), 0);
    const auto all = nodes.All();
    ASSERT_EQ(all.size(), 2u);
    for (const gdx_UVPolyNode *n : all)
        for (int i = 0; i < n->count; ++i) {
            EXPECT_GE(n->uv[2 * i], 0.0);
            EXPECT_LE(n->uv[2 * i], 4.0);
            EXPECT_NEAR(n->uv[2 * i + 1], 1.0, 1e-6);
        }
    // The first piece runs up to the seam from below u = 4, the second leaves it at u = 0.
    const gdx_UVPolyNode *a = all[0], *b = all[1];
    EXPECT_EQ(a->uv[2 * (a->count - 1)], 4.0);
    EXPECT_EQ(b->uv[0], 0.0);
    // The crossing carries its own curve parameter: the arc meets the seam (angle 0) half way.
    EXPECT_EQ(a->t[a->count - 1], b->t[0]);
    EXPECT_NEAR(b->t[0], 0.5, 1e-6);
    EXPECT_NEAR(a->xyz[3 * (a->count - 1)], 1.0, 1e-6);
    EXPECT_NEAR(a->xyz[3 * (a->count - 1) + 1], 0.0, 1e-6);
    auto arc = [&](double t) {
        // The rational quadratic in closed form.
        const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * 0.5, b2 = t * t;
        const double w = b0 + b1 + b2;
        return Vec3{(0.5 * b0 + 2 * t * (1 - t) + 0.5 * b2) / w, (-h * b0 + h * b2) / w, 1.0};
    };
    CheckSamples(nodes, cyl, arc, 3e-5);
}

TEST_F(NurbSpan, MeridianThroughTheSpherePoleGivesTwoPiecesMeetingAtThePole)
{
    const NurbDesc sph = gpj_nurb_test::Sphere();
    gdx_nurb_surf *s = Surface(sph, 1, 0);
    // The quarter meridian arc in the plane through the axis and e = (cos 30, sin 30, 0),
    // from latitude 45 degrees on the e side over the north pole to latitude 45 on the
    // other side.
    const double r2 = std::sqrt(0.5), ex = std::cos(kPi / 6), ey = std::sin(kPi / 6);
    const Vec3 p0{r2 * ex, r2 * ey, r2}, p2{-r2 * ex, -r2 * ey, r2};
    gdx_nurb_curve *c = CurveRecord(2, {0, 0, 0, 1, 1, 1},
                                    {{p0.x, p0.y, p0.z, 1}, {0, 0, 1, r2}, {p2.x, p2.y, p2.z, 1}},
                                    true);
    // Middle point (0, 0, 1 / cos 45) with weight cos 45: homogeneous (0, 0, 1, cos 45).
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 1e-5;
    const gdx_TolRecord before = *gdx_Tolerances;
    Nodes nodes;
    ASSERT_EQ(Span(c, s, 0.0, 1.0, 1e-3, nodes), 0);
    EXPECT_EQ(std::memcmp(&before, gdx_Tolerances, sizeof(before)), 0) << "the pole query's raised tolerance is undone";
    EXPECT_EQ(poles_.side[GDX_POLE_V_MIN], 1);
    EXPECT_EQ(poles_.side[GDX_POLE_V_MAX], 1);
    const auto all = nodes.All();
    ASSERT_EQ(all.size(), 2u);
    const gdx_UVPolyNode *a = all[0], *b = all[1];
    EXPECT_EQ(a->uv[2 * (a->count - 1) + 1], 2.0) << "arrives on the north pole side";
    EXPECT_EQ(b->uv[1], 2.0);
    // The parameter along the pole is that of the meridian arrived on and left by: the
    // angles 30 and 210 degrees, u = 1 / 3 and 7 / 3 on the ring (tan of the half angles).
    auto ring_u = [](double angle) {
        // u on [0, 1] covers 0..90 degrees with w = cos 45: tan(a) = 2 w s (1 - s) + ... solved numerically.
        const double w = std::sqrt(0.5);
        double lo = 0, hi = 1;
        for (int k = 0; k < 80; ++k) {
            const double s = 0.5 * (lo + hi);
            const double b0 = (1 - s) * (1 - s), b1 = 2 * s * (1 - s) * w, b2 = s * s;
            const double x = b0 + b1, y = b1 + b2;
            (std::atan2(y, x) < angle ? lo : hi) = s;
        }
        return 0.5 * (lo + hi);
    };
    const double u_in = ring_u(kPi / 6), u_out = 2.0 + ring_u(kPi / 6);
    EXPECT_NEAR(a->uv[2 * (a->count - 1)], u_in, 1e-3);
    EXPECT_NEAR(b->uv[0], u_out, 1e-3);
    auto arc = [&](double t) {
        const double b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t) * r2, b2 = t * t;
        const double w = b0 + b1 + b2;
        return Vec3{(p0.x * b0 + p2.x * b2) / w, (p0.y * b0 + p2.y * b2) / w, (p0.z * b0 + 2 * t * (1 - t) + p2.z * b2) / w};
    };
    CheckSamples(nodes, sph, arc, 3e-5);
}

} // namespace
