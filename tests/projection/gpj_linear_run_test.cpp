// gpj_linear_run_test.cpp - the parameter-space trace of linear runs of NURB curves on NURB
// surfaces: vertices, straight pieces, the carried start, the seam of a closed cylinder and
// the pole of a flat disc, checked by mapping the trace back through a reference
// evaluator of the surface and measuring its distance from the model polyline.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "gdx_private.h"
#include "gpj_fit_support.h"
#include "gpj_private.h"

namespace {

using gdx_surf_test::NurbDesc;
using gdx_surf_test::RefPoint;
using gpj_fit_test::Hom;
using gpj_fit_test::RefCurvePoint;
using gpj_fit_test::Vec3;

const double kH = std::sqrt(0.5);
const double kCircle[9][3] = {{1, 0, 1}, {1, 1, kH}, {0, 1, 1}, {-1, 1, kH}, {-1, 0, 1},
                              {-1, -1, kH}, {0, -1, 1}, {1, -1, kH}, {1, 0, 1}};

// The distance of X from the polyline through pts.
double PolylineDistance(const std::vector<Vec3> &pts, const Vec3 &X)
{
    double best = 1e300;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const Vec3 a = pts[i], b = pts[i + 1];
        const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, w[3] = {X.x - a.x, X.y - a.y, X.z - a.z};
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        double t = dd > 0 ? (w[0] * d[0] + w[1] * d[1] + w[2] * d[2]) / dd : 0.0;
        t = std::fmax(0.0, std::fmin(1.0, t));
        best = std::fmin(best, std::hypot(w[0] - t * d[0], w[1] - t * d[1], w[2] - t * d[2]));
    }
    return best;
}

struct RunState {
    gdx_UVPolyNode *list = nullptr;
    gdx_PointNet grid = nullptr;
    double start[2] = {0, 0};
    int nu = 0, nv = 0, density = 0;
    gdx_PoleRecord poles{{-1, -1, -1, -1}};
    double dev = 0.0;
    ~RunState()
    {
        gpj_fit_test::FreeNodes(list);
        if (grid != nullptr)
            gdx__FreePointNet(grid);
    }
    std::vector<const gdx_UVPolyNode *> Nodes() const
    {
        std::vector<const gdx_UVPolyNode *> out;
        for (const gdx_UVPolyNode *n = list; n != nullptr; n = n->next)
            out.push_back(n);
        return out;
    }
};

class LinearRun : public gpj_fit_test::FitModel {
protected:
    int Project(RunState &r, const gdx_nurb_curve *c, const gdx_nurb_surf *s, double t0, double t1)
    {
        return gdx__ProjectLinearRunToNurbSurf(0, model_, c, s, t0, t1, &r.list, &r.dev, &r.grid, r.start, &r.nu,
                                               &r.nv, &r.density, &r.poles);
    }
    // A degree-1 curve through the points, parameters 0 ... n - 1.
    gdx_nurb_curve *Polyline(const std::vector<Vec3> &pts)
    {
        std::vector<double> knots = {0};
        std::vector<Hom> h;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            knots.push_back(double(i));
            h.push_back({pts[i].x, pts[i].y, pts[i].z, 1});
        }
        knots.push_back(double(pts.size() - 1));
        return CurveRec(1, knots, h);
    }
    // The unit cylinder about z over u in [0, 4] (closed, the seam at +x) and v in [0, 1].
    NurbDesc CylinderDesc()
    {
        NurbDesc d;
        d.p = 2, d.q = 1, d.U = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, d.V = {0, 0, 1, 1};
        d.nu = 9, d.nv = 2, d.rational = true;
        for (int j = 0; j < 2; ++j)
            for (const auto &c : kCircle)
                d.pts.push_back({c[0] * c[2], c[1] * c[2], j * c[2], c[2]});
        return d;
    }
    // The flat disc of radius 2 in z = 0: u around (closed), v the radius / 2, a pole at v = 0.
    NurbDesc DiscDesc()
    {
        NurbDesc d;
        d.p = 2, d.q = 1, d.U = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, d.V = {0, 0, 1, 1};
        d.nu = 9, d.nv = 2, d.rational = true;
        for (int j = 0; j < 2; ++j)
            for (const auto &c : kCircle)
                d.pts.push_back({2 * j * c[0] * c[2], 2 * j * c[1] * c[2], 0, c[2]});
        return d;
    }
    gdx_nurb_surf *Rec(const NurbDesc &d, int u_closed)
    {
        gdx_nurb_surf *rec = NurbRecord(d);
        rec->u_closed = static_cast<char>(u_closed);
        records_.push_back(rec);
        return rec;
    }
    // Every node's trace, sampled densely in uv and mapped through the reference surface,
    // stays within limit of the model polyline; every node lies in the parameter range.
    static void ExpectTraceNear(const RunState &r, const NurbDesc &d, const gdx_nurb_surf *s, const std::vector<Vec3> &model,
                                double limit)
    {
        for (const gdx_UVPolyNode *n : r.Nodes()) {
            ASSERT_GE(n->count, 2);
            EXPECT_EQ(n->t, nullptr);
            for (int j = 0; j < n->count; ++j) {
                EXPECT_GE(n->uv[2 * j], s->u_bounds[0]);
                EXPECT_LE(n->uv[2 * j], s->u_bounds[1]);
                EXPECT_GE(n->uv[2 * j + 1], s->v_bounds[0]);
                EXPECT_LE(n->uv[2 * j + 1], s->v_bounds[1]);
            }
            for (int j = 0; j + 1 < n->count; ++j)
                for (int k = 0; k <= 50; ++k) {
                    const double a = k / 50.0;
                    const double u = (1 - a) * n->uv[2 * j] + a * n->uv[2 * j + 2];
                    const double v = (1 - a) * n->uv[2 * j + 1] + a * n->uv[2 * j + 3];
                    EXPECT_LE(PolylineDistance(model, RefPoint(d, u, v)), limit) << u << " " << v;
                }
        }
    }
    double Tol() const { return gdx_Tolerances->MODEL_SPACE_PNT_TOL; }
};

