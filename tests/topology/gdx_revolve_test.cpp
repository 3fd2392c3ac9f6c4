// Revolve analysis and seam rotation: NURB surfaces built as exact revolutions (and near
// misses), the analytic surfaces, and the turning of a cylinder off the seam of its loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "gcr.h"
#include "topology_support.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;
constexpr double kPi = std::numbers::pi;

Vec3 Add(Vec3 a, Vec3 b, double s = 1.0) { return {a.x + s * b.x, a.y + s * b.y, a.z + s * b.z}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// A tilted frame: the axis through c along a, angle zero along x.
const Vec3 kC{1, -2, 0.5};
const Vec3 kA{1.0 / 3, 2.0 / 3, 2.0 / 3};
const Vec3 kX{2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 0};
const Vec3 kY = Cross(kA, kX);

// The surface swept by the circle of radius r (in quarters: the rational quadratic arc,
// `quarters` of them) at the heights of `rows` (degree 1 or 2 along them). In the frame
// the circle point (px, py) at height h is c + r (px x + ey py y) + h a + shift(h) x; ey
// -1 turns the sense, ey 0.7 makes ellipses, shift bends the axis.
struct Tube {
    double r = 2.0;
    int quarters = 4;
    double ey = 1.0;
    std::vector<double> rows = {0.0, 3.0};
    double bend = 0.0;     // x offset of the circle centre: bend h^2
    bool angle_in_u = false;
};

NurbDesc TubeDesc(const Tube &t)
{
    static const double q[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const double s = std::sqrt(0.5);
    const int na = 2 * t.quarters + 1;
    std::vector<double> A = {0, 0, 0};
    for (int k = 1; k < t.quarters; ++k)
        A.insert(A.end(), {double(k) / t.quarters, double(k) / t.quarters});
    A.insert(A.end(), {1, 1, 1});
    const int nh = static_cast<int>(t.rows.size());
    std::vector<double> H(nh == 2 ? std::vector<double>{0, 0, 1, 1} : std::vector<double>{0, 0, 0, 1, 1, 1});
    NurbDesc d;
    d.rational = true;
    if (t.angle_in_u) {
        d.p = 2, d.q = nh - 1, d.U = A, d.V = H, d.nu = na, d.nv = nh;
    } else {
        d.p = nh - 1, d.q = 2, d.U = H, d.V = A, d.nu = nh, d.nv = na;
    }
    d.pts.resize(static_cast<size_t>(na * nh));
    for (int a = 0; a < na; ++a)
        for (int h = 0; h < nh; ++h) {
            const double w = a % 2 ? s : 1.0;
            const double z = t.rows[h];
            Vec3 p = Add(Add(kC, kX, t.r * q[a][0] + t.bend * z * z), kY, t.r * t.ey * q[a][1]);
            p = Add(p, kA, z);
            const int i = t.angle_in_u ? a : h, j = t.angle_in_u ? h : a;
            d.pts[static_cast<size_t>(i + d.nu * j)] = {w * p.x, w * p.y, w * p.z, w};
        }
    return d;
}

class Revolve : public topology_test::TopologyModel {
protected:
    db_ptr TubeSurf(const Tube &t)
    {
        const bool closed = t.quarters == 4;
        return NurbSurf(TubeDesc(t), nullptr, nullptr, closed && t.angle_in_u, closed && !t.angle_in_u);
    }
    static double AxisDistance(const double p[3], Vec3 c, Vec3 a)
    {
        const Vec3 d{p[0] - c.x, p[1] - c.y, p[2] - c.z};
        const Vec3 perp = Add(d, a, -Dot(d, a));
        return std::sqrt(Dot(perp, perp));
    }
};

TEST_F(Revolve, NurbRevolutionsAreRecognisedWithTheirAxisAndSweep)
{
    struct Row {
        const char *name;
        Tube tube;
        int flag;
        double span;
        double sign; // axis direction against kA
    } rows[] = {
        {"closed along v", {}, 1, 2 * kPi, 1},
        {"closed along u", {.angle_in_u = true}, 0, 2 * kPi, 1},
        {"clockwise", {.ey = -1.0}, 1, 2 * kPi, -1},
        {"three quarters", {.quarters = 3}, 1, 1.5 * kPi, 1},
        {"half, three rows", {.quarters = 2, .rows = {0, 1, 2.5}}, 1, kPi, 1},
        {"quarter along u", {.quarters = 1, .angle_in_u = true}, 0, 0.5 * kPi, 1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const db_ptr surf = TubeSurf(r.tube);
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, surf, &record), 0);
        int is_revolved = 0, flag = -1;
        double axis_pnt[3], axis_dir[3], span = 0;
        gdx_nurb_curve *gen = nullptr;
        ASSERT_EQ(gdx__NurbSurfRevolveParms(0, model_, static_cast<const gdx_nurb_surf *>(record), 1e-6,
                                            &is_revolved, &gen, &flag, axis_pnt, axis_dir, &span),
                  0);
        ASSERT_EQ(is_revolved, 1);
        EXPECT_EQ(flag, r.flag);
        if (r.span == 2 * kPi)
            EXPECT_EQ(span, 2 * kPi);
        else
            EXPECT_NEAR(span, r.span, 1e-9);
        EXPECT_LT(AxisDistance(axis_pnt, kC, kA), 1e-9);
        const Vec3 dir{axis_dir[0], axis_dir[1], axis_dir[2]};
        EXPECT_NEAR(Dot(dir, kA), r.sign, 1e-12);
        // The generatrix is the line at the start of the sweep: radius r from the axis.
        ASSERT_NE(gen, nullptr);
        const double *p0 = gen->ctrl_pts;
        const double first[3] = {p0[0] / p0[3], p0[1] / p0[3], p0[2] / p0[3]};
        EXPECT_NEAR(AxisDistance(first, kC, kA), r.tube.r, 1e-9);
        gdx__FreeEntityRecordTree(0, gen);
    }
}

TEST_F(Revolve, NearMissesAndFlatPatchesAreRefused)
{
    struct Row {
        const char *name;
        Tube tube;
    } rows[] = {
        {"elliptic cylinder", {.ey = 0.7}},
        {"bent tube", {.rows = {0, 1, 2}, .bend = 0.05}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        int is_revolved = -1, flag = 0;
        double axis_pnt[3], axis_dir[3], span = 0, ref[3];
        int in_plane = 0;
        ASSERT_EQ(gdx_SurfaceGetRevolveParms(0, TubeSurf(r.tube), &is_revolved, &span, axis_pnt, axis_dir, &flag,
                                             &in_plane, ref),
                  0);
        EXPECT_EQ(is_revolved, 0);
    }
    NurbDesc flat;
    flat.U = flat.V = {0, 0, 1, 1};
    flat.nu = flat.nv = 2;
    flat.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0.3, 1}};
    int is_revolved = -1, flag = 0, in_plane = 0;
    double axis_pnt[3], axis_dir[3], span = 0, ref[3];
    ASSERT_EQ(gdx_SurfaceGetRevolveParms(0, NurbSurf(flat), &is_revolved, &span, axis_pnt, axis_dir, &flag,
                                         &in_plane, ref),
              0);
    EXPECT_EQ(is_revolved, 0);
    EXPECT_EQ(gdx_SurfaceGetRevolveParms(0, ParmLine(0, 0, 1, 1), &is_revolved, &span, axis_pnt, axis_dir, &flag,
                                         &in_plane, ref),
              GDX_ENTITYNOTSURFACE);
}

