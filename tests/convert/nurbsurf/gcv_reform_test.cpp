// Tests of NURB surface re-forming: copies and exact degree elevation against the
// reference evaluator, bilinear and refitted surfaces against the closed-form sphere at
// dense samples, the rebuilt extrusions and revolutions against their closed forms, the
// extrusion recogniser, the fit loop's bound and the error paths.
#include <gtest/gtest.h>

#include "gcv_nurbsurf_support.h"

namespace {

using namespace gcv_nurbsurf_test;
using gdx_surf_test::RefPoint;

constexpr Vec3 kC{1.0, -2.0, 0.5};

class ReformTest : public NurbSurfTest {
protected:
    int Reform(int flags, const gdx_nurb_surf *s, double tol, int limit, int d, int e, gdx_nurb_surf **out)
    {
        *out = nullptr;
        const int status = gdx__NurbSurfToNurbSurf(flags, model_, s, tol, limit, d, e, out);
        Own(*out);
        return status;
    }
    // The largest | |X - c| - r | over a dense grid of the result.
    static double SphereGap(const gdx_nurb_surf *s, Vec3 c, double r, int n = 50)
    {
        double worst = 0.0;
        for (int a = 0; a <= n; ++a)
            for (int b = 0; b <= n; ++b)
                worst = std::max(worst, std::fabs(Len(Sub(At(s, double(a) / n, double(b) / n), c)) - r));
        return worst;
    }
};

// Own degrees: a copy; higher degrees: the same surface, exactly.
TEST_F(ReformTest, CopyAndElevationKeepTheSurface)
{
    const NurbDesc d = Wave();
    const gdx_nurb_surf *s = Rec(d);
    const auto before = Snapshot(s);
    struct Case {
        int d, e;
    };
    for (Case c : {Case{3, 3}, Case{5, 4}, Case{0, 6}}) {
        gdx_nurb_surf *r = nullptr;
        ASSERT_EQ(Reform(0, s, 1e-3, 5, c.d, c.e, &r), 0);
        EXPECT_EQ(r->u_degree, c.d > 0 ? c.d : 3);
        EXPECT_EQ(r->v_degree, c.e);
        for (int a = 0; a <= 20; ++a)
            for (int b = 0; b <= 20; ++b) {
                const Vec3 x = At(r, a / 20.0, b / 20.0), y = RefPoint(d, a / 20.0, b / 20.0);
                EXPECT_LT(Len(Sub(x, y)), 1e-12) << c.d << "x" << c.e;
            }
    }
    EXPECT_EQ(Snapshot(s), before);
}

// A surface whose bounds lie inside its knots is re-formed over the bounds only.
TEST_F(ReformTest, WorksOnTheActiveRange)
{
    const NurbDesc d = Wave();
    const double ub[2] = {0.2, 0.7}, vb[2] = {0.1, 0.9};
    const gdx_nurb_surf *s = Rec(d, 0, ub, vb);
    gdx_nurb_surf *r = nullptr;
    ASSERT_EQ(Reform(0, s, 1e-3, 5, 4, 3, &r), 0);
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 10; ++b) {
            const Vec3 x = At(r, a / 10.0, b / 10.0);
            const Vec3 y = RefPoint(d, 0.2 + 0.5 * a / 10.0, 0.1 + 0.8 * b / 10.0);
            EXPECT_LT(Len(Sub(x, y)), 1e-10);
        }
}

// A rational surface: kept with GDX_CONV_KEEP_RATIONAL, refitted without it (within tol
// of the sphere everywhere, MODEL_SPACE_PNT_TOL put back), refused for a lower degree
// with the flag.
TEST_F(ReformTest, RationalSurfaces)
{
    const gdx_nurb_surf *s = Rec(SphereOctant(2.0, kC));
    const auto before = Snapshot(s);
    const double mspt = Mspt();
    gdx_nurb_surf *r = nullptr;
    ASSERT_EQ(Reform(GDX_CONV_KEEP_RATIONAL, s, 1e-3, 5, 2, 2, &r), 0);
    EXPECT_TRUE(r->rational);
    EXPECT_LT(SphereGap(r, kC, 2.0), 1e-12);

    const double tol = 1e-3;
    ASSERT_EQ(Reform(0, s, tol, 8, 3, 3, &r), 0);
    EXPECT_FALSE(r->rational);
    EXPECT_EQ(r->u_degree, 3);
    EXPECT_EQ(r->v_degree, 3);
    EXPECT_LT(SphereGap(r, kC, 2.0), tol);
    EXPECT_EQ(Mspt(), mspt);
    // The corners stay where they were: the fit covers the whole surface.
    EXPECT_LT(Len(Sub(At(r, 0, 0), RefPoint(SphereOctant(2.0, kC), 0, 0))), tol);
    EXPECT_LT(Len(Sub(At(r, 1, 1), RefPoint(SphereOctant(2.0, kC), 1, 1))), tol);

    EXPECT_EQ(Reform(GDX_CONV_KEEP_RATIONAL, s, tol, 8, 1, 2, &r), GDX_NORAT);
    EXPECT_EQ(mpm_LastCode(), GDX_NORAT);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(Snapshot(s), before);
}

