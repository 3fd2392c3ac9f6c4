// Tests of the trimmed-domain mesh on hand-made loops: the triangles tile the domain
// (their uv area is the loops' area, none lies outside or crosses a loop, all turn one
// way), every point lies on the surface, the facets keep the tolerance inside the domain
// (a twisted bilinear patch, a bicubic patch), and the refusals of bad boundaries.
#include <gtest/gtest.h>

#include "facet_mesh_support.h"

namespace {

using namespace facet_mesh_test;
using gdx_curve_test::Vec3;

class FacetMesh : public MeshModel {
protected:
    NurbDesc flat_ = Bilinear({0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0});
};

struct DomainCase {
    const char *name;
    Domain domain;
};

TEST_F(FacetMesh, TrianglesTileTheDomainOnAPlane)
{
    const UVLoop concave = {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.6, 0.9}, {0.6, 0.4},
                          {0.4, 0.4}, {0.4, 0.9}, {0.1, 0.9}, {0.1, 0.1}};
    const UVLoop notch = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.5, 0.6}, {0.0, 1.0}, {0.0, 0.0}};
    const DomainCase cases[] = {
        {"four corners", {Rect(0, 0, 1, 1)}},
        {"inner rectangle", {Rect(0.2, 0.3, 0.7, 0.8)}},
        {"one hole", {Rect(0, 0, 1, 1), Rect(0.3, 0.3, 0.6, 0.7, false)}},
        {"two holes", {Rect(0, 0, 1, 1), Circle(0.3, 0.5, 0.15, 24, true), Rect(0.6, 0.2, 0.8, 0.8, false)}},
        {"hole given counter-clockwise", {Rect(0, 0, 1, 1), Rect(0.3, 0.3, 0.6, 0.7)}},
        {"concave outer loop", {concave}},
        {"outer loop with a reflex vertex", {notch}},
        {"hole touching the box", {Rect(0, 0, 1, 1), Rect(0.4, 0.0, 0.6, 0.5, false)}},
        {"circle with circular hole", {Circle(0.5, 0.5, 0.45, 64), Circle(0.5, 0.5, 0.2, 40, true)}},
        {"hole vertices on grid lines", {Rect(0, 0, 1, 1), {{0.5, 0.2}, {0.3, 0.5}, {0.5, 0.8}, {0.7, 0.5}, {0.5, 0.2}}}},
    };
    const db_ptr plane = NurbSurf(flat_);
    for (const DomainCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Mesh(plane, c.domain, 1e-3), 0);
        const MeshReport r = Check(flat_, c.domain);
        EXPECT_GT(r.triangles, 0);
        EXPECT_NEAR(r.area, DomainArea(c.domain), 1e-9);
        EXPECT_GT(r.min_area, 0.0);
        EXPECT_EQ(r.outside, 0);
        EXPECT_EQ(r.crossings, 0);
        EXPECT_LT(r.point_error, 1e-12);
    }
}

TEST_F(FacetMesh, ClockwiseOuterLoopIsTurnedAndKnownOuterIndexIsMovedToTheFront)
{
    const db_ptr plane = NurbSurf(flat_);
    const Domain cw = {Rect(0.1, 0.1, 0.9, 0.8, false)};
    ASSERT_EQ(Mesh(plane, cw, 1e-3), 0);
    MeshReport r = Check(flat_, cw);
    EXPECT_NEAR(r.area, DomainArea(cw), 1e-9);
    EXPECT_GT(r.min_area, 0.0);

    // The hole first, the outer loop named by its index.
    const Domain hole_first = {Rect(0.3, 0.3, 0.6, 0.6, false), Rect(0, 0, 1, 1)};
    ASSERT_EQ(Mesh(plane, hole_first, 1e-3, 1), 0);
    r = Check(flat_, hole_first);
    EXPECT_NEAR(r.area, 1.0 - 0.09, 1e-9);
    EXPECT_EQ(r.outside, 0);
    // The same with outer -1: the loop whose box is the box of all points.
    ASSERT_EQ(Mesh(plane, hole_first, 1e-3, -1), 0);
    EXPECT_NEAR(Check(flat_, hole_first).area, 1.0 - 0.09, 1e-9);
}

