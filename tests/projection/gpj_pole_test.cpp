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
            if (u == 2.0) {
                EXPECT_NEAR(t, u, step_tol);
            }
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

TEST_F(PoleSides, SeamAndPolePointsFollowTheCurve)
{
    const double pi = std::acos(-1.0);
    const db_ptr cyl = Cylinder(2, 3); // closed in u over [0, 2 pi]; Su = 2 (0, 1, 0) at u = 0
    struct Case {
        int flags;
        double u0;
        double tangent[3];
        double ref_u;
        double u;
    } cases[] = {
        {0, 0.0, {0, -1, 0}, 1.0, 2 * pi},       // leaving the seam backwards
        {0, 0.0, {0, 1, 0}, 5.0, 0.0},           // leaving it forwards
        {0x10, 0.0, {0, 1, 0}, 1.0, 2 * pi},     // arriving forwards
        {0, 2 * pi, {0, 1, 0}, 5.0, 0.0},        // from the other end
        {0, 0.0, {0, 0, 1}, 5.0, 2 * pi},        // along the axis: the reference decides
        {0, 0.0, {0, 0, 1}, pi, 0.0},            // a reference midway leaves it
        {GDX_PROJ_OPEN, 0.0, {0, -1, 0}, 1.0, 0.0}, // treated as open
    };
    for (const Case &c : cases) {
        gdx_PoleRecord poles = {{-1, 0, 0, 0}};
        double u = c.u0, v = 1.0;
        ASSERT_EQ(gdx__ResolveParmAtSeamPole(c.flags, cyl, &u, &v, c.tangent, c.ref_u, 1.0, &poles), 0);
        EXPECT_EQ(u, c.u) << c.u0 << " " << c.tangent[0] << c.tangent[1] << c.tangent[2];
        EXPECT_EQ(v, 1.0);
        EXPECT_EQ(poles.side[0] + poles.side[1] + poles.side[2] + poles.side[3], 0);
    }

    // At the cone's apex the parameter along the pole comes from the direction, or from
    // the reference for a zero tangent.
    const NurbDesc cone = Cone();
    const db_ptr stored = NurbSurf(cone);
    gdx_nurb_surf *rec = NurbRecord(cone);
    const double toward[3] = {-1, 0, 1}, zero[3] = {0, 0, 0};
    const double step_tol = 100 * gdx_Tolerances->PARM_SPACE_PNT_TOL;
    for (int nurb = 0; nurb < 2; ++nurb) {
        gdx_PoleRecord poles = {{-1, 0, 0, 0}};
        double u = 1.3, v = 0.0;
        const int status = nurb ? gdx__ParmAtPoleFromDir(0, 0, rec, &u, &v, toward, 0.7, 0.0, &poles)
                                : gdx__ResolveParmAtSeamPole(0, stored, &u, &v, toward, 0.7, 0.0, &poles);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(u, 2.0, step_tol);
        EXPECT_EQ(v, 0.0);
        EXPECT_EQ(poles.side[GDX_POLE_V_MIN], 1);
        // Arriving at the apex along the generator of u = 0 (direction reversed by 0x10).
        const double arriving[3] = {-1, 0, -1};
        u = 1.3;
        ASSERT_EQ(nurb ? gdx__ParmAtPoleFromDir(0x10, 0, rec, &u, &v, arriving, 0.7, 0.0, &poles)
                       : gdx__ResolveParmAtSeamPole(0x10, stored, &u, &v, arriving, 0.7, 0.0, &poles),
                  0);
        EXPECT_TRUE(std::fabs(u) < step_tol || std::fabs(u - 4.0) < step_tol) << u;
        u = 1.3;
        ASSERT_EQ(nurb ? gdx__ParmAtPoleFromDir(0, 0, rec, &u, &v, zero, 0.7, 0.0, &poles)
                       : gdx__ResolveParmAtSeamPole(0, stored, &u, &v, zero, 0.7, 0.0, &poles),
                  0);
        EXPECT_EQ(u, 0.7);
    }
    mda_FreeMem(0, rec);
}

} // namespace