// Degrees 1 x 1: a bilinear surface within tol of the sphere.
TEST_F(ReformTest, BilinearWithinTolerance)
{
    const gdx_nurb_surf *s = Rec(SphereOctant(2.0, kC));
    gdx_nurb_surf *r = nullptr;
    ASSERT_EQ(Reform(0, s, 1e-2, 5, 1, 1, &r), 0);
    EXPECT_EQ(r->u_degree, 1);
    EXPECT_EQ(r->v_degree, 1);
    EXPECT_LT(SphereGap(r, kC, 2.0), 1e-2);
}

// The loop's bound: a limit below 1, or one too small for the tolerance, gives
// NOCONVERGE unissued and hands nothing back; MODEL_SPACE_PNT_TOL is put back.
TEST_F(ReformTest, FitLoopIsBounded)
{
    const gdx_nurb_surf *s = Rec(SphereOctant(2.0, kC));
    const double mspt = Mspt();
    const int live = Live();
    for (int limit : {0, 1}) {
        mpm_IssueMessage(0, GDX_BADDATA, MPM_INFO);
        gdx_nurb_surf *r = nullptr;
        EXPECT_EQ(Reform(0, s, 1e-9, limit, 3, 3, &r), GDX_NOCONVERGE) << limit;
        EXPECT_EQ(mpm_LastCode(), GDX_BADDATA) << limit;
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(Mspt(), mspt);
        EXPECT_EQ(Live(), live);
    }
}

// An extrusion whose lines run along u is rebuilt from its profile along v at the
// requested degrees; its points lie on the extrusion.
TEST_F(ReformTest, ExtrusionRebuiltFromItsProfile)
{
    const Vec3 h{0, 0, 1.5};
    const std::vector<Vec3> prof = ExtrusionProfile();
    for (bool lines_v : {false, true}) {
        const gdx_nurb_surf *s = Rec(Extrusion(lines_v, h));
        gdx_nurb_surf *r = nullptr;
        const double tol = 1e-3;
        ASSERT_EQ(Reform(0, s, tol, 5, lines_v ? 2 : 3, lines_v ? 3 : 2, &r), 0);
        EXPECT_EQ(r->u_degree, lines_v ? 2 : 3);
        EXPECT_EQ(r->v_degree, lines_v ? 3 : 2);
        double worst = 0.0;
        for (int a = 0; a <= 30; ++a)
            for (int b = 0; b <= 30; ++b) {
                const Vec3 x = At(r, a / 30.0, b / 30.0);
                EXPECT_GE(x.z, -1e-9);
                EXPECT_LE(x.z, 1.5 + 1e-9);
                worst = std::max(worst, gdx_model_curve_test::DistToPolyline({x.x, x.y, 0.0}, prof));
            }
        EXPECT_LT(worst, tol) << lines_v;
        // The rebuilt surface faces the way the original does.
        EXPECT_GT(Dot(NormalAt(r, 0.5, 0.5), NormalAt(s, 0.5, 0.5)), 0.9) << lines_v;
    }
}

// A confirmed revolution asked for degree 5 across is built at 4 and raised to 5; degree
// 1 across is refitted instead. Points keep the profile's distance from the axis.
TEST_F(ReformTest, RevolutionRebuiltAcross)
{
    // A quadratic profile in the plane y = 0 (radius 2 + t (1 - t) ... at height t)
    // revolved about z by a quarter turn.
    db_ptr line = Nurb(2, {0, 0, 0, 1, 1, 1}, {{2, 0, 0, 1}, {3, 0, 0.5, 1}, {2, 0, 1, 1}}, false);
    void *lr = nullptr;
    ASSERT_EQ(mda_Lock(0, line, &lr), 0);
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    gdx_nurb_surf *s = nullptr;
    ASSERT_EQ(gdx__RevolveNurbCurve(0, model_, o, z, static_cast<gdx_nurb_curve *>(lr), 0.0, 1.5707963267948966, &s),
              0);
    mda_Unlock(0, line);
    Own(s);
    ASSERT_EQ(s->type, GDX_NSURF_REVOLVED);
    ASSERT_TRUE(s->rational);
    {
        int revolved = 0, along_v = 0;
        double p[3], dir[3], sweep = 0.0;
        ASSERT_EQ(gdx__NurbSurfRevolveParms(0, model_, s, 0.1 * Mspt(), &revolved, nullptr, &along_v, p, dir, &sweep), 0);
        ASSERT_EQ(revolved, 1); // the rebuilt path is the one taken
    }
    const double tol = 1e-4;
    struct Case {
        int d, e;
    };
    for (Case c : {Case{1, 5}, Case{3, 1}}) {
        gdx_nurb_surf *r = nullptr;
        ASSERT_EQ(Reform(0, s, tol, 6, c.d, c.e, &r), 0) << c.e;
        EXPECT_EQ(r->u_degree, c.d);
        EXPECT_EQ(r->v_degree, c.e);
        double worst = 0.0;
        for (int a = 0; a <= 30; ++a)
            for (int b = 0; b <= 30; ++b) {
                const Vec3 x = At(r, a / 30.0, b / 30.0);
                // The profile point at height z: z = t, radius 2 + 2 t (1 - t).
                const double t = x.z;
                worst = std::max(worst, std::fabs(std::hypot(x.x, x.y) - (2.0 + 2.0 * t * (1.0 - t))));
            }
        EXPECT_LT(worst, tol) << c.e;
        EXPECT_GT(Dot(NormalAt(r, 0.5, 0.5), NormalAt(s, 0.5, 0.5)), 0.9) << c.e;
    }
}

