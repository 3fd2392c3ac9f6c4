// Tests of the approximation driver on stored surfaces: the iso-line net of a NURB
// quarter cylinder against the cylinder itself, stored parameters that map back onto the
// surface, and surface types whose approximators the library does not hold yet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <functional>
#include <numbers>

#include "gcr.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_surf_support.h"

namespace {

using gdx_surf_test::NurbDesc;

class DriverSurfaces : public gdx_surf_test::SurfModel {
protected:
    // A quarter of the cylinder x^2 + y^2 = 1 for z from 0 to 2: rational quadratic in u,
    // linear in v.
    static NurbDesc QuarterCylinder()
    {
        NurbDesc d;
        d.p = 2;
        d.q = 1;
        // Each knot vector needs control points + degree + 1 entries: 3 + 2 + 1 = 6 in u and 2 + 1
        // + 1 = 4 in v. The repeated end knots make the surface start and end on its outer control
        // points.
        d.U = {0, 0, 0, 1, 1, 1};
        d.V = {0, 0, 1, 1};
        d.nu = 3;
        d.nv = 2;
        // The cosine of 45 degrees, the middle weight that makes a rational quadratic an exact
        // quarter circle. At u = 0.5, x is (0.25 + 0.5w) / (0.5 + 0.5w) = 0.60355 / 0.85355 =
        // 0.70711, as it should be. Any other weight would bend the surface off the cylinder and
        // spoil the distance checks.
        const double w = std::sqrt(0.5);
        // Points are stored with u running fastest: three for z = 0, then three for z = 2.
        // Coordinates are already multiplied by the weight, so the middle corner (1, 1, z) is
        // written (w, w, wz, w).
        for (double z : {0.0, 2.0}) {
            d.pts.push_back({1, 0, z, 1});
            d.pts.push_back({w, w, w * z, w});
            d.pts.push_back({0, 1, z, 1});
        }
        d.rational = true;
        return d;
    }
    static int Depth()
    {
        int n = 0;
        for (gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack; ws; ws = ws->previous)
            ++n;
        return n;
    }
    // Leaves the entity locked, so the caller must unlock the same handle when done with the
    // points. A failed lock is merely recorded, and the pointer may then be null.
    static const gdx_polyline *Line(db_ptr h)
    {
        void *record = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &record), 0);
        return static_cast<const gdx_polyline *>(record);
    }
};

TEST_F(DriverSurfaces, IsoLineNetOfANurbCylinderStaysOnTheCylinder)
{
    const NurbDesc d = QuarterCylinder();
    const db_ptr surf = NurbSurf(d);
    for (double tol : {1e-2, 1e-4}) {
        SCOPED_TRACE(tol);
        gdx_LinearApproxParms p;
        gdx_LinearApproxDefaults(0, &p);
        p.tolerance = tol;
        p.u_mesh_curves = 4;
        p.v_mesh_curves = 3;
        int count = 0;
        void **results = nullptr;
        ASSERT_EQ(gdx_LinearApprox(GDX_LINAPPROX_STORE, &p, surf, model_, &count, &results), 0);
        ASSERT_EQ(count, 1);
        // With the store flag the result stands for a model entity, reached through its handle and
        // a lock.
        const db_ptr mesh_h = gdx_LinearApproxHandle(results[0]);
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(0, mesh_h, &record), 0);
        ASSERT_EQ(gdx_RecordType(record), GDX_CURVE_MESH);
        const auto *mesh = static_cast<const gdx_curve_mesh *>(record);
        // The lines of both directions share one array, so the counts asked for in u and v add up
        // to 7.
        EXPECT_EQ(mesh->num_surf_curves, 4 + 3);
        // Parameter data was not requested in this test, so no parameter curves may be attached.
        EXPECT_EQ(mesh->parm_curves, nullptr);
        for (int c = 0; c < mesh->num_surf_curves; ++c) {
            const gdx_polyline *line = Line(mesh->curves[c]);
            ASSERT_GE(line->num_of_pnts, 2);
            double worst = 0.0;
            for (int i = 0; i + 1 < line->num_of_pnts; ++i)
                for (int k = 0; k <= 40; ++k) {
                    // Lines along the axis are straight on the cylinder and deviate by nothing;
                    // the lines around it are the real test. On radius 1 with a limit of 0.01, a
                    // chord with its ends on the surface may span about 0.283 rad, so the quarter
                    // turn needs 6 chords.
                    const double s = k / 40.0;
                    const double x = (1 - s) * line->points[i][0] + s * line->points[i + 1][0];
                    const double y = (1 - s) * line->points[i][1] + s * line->points[i + 1][1];
                    const double z = (1 - s) * line->points[i][2] + s * line->points[i + 1][2];
                    worst = std::max(worst, std::fabs(std::hypot(x, y) - 1.0));
                    // The radius check says nothing about height, so z is held to the patch's 0 to
                    // 2 separately.
                    EXPECT_GE(z, -1e-12);
                    EXPECT_LE(z, 2.0 + 1e-12);
                }
            EXPECT_LE(worst, tol * (1 + 1e-9)) << "line " << c;
            mda_Unlock(0, mesh->curves[c]);
        }
        // The locks on the lines and on the mesh are released before the results are freed, since
        // freeing removes the stored entities.
        mda_Unlock(0, mesh_h);
        gdx__ApproxFreeResults(GDX_LINAPPROX_STORE, count, results);
        EXPECT_EQ(Depth(), 0);
        EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    }
}