TEST_F(Revolve, SurfaceAnalysisGivesTheReferenceDirection)
{
    int is_revolved = 0, flag = -1, in_plane = 0;
    double axis_pnt[3], axis_dir[3], span = 0, ref[3];
    ASSERT_EQ(gdx_SurfaceGetRevolveParms(0, TubeSurf({}), &is_revolved, &span, axis_pnt, axis_dir, &flag, &in_plane,
                                         ref),
              0);
    ASSERT_EQ(is_revolved, 1);
    EXPECT_EQ(in_plane, 1);
    EXPECT_NEAR(Dot({ref[0], ref[1], ref[2]}, kX), 1.0, 1e-9);

    // A revolved surface of a straight generatrix over 270 degrees, and a cylinder.
    const double pnt[3] = {0, 0, 0}, vec[3] = {0, 0, 1};
    const db_ptr gen = Line({1, 0, 0}, {1, 0, 2});
    db_ptr rev = 0;
    ASSERT_EQ(gcr_RevSurf(0, 0, pnt, vec, 0.0, 1.5 * kPi, gen, model_, &rev), 0);
    ASSERT_EQ(gdx_SurfaceGetRevolveParms(0, rev, &is_revolved, &span, axis_pnt, axis_dir, &flag, &in_plane, ref), 0);
    EXPECT_EQ(is_revolved, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(span, 1.5 * kPi, 1e-15);
    EXPECT_EQ(in_plane, 1);
    EXPECT_NEAR(ref[0], 1.0, 1e-12);
    EXPECT_NEAR(ref[1], 0.0, 1e-12);
    const db_ptr cyl = Cylinder(2.0, 1.0);
    ASSERT_EQ(gdx_SurfaceGetRevolveParms(0, OffsetSurf(cyl, 0.5), &is_revolved, &span, axis_pnt, axis_dir, &flag,
                                         &in_plane, ref),
              0);
    EXPECT_EQ(is_revolved, 1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(span, 2 * kPi);
    EXPECT_EQ(axis_dir[2], 1.0);
}

// Ruled, extruded and trimmed surfaces are analysed through their NURB form.
TEST_F(Revolve, SweptAndTrimmedSurfacesAreAnalysedInNurbForm)
{
    int is_revolved = 0, flag = -1, in_plane = 0;
    double axis_pnt[3], axis_dir[3], span = 0, ref[3];
    const double pnt[3] = {0, 0, 0}, vec[3] = {0, 0, 1};
    db_ptr rev = 0;
    ASSERT_EQ(gcr_RevSurf(0, 0, pnt, vec, 0.0, 1.5 * kPi, Line({1, 0, 0}, {2, 0, 2}), model_, &rev), 0);
    // The trimmed piece over a third of the turn.
    ASSERT_EQ(gdx_SurfaceGetRevolveParms(0, RectTrim(rev, 1, 1, 0.0, 1.0, 0.5, 0.5 + kPi / 2), &is_revolved, &span,
                                         axis_pnt, axis_dir, &flag, &in_plane, ref),
              0);
    EXPECT_EQ(is_revolved, 1);
    EXPECT_NEAR(std::fabs(axis_dir[2]) / std::sqrt(Dot({axis_dir[0], axis_dir[1], axis_dir[2]},
                                                        {axis_dir[0], axis_dir[1], axis_dir[2]})),
                1.0, 1e-9);
    EXPECT_NEAR(std::hypot(axis_pnt[0], axis_pnt[1]), 0.0, 1e-9);
    EXPECT_NEAR(span, kPi / 2, 1e-9);
    // An extruded line is no revolution; neither refusal nor error.
    auto *ext = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
    ext->extrude_vec[1] = 1.0;
    ext->v_parm = 2.0;
    ext->gen_curve = Line({0, 0, 0}, {1, 0, 1});
    EXPECT_EQ(gdx_SurfaceGetRevolveParms(0, Store(ext), &is_revolved, &span, axis_pnt, axis_dir, &flag, &in_plane, ref),
              0);
    EXPECT_EQ(is_revolved, 0);
}

TEST_F(Revolve, AngleOfAParameterByEvaluation)
{
    const db_ptr surf = TubeSurf({});
    const double c[3] = {kC.x, kC.y, kC.z}, a[3] = {kA.x, kA.y, kA.z};
    double angle = -1;
    ASSERT_EQ(gdx__RevAnglePointOnCurve(0, 0.25, surf, c, a, 1, &angle), 0);
    EXPECT_NEAR(angle, 0.5 * kPi, 1e-12);
    ASSERT_EQ(gdx__RevAnglePointOnCurve(0, 1.0, surf, c, a, 1, &angle), 0);
    EXPECT_EQ(angle, 0.0);
    ASSERT_EQ(gdx__SurfParmToRevAngle(0, 0.5, surf, c, a, 1, &angle), 0);
    EXPECT_NEAR(angle, kPi, 1e-12);
    ASSERT_EQ(gdx__SurfParmToRevAngle(0, 2.5, Cylinder(1, 1), c, a, 0, &angle), 0);
    EXPECT_EQ(angle, 2.5);
    int near = -1;
    const double on_seam[3] = {0.3, 1.0, 0}, inside[3] = {0.3, 0.5, 0};
    ASSERT_EQ(gdx__ParmNearSurfBound(0, surf, 1, on_seam, &near), 0);
    EXPECT_EQ(near, 1);
    ASSERT_EQ(gdx__ParmNearSurfBound(0, surf, 1, inside, &near), 0);
    EXPECT_EQ(near, 0);
}

// ---- seam rotation on cylinders of radius 2 and height 1 about z ----

class SeamRotation : public Revolve {
protected:
    static constexpr double kR = 2.0;
    // An edge curve along the cylinder from angle t0 to t1 at height z (a polyline of
    // points on the cylinder), or up or down at one angle, with its parameter line.
    db_ptr Edge(db_ptr cyl, double u0, double v0, double u1, double v1)
    {
        std::vector<Vec3> pts;
        const int n = u0 == u1 ? 1 : 48;
        for (int i = 0; i <= n; ++i) {
            const double t = double(i) / n;
            const double u = u0 + t * (u1 - u0), v = v0 + t * (v1 - v0);
            pts.push_back({kR * std::cos(u), kR * std::sin(u), v});
        }
        const db_ptr mod = Polyline(pts);
        const db_ptr parm = ParmLine(u0, v0, u1, v1);
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, mod, 1, &cyl, 1, &parm, 0, model_, &ec), 0);
        return ec;
    }
    // A loop of the angular band [a0, a1] (a1 may pass 2 pi: the loop is cut at the seam).
    db_ptr Band(db_ptr cyl, double a0, double a1)
    {
        const double two_pi = 2 * kPi;
        std::vector<db_ptr> edges;
        if (a1 <= two_pi) {
            edges = {Edge(cyl, a0, 0, a1, 0), Edge(cyl, a1, 0, a1, 1), Edge(cyl, a1, 1, a0, 1),
                     Edge(cyl, a0, 1, a0, 0)};
        } else {
            const double b = a1 - two_pi;
            edges = {Edge(cyl, a0, 0, two_pi, 0), Edge(cyl, 0, 0, b, 0), Edge(cyl, b, 0, b, 1),
                     Edge(cyl, b, 1, 0, 1),       Edge(cyl, two_pi, 1, a0, 1), Edge(cyl, a0, 1, a0, 0)};
        }
        return Loop(edges, std::vector<int>(edges.size(), 1));
    }
    db_ptr Cbs(db_ptr surf, std::vector<db_ptr> loops)
    {
        db_ptr cbs = 0;
        EXPECT_EQ(gcr_CurveBoundedSurf2(0, 0, surf, 0, 1, static_cast<int>(loops.size()), loops.data(), model_,
                                        &cbs),
                  0);
        return cbs;
    }
    db_ptr Surf(db_ptr cbs)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, cbs, &record), 0);
        return static_cast<const gdx_curve_bounded_surf *>(record)->surf;
    }
};

