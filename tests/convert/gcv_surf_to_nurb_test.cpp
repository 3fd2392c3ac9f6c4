// Tests of the NURB forms of surfaces: the analytic surfaces against their implicit
// equations and their native points at the quarter turns, the swept surfaces against the
// native surfaces they came from, the trimmed piece, and the refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "gcv_surf_support.h"
#include "gpj.h"

namespace {

using namespace gcv_surf_test;
using ToNurbTest = SurfConvertTest;

constexpr double kW = 0.7071067811865476;

// One analytic surface: how to make it, its NURB layout, its implicit distance, and its
// native normalised parameters at NURB parameters where the two must agree exactly.
struct AnalyticCase {
    const char *name;
    std::function<db_ptr(ToNurbTest &)> make;
    int form, nu, nv, u_closed, v_closed;
    std::function<double(Vec3)> distance;
    std::vector<std::array<double, 4>> matches; // NURB (u, v) -> native normalised (u, v)
};
void PrintTo(const AnalyticCase &c, std::ostream *os) { *os << c.name; }
class AnalyticToNurbTest : public ToNurbTest, public testing::WithParamInterface<AnalyticCase> {};

// Quarter turns of a circle direction: NURB knot k / 4 is the angle k pi / 2.
std::vector<std::array<double, 4>> QuarterTurns(std::initializer_list<std::array<double, 2>> other, bool circle_u = true)
{
    std::vector<std::array<double, 4>> m;
    for (auto [nurb, native] : other)
        for (int k = 0; k <= 4; ++k)
            m.push_back(circle_u ? std::array<double, 4>{k / 4.0, nurb, k / 4.0, native}
                                 : std::array<double, 4>{nurb, k / 4.0, native, k / 4.0});
    return m;
}

TEST_P(AnalyticToNurbTest, NetLiesOnTheSurfaceAndMeetsItsNativePoints)
{
    const AnalyticCase &c = GetParam();
    const db_ptr native = c.make(*this);
    // The smallest of the records: header, placement and the first size.
    std::vector<unsigned char> before(sizeof(gdx_sphere));
    void *raw = nullptr;
    ASSERT_EQ(mda_Lock(0, native, &raw), 0);
    std::memcpy(before.data(), raw, sizeof(gdx_sphere));
    mda_Unlock(0, native);
    const db_ptr nurb = Convert(native);
    ASSERT_NE(nurb, MDA_NULL_PTR);
    const gdx_nurb_surf *rec = Surf(nurb);
    EXPECT_EQ(rec->type, c.form);
    EXPECT_EQ(rec->num_of_u_ctrl_pts, c.nu);
    EXPECT_EQ(rec->num_of_v_ctrl_pts, c.nv);
    EXPECT_EQ(rec->u_closed, c.u_closed);
    EXPECT_EQ(rec->v_closed, c.v_closed);
    EXPECT_EQ(rec->rational, c.form == GDX_NSURF_PLANE ? 0 : 1);
    EXPECT_EQ((std::vector<double>{rec->u_bounds[0], rec->u_bounds[1], rec->v_bounds[0], rec->v_bounds[1]}),
              (std::vector<double>{0, 1, 0, 1}));
    db_ptr origin = MDA_NULL_PTR;
    ASSERT_EQ(mda_GetOrigPtr(0, nurb, &origin), 0);
    EXPECT_EQ(origin, native);
    // Dense samples of the net's own rational surface lie on the analytic surface.
    const NurbDesc d = Desc(rec);
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j)
            worst = std::max(worst, c.distance(RefPoint(d, i / 40.0, j / 40.0)));
    EXPECT_LT(worst, 1e-12);
    // Where the parameters must agree, the points coincide with the native ones.
    for (const auto &m : c.matches)
        EXPECT_LT(Len(Sub(RefPoint(d, m[0], m[1]), S(native, m[2], m[3]))), 1e-12)
            << m[0] << " " << m[1];
    ASSERT_EQ(mda_Lock(0, native, &raw), 0);
    EXPECT_EQ(std::memcmp(before.data(), raw, sizeof(gdx_sphere)), 0);
    mda_Unlock(0, native);
}