TEST_F(FacetMesh, RefusesBoundariesWithoutOuterLoopOrArea)
{
    const db_ptr plane = NurbSurf(flat_);
    // Two loops side by side: neither spans the box of all points.
    EXPECT_EQ(Mesh(plane, {Rect(0, 0, 0.4, 1), Rect(0.6, 0, 1, 1)}, 1e-3), GDX_BADBNDRY);
    // An outer loop without area; the workspace's flags are put back all the same.
    EXPECT_EQ(Mesh(plane, {{{0.2, 0.2}, {0.8, 0.8}, {0.5, 0.5}, {0.2, 0.2}}}, 1e-3), GDX_ZEROAREASURFACE);
    EXPECT_EQ(gdx_ApproxWorkspaceStack->point_type, GDX_POINTS_ONLY);
    EXPECT_EQ(gdx_ApproxWorkspaceStack->aux_flag, 1);
}

TEST_F(FacetMesh, RestoresWorkspaceStateAndAppendsBehindEarlierChains)
{
    const db_ptr plane = NurbSurf(flat_);
    ASSERT_EQ(OpenWorkspace(1e-3), 0);
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    ws->aux_flag = 1;
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_ONLY), 0);
    gdx__FacetLoops L;
    MakeLoops(plane, {Rect(0, 0, 1, 1)}, L);
    ASSERT_EQ(gdx__FacetMeshLoops(plane, L), 0);
    EXPECT_EQ(ws->aux_flag, 1);
    EXPECT_EQ(ws->point_type, GDX_POINTS_ONLY);
    EXPECT_EQ(ws->chain_start, 0);
    ASSERT_GE(ws->num_chains, 2);
    for (int c = 0; c < ws->num_chains; ++c)
        EXPECT_GT(ws->chain_ends[c], 0) << "chain ends are positive after the stitching";
}

// The facets keep the tolerance inside the domain, where the surface bends without any
// boundary point to place a grid line, and a finer tolerance never makes them worse (than
// the chord error of the given loops, which no tolerance changes).
TEST_F(FacetMesh, FacetsKeepTheToleranceInsideTheDomain)
{
    const SurfaceCase cases[] = {
        {"twisted bilinear patch", Bilinear({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}), {Rect(0, 0, 1, 1)}},
        {"twisted patch with a hole", Bilinear({0, 0, 0}, {1, 0, 0.5}, {0, 1, 0.5}, {1, 1, 0}),
         {Rect(0, 0, 1, 1), Circle(0.5, 0.5, 0.2, 32, true)}},
        {"bicubic patch with two holes", Bicubic(0.2),
         {Rect(0, 0, 1, 1), Rect(0.2, 0.2, 0.4, 0.4, false), Circle(0.7, 0.6, 0.15, 32, true)}},
    };
    for (const SurfaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        const db_ptr s = NurbSurf(c.surf);
        // The loops are given, not approximated at the tolerance: a loop edge that ends up
        // as a facet edge deviates at its midpoint by its own chord error at any tolerance.
        double loop_chord = 0.0;
        for (const UVLoop &l : c.domain)
            for (std::size_t i = 0; i + 1 < l.size(); ++i) {
                const Vec3 a = gdx_surf_test::RefPoint(c.surf, l[i][0], l[i][1]);
                const Vec3 b = gdx_surf_test::RefPoint(c.surf, l[i + 1][0], l[i + 1][1]);
                const Vec3 m = gdx_surf_test::RefPoint(c.surf, 0.5 * (l[i][0] + l[i + 1][0]), 0.5 * (l[i][1] + l[i + 1][1]));
                loop_chord = std::max(loop_chord, std::hypot(0.5 * (a.x + b.x) - m.x, 0.5 * (a.y + b.y) - m.y,
                                                             0.5 * (a.z + b.z) - m.z));
            }
        double previous = 1e300;
        for (double tol : {1e-2, 5e-3, 2.5e-3}) {
            SCOPED_TRACE(tol);
            ASSERT_EQ(Mesh(s, c.domain, tol), 0);
            // Boundary points move onto grid lines by up to the step of the point tolerance
            // (the surfaces' parameter speeds are at least 1).
            const double slack = mspt_;
            const MeshReport r = Check(c.surf, c.domain, slack);
            EXPECT_LE(r.deviation, tol);
            EXPECT_LE(r.deviation, std::max(previous, loop_chord) * 1.0000001);
            EXPECT_NEAR(r.area, DomainArea(c.domain), Perimeter(c.domain) * slack);
            EXPECT_EQ(r.outside, 0);
            EXPECT_EQ(r.crossings, 0);
            EXPECT_GT(r.min_area, 0.0);
            EXPECT_LT(r.point_error, 1e-9);
            previous = r.deviation;
        }
    }
}