TEST_F(SeamRotation, ResultTable)
{
    struct Row {
        const char *name;
        std::vector<std::array<double, 2>> bands;
        int result;
        int blocked;
    } rows[] = {
        {"seam free", {{0.5, 5.5}}, GDX_CBS_NO_ROTATION, 0},
        {"two separate loops", {{0.5, 1.5}, {3.0, 4.0}}, GDX_CBS_NO_FREE_ANGLE, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const db_ptr cyl = Cylinder(kR, 1.0);
        std::vector<db_ptr> loops;
        for (auto b : r.bands)
            loops.push_back(Band(cyl, b[0], b[1]));
        const db_ptr cbs = Cbs(cyl, loops);
        int result = -1, blocked = -1, crossings = -2;
        ASSERT_EQ(gdx_CBSRotateSurfFromSeam(0, cbs, &result, &blocked, &crossings), 0);
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(blocked, r.blocked);
        EXPECT_EQ(Surf(cbs), cyl);
    }

    // A flat NURB patch is no surface of revolution; a 270-degree revolution has no seam.
    NurbDesc flat;
    flat.U = flat.V = {0, 0, 1, 1};
    flat.nu = flat.nv = 2;
    flat.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    const db_ptr patch = NurbSurf(flat);
    db_ptr loop = Loop(SquareEdges(patch, 0.2, 0.2, 0.8, 0.8), {1, 1, 1, 1});
    int result = -1, blocked = -1, crossings = 0;
    ASSERT_EQ(gdx_CBSRotateSurfFromSeam(0, Cbs(patch, {loop}), &result, &blocked, &crossings), 0);
    EXPECT_EQ(result, GDX_CBS_NOT_REVOLVED);
    EXPECT_EQ(crossings, -1);
    const db_ptr partial = TubeSurf({.quarters = 3});
    loop = Loop(SquareEdges(partial, 0.2, 0.2, 0.8, 0.8), {1, 1, 1, 1});
    ASSERT_EQ(gdx_CBSRotateSurfFromSeam(0, Cbs(partial, {loop}), &result, &blocked, &crossings), 0);
    EXPECT_EQ(result, GDX_CBS_NOT_FULL_TURN);
}

TEST_F(SeamRotation, ALoopAcrossTheSeamTurnsTheCylinderIntoTheGap)
{
    const db_ptr cyl = Cylinder(kR, 1.0);
    const db_ptr loop = Band(cyl, 1.0, 2 * kPi + 0.5);
    const db_ptr cbs = Cbs(cyl, {loop});
    int result = -1, blocked = -1, crossings = -2;
    ASSERT_EQ(gdx_CBSRotateSurfFromSeam(0, cbs, &result, &blocked, &crossings), 0);
    ASSERT_EQ(result, GDX_CBS_ROTATED);
    EXPECT_EQ(blocked, 0);
    EXPECT_EQ(crossings, 0);
    const db_ptr turned = Surf(cbs);
    ASSERT_NE(turned, cyl);
    EXPECT_FALSE(mda_IsValidPtr(cyl));
    // The gap (0.5, 1) has its middle at 0.75: the new surface at (u, v) is the old
    // cylinder's closed form at (u + 0.75, v), densely sampled.
    double worst = 0.0;
    for (int i = 0; i <= 64; ++i)
        for (int j = 0; j <= 8; ++j) {
            const double u = 2 * kPi * i / 64, v = j / 8.0;
            double p[3];
            ASSERT_EQ(gdx_EvalSurfPoint(0, turned, u, v, p), 0);
            const double e[3] = {kR * std::cos(u + 0.75), kR * std::sin(u + 0.75), v};
            worst = std::fmax(worst, std::hypot(p[0] - e[0], p[1] - e[1], p[2] - e[2]));
        }
    EXPECT_LT(worst, 1e-12);
    // Every edge curve now lies on the turned surface and holds no stale parameter curve.
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, loop, &record), 0);
    const auto *cec = static_cast<const gdx_comp_edge_curve *>(record);
    std::vector<db_ptr> edges;
    for (int i = 0; i < cec->num_of_edge_curves; ++i)
        edges.push_back(cec->surf_curves[i].edge_curve);
    ASSERT_EQ(mda_Unlock(0, loop), 0);
    ASSERT_EQ(edges.size(), 6u);
    for (db_ptr ec : edges) {
        ASSERT_EQ(mda_Lock(0, ec, &record), 0);
        const auto *rec = static_cast<const gdx_edge_curve *>(record);
        ASSERT_EQ(rec->num_faces, 1);
        EXPECT_EQ(rec->faces[0].surf, turned);
        EXPECT_EQ(rec->faces[0].parm, MDA_NULL_PTR);
        ASSERT_EQ(mda_Unlock(0, ec), 0);
    }
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);
}