TEST_F(LinearRun, CubicRunIsTracedThroughItsKnotPoints)
{
    // Three distinct knots in the run: three vertices, not in a line, so one polyline node
    // of exactly those points (the patch S(u, v) = (2u, v, 0) inverted in closed form).
    gdx_nurb_curve *c = CurveRec(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                                 {{0.2, 0.1, 0, 1}, {0.6, 0.9, 0, 1}, {1.0, 0.9, 0, 1}, {1.4, 0.1, 0, 1}, {1.8, 0.5, 0, 1}});
    RunState r;
    ASSERT_EQ(Project(r, c, FlatPatch(), 0.0, 1.0), 0);
    const auto nodes = r.Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(nodes[0]->count, 3);
    const double ts[3] = {0.0, 0.5, 1.0};
    for (int j = 0; j < 3; ++j) {
        const Vec3 p = RefCurvePoint(c, ts[j]);
        EXPECT_NEAR(nodes[0]->uv[2 * j], p.x / 2, 1e-9);
        EXPECT_NEAR(nodes[0]->uv[2 * j + 1], p.y, 1e-9);
    }
    EXPECT_LT(r.dev, 1e-9);
    EXPECT_NE(r.grid, nullptr);
    EXPECT_EQ(r.poles.side[0], 0);
}

TEST_F(LinearRun, CollinearVerticesGiveOneStraightPieceAndCarryTheStart)
{
    const std::vector<Vec3> pts = {{0.2, 0.1, 0}, {0.6, 0.3, 0}, {1.0, 0.5, 0}, {1.4, 0.7, 0}, {1.8, 0.9, 0}};
    gdx_nurb_curve *c = Polyline(pts);
    gdx_nurb_surf *s = FlatPatch();
    RunState r;
    // Two runs of one curve with the carried state: the second starts where the first ended.
    ASSERT_EQ(Project(r, c, s, 0.0, 2.0), 0);
    EXPECT_NEAR(r.start[0], 0.5, 1e-9);
    EXPECT_NEAR(r.start[1], 0.5, 1e-9);
    ASSERT_NE(r.grid, nullptr);
    ASSERT_EQ(Project(r, c, s, 2.0, 4.0), 0);
    const auto nodes = r.Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    const double expected[2][4] = {{0.1, 0.1, 0.5, 0.5}, {0.5, 0.5, 0.9, 0.9}};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(nodes[static_cast<std::size_t>(i)]->count, 2);
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(nodes[static_cast<std::size_t>(i)]->uv[j], expected[i][j], 1e-9) << i << " " << j;
    }
}