const double kConeAngle = 0.3;
INSTANTIATE_TEST_SUITE_P(
    Types, AnalyticToNurbTest,
    testing::Values(
        AnalyticCase{"plane",
                     [](ToNurbTest &t) { return t.MakeAnalytic(GDX_PLANE, 3, 2, 0); },
                     GDX_NSURF_PLANE, 2, 2, 0, 0,
                     [](Vec3 p) {
                         const Local l = ToLocal(p);
                         return std::max({std::fabs(l.h), -l.x, l.x - 3, -l.y, l.y - 2, 0.0});
                     },
                     {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}, {0.5, 0.25, 0.5, 0.25}}},
        AnalyticCase{"cylinder",
                     [](ToNurbTest &t) { return t.MakeAnalytic(GDX_CYLINDER, 2, 5, 0); },
                     GDX_NSURF_CYLINDER, 9, 2, 1, 0,
                     [](Vec3 p) {
                         const Local l = ToLocal(p);
                         return std::max({std::fabs(l.rho() - 2), -l.h, l.h - 5, 0.0});
                     },
                     QuarterTurns({{0, 0}, {1, 1}, {0.3, 0.3}})},
        AnalyticCase{"cone",
                     [](ToNurbTest &t) {
                         return t.MakeAnalytic(GDX_CONE, 1.5, 4, kConeAngle);
                     },
                     GDX_NSURF_CONE, 9, 2, 1, 0,
                     [](Vec3 p) {
                         const Local l = ToLocal(p);
                         const double r = 1.5 + l.h * std::tan(kConeAngle);
                         return std::max({std::fabs(l.rho() - r) * std::cos(kConeAngle), -l.h, l.h - 4, 0.0});
                     },
                     QuarterTurns({{0, 0}, {1, 1}})},
        AnalyticCase{"cone_from_its_apex",
                     [](ToNurbTest &t) {
                         return t.MakeAnalytic(GDX_CONE, 0.0, 3, kConeAngle);
                     },
                     GDX_NSURF_CONE, 9, 2, 1, 0,
                     [](Vec3 p) {
                         const Local l = ToLocal(p);
                         return std::max({std::fabs(l.rho() - l.h * std::tan(kConeAngle)), -l.h, l.h - 3, 0.0});
                     },
                     QuarterTurns({{1, 1}})},
        AnalyticCase{"sphere",
                     [](ToNurbTest &t) { return t.MakeAnalytic(GDX_SPHERE, 2.5, 0, 0); },
                     GDX_NSURF_SPHERE, 9, 5, 1, 0,
                     [](Vec3 p) { return std::fabs(Len(Sub(p, kC)) - 2.5); },
                     QuarterTurns({{0, 0}, {0.5, 0.5}, {1, 1}})},
        AnalyticCase{"torus",
                     [](ToNurbTest &t) { return t.MakeAnalytic(GDX_TORUS, 4, 1.5, 0); },
                     GDX_NSURF_TORUS, 9, 9, 1, 1,
                     [](Vec3 p) {
                         const Local l = ToLocal(p);
                         return std::fabs(std::hypot(l.rho() - 4, l.h) - 1.5);
                     },
                     // u the meridian, v around the axis: both quarter turns agree.
                     [] {
                         auto m = QuarterTurns({{0, 0}, {0.25, 0.25}, {0.5, 0.5}});
                         const auto n = QuarterTurns({{0.75, 0.75}}, false);
                         m.insert(m.end(), n.begin(), n.end());
                         return m;
                     }()}),
    [](const testing::TestParamInfo<AnalyticCase> &i) { return std::string(i.param.name); });