TEST_F(SeamRotation, ReplacingTheSurfaceSwitchesBothUsesOfASeamEdge)
{
    const db_ptr cyl = Cylinder(kR, 1.0);
    const db_ptr other = Cylinder(kR, 1.0);
    const db_ptr loop = Band(cyl, 0.5, 5.5);
    const db_ptr cbs = Cbs(cyl, {loop});
    // A seam edge curve with two uses of the cylinder, listed in the loop record once.
    const db_ptr parms[2] = {ParmLine(0, 0, 0, 1), ParmLine(2 * kPi, 1, 2 * kPi, 0)};
    const db_ptr surfs[2] = {cyl, cyl};
    db_ptr seam = 0;
    ASSERT_EQ(gcr_EdgeCurve2(0, 0, Line({kR, 0, 0}, {kR, 0, 1}), 2, surfs, 2, parms, 0, model_, &seam), 0);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, loop, &record), 0);
    auto *cec = static_cast<gdx_comp_edge_curve *>(record);
    const db_ptr replaced = cec->surf_curves[0].edge_curve;
    ASSERT_EQ(mda_ModifyPtr(loop, seam, &cec->surf_curves[0].edge_curve), 0);
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, loop), 0);
    ASSERT_EQ(gdx_CBSReplaceSurf(0, cbs, cyl, other), 0);
    EXPECT_EQ(Surf(cbs), other);
    ASSERT_EQ(mda_Lock(0, seam, &record), 0);
    const auto *rec = static_cast<const gdx_edge_curve *>(record);
    EXPECT_EQ(rec->faces[0].surf, other);
    EXPECT_EQ(rec->faces[1].surf, other);
    ASSERT_EQ(mda_Unlock(0, seam), 0);
    // Only the edge curve taken out of the loop still names the old surface.
    int count = 0;
    db_ptr *parents = nullptr;
    ASSERT_EQ(mda_GetParents(0, cyl, &count, &parents), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(parents[0], replaced);
    std::free(parents);
}

} // namespace