TEST_F(LinearRun, PolygonAcrossTheSeamOfAClosedCylinderIsSplitThere)
{
    // Nine vertices on the unit circle at height 0.5, from 300 to 420 degrees.
    std::vector<Vec3> pts;
    for (int i = 0; i <= 8; ++i) {
        const double a = (300.0 + 15.0 * i) * M_PI / 180.0;
        pts.push_back({std::cos(a), std::sin(a), 0.5});
    }
    const NurbDesc d = CylinderDesc();
    gdx_nurb_surf *s = Rec(d, 1);
    RunState r;
    ASSERT_EQ(Project(r, Polyline(pts), s, 0.0, 8.0), 0);
    const auto nodes = r.Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_EQ(nodes[0]->count, 2);
    ASSERT_EQ(nodes[1]->count, 2);
    EXPECT_EQ(nodes[0]->uv[2], 4.0); // ends on the high bound
    EXPECT_EQ(nodes[1]->uv[0], 0.0); // goes on from the low bound
    for (const gdx_UVPolyNode *n : nodes)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(n->uv[2 * j + 1], 0.5, 1e-9);
    // The chords of 15 degrees lie within their sagitta of the arc that the trace follows.
    const double sagitta = 1.0 - std::cos(7.5 * M_PI / 180.0);
    ExpectTraceNear(r, d, s, pts, sagitta + Tol());
    EXPECT_LT(r.dev, sagitta);
}

TEST_F(LinearRun, RunThroughThePoleOfADiscIsCutAtThePole)
{
    // A line through the centre of the disc, with vertices close to it on either side.
    const std::vector<Vec3> pts = {{-1.6, 0, 0}, {-0.1, 0, 0}, {0.1, 0, 0}, {1.6, 0, 0}};
    const NurbDesc d = DiscDesc();
    gdx_nurb_surf *s = Rec(d, 1);
    RunState r;
    ASSERT_EQ(Project(r, Polyline(pts), s, 0.0, 3.0), 0);
    EXPECT_EQ(r.poles.side[GDX_POLE_V_MIN], 1);
    const auto nodes = r.Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    // The first piece arrives at the pole, the second leaves it.
    EXPECT_EQ(nodes[0]->uv[2 * nodes[0]->count - 1], 0.0);
    EXPECT_EQ(nodes[1]->uv[1], 0.0);
    ExpectTraceNear(r, d, s, pts, Tol());
    // The pieces begin and end at the model line's ends.
    const Vec3 a = RefPoint(d, nodes[0]->uv[0], nodes[0]->uv[1]);
    const Vec3 b = RefPoint(d, nodes[1]->uv[2 * nodes[1]->count - 2], nodes[1]->uv[2 * nodes[1]->count - 1]);
    EXPECT_LT(gpj_fit_test::Gap(a, pts.front()), Tol());
    EXPECT_LT(gpj_fit_test::Gap(b, pts.back()), Tol());
}

TEST_F(LinearRun, OppositeJumpsOfConsecutiveVerticesAreBadData)
{
    // Vertices high above the patch S(u, v) = (2u, v, 0): the second jumps across u, the
    // third across v.
    const std::vector<Vec3> pts = {{0.2, 0.5, 0}, {1.8, 0.5, 5}, {1.8, 0.0, 10}};
    RunState r;
    const mpm_MsgCode last = gdx_curve_test::LastCode();
    EXPECT_EQ(Project(r, Polyline(pts), FlatPatch(), 0.0, 2.0), GDX_BADDATA);
    EXPECT_EQ(gdx_curve_test::LastCode(), last); // returned, not issued
    EXPECT_EQ(r.list, nullptr);
}

TEST_F(LinearRun, ClosedPolygonAroundTheCylinderGivesAClosedLoop)
{
    // Twelve chords around the unit circle at height 0.5, starting and ending on the seam.
    std::vector<Vec3> pts;
    for (int i = 0; i <= 12; ++i) {
        const double a = 30.0 * i * M_PI / 180.0;
        pts.push_back({i == 12 ? 1.0 : std::cos(a), i == 12 ? 0.0 : std::sin(a), 0.5});
    }
    const NurbDesc d = CylinderDesc();
    gdx_nurb_surf *s = Rec(d, 1);
    RunState r;
    ASSERT_EQ(Project(r, Polyline(pts), s, 0.0, 12.0), 0);
    const auto nodes = r.Nodes();
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(nodes[0]->count, 2);
    // Once around: from the low bound to the high bound at the same height.
    EXPECT_EQ(nodes[0]->uv[0], 0.0);
    EXPECT_EQ(nodes[0]->uv[2], 4.0);
    EXPECT_NEAR(nodes[0]->uv[1], 0.5, 1e-9);
    EXPECT_NEAR(nodes[0]->uv[3], 0.5, 1e-9);
    ExpectTraceNear(r, d, s, pts, 1.0 - std::cos(15.0 * M_PI / 180.0) + Tol());
}