TEST_F(DriverSurfaces, StoredParametersMapBackOntoTheSurface)
{
    NurbDesc d = QuarterCylinder();
    // Knots over 2..5 in u and -1..3 in v, so that the mapping is not the identity.
    d.U = {2, 2, 2, 5, 5, 5};
    // The shape is unchanged; a parameter t in 0..1 becomes u = 2 + 3t and v = -1 + 4t. Unmapped u
    // values fail the bounds below. Unmapped v values would lie within -1..3, but the point
    // comparison catches them: v = 1 evaluates to z = 1, not 2.
    d.V = {-1, -1, 3, 3};
    const db_ptr surf = NurbSurf(d);
    gdx_LinearApproxParms p;
    gdx_LinearApproxDefaults(0, &p);
    p.uv_data = 1;
    int count = 0;
    void **results = nullptr;
    ASSERT_EQ(gdx_LinearApprox(GDX_LINAPPROX_STORE, &p, surf, model_, &count, &results), 0);
    ASSERT_EQ(count, 1);
    void *record = nullptr;
    const db_ptr mesh_h = gdx_LinearApproxHandle(results[0]);
    ASSERT_EQ(mda_Lock(0, mesh_h, &record), 0);
    const auto *mesh = static_cast<const gdx_curve_mesh *>(record);
    ASSERT_NE(mesh->parm_curves, nullptr);
    // Counts the compared points, so that an empty or nearly empty mesh cannot pass for lack of
    // anything to compare.
    int checked = 0;
    for (int c = 0; c < mesh->num_surf_curves; ++c) {
        const gdx_polyline *line = Line(mesh->curves[c]);
        const gdx_polyline *parm = Line(mesh->parm_curves[c]);
        // Parameter curve c belongs to surface curve c, and their points pair up by index. The
        // loop reads both with one index, so unequal counts must stop the test here.
        ASSERT_EQ(parm->num_of_pnts, line->num_of_pnts);
        for (int i = 0; i < line->num_of_pnts; ++i) {
            // A parameter curve is an ordinary polyline with u in the x slot and v in the y slot.
            const double u = parm->points[i][0];
            const double v = parm->points[i][1];
            ASSERT_GE(u, 2.0);
            ASSERT_LE(u, 5.0);
            ASSERT_GE(v, -1.0);
            ASSERT_LE(v, 3.0);
            // The reference point is evaluated from the description d, not taken from the mesh, so
            // it checks the stored points and their parameters against each other.
            const gdx_curve_test::Vec3 ref = gdx_surf_test::RefPoint(d, u, v);
            EXPECT_NEAR(ref.x, line->points[i][0], 1e-9);
            EXPECT_NEAR(ref.y, line->points[i][1], 1e-9);
            EXPECT_NEAR(ref.z, line->points[i][2], 1e-9);
            ++checked;
        }
        mda_Unlock(0, mesh->curves[c]);
        mda_Unlock(0, mesh->parm_curves[c]);
    }
    EXPECT_GT(checked, 20);
    mda_Unlock(0, mesh_h);
    gdx__ApproxFreeResults(GDX_LINAPPROX_STORE, count, results);
}