TEST_F(ToNurbTest, CircleNetCarriesTheCornerWeights)
{
    const double c[3] = {1, 2, 3}, n[3] = {0, 0, 1}, e[3] = {0, 1, 0};
    double pts[9][4];
    EXPECT_EQ(gdx__NurbCircleCtrlPts(c, n, e, 2.0, pts), 0);
    // Counter-clockwise about n from c + 2 e: the second point is the corner c + 2 e + 2 (n x e).
    const double expect[9][2] = {{0, 2}, {-2, 2}, {-2, 0}, {-2, -2}, {0, -2}, {2, -2}, {2, 0}, {2, 2}, {0, 2}};
    for (int k = 0; k < 9; ++k) {
        const double w = k % 2 ? kW : 1.0;
        EXPECT_EQ(pts[k][3], w) << k;
        EXPECT_NEAR(pts[k][0] / w, 1 + expect[k][0], 1e-15) << k;
        EXPECT_NEAR(pts[k][1] / w, 2 + expect[k][1], 1e-15) << k;
        EXPECT_NEAR(pts[k][2] / w, 3, 1e-15) << k;
    }
    // A zero radius: nine copies of the centre with the circle's weights.
    EXPECT_EQ(gdx__NurbCircleCtrlPts(c, n, e, 0.0, pts), 0);
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ((std::vector<double>{pts[k][0], pts[k][1], pts[k][2]}),
                  (std::vector<double>{c[0] * pts[k][3], c[1] * pts[k][3], c[2] * pts[k][3]}));
}

TEST_F(ToNurbTest, SphereRowsCarryThePoleAndMeridianWeights)
{
    auto *r = Analytic<gdx_sphere>(GDX_SPHERE);
    r->radius = 1.0;
    const gdx_nurb_surf *rec = Surf(Convert(Store(r)));
    for (int k = 0; k < 9; ++k) {
        const double w = k % 2 ? kW : 1.0;
        EXPECT_EQ(rec->ctrl_pts[0][4 * k + 3], w);
        EXPECT_NEAR(rec->ctrl_pts[1][4 * k + 3], w * kW, 1e-16);
        const double *P = rec->ctrl_pts[0] + 4 * k;
        EXPECT_LT(Len(Sub({P[0] / P[3], P[1] / P[3], P[2] / P[3]}, Sub(kC, kAxis))), 1e-15);
    }
}

// Extruded surfaces: the NURB form is the native surface point for point.
TEST_F(ToNurbTest, ExtrusionMatchesTheNativeSurfaceAndItsLength)
{
    const db_ptr nurb_gen = Nurb(2, {0, 0, 0, 0.4, 1, 1, 1}, {{0, 0, 0, 1}, {2, 2, 0, 2}, {2, -1, 0.5, 1}, {3, 0, 0, 1}},
                                 true);
    const db_ptr arc_gen = Arc(1, 1, 0.5, 2, 0.3, 2.5);
    for (db_ptr gen : {nurb_gen, arc_gen})
        for (double v_parm : {3.0, -1.0}) {
            auto *r = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
            const double e[3] = {0, 0, 1};
            std::memcpy(r->extrude_vec, e, sizeof e);
            r->gen_curve = gen;
            r->v_parm = v_parm;
            const db_ptr ext = Store(r);
            const db_ptr nurb = Convert(ext);
            const gdx_nurb_surf *rec = Surf(nurb);
            EXPECT_EQ(rec->type, GDX_NSURF_EXTRUDED);
            // The second row lies v_parm above the first (the vector itself when unbounded).
            const double lift = v_parm > 0 ? v_parm : 1.0;
            for (int i = 0; i < rec->num_of_u_ctrl_pts; ++i) {
                const double *a = rec->ctrl_pts[0] + 4 * i, *b = rec->ctrl_pts[1] + 4 * i;
                EXPECT_NEAR(b[2] / b[3] - a[2] / a[3], lift, 1e-14);
            }
            const NurbDesc d = Desc(rec);
            gdx_CurveRange range;
            ASSERT_EQ(gdx_GetCurveRange(0, gen, range), 0);
            double worst = 0.0;
            for (int i = 0; i <= 30; ++i)
                for (int j = 0; j <= 6; ++j) {
                    const double s = i / 30.0, t = j / 6.0;
                    const Vec3 q = RefPoint(d, rec->u_bounds[0] + s * (rec->u_bounds[1] - rec->u_bounds[0]), t);
                    const Vec3 down = Sub(q, {0, 0, lift * t});
                    if (gen == nurb_gen) {
                        // The NURB generatrix keeps its parameter.
                        worst = std::max(worst, Len(Sub(down, Eval(0, gen, range[0] + s * (range[1] - range[0]), 0)[0])));
                    } else {
                        // The arc's NURB form has parameters of its own: on the circle, inside the arc.
                        const double a = std::atan2(down.y - 1, down.x - 1);
                        worst = std::max({worst, std::fabs(std::hypot(down.x - 1, down.y - 1) - 2),
                                          std::fabs(down.z - 0.5), std::max(0.0, 0.3 - a), std::max(0.0, a - 2.5)});
                    }
                }
            EXPECT_LT(worst, 1e-12) << v_parm;
        }
}