namespace {

class NurbSeamRotation : public Revolve {
protected:
    // An edge curve along the parameter line (u0, v0) - (u1, v1) of the surface: a
    // polyline of surface points as model curve, the line as parameter curve.
    db_ptr Edge(db_ptr surf, double u0, double v0, double u1, double v1)
    {
        std::vector<Vec3> pts;
        for (int i = 0; i <= 32; ++i) {
            const double t = i / 32.0;
            double p[3];
            EXPECT_EQ(gdx_EvalSurfPoint(0, surf, u0 + t * (u1 - u0), v0 + t * (v1 - v0), p), 0);
            pts.push_back({p[0], p[1], p[2]});
        }
        const db_ptr mod = Polyline(pts);
        const db_ptr parm = ParmLine(u0, v0, u1, v1);
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, mod, 1, &surf, 1, &parm, 0, model_, &ec), 0);
        return ec;
    }
    // The angle of a point about the tube's axis, from the frame's x towards its y.
    static double Angle(const double p[3])
    {
        const Vec3 d{p[0] - kC.x, p[1] - kC.y, p[2] - kC.z};
        return std::atan2(Dot(d, kY), Dot(d, kX));
    }
    // p turned by angle about the tube's axis (Rodrigues).
    static Vec3 Turn(const double p[3], double angle)
    {
        const Vec3 d{p[0] - kC.x, p[1] - kC.y, p[2] - kC.z};
        const Vec3 k = kA;
        const Vec3 kxd = Cross(k, d);
        const double c = std::cos(angle), s = std::sin(angle), kd = Dot(k, d);
        return {kC.x + d.x * c + kxd.x * s + k.x * kd * (1 - c), kC.y + d.y * c + kxd.y * s + k.y * kd * (1 - c),
                kC.z + d.z * c + kxd.z * s + k.z * kd * (1 - c)};
    }
};

