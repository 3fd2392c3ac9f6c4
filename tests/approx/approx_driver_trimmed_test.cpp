// Tests of the approximation driver on rectangular trimmed surfaces whose bases have no
// trimmed worker: the polygon shell of the trimmed piece lies on the base inside the trim
// rectangle, turns over with a reversed sense, and leaves nothing in the model.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_surf_support.h"

namespace {

using gdx_surf_test::NurbDesc;
constexpr double kPi = std::numbers::pi;

int g_count = 0;
int CountOne(db_ptr)
{
    ++g_count;
    return 0;
}

class DriverTrimmed : public gdx_surf_test::SurfModel {
protected:
    // A quarter of the cylinder x^2 + y^2 = 1 for z from 0 to 2 as a NURB surface.
    static NurbDesc QuarterCylinder()
    {
        NurbDesc d;
        d.p = 2;
        d.q = 1;
        d.U = {0, 0, 0, 1, 1, 1};
        d.V = {0, 0, 1, 1};
        d.nu = 3;
        d.nv = 2;
        const double w = std::sqrt(0.5);
        for (double z : {0.0, 2.0}) {
            d.pts.push_back({1, 0, z, 1});
            d.pts.push_back({w, w, w * z, w});
            d.pts.push_back({0, 1, z, 1});
        }
        d.rational = true;
        return d;
    }
    int Entities()
    {
        g_count = 0;
        EXPECT_EQ(mda_ForEachEntity(0, model_, CountOne), 0);
        return g_count;
    }
    // The polygon shell of the surface; the sum of the polygons' normals . (x, y, 0)
    // to *outward, every point checked against the cylinder and the trim box.
    void Shell(db_ptr surface, double angle0, double angle1, double z0, double z1, double *outward)
    {
        gdx_LinearApproxParms p;
        gdx_LinearApproxDefaults(0, &p);
        p.tolerance = 0.01;
        p.mesh_flag = 1;
        int count = 0;
        void **results = nullptr;
        ASSERT_EQ(gdx_LinearApprox(GDX_LINAPPROX_POLYGONS, &p, surface, model_, &count, &results), 0);
        ASSERT_EQ(count, 1);
        const auto *shell = static_cast<const gdx_poly_shell *>(results[0]);
        ASSERT_EQ(gdx_RecordType(shell), GDX_POLY_SHELL);
        ASSERT_GT(shell->num_polygons, 0);
        for (int i = 0; i < shell->num_points; ++i) {
            const double *q = shell->points[i];
            EXPECT_NEAR(std::hypot(q[0], q[1]), 1.0, 1e-9) << "point " << i;
            const double a = std::atan2(q[1], q[0]);
            EXPECT_GE(a, angle0 - 1e-9);
            EXPECT_LE(a, angle1 + 1e-9);
            EXPECT_GE(q[2], z0 - 1e-9);
            EXPECT_LE(q[2], z1 + 1e-9);
        }
        double sum = 0.0;
        for (int i = 0; i < shell->num_polygons; ++i) {
            const gdx_polygon &poly = shell->polygons[i];
            const double *a = shell->points[poly.polygon_pnts[0]];
            const double *b = shell->points[poly.polygon_pnts[1]];
            const double *c = shell->points[poly.polygon_pnts[2]];
            const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const double n[2] = {ab[1] * ac[2] - ab[2] * ac[1], ab[2] * ac[0] - ab[0] * ac[2]};
            sum += n[0] * a[0] + n[1] * a[1];
        }
        *outward = sum;
        gdx__ApproxFreeResults(0, count, results);
    }
};

TEST_F(DriverTrimmed, TrimmedNurbCylinderIsMeshedThroughItsPiece)
{
    const db_ptr base = NurbSurf(QuarterCylinder());
    const db_ptr along = RectTrim(base, 1, 1, 0.2, 0.8, 0.25, 0.75);
    const db_ptr against = RectTrim(base, 0, 1, 0.8, 0.2, 0.25, 0.75);
    const int before = Entities();
    // u 0.2 .. 0.8 of the rational quarter circle lies inside its angles, z = 2 v.
    double out_along = 0.0, out_against = 0.0;
    ASSERT_NO_FATAL_FAILURE(Shell(along, 0.0, kPi / 2, 0.5, 1.5, &out_along));
    ASSERT_NO_FATAL_FAILURE(Shell(against, 0.0, kPi / 2, 0.5, 1.5, &out_against));
    EXPECT_NE(out_along, 0.0);
    EXPECT_LT(out_along * out_against, 0.0) << "a reversed sense turns the polygons over";
    EXPECT_EQ(Entities(), before);
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
}

TEST_F(DriverTrimmed, TrimmedCylinderAcrossItsSeamIsMeshedThroughItsPiece)
{
    auto *rec = AnalyticRecord<gdx_cylinder>(GDX_CYLINDER);
    rec->radius = 1.0;
    rec->top_parm = 3.0;
    const db_ptr cylinder = Store(rec);
    // From 5.5 rad through the seam to 0.5 rad.
    const db_ptr rts = RectTrim(cylinder, 1, 1, 5.5, 0.5, 1.0, 2.0);
    const int before = Entities();
    double outward = 0.0;
    ASSERT_NO_FATAL_FAILURE(Shell(rts, -(2 * kPi - 5.5), 0.5, 1.0, 2.0, &outward));
    EXPECT_EQ(Entities(), before);
}

} // namespace