// Revolved surfaces: each NURB point is the generatrix point turned by an angle inside
// the native range, for either order of the angles.
TEST_F(ToNurbTest, RevolutionTurnsTheGeneratrixWithinItsAngles)
{
    const db_ptr gen = Nurb(2, {0, 0, 0, 1, 1, 1}, {{3, 0, 1, 1}, {2 * 4, 0, 2 * 2, 2}, {3.5, 0, 3, 1}}, true);
    for (auto [a0, a1] : {std::pair{0.5, 2.0}, std::pair{2.0, 0.5}, std::pair{0.0, 2 * kPi}}) {
        auto *r = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
        const double p[3] = {0, 0, 0}, a[3] = {0, 0, 2};
        std::memcpy(r->revolve_pnt, p, sizeof p);
        std::memcpy(r->revolve_vec, a, sizeof a);
        r->start_angle = a0;
        r->end_angle = a1;
        r->gen_curve = gen;
        const db_ptr rev = Store(r);
        const gdx_nurb_surf *rec = Surf(Convert(rev));
        EXPECT_EQ(rec->type, GDX_NSURF_REVOLVED);
        EXPECT_EQ(rec->v_closed, a1 - a0 == 2 * kPi ? 1 : 0);
        const NurbDesc d = Desc(rec);
        const double lo = std::min(a0, a1), hi = std::max(a0, a1);
        double worst = 0.0;
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                const double u = i / 20.0;
                const Vec3 q = RefPoint(d, u, j / 20.0);
                double angle = std::atan2(q.y, q.x);
                while (angle < lo - 1e-9)
                    angle += 2 * kPi;
                EXPECT_LE(angle, hi + 1e-9);
                worst = std::max(worst, Len(Sub(q, S(rev, u, std::min(angle, hi), 0))));
            }
        EXPECT_LT(worst, 1e-12) << a0 << " " << a1;
        // The ends of the sweep meet the native ends.
        EXPECT_LT(Len(Sub(RefPoint(d, 0.3, 0.0), S(rev, 0.3, lo, 0))), 1e-12);
        EXPECT_LT(Len(Sub(RefPoint(d, 0.3, 1.0), S(rev, 0.3, hi, 0))), 1e-12);
    }
}

TEST_F(ToNurbTest, RuledSurfaceIsTheNativeRuling)
{
    // A line and a rational quadratic: made compatible, and the ruling between them kept.
    const db_ptr a = Line({0, 0, 0}, {4, 0, 0});
    const db_ptr b = Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 1, 3, 1}, {2 * 2, 2 * 4, 2 * 3, 2}, {4, 1, 3, 1}}, true);
    auto *r = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
    r->first_curve = a;
    r->second_curve = b;
    const db_ptr ruled = Store(r);
    const gdx_nurb_surf *rec = Surf(Convert(ruled));
    EXPECT_EQ(rec->type, GDX_NSURF_RULED);
    EXPECT_EQ(rec->u_degree, 2);
    const NurbDesc d = Desc(rec);
    // The rails are the boundaries, point for point, and every point lies on the segment
    // between the rail points of its u.
    double worst = 0.0;
    for (int i = 0; i <= 20; ++i) {
        const double s = i / 20.0, u = rec->u_bounds[0] + s * (rec->u_bounds[1] - rec->u_bounds[0]);
        const Vec3 p = S(ruled, s, 0.0), q = S(ruled, s, 1.0);
        worst = std::max({worst, Len(Sub(RefPoint(d, u, 0.0), p)), Len(Sub(RefPoint(d, u, 1.0), q))});
        for (int j = 1; j < 10; ++j) {
            const Vec3 x = Sub(RefPoint(d, u, j / 10.0), p), e = Sub(q, p);
            worst = std::max(worst, Len(Cross(x, e)) / Len(e));
        }
    }
    EXPECT_LT(worst, 1e-12);
}

