// Tests of the approximation driver: the request checks and the state it leaves behind,
// the result records built from workspaces (every row of the output table), the polygons
// of strips and the split of non-planar quadrilaterals, the parameters of stored results,
// and the severity test of approximator statuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "gcr.h"
#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_model_support.h"
#include "gdx_private.h"
#include "mda.h"
#include "mda_mem.h"
#include "mpm.h"

namespace {

// The counter lives at file scope because mda_ForEachEntity takes a plain function and is handed
// nothing that could carry a running total. Entities() sets it back to zero before each walk, so a
// count never includes an earlier one.
int g_entities = 0;
int CountEntity(db_ptr)
{
    ++g_entities;
    return 0;
}

// Each test starts with one open model and an empty workspace stack. Tests may end, or stop at a
// failed assertion, with workspaces still open, because TearDown pops whatever is left.
class Driver : public gdx_model_test::GdxLibrary<> {
protected:
    Driver() : GdxLibrary("approx_driver") {}
    void SetUp() override
    {
        GdxLibrary::SetUp();
        model_ = gdx_model_test::OpenGdxModel();
        ASSERT_NE(model_, 0);
    }
    void TearDown() override
    {
        // This runs before the base class TearDown, so the workspaces are released while the
        // library is still set up. An empty stack skips the loop.
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
        GdxLibrary::TearDown();
    }
    // Pushes a nested workspace, which becomes gdx_ApproxWorkspaceStack, the one that Put, Strip
    // and the conversion to a record then work on. The status is returned rather than checked, so
    // that each caller can assert on it.
    static int Open()
    {
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        return gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc);
    }
    // Counts by following the previous links down from the top of the stack, so an empty stack
    // gives 0.
    static int Depth()
    {
        int n = 0;
        for (gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack; ws; ws = ws->previous)
            ++n;
        return n;
    }
    int Entities() const
    {
        g_entities = 0;
        mda_ForEachEntity(0, model_, CountEntity);
        return g_entities;
    }
    // Writes points straight into the current workspace (no filter), as mesh writers do.
    static void Put(const std::vector<std::vector<double>> &pts)
    {
        // Room is reserved for the whole chain first, because the loop below writes into the
        // points array without any bounds check of its own.
        ASSERT_EQ(gdx__ApproxEnsureCapacity(0, static_cast<int>(pts.size())), 0);
        gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
        for (const auto &p : pts) {
            for (int k = 0; k < 3; ++k)
                ws->points[ws->num_points][k] = p[k];
            // Numbering runs on across chains, and strips refer to points by these workspace-wide
            // numbers. After a first chain of three points, the second chain starts at point 3.
            ++ws->num_points;
        }
        // One call of Put makes exactly one chain. Without this step the points of the next call
        // would join the same chain.
        ASSERT_EQ(gdx__ApproxEndChain(), 0);
    }
    // Each pair links a point of one chain with a point of the next, and two successive pairs
    // bound one cell. The pairs (0, 3) and (1, 4) enclose the polygon 0, 3, 4, 1, 0. One call
    // makes one strip.
    static void Strip(const std::vector<std::pair<int, int>> &pairs)
    {
        for (const auto &[a, b] : pairs)
            ASSERT_EQ(gdx__ApproxAddPair(a, b), 0);
        ASSERT_EQ(gdx__ApproxEndStrip(), 0);
    }
    gdx__ApproxResultSpec Spec(int flags = 0, int type = GDX_NURB_SURF, const double *range = nullptr) const
    {
        // The values are matched to the fields by position, so this list has to follow the
        // declaration order of gdx__ApproxResultSpec. Tests that want parameters set uv_data on
        // the returned copy.
        return gdx__ApproxResultSpec{flags, model_, type, 0, range, MDA_NULL_PTR, MDA_NULL_PTR};
    }
    static std::vector<int> Polygon(const gdx_poly_shell *shell, int i)
    {
        const gdx_polygon &p = shell->polygons[i];
        // The stored list repeats its first point at the end, so a triangle comes back with four
        // entries and a quadrilateral with five.
        return std::vector<int>(p.polygon_pnts, p.polygon_pnts + p.num_polygon_pnts);
    }
    // The polygon a shell makes of the cell A, B, C, D (one strip of the pairs (A, B) and
    // (D, C)), as corner names 0 = A, 1 = B, 2 = C, 3 = D; empty when it makes none.
    std::vector<int> CellPolygon(const std::vector<std::vector<double>> &abcd)
    {
        std::vector<int> got;
        EXPECT_EQ(Open(), 0);
        Put({abcd[0], abcd[3]});
        Put({abcd[1], abcd[2]});
        // Points: 0 = A, 1 = D, 2 = B, 3 = C in the workspace.
        Strip({{0, 2}, {1, 3}});
        void *record = nullptr;
        int type = -1;
        EXPECT_EQ(gdx__ApproxWorkspaceToRecord(Spec(GDX_LINAPPROX_POLYGONS), &record, &type), 0);
        // A null record is accepted along with a zero status and leaves the result empty, which is
        // how a cell without any area can be reported.
        if (const auto *shell = static_cast<const gdx_poly_shell *>(record)) {
            EXPECT_LE(shell->num_polygons, 1);
            // Translates workspace numbers back to corner names: point 1 is D, so it maps to 3,
            // and point 2 is B, so it maps to 1. A polygon 0, 2, 3, 1, 0 in the workspace is thus
            // returned as 0, 1, 2, 3, 0.
            const int corner[4] = {0, 3, 1, 2};
            if (shell->num_polygons == 1)
                for (int i : Polygon(shell, 0))
                    got.push_back(corner[i]);
            mda_FreeMem(0, record);
        }
        gdx_FreeApproxWorkspace();
        return got;
    }
    int model_ = 0;
};