TEST_F(DriverSurfaces, TorusMeshAsPolygonShell)
{
    // The host's road: point mesh and polygons. Every corner lies on the torus, every
    // polygon is a triangle of non-zero area or a planar quadrilateral, and polygons are
    // closed index lists.
    const double R = 3.0, r = 1.0;
    const db_ptr torus = Torus(R, r);
    gdx_LinearApproxParms p;
    gdx_LinearApproxDefaults(0, &p);
    p.tolerance = 0.01;
    p.mesh_flag = 1;
    int count = 0;
    void **results = nullptr;
    const int status = gdx_LinearApprox(GDX_LINAPPROX_POLYGONS, &p, torus, model_, &count, &results);
    // These checks come before the skip, so the workspace stack and the global tolerance must also
    // be in order when the driver reports the type as unsupported.
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    if (status == GDX_ENTITYNOTSUPPORTED)
        GTEST_SKIP() << "no torus mesh in this build";
    ASSERT_EQ(status, 0);
    ASSERT_EQ(count, 1);
    const auto *shell = static_cast<const gdx_poly_shell *>(results[0]);
    ASSERT_EQ(gdx_RecordType(shell), GDX_POLY_SHELL);
    ASSERT_GT(shell->num_polygons, 0);
    for (int i = 0; i < shell->num_points; ++i) {
        const double *q = shell->points[i];
        // rho is the signed offset from the tube's centre circle, measured in the xy plane;
        // together with z it gives the distance from that circle, which must be r. For example (4,
        // 0, 0) gives rho = 1 and distance 1. The limit is 1e-9 and not p.tolerance, because
        // corners must lie on the torus itself.
        const double rho = std::hypot(q[0], q[1]) - R;
        ASSERT_NEAR(std::hypot(rho, q[2]), r, 1e-9) << "point " << i;
    }
    auto sub = [](const double *a, const double *b, double *out) {
        for (int k = 0; k < 3; ++k)
            out[k] = a[k] - b[k];
    };
    for (int i = 0; i < shell->num_polygons; ++i) {
        const gdx_polygon &poly = shell->polygons[i];
        // The first index is repeated at the end, so 4 entries make a triangle and 5 a
        // quadrilateral.
        ASSERT_TRUE(poly.num_polygon_pnts == 4 || poly.num_polygon_pnts == 5) << i;
        ASSERT_EQ(poly.polygon_pnts[0], poly.polygon_pnts[poly.num_polygon_pnts - 1]);
        const double *a = shell->points[poly.polygon_pnts[0]];
        const double *b = shell->points[poly.polygon_pnts[1]];
        const double *c = shell->points[poly.polygon_pnts[2]];
        double ab[3], ac[3], n[3];
        sub(b, a, ab);
        sub(c, a, ac);
        // The cross product of two edges is normal to the first three corners, and its length is
        // twice the area of their triangle. It is left unscaled, so the plane distance below
        // divides by len.
        n[0] = ab[1] * ac[2] - ab[2] * ac[1];
        n[1] = ab[2] * ac[0] - ab[0] * ac[2];
        n[2] = ab[0] * ac[1] - ab[1] * ac[0];
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A fatal check, which also keeps the division by len away from zero.
        ASSERT_GT(len, 0.0) << "polygon " << i << " has no area";
        // Three points always share a plane, so just the fourth corner of a quadrilateral needs
        // checking. With corners (0,0,0), (1,0,0), (1,1,0) and (0,1,0.1), n is (0,0,1) and off is
        // 0.1, which would fail.
        if (poly.num_polygon_pnts == 5) {
            double ad[3];
            sub(shell->points[poly.polygon_pnts[3]], a, ad);
            const double off = std::fabs(n[0] * ad[0] + n[1] * ad[1] + n[2] * ad[2]) / len;
            EXPECT_LE(off, 1e-7) << "quadrilateral " << i << " is not planar";
        }
    }
    gdx__ApproxFreeResults(0, count, results);
}