TEST_F(ToNurbTest, TrimmedSurfaceIsItsPieceAndLeavesNoPieceBehind)
{
    auto *c = Analytic<gdx_cylinder>(GDX_CYLINDER);
    c->radius = 2;
    c->top_parm = 5;
    const db_ptr cyl = Store(c);
    // A quarter of the cylinder across its seam, the lower half of its height.
    const db_ptr rts = RectTrim(cyl, 1, 1, 1.5 * kPi, 0.5 * kPi, 0.0, 2.5);
    const int live = Live();
    const db_ptr nurb = Convert(rts);
    ASSERT_NE(nurb, MDA_NULL_PTR);
    EXPECT_EQ(Live(), live + 1);
    db_ptr origin = MDA_NULL_PTR;
    ASSERT_EQ(mda_GetOrigPtr(0, nurb, &origin), 0);
    EXPECT_EQ(origin, cyl); // the piece's, which it has from its base
    // Its points lie on the cylinder, inside the trimmed rectangle, and its corners are
    // the trimmed surface's corners.
    const gdx_nurb_surf *rec = Surf(nurb);
    const NurbDesc d = Desc(rec);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            const double u = rec->u_bounds[0] + i / 20.0 * (rec->u_bounds[1] - rec->u_bounds[0]);
            const double v = rec->v_bounds[0] + j / 20.0 * (rec->v_bounds[1] - rec->v_bounds[0]);
            const Local l = ToLocal(RefPoint(d, u, v));
            EXPECT_NEAR(l.rho(), 2.0, 1e-9);
            EXPECT_GE(l.h, -1e-9);
            EXPECT_LE(l.h, 2.5 + 1e-9);
            EXPECT_GE(l.x, -1e-9); // angles from 3 pi / 2 through 0 to pi / 2
        }
    std::vector<Vec3> corners, expected;
    for (double u : {rec->u_bounds[0], rec->u_bounds[1]})
        for (double v : {rec->v_bounds[0], rec->v_bounds[1]})
            corners.push_back(RefPoint(d, u, v));
    for (double a : {1.5 * kPi, 0.5 * kPi})
        for (double h : {0.0, 2.5})
            expected.push_back(S(cyl, a, h, 0));
    for (const Vec3 &e : expected) {
        double nearest = 1e300;
        for (const Vec3 &p : corners)
            nearest = std::min(nearest, Len(Sub(p, e)));
        EXPECT_LT(nearest, 1e-9);
    }
}

TEST_F(ToNurbTest, RefusalsLeaveNothingStored)
{
    auto *c = Analytic<gdx_cylinder>(GDX_CYLINDER);
    c->radius = 2;
    c->top_parm = 0;
    const db_ptr flat = Store(c);
    auto *k = Analytic<gdx_cone>(GDX_CONE);
    k->radius = 2;
    k->top_parm = -1;
    k->angle = 0.2;
    const db_ptr unbounded = Store(k);
    auto *p = Analytic<gdx_plane>(GDX_PLANE);
    p->u_parm = p->v_parm = -1;
    const db_ptr endless = Store(p);
    const db_ptr cbs = [&] {
        auto *r = NewRecord<gdx_curve_bounded_surf>(GDX_CURVE_BOUNDED_SURF);
        r->surf = flat;
        return Store(r);
    }();
    const int live = Live();
    struct {
        db_ptr surface;
        int code;
    } cases[] = {{flat, GDX_INVALIDENTITYTYPE},
                 {unbounded, GDX_UNBOUNDEDCONE},
                 {endless, GDX_UNBOUNDEDPLANE},
                 {cbs, GDX_ENTITYNOTSURFACE}};
    for (auto &tc : cases) {
        int status = 0;
        const int before = Live();
        EXPECT_EQ(Convert(tc.surface, &status), MDA_NULL_PTR);
        EXPECT_EQ(status, tc.code);
        EXPECT_EQ(LastCode(), status);
        EXPECT_EQ(Live(), before);
    }
    EXPECT_EQ(Live(), live);
}

} // namespace