TEST_F(Driver, DefaultsAreWritten)
{
    gdx_LinearApproxParms p{};
    ASSERT_EQ(gdx_LinearApproxDefaults(0, &p), 0);
    // Other tests lean on these values. The refused requests start from the defaults and spoil one
    // aspect each, so the defaults must themselves form a valid request, or a case could be
    // refused for the wrong reason.
    EXPECT_EQ(p.method, 2);
    EXPECT_EQ(p.tolerance, 0.001);
    EXPECT_EQ(p.pnts_per_seg, 10);
    EXPECT_EQ(p.num_pnts, 100);
    EXPECT_EQ(p.mesh_flag, 0);
    EXPECT_EQ(p.u_mesh_curves, 5);
    EXPECT_EQ(p.v_mesh_curves, 5);
    EXPECT_EQ(p.uv_data, 0);
    EXPECT_EQ(p.warnings, 1);
}

struct RequestCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*edit)(gdx_LinearApproxParms *);
    mpm_MsgCode want;
};

TEST_F(Driver, RefusedRequestsOpenNothingAndKeepTheTolerances)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Static because a lambda without captures can still read a static variable, while it could
    // not use the local one.
    static double s_nan;
    s_nan = nan;
    const RequestCase cases[] = {
        {"negative tolerance", [](gdx_LinearApproxParms *p) { p->tolerance = -0.01; }, GDX_INVALIDTOLERANCE},
        {"NaN tolerance", [](gdx_LinearApproxParms *p) { p->tolerance = s_nan; }, GDX_INVALIDTOLERANCE},
        {"infinite tolerance", [](gdx_LinearApproxParms *p) { p->tolerance = HUGE_VAL; }, GDX_INVALIDTOLERANCE},
        {"zero tolerance by tolerance", [](gdx_LinearApproxParms *p) { p->tolerance = 0.0; }, GDX_INVALIDTOLERANCE},
        {"negative tolerance per segment",
         [](gdx_LinearApproxParms *p) {
             // A negative tolerance is refused even for this method, which is chosen together with
             // pnts_per_seg in the case further down.
             p->method = 3;
             p->tolerance = -1.0;
         },
         GDX_INVALIDTOLERANCE},
        {"method 7", [](gdx_LinearApproxParms *p) { p->method = 7; }, GDX_INVALIDAPPROXMETHOD},
        {"one point per segment",
         [](gdx_LinearApproxParms *p) {
             // The method is switched along with the count because pnts_per_seg is tested here
             // with method 3 and num_pnts below with method 0. In both, one point is too few,
             // since a segment needs two ends.
             p->method = 3;
             p->pnts_per_seg = 1;
         },
         GDX_INVALIDNUMPTS},
        {"one point per curve",
         [](gdx_LinearApproxParms *p) {
             p->method = 0;
             p->num_pnts = 1;
         },
         GDX_INVALIDNUMPTS},
        {"mesh of 1 x 5", [](gdx_LinearApproxParms *p) { p->u_mesh_curves = 1; }, GDX_INVALIDAPPXMESH},
    };
    db_ptr line = MDA_NULL_PTR;
    const double pts[2][3] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(gcr_Polyline2(0, MDA_NULL_PTR, 2, pts, model_, &line), 0);
    // One workspace is left open on purpose: comparing the top of the stack with it shows both a
    // workspace left behind by a refused request and one popped too many.
    ASSERT_EQ(Open(), 0);
    gdx_ApproxWorkspace *below = gdx_ApproxWorkspaceStack;
    for (const RequestCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The parameters are filled in afresh for each case, so an edit made by one case does not
        // reach the next.
        gdx_LinearApproxParms p;
        gdx_LinearApproxDefaults(0, &p);
        c.edit(&p);
        // Both outputs start with values that are neither zero nor null, so the checks below prove
        // that the refused call cleared them itself. The address of count only serves as a
        // non-null pointer and is not meant to be followed.
        int count = 7;
        void **results = reinterpret_cast<void **>(&count);
        EXPECT_EQ(gdx_LinearApprox(0, &p, line, model_, &count, &results), c.want);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(results, nullptr);
        EXPECT_EQ(gdx_ApproxWorkspaceStack, below);
        EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    }
}