// The iso-line net of each surface type through the driver: every chord, sampled densely,
// lies within the tolerance of the exact surface (closed-form distances).
TEST_F(DriverSurfaces, IsoLineNetsOfEveryTypeStayOnTheirSurfaces)
{
    const double center[2] = {0, 0};
    db_ptr circle = MDA_NULL_PTR;
    // A full circle of radius 1.5 in the plane z = 0. Extruded along z it forms a cylinder, so its
    // distance function is that of a cylinder with radius 1.5.
    ASSERT_EQ(gcr_Arc(0, MDA_NULL_PTR, center, 0.0, 1.5, 0.0, 2 * std::numbers::pi, nullptr, model_, &circle), 0);
    const double up[3] = {0, 0, 1};
    db_ptr extruded = MDA_NULL_PTR;
    ASSERT_EQ(gcr_ExtSurf(0, MDA_NULL_PTR, up, circle, 3.0, model_, &extruded), 0);
    auto *sphere_rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
    // The radius is filled in before Store, which turns the record into the entity used below.
    sphere_rec->radius = 2.0;
    const db_ptr sphere = Store(sphere_rec);

    using Distance = std::function<double(const double *)>;
    // Each distance is measured to the unbounded surface. It catches a chord that leaves the
    // surface but not a line that runs past the edge of the plane or the end of a cylinder.
    struct Case {
        const char *name;
        db_ptr surface;
        Distance distance;
    };
    const Case cases[] = {
        {"plane", Plane(4.0, 2.0), [](const double *q) { return std::fabs(q[2]); }},
        {"cylinder", Cylinder(2.0, 5.0), [](const double *q) { return std::fabs(std::hypot(q[0], q[1]) - 2.0); }},
        {"sphere", sphere, [](const double *q) { return std::fabs(std::hypot(q[0], q[1], q[2]) - 2.0); }},
        {"torus", Torus(3.0, 1.0),
         [](const double *q) { return std::fabs(std::hypot(std::hypot(q[0], q[1]) - 3.0, q[2]) - 1.0); }},
        {"extruded circle", extruded, [](const double *q) { return std::fabs(std::hypot(q[0], q[1]) - 1.5); }},
    };
    for (const Case &c : cases) {
        for (double tol : {1e-2, 1e-3}) {
            SCOPED_TRACE(testing::Message() << c.name << " within " << tol);
            gdx_LinearApproxParms p;
            gdx_LinearApproxDefaults(0, &p);
            p.tolerance = tol;
            int count = 0;
            void **results = nullptr;
            ASSERT_EQ(gdx_LinearApprox(0, &p, c.surface, model_, &count, &results), 0);
            ASSERT_EQ(count, 1);
            ASSERT_EQ(gdx_RecordType(results[0]), GDX_CURVE_MESH);
            // The mesh itself is read directly, as nothing was stored by flag, yet its curves are
            // still handles that have to be locked one by one.
            const auto *mesh = static_cast<const gdx_curve_mesh *>(results[0]);
            // The curve counts are left at their defaults. The lower bound keeps the deviation
            // check from passing on a net with hardly any lines.
            EXPECT_GE(mesh->num_surf_curves, 10);
            double worst = 0.0;
            for (int m = 0; m < mesh->num_surf_curves; ++m) {
                const gdx_polyline *line = Line(mesh->curves[m]);
                for (int i = 0; i + 1 < line->num_of_pnts; ++i)
                    for (int k = 0; k <= 32; ++k) {
                        // With 32 steps, k = 16 falls on the chord's midpoint, where the deviation
                        // of a circular section peaks.
                        const double s = k / 32.0;
                        double q[3];
                        for (int j = 0; j < 3; ++j)
                            q[j] = (1 - s) * line->points[i][j] + s * line->points[i + 1][j];
                        worst = std::max(worst, c.distance(q));
                    }
                mda_Unlock(0, mesh->curves[m]);
            }
            EXPECT_LE(worst, tol * (1 + 1e-9));
            gdx__ApproxFreeResults(0, count, results);
            EXPECT_EQ(Depth(), 0);
            EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
        }
    }
}