TEST_F(NurbSeamRotation, ALoopAcrossTheSeamOfANurbTubeTurnsItIntoTheGap)
{
    const db_ptr tube = TubeSurf({});
    // The band 0.2 <= v <= 1.1 (through the seam at v = 1) between the heights 0.2 and 0.8.
    const std::vector<db_ptr> edges = {Edge(tube, 0.2, 0.2, 0.2, 1.0), Edge(tube, 0.2, 0.0, 0.2, 0.1),
                                       Edge(tube, 0.2, 0.1, 0.8, 0.1), Edge(tube, 0.8, 0.1, 0.8, 0.0),
                                       Edge(tube, 0.8, 1.0, 0.8, 0.2), Edge(tube, 0.8, 0.2, 0.2, 0.2)};
    db_ptr loop = Loop(edges, std::vector<int>(edges.size(), 1));
    db_ptr cbs = 0;
    ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, tube, 0, 1, 1, &loop, model_, &cbs), 0);
    double a[3], b[3];
    ASSERT_EQ(gdx_EvalSurfPoint(0, tube, 0.5, 0.1, a), 0);
    ASSERT_EQ(gdx_EvalSurfPoint(0, tube, 0.5, 0.2, b), 0);
    const double expected = 0.5 * (Angle(a) + Angle(b));
    ASSERT_GT(expected, 0.0);
    std::vector<Vec3> before;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 40; ++j) {
            double p[3];
            ASSERT_EQ(gdx_EvalSurfPoint(0, tube, i / 10.0, j / 40.0, p), 0);
            before.push_back(Turn(p, expected));
        }
    int result = -1, blocked = -1, crossings = -2;
    ASSERT_EQ(gdx_CBSRotateSurfFromSeam(0, cbs, &result, &blocked, &crossings), 0);
    ASSERT_EQ(result, GDX_CBS_ROTATED);
    EXPECT_EQ(blocked, 0);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, cbs, &record), 0);
    const db_ptr turned = static_cast<const gdx_curve_bounded_surf *>(record)->surf;
    ASSERT_EQ(mda_Unlock(0, cbs), 0);
    ASSERT_NE(turned, tube);
    double worst = 0.0;
    size_t k = 0;
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 40; ++j, ++k) {
            double p[3];
            ASSERT_EQ(gdx_EvalSurfPoint(0, turned, i / 10.0, j / 40.0, p), 0);
            worst = std::fmax(worst, std::hypot(p[0] - before[k].x, p[1] - before[k].y, p[2] - before[k].z));
        }
    EXPECT_LT(worst, 1e-9);
    // The new seam lies in the gap: the loop's points all keep away from it.
    double seam[3];
    ASSERT_EQ(gdx_EvalSurfPoint(0, turned, 0.5, 0.0, seam), 0);
    EXPECT_NEAR(Angle(seam), expected, 1e-9);
}

} // namespace