// The boundary points of the leftmost and rightmost u share one u while the edge columns
// are sorted; the points written keep their own parameters, so that each model point is
// the surface at its parameters (a finely divided circle at a fine tolerance, where the
// columns gather the points within a hundred steps of the point tolerance).
TEST_F(FacetMesh, EdgeColumnPointsKeepTheirOwnParameters)
{
    const NurbDesc surf = Bicubic(0.2);
    const db_ptr s = NurbSurf(surf);
    const Domain d = {Circle(0.5, 0.5, 0.45, 256)};
    ASSERT_EQ(Mesh(s, d, 1e-3), 0);
    const MeshReport r = Check(surf, d, mspt_);
    EXPECT_LT(r.point_error, 1e-9);
    EXPECT_LE(r.deviation, 1e-3);
}

TEST(FacetEdgeKeys, SortByVAndOrderTheOuterLoopAlongTheEdge)
{
    ASSERT_EQ(zox_Init(0), 0);
    ASSERT_EQ(gdx_Init(0), 0);
    // Left edge of a square loop starting at its middle: indices fall as v rises; the
    // closing point (index 5) stays behind point 0, equal keys keep their order.
    gdx_FacetKey left[] = {{0, 1.0, 4}, {0, 0.5, 5}, {0, 0.0, 1}, {0, 0.5, 0}};
    gdx__FacetSortLeftEdgeKeys(4, 0, 3, 1e-9, 6, left);
    const double left_order[] = {1, 0, 5, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(left[i].index, left_order[i]) << i;
    // Right edge: indices rise with v; a key pair of one v on the wrong way is exchanged.
    gdx_FacetKey right[] = {{1, 1.0, 3}, {1, 0.0, 2}, {1, 0.0, 1}};
    gdx__FacetSortRightEdgeKeys(3, 0, 2, 1e-9, 6, right);
    const double right_order[] = {1, 2, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(right[i].index, right_order[i]) << i;
    // Fewer than two keys: untouched.
    gdx_FacetKey one[] = {{0, 3, 7}, {0, 1, 8}};
    gdx__FacetSortLeftEdgeKeys(1, 0, 1, 1e-9, 6, one);
    EXPECT_EQ(one[0].index, 7);
    gdx_Terminate(0);
    zox_Terminate(0);
}

TEST_F(FacetMesh, ParameterStepsMoveThePointByThePointTolerance)
{
    // On the plane x = 2 u, y = v: the step du moves the point by 2 du, dv by dv.
    const db_ptr plane = NurbSurf(flat_);
    const double mspt = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    const double lo[2] = {0.1, 0.2}, hi[2] = {0.9, 0.7};
    double du = 0, dv = 0;
    EXPECT_EQ(gdx__FacetParmStepsForTol(0, plane, lo, hi, &du, &dv), 0);
    EXPECT_LT(2.0 * du, mspt);
    EXPECT_GE(4.0 * du, mspt);
    EXPECT_LT(dv, mspt);
    EXPECT_GE(2.0 * dv, mspt);
    // A point tolerance larger than the box: the steps are the box's extents.
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 10.0;
    EXPECT_EQ(gdx__FacetParmStepsForTol(0, plane, lo, hi, &du, &dv), 0);
    EXPECT_DOUBLE_EQ(du, 0.8);
    EXPECT_DOUBLE_EQ(dv, 0.5);
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = mspt;
}

} // namespace