// The point mesh of a NURB surface: as a rectangular mesh whose stored parameters map back
// onto the surface, and as a polygon shell of planar polygons on the cylinder.
TEST_F(DriverSurfaces, NurbPointMeshAsRectMeshAndPolygonShell)
{
    NurbDesc d = QuarterCylinder();
    // Only the u knots move here, to 2..5, while v stays on 0..1. That is why u alone gets a range
    // check below; an error in v shows in the point comparison.
    d.U = {2, 2, 2, 5, 5, 5};
    const db_ptr surf = NurbSurf(d);
    gdx_LinearApproxParms p;
    gdx_LinearApproxDefaults(0, &p);
    p.tolerance = 1e-3;
    p.mesh_flag = 1;
    p.uv_data = 1;
    int count = 0;
    void **results = nullptr;
    const int status = gdx_LinearApprox(GDX_LINAPPROX_STORE, &p, surf, model_, &count, &results);
    if (status == GDX_ENTITYNOTSUPPORTED)
        GTEST_SKIP() << "no NURB point mesh in this build";
    ASSERT_EQ(status, 0);
    ASSERT_EQ(count, 1);
    const db_ptr mesh_h = gdx_LinearApproxHandle(results[0]);
    // Releases the array alone. The mesh entity stays in the model until it is deleted by handle
    // further down.
    std::free(results);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, mesh_h, &record), 0);
    ASSERT_EQ(gdx_RecordType(record), GDX_RECT_MESH);
    const auto *mesh = static_cast<const gdx_rect_mesh *>(record);
    // Two points in each direction are the least that enclose one cell.
    ASSERT_GE(mesh->num_u_points, 2);
    ASSERT_GE(mesh->num_v_points, 2);
    ASSERT_NE(mesh->mesh_parms, nullptr);
    for (int i = 0; i < mesh->num_u_points; ++i)
        for (int j = 0; j < mesh->num_v_points; ++j) {
            // Parameters and points share the same grid indices, i along u and j along v, so each
            // pair can be checked on its own.
            const double *uv = mesh->mesh_parms[i][j];
            ASSERT_GE(uv[0], 2.0);
            ASSERT_LE(uv[0], 5.0);
            const gdx_curve_test::Vec3 ref = gdx_surf_test::RefPoint(d, uv[0], uv[1]);
            EXPECT_NEAR(ref.x, mesh->mesh_points[i][j][0], 1e-9);
            EXPECT_NEAR(ref.y, mesh->mesh_points[i][j][1], 1e-9);
            EXPECT_NEAR(ref.z, mesh->mesh_points[i][j][2], 1e-9);
        }
    mda_Unlock(0, mesh_h);
    // The array is already gone, so the stored mesh and whatever hangs below it are removed
    // through the handle, after the lock is released.
    ASSERT_EQ(gdx_DeleteEntityTree(0, mesh_h), 0);

    // The second call keeps the tolerance and mesh flag but drops the parameters. It may overwrite
    // count and results because the first array has been freed and its mesh deleted.
    p.uv_data = 0;
    ASSERT_EQ(gdx_LinearApprox(GDX_LINAPPROX_POLYGONS, &p, surf, model_, &count, &results), 0);
    ASSERT_EQ(count, 1);
    const auto *shell = static_cast<const gdx_poly_shell *>(results[0]);
    ASSERT_EQ(gdx_RecordType(shell), GDX_POLY_SHELL);
    ASSERT_GT(shell->num_polygons, 0);
    for (int i = 0; i < shell->num_polygons; ++i) {
        const gdx_polygon &poly = shell->polygons[i];
        ASSERT_TRUE(poly.num_polygon_pnts == 4 || poly.num_polygon_pnts == 5);
        for (int k = 0; k < poly.num_polygon_pnts; ++k) {
            const double *q = shell->points[poly.polygon_pnts[k]];
            // Moving the knots does not move the surface, so the radius is still 1. Corners are
            // held to 1e-9 rather than to the tolerance, since they are points of the surface and
            // not of a chord.
            EXPECT_NEAR(std::hypot(q[0], q[1]), 1.0, 1e-9);
        }
    }
    gdx__ApproxFreeResults(0, count, results);
    EXPECT_EQ(Depth(), 0);
}

} // namespace