// The recogniser: which way the lines run, the vector, perpendicularity, and nets that
// are not extrusions.
TEST_F(ReformTest, ExtrudedFormRecognition)
{
    struct Case {
        const char *name;
        bool lines_v;
        Vec3 vec;
        bool bend; // one line of the net bent
        int extruded, perpendicular;
    };
    const Case cases[] = {
        {"along v, upright", true, {0, 0, 2}, false, 1, 1},
        {"along u, upright", false, {0, 0, 2}, false, 1, 1},
        {"along v, slanted", true, {0.5, 0.5, 2}, false, 1, 0},
        {"bent line", true, {0, 0, 2}, true, 0, 0},
    };
    for (const Case &c : cases) {
        NurbDesc d = Extrusion(c.lines_v, c.vec);
        if (c.bend) {
            d.nv = 3;
            d.V = {0, 0, 0, 1, 1, 1};
            d.q = 2;
            std::vector<Hom> pts;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 5; ++i) {
                    const Hom &a = d.pts[i], &b = d.pts[5 + i];
                    const double t = 0.5 * j, lift = (j == 1 && i == 3) ? 0.4 : 0.0;
                    pts.push_back(H(a.wx + t * (b.wx - a.wx) + lift, a.wy + t * (b.wy - a.wy), a.wz + t * (b.wz - a.wz)));
                }
            d.pts = pts;
        }
        const gdx_nurb_surf *s = Rec(d, GDX_NSURF_EXTRUDED);
        const auto before = Snapshot(s);
        int extruded = -1, along_v = -1, perpendicular = -1;
        gdx_nurb_curve *base = nullptr;
        double vec[3] = {0, 0, 0};
        ASSERT_EQ(gdx__NurbSurfExtrudedForm(0, model_, s, &extruded, &base, &along_v, vec, &perpendicular), 0)
            << c.name;
        EXPECT_EQ(extruded, c.extruded) << c.name;
        EXPECT_EQ(perpendicular, c.perpendicular) << c.name;
        EXPECT_EQ(Snapshot(s), before) << c.name;
        if (c.extruded) {
            ASSERT_NE(base, nullptr);
            EXPECT_EQ(along_v, c.lines_v ? 1 : 0) << c.name;
            EXPECT_NEAR(vec[0], c.vec.x, 1e-12);
            EXPECT_NEAR(vec[1], c.vec.y, 1e-12);
            EXPECT_NEAR(vec[2], c.vec.z, 1e-12);
            EXPECT_EQ(base->num_of_ctrl_pts, 5);
            mda_FreeMem(0, base);
        } else {
            EXPECT_EQ(base, nullptr);
        }
    }
}

TEST_F(ReformTest, NullArgumentsAreRefused)
{
    gdx_nurb_surf *r = nullptr;
    EXPECT_EQ(gdx__NurbSurfToNurbSurf(0, model_, nullptr, 1e-3, 5, 3, 3, &r), GDX_BADDATA);
    EXPECT_EQ(gdx__NurbSurfToNurbSurf(0, model_, Rec(Wave()), 1e-3, 5, 3, 3, nullptr), GDX_BADDATA);
}

// GDX_CONV_STORE stores the result and hands back its handle.
TEST_F(ReformTest, StoredResult)
{
    const double ub[2] = {0.2, 0.7};
    for (int d : {3, 4, 5}) {
        const int live = Live();
        db_ptr h = MDA_NULL_PTR;
        const gdx_nurb_surf *s = d == 5 ? Rec(Wave(), 0, ub) : Rec(Wave());
        ASSERT_EQ(gdx__NurbSurfToNurbSurf(GDX_CONV_STORE, model_, s, 1e-3, 5, d, d, &h), 0) << d;
        EXPECT_NE(h, MDA_NULL_PTR);
        EXPECT_EQ(Live(), live + 1);
    }
}

} // namespace