TEST_F(Driver, EntitiesAndModelsThatCannotBeApproximated)
{
    int count = 3;
    void **results = nullptr;
    EXPECT_EQ(gdx_LinearApprox(0, nullptr, MDA_NULL_PTR, model_, &count, &results), GDX_INVALIDENTITYTYPE);
    EXPECT_EQ(count, 0);
    // The entity is null here too, yet the model's code is the one returned, so the check of the
    // model takes precedence over that of the entity.
    EXPECT_EQ(gdx_LinearApprox(0, nullptr, MDA_NULL_PTR, model_ + 3, &count, &results), GDX_INVALIDMODEL);
    EXPECT_EQ(Depth(), 0);
    // Approximators that are not in the library yet fail plainly, never with success, and
    // leave the stack and the point tolerance as they were.
    db_ptr line = MDA_NULL_PTR;
    const double pts[2][3] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(gcr_Polyline2(0, MDA_NULL_PTR, 2, pts, model_, &line), 0);
    gdx_LinearApproxParms p;
    gdx_LinearApproxDefaults(0, &p);
    // Below the usual point tolerance of 1e-3, so a run that lowered MODEL_SPACE_PNT_TOL for this
    // request and did not put it back would show in the check after the call.
    p.tolerance = 1e-4;
    const int status = gdx_LinearApprox(GDX_LINAPPROX_STORE, &p, line, model_, &count, &results);
    // Either outcome is accepted, but a failure must leave both outputs cleared, and a success
    // hands over results that are released with the same store flag they were requested with.
    if (status != 0) {
        EXPECT_EQ(count, 0);
        EXPECT_EQ(results, nullptr);
    } else {
        gdx__ApproxFreeResults(GDX_LINAPPROX_STORE, count, results);
    }
    EXPECT_EQ(Depth(), 0);
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    int n = 0;
    double *points = nullptr;
    EXPECT_EQ(gdx_LinearApproxCurvePoints(0, nullptr, MDA_NULL_PTR, &n, &points), GDX_ENTITYNOTCURVE);
}

TEST_F(Driver, PointToleranceIsLoweredOnlyWhileAlive)
{
    struct Case {
        double tol, during;
    };
    // The guard acts only if the requested tolerance is positive and below the current 1e-3, and
    // then sets a hundredth of it: 1e-4 gives 1e-6. A larger, equal or zero tolerance leaves 1e-3
    // in place.
    const Case cases[] = {{1e-4, 1e-6}, {1e-2, 1e-3}, {0.0, 1e-3}, {1e-3, 1e-3}};
    for (const Case &c : cases) {
        {
            const gdx__ApproxPointTolGuard guard(c.tol);
            EXPECT_DOUBLE_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, c.during) << c.tol;
            {
                // The nested guard compares with the value in force at that moment. With 1e-3 in
                // force it lowers to 1e-7. In the first case 1e-6 is already below 1e-5, so
                // nothing changes. Leaving the inner scope must bring back the outer guard's
                // value, not the original one.
                const gdx__ApproxPointTolGuard nested(1e-5);
                // Lowered again only where the tolerance still exceeds the nested one.
                EXPECT_DOUBLE_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, c.during > 1e-5 ? 1e-7 : c.during);
            }
            EXPECT_DOUBLE_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, c.during);
        }
        // Compared exactly, unlike the checks above: the old value has to come back bit for bit,
        // not as the product of some rescaling.
        EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    }
}

TEST_F(Driver, WorkspaceGuardPopsWhatWasLeftAboveIt)
{
    ASSERT_EQ(Open(), 0);
    gdx_ApproxWorkspace *below = gdx_ApproxWorkspaceStack;
    {
        ASSERT_EQ(Open(), 0);
        // The guard is created after its workspace has been opened and so stands for the top of
        // the stack at that point. The depth of 4 is the one below, the guarded one and two
        // strays, and leaving the scope removes the last three.
        const gdx__ApproxWorkspaceGuard guard;
        ASSERT_EQ(Open(), 0); // left open by a careless approximator
        ASSERT_EQ(Open(), 0);
        EXPECT_EQ(Depth(), 4);
    }
    EXPECT_EQ(gdx_ApproxWorkspaceStack, below);
    {
        ASSERT_EQ(Open(), 0);
        gdx__ApproxWorkspaceGuard guard;
        gdx_FreeApproxWorkspace(); // already popped: the guard leaves the rest alone
        // An explicit Pop followed by the destructor gives two chances to pop too much. Both must
        // do nothing here, or the workspace below would be lost.
        guard.Pop();
    }
    EXPECT_EQ(gdx_ApproxWorkspaceStack, below);
}