TEST_F(LinearRun, ZigzagAcrossTheSeamIsCutOnTheSeam)
{
    // Vertices every 20 degrees from 300 to 420, alternating in height: not straight in
    // parameter space, so a polyline, cut where it crosses u = 0.
    std::vector<Vec3> pts;
    for (int i = 0; i <= 6; ++i) {
        const double a = (300.0 + 20.0 * i) * M_PI / 180.0;
        pts.push_back({std::cos(a), std::sin(a), i % 2 ? 0.7 : 0.3});
    }
    const NurbDesc d = CylinderDesc();
    gdx_nurb_surf *s = Rec(d, 1);
    RunState r;
    ASSERT_EQ(Project(r, Polyline(pts), s, 0.0, 6.0), 0);
    const auto nodes = r.Nodes();
    ASSERT_EQ(nodes.size(), 2u);
    const gdx_UVPolyNode *a = nodes[0], *b = nodes[1];
    EXPECT_EQ(a->uv[2 * a->count - 2], 4.0);
    EXPECT_EQ(b->uv[0], 0.0);
    // The crossing, next to the vertex at 360 degrees, ends one node and starts the next at
    // the same height; every vertex is kept.
    EXPECT_EQ(a->uv[2 * a->count - 1], b->uv[1]);
    EXPECT_NEAR(b->uv[1], 0.7, 0.01);
    EXPECT_GE(a->count + b->count, 8);
    // The helix pieces of the trace stay within the sagitta of the 20-degree chords.
    ExpectTraceNear(r, d, s, pts, 1.0 - std::cos(10.0 * M_PI / 180.0) + Tol());
}

TEST_F(LinearRun, EvaluationOutsideTheCurveIsReported)
{
    gdx_nurb_curve *c = Polyline({{0.2, 0.1, 0}, {1.8, 0.9, 0}});
    RunState r;
    EXPECT_NE(Project(r, c, FlatPatch(), 0.0, 5.0), 0);
    EXPECT_EQ(r.list, nullptr);
}

TEST_F(LinearRun, ModelVectorsMapToParameterDirections)
{
    const NurbDesc d = DiscDesc();
    gdx_nurb_surf *disc = Rec(d, 1);
    double out[2] = {-1, -1};
    // At a regular point a tangent vector V maps to (du, dv) with S(uv + h (du, dv)) - S(uv)
    // = h V to first order (central difference).
    const double V[3] = {0.3, 1.1, 0.0}, u = 0.7, v = 0.6, h = 1e-6;
    ASSERT_EQ(gdx__ModelVecToParmDir(0, disc, u, v, V, out), 0);
    const Vec3 a = RefPoint(d, u - h * out[0], v - h * out[1]), b = RefPoint(d, u + h * out[0], v + h * out[1]);
    EXPECT_NEAR((b.x - a.x) / (2 * h), V[0], 1e-6);
    EXPECT_NEAR((b.y - a.y) / (2 * h), V[1], 1e-6);
    // At the pole Su vanishes: the direction runs along v alone, Sv = 2 (1, 0, 0) at u = 0.
    const double X[3] = {1.0, 0.0, 0.0};
    ASSERT_EQ(gdx__ModelVecToParmDir(0, disc, 0.0, 0.0, X, out), 0);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_NEAR(out[1], 0.5, 1e-12);
    // A surface collapsed to a point has no direction: SINGULAREQS, unissued, and the zero
    // direction written.
    NurbDesc p = d;
    for (Hom &c : p.pts)
        c = {c.w, 2 * c.w, 3 * c.w, c.w};
    gdx_nurb_surf *point = Rec(p, 0);
    out[0] = out[1] = 7.0;
    const mpm_MsgCode last = gdx_curve_test::LastCode();
    EXPECT_EQ(gdx__ModelVecToParmDir(0, point, 1.0, 0.5, X, out), GDX_SINGULAREQS);
    EXPECT_EQ(gdx_curve_test::LastCode(), last);
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(out[1], 0.0);
}

