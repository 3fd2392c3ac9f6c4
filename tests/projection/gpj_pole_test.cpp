// gpj_pole_test.cpp - collapsed sides of NURB surfaces and the parameter along a pole for a direction,
// checked on a cone whose generators are known in closed form.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/gdx_surf_support.h"
#include "gpj.h"

namespace {

using gdx_curve_test::Hom;
using gdx_surf_test::NurbDesc;

class PoleSides : public gdx_surf_test::SurfModel {
protected:
    // A cone with its apex at the origin (the v-min row) and the unit circle at z = 1 (the
    // v-max row, a closed rational quadratic in u over [0, 4]): the generator at u leaves
    // the apex along (cos(pi u / 2), sin(pi u / 2), 1) at u = 0, 1, 2, 3.
    NurbDesc Cone()
    {
        const double w = std::sqrt(0.5);
        NurbDesc d;
        d.p = 2;
        d.q = 1;
        d.U = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
        d.V = {0, 0, 1, 1};
        d.nu = 9;
        d.nv = 2;
        d.rational = true;
        const Hom ring[9] = {{1, 0, 1, 1},  {w, w, w, w},    {0, 1, 1, 1},  {-w, w, w, w}, {-1, 0, 1, 1},
                             {-w, -w, w, w}, {0, -1, 1, 1}, {w, -w, w, w}, {1, 0, 1, 1}};
        const double ws[9] = {1, w, 1, w, 1, w, 1, w, 1};
        for (int i = 0; i < 9; ++i)
            d.pts.push_back({0, 0, 0, ws[i]});
        for (const Hom &h : ring)
            d.pts.push_back(h);
        return d;
    }
};

TEST_F(PoleSides, FlagsFollowTheCollapsedRowsAndTheBounds)
{
    const NurbDesc cone = Cone();
    gdx_nurb_surf *rec = NurbRecord(cone);
    int flags[4] = {-1, -1, -1, -1};
    EXPECT_EQ(gdx__NurbSurfPoleFlags(0, rec, flags), 1);
    EXPECT_EQ(flags[GDX_POLE_V_MIN], 1);
    EXPECT_EQ(flags[GDX_POLE_U_MAX], 0);
    EXPECT_EQ(flags[GDX_POLE_V_MAX], 0);
    EXPECT_EQ(flags[GDX_POLE_U_MIN], 0);
    mda_FreeMem(0, rec);

    // A bilinear patch whose last column collapses: a pole on u-max, none once the u
    // bounds end before the last knot.
    NurbDesc tri;
    tri.U = {0, 0, 1, 1};
    tri.V = {0, 0, 1, 1};
    tri.nu = tri.nv = 2;
    tri.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    rec = NurbRecord(tri);
    EXPECT_EQ(gdx__NurbSurfPoleFlags(0, rec, flags), 1);
    EXPECT_EQ(flags[GDX_POLE_U_MAX], 1);
    mda_FreeMem(0, rec);
    const double ub[2] = {0, 0.8};
    rec = NurbRecord(tri, ub);
    EXPECT_EQ(gdx__NurbSurfPoleFlags(0, rec, flags), 0);
    EXPECT_EQ(flags[GDX_POLE_U_MAX], 0);
    mda_FreeMem(0, rec);

    // A row drifting by just under the tolerance per point spans more than it: no pole.
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    NurbDesc drift;
    drift.p = 2;
    drift.U = {0, 0, 0, 1, 1, 1};
    drift.V = {0, 0, 1, 1};
    drift.nu = 3;
    drift.nv = 2;
    drift.pts = {{0, 0, 0, 1}, {0.9 * tol, 0, 0, 1}, {1.8 * tol, 0, 0, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}, {2, 1, 1, 1}};
    rec = NurbRecord(drift);
    EXPECT_EQ(gdx__NurbSurfPoleFlags(0, rec, flags), 0);
    EXPECT_EQ(flags[GDX_POLE_V_MIN], 0);
    mda_FreeMem(0, rec);
}

TEST_F(PoleSides, ParameterAlongThePoleFollowsTheDirection)
{
    const NurbDesc cone = Cone();
    gdx_nurb_surf *rec = NurbRecord(cone);
    const db_ptr stored = NurbSurf(cone);
    const double step_tol = 100 * gdx_Tolerances->PARM_SPACE_PNT_TOL;
    const double pi = std::acos(-1.0);
    for (double u : {0.5, 1.0, 2.0, 2.7}) {
        // The generator at a quadrant parameter; between them the rational circle's angle
        // is found from the surface itself.
        double D[3 * GDX_SURF_STRIDE + 4][3];
        ASSERT_EQ(gdx_EvalSurfDerivs(0, stored, u, 0.0, 1, D), 0);
        const double *dir = D[gdx_SurfIndex(0, 1)];
        if (u == 1.0 || u == 2.0) {
            EXPECT_NEAR(dir[0], std::cos(pi * u / 2), 1e-12);
            EXPECT_NEAR(dir[1], std::sin(pi * u / 2), 1e-12);
        }
        // Both searches stop once the cross tangent is parallel to the direction within
        // the point tolerance; at the middle of the side the parameter itself is exact
        // within the step tolerance.
        auto check = [&](double t) {
            double E[3 * GDX_SURF_STRIDE + 4][3];
            ASSERT_EQ(gdx_EvalSurfDerivs(0, stored, t, 0.0, 1, E), 0);
            const double *sv = E[gdx_SurfIndex(0, 1)];
            const double c[3] = {dir[1] * sv[2] - dir[2] * sv[1], dir[2] * sv[0] - dir[0] * sv[2],
                                 dir[0] * sv[1] - dir[1] * sv[0]};
            const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            const double l = std::sqrt(sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2]) *
                             std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            EXPECT_LE(n / l, 2e-3) << u << " " << t;
            EXPECT_NEAR(t, u, 0.01);
            if (u == 2.0)
                EXPECT_NEAR(t, u, step_tol);
        };
        double t = -1;
        ASSERT_EQ(gdx__ParmValueAtPoleNurbSurf(0, rec, GDX_POLE_V_MIN, dir, &t), 0);
        check(t);
        t = -1;
        ASSERT_EQ(gdx__ParmValueAtPole(0x1, stored, dir, &t), 0);
        check(t);
    }
    mda_FreeMem(0, rec);
}

} // namespace