TEST_F(Driver, OnlyWarningsIssuedLastAreNotFailures)
{
    EXPECT_FALSE(gdx__ApproxStatusFails(0));
    // A bare code carries no severity, so the answer depends on the message issued last, which
    // makes the order of the calls in this test significant. The same code that passes here as a
    // warning fails at the end, once the pending messages are discarded.
    mpm_IssueMessage(0, GDX_CURVENOTONSURF, MPM_WARNING, 0.5);
    EXPECT_FALSE(gdx__ApproxStatusFails(GDX_CURVENOTONSURF));
    // A code returned without being issued is not excused by an earlier warning.
    EXPECT_TRUE(gdx__ApproxStatusFails(GDX_NOREALLOC));
    mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR);
    EXPECT_TRUE(gdx__ApproxStatusFails(GDX_NOCONVERGE));
    mpm_DiscardPending(0);
    EXPECT_TRUE(gdx__ApproxStatusFails(GDX_CURVENOTONSURF)) << "after a discard nothing is known";
}

TEST_F(Driver, OneChainGivesAPolylineWithItsPlaneFlags)
{
    struct Case {
        const char *name;
        std::vector<std::vector<double>> pts;
        int closed, planar, xy_planar;
        std::vector<double> normal; // up to sign
    };
    // The plane y = z has the unit normal (0, -s, s) with s the square root of one half, because
    // its normal direction (0, -1, 1) has length sqrt(2).
    const double s = std::sqrt(0.5);
    // The first case ends 0.0004 from its start, under the point tolerance of 1e-3, so it counts
    // as closed and as lying in z = 0. Two points fix no single plane, so the last case has no
    // planar flag and a zero normal, yet xy_planar is still set because both z values are 0.
    const Case cases[] = {
        {"closed square in z = 0", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0.0004}}, 1, 1, 1, {0, 0, 1}},
        {"square in the plane y = z", {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}}, 0, 1, 0, {0, -s, s}},
        {"twisted quadrilateral", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}}, 0, 0, 0, {0, 0, 0}},
        {"two points in z = 0", {{0, 0, 0}, {1, 2, 0}}, 0, 0, 1, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(), 0);
        Put(c.pts);
        void *record = nullptr;
        int type = -1;
        ASSERT_EQ(gdx__ApproxWorkspaceToRecord(Spec(0, GDX_POLYLINE), &record, &type), 0);
        ASSERT_EQ(type, GDX_POLYLINE);
        const auto *line = static_cast<const gdx_polyline *>(record);
        // Closing a polyline overwrites its last point and neither adds nor drops one: the closed
        // square goes in and comes out with five points.
        ASSERT_EQ(line->num_of_pnts, static_cast<int>(c.pts.size()));
        EXPECT_EQ(line->closed, c.closed);
        EXPECT_EQ(line->planar, c.planar);
        EXPECT_EQ(line->xy_planar, c.xy_planar);
        // The orientation of a normal is left open, so it is flipped when it points against the
        // expected one. A zero normal gives the product 0 and is compared as it is.
        const double sign = line->plane_normal[0] * c.normal[0] + line->plane_normal[1] * c.normal[1] +
                                    line->plane_normal[2] * c.normal[2] < 0
                                ? -1.0
                                : 1.0;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sign * line->plane_normal[k], c.normal[k], 1e-12);
        // The gap of 0.0004 must be gone: the last point is an exact copy of the first.
        if (c.closed) {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(line->points[line->num_of_pnts - 1][k], line->points[0][k]);
        }
        mda_FreeMem(0, record);
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(Driver, OutputTable)
{
    // Chains of 3 points on the lines y = 0, 1, 2; strips join neighbouring chains.
    auto three_chains = [&](bool strips) {
        // The chains hold the points 0 to 2, 3 to 5 and 6 to 8. With three points in each of three
        // chains, every number in the expectations below can be read as 3 * chain + position.
        Put({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
        Put({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
        Put({{0, 2, 0}, {1, 2, 0}, {2, 2, 0}});
        if (strips) {
            Strip({{0, 3}, {1, 4}, {2, 5}});
            Strip({{3, 6}, {4, 7}, {5, 8}});
        }
    };
    struct Case {
        const char *name;
        int flags, entity;
        bool strips;
        int want;
    };
    // The polygon flag outranks the entity type: the same curve-bounded surface gives a polygon
    // shell with the flag and a facet shell without it. The entity type decides only between the
    // last two rows.
    const Case cases[] = {
        {"chains without strips", 0, GDX_COMP_CURVE, false, GDX_CURVE_MESH},
        {"strips as polygons", GDX_LINAPPROX_POLYGONS, GDX_CURVE_BOUNDED_SURF, true, GDX_POLY_SHELL},
        {"strips of a curve-bounded surface", 0, GDX_CURVE_BOUNDED_SURF, true, GDX_FACET_SHELL},
        {"strips of another surface", 0, GDX_NURB_SURF, true, GDX_RECT_MESH},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(), 0);
        three_chains(c.strips);
        void *record = nullptr;
        int type = -1;
        ASSERT_EQ(gdx__ApproxWorkspaceToRecord(Spec(c.flags, c.entity), &record, &type), 0);
        EXPECT_EQ(type, c.want);
        EXPECT_EQ(gdx_RecordType(record), c.want);
        if (type == GDX_CURVE_MESH) {
            const auto *mesh = static_cast<const gdx_curve_mesh *>(record);
            ASSERT_EQ(mesh->num_surf_curves, 3);
            EXPECT_EQ(mesh->parm_curves, nullptr);
            for (int i = 0; i < 3; ++i) {
                void *member = nullptr;
                // A curve mesh holds handles of separate polyline entities, so each one is locked
                // for reading and unlocked again before the whole tree is freed.
                ASSERT_EQ(mda_Lock(0, mesh->curves[i], &member), 0);
                const auto *line = static_cast<const gdx_polyline *>(member);
                ASSERT_EQ(line->num_of_pnts, 3);
                EXPECT_EQ(line->points[2][0], 2.0);
                EXPECT_EQ(line->points[2][1], static_cast<double>(i));
                EXPECT_EQ(line->xy_planar, 1);
                mda_Unlock(0, mesh->curves[i]);
            }
            // Only the three member polylines are in the model. The mesh record itself is not an
            // entity, as no store flag was given.
            EXPECT_EQ(Entities(), 3);
        } else if (type == GDX_POLY_SHELL) {
            const auto *shell = static_cast<const gdx_poly_shell *>(record);
            EXPECT_EQ(shell->num_points, 9);
            ASSERT_EQ(shell->num_polygons, 4);
            // Two strips of three pairs give two cells each. Polygon 3 is the second cell of the
            // second strip, between the pairs (4, 7) and (5, 8).
            EXPECT_EQ(Polygon(shell, 0), (std::vector<int>{0, 3, 4, 1, 0}));
            EXPECT_EQ(Polygon(shell, 3), (std::vector<int>{4, 7, 8, 5, 4}));
        } else if (type == GDX_FACET_SHELL) {
            const auto *shell = static_cast<const gdx_facet_shell *>(record);
            EXPECT_EQ(shell->num_facet_points, 9);
            ASSERT_EQ(shell->num_facet_segs, 2);
            // Each strip becomes one segment and each pair one edge, so the last edge of the
            // second segment is the pair (5, 8).
            ASSERT_EQ(shell->facet_seg[1].num_facet_edges, 3);
            EXPECT_EQ(shell->facet_seg[1].facet_edge_points[2][0], 5);
            EXPECT_EQ(shell->facet_seg[1].facet_edge_points[2][1], 8);
            EXPECT_EQ(shell->facet_parms, nullptr);
        } else {
            const auto *mesh = static_cast<const gdx_rect_mesh *>(record);
            ASSERT_EQ(mesh->num_u_points, 3);
            ASSERT_EQ(mesh->num_v_points, 3);
            // The first index selects the chain and the second the position along it: [2][1] is
            // point 7, at (1, 2, 0).
            EXPECT_EQ(mesh->mesh_points[2][1][0], 1.0);
            EXPECT_EQ(mesh->mesh_points[2][1][1], 2.0);
        }
        // Freeing the tree also removes the member polylines of a curve mesh from the model, which
        // the count of zero confirms.
        gdx__FreeEntityRecordTree(0, record);
        EXPECT_EQ(Entities(), 0);
        gdx_FreeApproxWorkspace();
    }

    // One chain with pairs: one polygon through all its points.
    ASSERT_EQ(Open(), 0);
    Put({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    Strip({{0, 1}});
    void *record = nullptr;
    int type = -1;
    // The single pair names only points 0 and 1, but the polygon takes in point 2 as well. It also
    // comes out as a polygon shell although the polygon flag is not set.
    ASSERT_EQ(gdx__ApproxWorkspaceToRecord(Spec(0), &record, &type), 0);
    ASSERT_EQ(type, GDX_POLY_SHELL);
    const auto *shell = static_cast<const gdx_poly_shell *>(record);
    ASSERT_EQ(shell->num_polygons, 1);
    EXPECT_EQ(Polygon(shell, 0), (std::vector<int>{0, 1, 2, 0}));
    mda_FreeMem(0, record);
}

TEST_F(Driver, WorkspacesThatFormNoRecord)
{
    ASSERT_EQ(Open(), 0);
    // Starts as a non-null pointer, so that the null found after each failure must have been
    // written by the call.
    void *record = reinterpret_cast<void *>(&record);
    int type = 0;
    EXPECT_EQ(gdx__ApproxWorkspaceToRecord(Spec(), &record, &type), GDX_LINAPPROXNODATA);
    EXPECT_EQ(record, nullptr);
    // Chains of unequal length form no rectangular mesh.
    Put({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    Put({{0, 1, 0}, {1, 1, 0}});
    Strip({{0, 3}, {1, 4}});
    EXPECT_EQ(gdx__ApproxWorkspaceToRecord(Spec(), &record, &type), GDX_BADDATA);
    EXPECT_EQ(record, nullptr);
    // A pair naming a point that does not exist.
    Strip({{2, 9}});
    EXPECT_EQ(gdx__ApproxWorkspaceToRecord(Spec(GDX_LINAPPROX_POLYGONS), &record, &type), GDX_BADDATA);
    EXPECT_EQ(Entities(), 0);
}

TEST_F(Driver, PolygonsOfAStrip)
{
    // Pairs (A, B) = (0, 1) and (D, C) = (3, 2) around the unit square; one corner is moved
    // onto another to make each rule apply.
    struct Case {
        const char *name;
        int moved, onto;
        std::vector<int> want;
    };
    // When two neighbouring corners coincide, the later one in the round A, B, C, D, A is dropped.
    // B goes when it meets A, but when D meets A it is A that goes, so the last polygon starts at
    // 1.
    const Case cases[] = {
        {"none coincide", -1, -1, {0, 1, 2, 3, 0}},
        {"A and B", 1, 0, {0, 2, 3, 0}},
        {"B and C", 2, 1, {0, 1, 3, 0}},
        {"D and C", 3, 2, {0, 1, 2, 0}},
        {"A and D", 3, 0, {1, 2, 3, 1}},
    };
    const std::vector<std::vector<double>> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto pts = square;
        if (c.moved >= 0)
            pts[c.moved] = pts[c.onto];
        EXPECT_EQ(CellPolygon(pts), c.want);
    }
    // Both sides collapsed: no area, no polygon.
    EXPECT_TRUE(CellPolygon({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}}).empty());
}

// Corners within the point tolerance are still distinct points: a strip narrower than
// the tolerance keeps its area. Only corners that coincide to the precision of their
// coordinates are merged, and a triangle without area is left out.
TEST_F(Driver, PolygonsOfAStripKeepEveryTriangleWithAnArea)
{
    struct Case {
        const char *name;
        std::vector<double> a, b, c, d;
        std::vector<int> want; // corners 0 = A, 1 = B, 2 = C, 3 = D
    };
    // Lengths of 1e-4 are a tenth of the point tolerance and still count. An offset of 1e-10
    // beside a coordinate of 1000 is a relative difference of only 1e-13, so B is merged into A.
    // In the last case A, C and D lie on one line, so only the triangle A, B, C remains.
    const Case cases[] = {
        {"a strip narrower than the point tolerance", {0, 0, 0}, {1e-4, 0, 0}, {1e-4, 1, 0}, {0, 1, 0}, {0, 1, 2, 3, 0}},
        {"a side shorter than the point tolerance", {0, 0, 0}, {1, 0, 0}, {1, 1e-4, 0}, {0, 1, 0}, {0, 1, 2, 3, 0}},
        {"corners one point but for rounding", {1000, 0, 0}, {1000 + 1e-10, 0, 0}, {1001, 1, 0}, {1000, 1, 0}, {0, 2, 3, 0}},
        {"A, C and D in a row", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 0.5, 0}, {0, 1, 2, 0}},
    };
    const double mspt = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    // Set explicitly because the lengths in the table only make sense against 1e-3. The value is
    // shared by the whole library, so the old one is put back after the loop.
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 1e-3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CellPolygon({c.a, c.b, c.c, c.d}), c.want);
    }
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = mspt;
}

TEST_F(Driver, NonPlanarQuadrilateralsAreSplitAlongTheirFirstDiagonal)
{
    ASSERT_EQ(Open(), 0);
    // Two strips over three chains; in the second strip's first quadrilateral one corner
    // is lifted by 1e-3, far above COPLANAR_TOL.
    Put({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    Put({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
    Put({{0, 2, 0}, {1, 2, 1e-3}, {2, 2, 0}});
    Strip({{0, 3}, {1, 4}, {2, 5}});
    Strip({{3, 6}, {4, 7}, {5, 8}});
    void *record = nullptr;
    int type = -1;
    ASSERT_EQ(gdx__ApproxWorkspaceToRecord(Spec(GDX_LINAPPROX_POLYGONS), &record, &type), 0);
    const auto *shell = static_cast<const gdx_poly_shell *>(record);
    // A = 3, B = 6, C = 7, D = 4: triangles B, C, A and A, C, D. The next quadrilateral
    // shares the lifted corner 7 and is split the same way; the first strip stays whole.
    const std::vector<std::vector<int>> want = {{0, 3, 4, 1, 0}, {1, 4, 5, 2, 1}, {6, 7, 3, 6},
                                                {3, 7, 4, 3},    {7, 8, 4, 7},    {4, 8, 5, 4}};
    std::vector<std::vector<int>> got;
    for (int i = 0; i < shell->num_polygons; ++i)
        got.push_back(Polygon(shell, i));
    EXPECT_EQ(got, want);
    // The split is written back into the workspace. The first strip keeps its end at 3, while the
    // second, with three pairs of its own, would end at 6 and now ends at 8, one more for each of
    // its two split quadrilaterals.
    EXPECT_EQ(gdx_ApproxWorkspaceStack->strip_ends[0], 3);
    EXPECT_EQ(gdx_ApproxWorkspaceStack->strip_ends[1], 8);
    // Every polygon is planar: a triangle always, a quadrilateral by its z values.
    for (const auto &poly : got) {
        // Five entries mean four corners plus the repeated first one. Triangles are passed over.
        if (poly.size() != 5)
            continue;
        for (int i : poly) {
            EXPECT_EQ(shell->points[i][2], 0.0);
        }
    }
    mda_FreeMem(0, record);
}

TEST_F(Driver, StoredResultsMapParametersOntoTheSurfaceRange)
{
    const double range[4] = {2.0, 4.0, 10.0, 20.0};
    struct Case {
        double stored, want_u;
    };
    // u in 2..4: below 0 once up by 1, above 1 down until at most 1, exact ends.
    const Case cases[] = {{-0.25, 3.5}, {1.5, 3.0}, {2.5, 3.0}, {1e-17, 2.0}, {0.9999999999999999, 4.0}, {0.5, 3.0}};
    const int n = static_cast<int>(std::size(cases));
    // Without the store flag the parameters must come through unchanged, even those outside 0 to
    // 1. With it, -0.25 is first raised to 0.75 and then mapped to 2 + 0.75 * 2 = 3.5.
    for (int flags : {0, GDX_LINAPPROX_STORE}) {
        SCOPED_TRACE(flags);
        ASSERT_EQ(Open(), 0);
        // Selected before any points go in, because the parms array that the test fills by hand
        // below belongs to this point type.
        ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
        std::vector<std::vector<double>> row;
        for (int i = 0; i < n; ++i)
            row.push_back({static_cast<double>(i), 0, 0});
        Put(row);
        for (auto &p : row)
            p[1] = 1.0;
        Put(row);
        // Two pairs are enough although each chain has six points: the mesh takes its width from
        // the chains, and the checks below read all six columns.
        Strip({{0, n}, {1, n + 1}});
        gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
        for (int i = 0; i < 2 * n; ++i) {
            ws->parms[i][0] = cases[i % n].stored;
            ws->parms[i][1] = i < n ? 0.0 : 1.0;
        }
        gdx__ApproxResultSpec spec = Spec(flags, GDX_NURB_SURF, range);
        spec.uv_data = 1;
        void *record = nullptr;
        int type = -1;
        ASSERT_EQ(gdx__ApproxWorkspaceToRecord(spec, &record, &type), 0);
        ASSERT_EQ(type, GDX_RECT_MESH);
        const auto *mesh = static_cast<const gdx_rect_mesh *>(record);
        ASSERT_NE(mesh->mesh_parms, nullptr);
        for (int j = 0; j < n; ++j) {
            const double want_u = flags ? cases[j].want_u : cases[j].stored;
            EXPECT_EQ(mesh->mesh_parms[0][j][0], want_u) << cases[j].stored;
            // A stored v of exactly 1 must map to the upper end, 20. Were it wrapped round to 0,
            // the row would land on 10.
            EXPECT_EQ(mesh->mesh_parms[1][j][1], flags ? 20.0 : 1.0);
            EXPECT_EQ(mesh->mesh_parms[0][j][1], flags ? 10.0 : 0.0);
        }
        mda_FreeMem(0, record);
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(Driver, CurveMeshCarriesParameterPolylines)
{
    const double range[4] = {0.0, 2.0, 0.0, 4.0};
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);
    Put({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    Put({{0, 0, 5}, {1, 0, 5}});
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double uv[6][2] = {{0, 0}, {0.5, 0}, {0.5, 0.5}, {0, 0}, {0.25, 1}, {0.75, 1}};
    for (int i = 0; i < 6; ++i) {
        ws->parms[i][0] = uv[i][0];
        ws->parms[i][1] = uv[i][1];
    }
    gdx__ApproxResultSpec spec = Spec(GDX_LINAPPROX_STORE, GDX_NURB_SURF, range);
    spec.uv_data = 1;
    void *record = nullptr;
    int type = -1;
    ASSERT_EQ(gdx__ApproxWorkspaceToRecord(spec, &record, &type), 0);
    ASSERT_EQ(type, GDX_CURVE_MESH);
    const auto *mesh = static_cast<const gdx_curve_mesh *>(record);
    ASSERT_NE(mesh->parm_curves, nullptr);
    void *member = nullptr;
    ASSERT_EQ(mda_Lock(0, mesh->parm_curves[1], &member), 0);
    const auto *line = static_cast<const gdx_polyline *>(member);
    ASSERT_EQ(line->num_of_pnts, 2);
    // With u running from 0 to 2 and v from 0 to 4, the stored pair (0.25, 1) becomes (0.5, 4) and
    // (0.75, 1) becomes (1.5, 4).
    EXPECT_EQ(line->points[0][0], 0.5);
    EXPECT_EQ(line->points[1][0], 1.5);
    EXPECT_EQ(line->points[1][1], 4.0);
    // A parameter polyline gets the normal of the parameter plane even with just two points, where
    // a polyline in model space gets a zero normal.
    EXPECT_EQ(line->plane_normal[2], 1.0);
    mda_Unlock(0, mesh->parm_curves[1]);
    ASSERT_EQ(mda_Lock(0, mesh->parm_curves[0], &member), 0);
    // The first chain begins and ends at the parameters (0, 0), so its parameter polyline is
    // closed as well.
    EXPECT_EQ(static_cast<const gdx_polyline *>(member)->closed, 1);
    mda_Unlock(0, mesh->parm_curves[0]);
    // Two chains give two polylines in space and two in parameters. Freeing the tree has to remove
    // both sets.
    EXPECT_EQ(Entities(), 4);
    gdx__FreeEntityRecordTree(0, record);
    EXPECT_EQ(Entities(), 0);
}

} // namespace

namespace {

// Builds shells and solids directly from records, without any check of what the handles refer to.
// That is what lets a test put something other than a face into a shell.
class DriverTopology : public Driver {
protected:
    // A shell record stored directly, its face entries naming the given handles.
    db_ptr Shell(const std::vector<db_ptr> &faces)
    {
        void *record = nullptr;
        EXPECT_EQ(mda_AllocEntityMem(0, model_, gdx_MakeTF(GDX_SHELL), &record), 0);
        auto *shell = static_cast<gdx_shell *>(record);
        shell->num_of_faces = static_cast<int32_t>(faces.size());
        // An empty list is stored as a zero count with a null pointer, and no allocation of zero
        // bytes is attempted.
        shell->faces = nullptr;
        if (!faces.empty()) {
            EXPECT_EQ(mda_AllocMem(0, shell, static_cast<int32_t>(faces.size() * sizeof(gdx_shell_face)), &shell->faces),
                      0);
            for (std::size_t i = 0; i < faces.size(); ++i) {
                shell->faces[i].sense = 1;
                shell->faces[i].face = faces[i];
            }
        }
        db_ptr handle = MDA_NULL_PTR;
        EXPECT_EQ(mda_AddEntity(0, record, &handle), 0);
        return handle;
    }
    db_ptr Solid(const std::vector<db_ptr> &shells)
    {
        void *record = nullptr;
        EXPECT_EQ(mda_AllocEntityMem(0, model_, gdx_MakeTF(GDX_SOLID), &record), 0);
        auto *solid = static_cast<gdx_solid *>(record);
        solid->num_of_shells = static_cast<int32_t>(shells.size());
        solid->shells = nullptr;
        if (!shells.empty()) {
            EXPECT_EQ(
                mda_AllocMem(0, solid, static_cast<int32_t>(shells.size() * sizeof(gdx_solid_shell)), &solid->shells), 0);
            for (std::size_t i = 0; i < shells.size(); ++i) {
                solid->shells[i].sense = 1;
                solid->shells[i].shell = shells[i];
            }
        }
        db_ptr handle = MDA_NULL_PTR;
        EXPECT_EQ(mda_AddEntity(0, record, &handle), 0);
        return handle;
    }
};

TEST_F(DriverTopology, ShellsAndSolidsWithoutResults)
{
    const double pts[2][3] = {{0, 0, 0}, {1, 0, 0}};
    db_ptr stand_in = MDA_NULL_PTR; // a polyline where a face should be: refused as no face
    ASSERT_EQ(gcr_Polyline2(0, MDA_NULL_PTR, 2, pts, model_, &stand_in), 0);
    struct Case {
        const char *name;
        db_ptr entity;
        mpm_MsgCode want;
    };
    // Built once and used twice, on its own and inside a solid, so both cases meet the same
    // failure at different levels.
    const db_ptr failing = Shell({stand_in, stand_in});
    // In the last case the empty shell yields no error of its own, but it does not count as a
    // success that would hide the other shell's failure.
    const Case cases[] = {
        {"empty shell", Shell({}), 0},
        {"empty solid", Solid({}), 0},
        // Every face failed: that is no success, even though each is only skipped.
        {"shell whose faces all fail", failing, GDX_INVALIDENTITYTYPE},
        {"solid of such a shell", Solid({Shell({}), failing}), GDX_INVALIDENTITYTYPE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int count = 4;
        void **results = reinterpret_cast<void **>(&count);
        // The null parameter pointer is accepted, as the empty shell and the empty solid return 0
        // with it.
        EXPECT_EQ(gdx_LinearApprox(GDX_LINAPPROX_STORE, nullptr, c.entity, model_, &count, &results), c.want);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(results, nullptr);
        EXPECT_EQ(Depth(), 0);
        EXPECT_EQ(mpm_PendingCount(), 0) << "the skipped faces' messages were printed";
    }
}

} // namespace