TEST_F(LinearRun, DensifiedSamplesAtAPoleCountInTheDeviation)
{
    // The line y = 0 at height 0.3 over the disc, x = -1 + 2t, with its samples' feet; at
    // t = 0.5 it passes over the pole, where the samples arrive at u = 2 and leave at u = 4.
    // The knot span [0.4, 0.6] of the chord parameters lies between the two pole samples
    // and is filled with two samples over the pole, found at the pole from a start on it;
    // their distance 0.3 is the deviation.
    const NurbDesc d = DiscDesc();
    gdx_nurb_surf *disc = Rec(d, 1);
    gdx_nurb_curve *line = CurveRec(1, {0, 0, 1, 1}, {{-1, 0, 0.3, 1}, {1, 0, 0.3, 1}});
    std::vector<std::array<double, 3>> rows; // t, u, v
    for (int i = 0; i <= 9; ++i)
        rows.push_back({0.05 * i, 2.0, (1.0 - 0.1 * i) / 2});
    rows.push_back({0.5, 2.0, 0.0});
    rows.push_back({0.5, 4.0, 0.0});
    for (int i = 11; i <= 20; ++i)
        rows.push_back({0.05 * i, 4.0, (0.1 * i - 1.0) / 2});
    gdx_UVPolyNode *node = gpj_fit_test::SampleNode(static_cast<int>(rows.size()), [&](int i, double *uv, double *t, double *xyz) {
        const auto &r = rows[static_cast<std::size_t>(i)];
        *t = r[0], uv[0] = r[1], uv[1] = r[2];
        xyz[0] = -1 + 2 * r[0], xyz[1] = 0.0, xyz[2] = 0.0;
    });
    const std::vector<double> knots = {0, 0, 0, 0.1, 0.4, 0.6, 0.9, 1, 1, 1};
    double dev = 0.0;
    const gdx_TolRecord before = *gdx_Tolerances; // raised for the pole query only
    ASSERT_EQ(gdx__DensifyProjSamples(0, line, disc, node, knots.data(), 2, 7, &dev), 0);
    EXPECT_EQ(std::memcmp(&before, gdx_Tolerances, sizeof before), 0);
    ASSERT_EQ(node->count, 24);
    for (int i : {11, 12}) {
        EXPECT_EQ(node->t[i], 0.5);
        const Vec3 p = RefPoint(d, node->uv[2 * i], node->uv[2 * i + 1]);
        EXPECT_LT(std::hypot(p.x, p.y, p.z), Tol()) << i;
    }
    EXPECT_NEAR(dev, 0.3, Tol());
    gpj_fit_test::FreeNodes(node);
}

TEST_F(LinearRun, MoreThanFiveBreaksAreBadDataAndTheTolerancesStay)
{
    // Back and forth through the pole of the disc: every chord passes it, each passage
    // cuts the trace once more.
    std::vector<Vec3> pts = {{-1.6, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        pts.push_back({-0.1, 0, 0});
        pts.push_back({0.1, 0, 0});
    }
    pts.push_back({1.6, 0, 0});
    const gdx_TolRecord before = *gdx_Tolerances;
    RunState r;
    EXPECT_EQ(Project(r, Polyline(pts), Rec(DiscDesc(), 1), 0.0, double(pts.size() - 1)), GDX_BADDATA);
    EXPECT_EQ(r.list, nullptr);
    EXPECT_EQ(std::memcmp(&before, gdx_Tolerances, sizeof before), 0);
    // Two passages are within the limit (the piece between them shrinks to the pole).
    RunState ok;
    const std::vector<Vec3> twice = {{-1.6, 0, 0}, {-0.1, 0, 0}, {0.1, 0, 0}, {-0.1, 0.0, 0}, {-1.5, 0.0, 0}};
    ASSERT_EQ(Project(ok, Polyline(twice), Rec(DiscDesc(), 1), 0.0, 4.0), 0);
    EXPECT_EQ(ok.Nodes().size(), 2u);
    EXPECT_EQ(std::memcmp(&before, gdx_Tolerances, sizeof before), 0);
}

} // namespace