namespace {

// Offset surfaces: the offset of the base's NURB form, at the distance everywhere.
TEST_F(ToNurbTest, OffsetSurfaceLiesAtItsDistance)
{
    // A sphere and a cylinder grow by the distance (within the conversion's tolerance).
    struct Exact {
        db_ptr base;
        double distance;
        std::function<double(Vec3)> error;
    } exact[] = {{MakeAnalytic(GDX_SPHERE, 2.5), 0.5, [](Vec3 p) { return std::fabs(Len(Sub(p, kC)) - 3.0); }},
                 {MakeAnalytic(GDX_CYLINDER, 2, 5), -0.5, [](Vec3 p) { return std::fabs(ToLocal(p).rho() - 1.5); }}};
    for (const Exact &e : exact) {
        const db_ptr nurb = Convert(OffsetSurf(e.base, e.distance));
        ASSERT_NE(nurb, MDA_NULL_PTR);
        const NurbDesc d = Desc(Surf(nurb));
        double worst = 0.0;
        for (int i = 0; i <= 30; ++i)
            for (int j = 0; j <= 30; ++j)
                worst = std::max(worst, e.error(RefPoint(d, d.U.front() + i / 30.0 * (d.U.back() - d.U.front()),
                                                         d.V.front() + j / 30.0 * (d.V.back() - d.V.front()))));
        EXPECT_LT(worst, 1e-6);
    }
    // A stored NURB base is offset through a copy: fitted within the tolerance, the base unchanged.
    const db_ptr dome = NurbSurf(Dome());
    const NurbDesc before = Desc(Surf(dome));
    mda_Unlock(0, dome);
    locked_.pop_back();
    const double tol = 1e-3;
    const db_ptr offset = OffsetSurf(dome, 0.2);
    const db_ptr nurb = Convert(offset, nullptr, tol);
    ASSERT_NE(nurb, MDA_NULL_PTR);
    db_ptr origin = MDA_NULL_PTR;
    ASSERT_EQ(mda_GetOrigPtr(0, nurb, &origin), 0);
    EXPECT_EQ(origin, offset);
    for (int i = 0; i <= 12; ++i)
        for (int j = 0; j <= 12; ++j) {
            const Vec3 p = S(nurb, i / 12.0, j / 12.0);
            // The foot on the dome: the offset point lies 0.2 along the normal from it.
            const double P[3] = {p.x, p.y, p.z};
            double foot[3], u = 0, v = 0;
            const int status = gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, dome, P, 0, 0, 50, foot, &u, &v);
            ASSERT_TRUE(status == 0 || status == GDX_NOCONVERGE);
            EXPECT_NEAR(Len(Sub(p, {foot[0], foot[1], foot[2]})), 0.2, tol);
        }
    const NurbDesc after = Desc(Surf(dome));
    EXPECT_EQ(std::memcmp(after.pts.data(), before.pts.data(), sizeof(Hom) * before.pts.size()), 0);
}

TEST_F(ToNurbTest, SplineAndNurbSurfacesPassThrough)
{
    // Two bilinear spline patches side by side, and a NURB dome re-formed to its own degrees.
    const db_ptr spline = SplineSurf(1, 1, {0, 1, 2}, {0, 1}, [](int s, int, int i, int j) -> Vec3 {
        if (i == 0 && j == 0)
            return {double(s), 0, 0.5 * s}; // the patches meet along u = 1
        if (i == 1 && j == 0)
            return {1, 0, 0.5};
        if (i == 0 && j == 1)
            return {0, 1, 0.2 * s};
        return {0, 0, 0.2}; // twisted, and still meeting its neighbour
    });
    const db_ptr nurb = Convert(spline);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j)
            EXPECT_LT(Len(Sub(S(nurb, i / 8.0, j / 4.0), S(spline, i / 8.0, j / 4.0))), 1e-12);
    const db_ptr dome = NurbSurf(Dome());
    db_ptr out = MDA_NULL_PTR;
    ASSERT_EQ(gdx__ConvertSurfaceDbToNurbSurf(GDX_CONV_STORE, dome, model_, 1e-6, 0, 0, 10, &out), 0);
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j)
            EXPECT_LT(Len(Sub(S(out, i / 8.0, j / 8.0), S(dome, i / 8.0, j / 8.0))), 1e-12);
}

} // namespace
