// The loop preparation of curve-bounded surfaces: its decision table on open surfaces,
// surfaces closed in u, in v and in both, and a pole, and a loop it cannot close.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "cbs_prepare_support.h"
#include "mpm.h"
#include "topology_private.h"

namespace {

using namespace cbs_prepare_test;

// ---- the loop preparation ----

// Surfaces of revolution about z as NURB surfaces: the straight profile from (r0, z0) to
// (r1, z1) swept by `quarters` rational quadratic quarter circles, the angle along u or v
// (closed in that direction for a full turn).
struct Sweep {
    double r0 = 2.0, z0 = 0.0, r1 = 2.0, z1 = 1.0;
    int quarters = 4;
    bool angle_in_u = true;
};

NurbDesc SweepDesc(const Sweep &s)
{
    static const double q[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    const double h = std::sqrt(0.5);
    const int na = 2 * s.quarters + 1;
    std::vector<double> A = {0, 0, 0};
    for (int k = 1; k < s.quarters; ++k)
        A.insert(A.end(), {double(k) / s.quarters, double(k) / s.quarters});
    A.insert(A.end(), {1, 1, 1});
    NurbDesc d;
    d.rational = true;
    if (s.angle_in_u) {
        d.p = 2, d.q = 1, d.U = A, d.V = {0, 0, 1, 1}, d.nu = na, d.nv = 2;
    } else {
        d.p = 1, d.q = 2, d.U = {0, 0, 1, 1}, d.V = A, d.nu = 2, d.nv = na;
    }
    d.pts.resize(static_cast<std::size_t>(2 * na));
    for (int a = 0; a < na; ++a)
        for (int k = 0; k < 2; ++k) {
            const double w = a % 2 ? h : 1.0;
            const double r = k ? s.r1 : s.r0, z = k ? s.z1 : s.z0;
            const int i = s.angle_in_u ? a : k, j = s.angle_in_u ? k : a;
            d.pts[static_cast<std::size_t>(i + d.nu * j)] = {w * r * q[a][0], w * r * q[a][1], w * z, w};
        }
    return d;
}

class CbsPrepareLoops : public CbsPrepare {
protected:
    db_ptr SweepSurf(const Sweep &s)
    {
        const bool full = s.quarters == 4;
        return NurbSurf(SweepDesc(s), nullptr, nullptr, full && s.angle_in_u, full && !s.angle_in_u);
    }
    db_ptr Sphere(double radius)
    {
        auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
        rec->radius = radius;
        return Store(rec);
    }
    // An edge curve along the parameter line (u0, v0) - (u1, v1): a polyline of surface
    // points as its model curve and the line as its parameter curve.
    db_ptr Edge(db_ptr surf, double u0, double v0, double u1, double v1)
    {
        std::vector<Vec3> pts;
        for (int i = 0; i <= 32; ++i) {
            const double t = i / 32.0;
            double p[3];
            EXPECT_EQ(gdx_EvalSurfPoint(0, surf, u0 + t * (u1 - u0), v0 + t * (v1 - v0), p), 0);
            pts.push_back({p[0], p[1], p[2]});
        }
        const db_ptr parm = ParmLine(u0, v0, u1, v1);
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, Polyline(pts), 1, &surf, 1, &parm, 0, model_, &ec), 0);
        return ec;
    }
    // The loop through the given (u, v) points in order, closed back to the first; a
    // pair of consecutive points marked `jump` (the index of its first point) is not
    // joined: the loop crosses the seam there.
    db_ptr PolyLoop(db_ptr surf, const std::vector<std::array<double, 2>> &p, std::vector<int> jumps = {})
    {
        std::vector<db_ptr> edges;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (std::find(jumps.begin(), jumps.end(), static_cast<int>(i)) != jumps.end())
                continue;
            const auto &a = p[i];
            const auto &b = p[(i + 1) % p.size()];
            edges.push_back(Edge(surf, a[0], a[1], b[0], b[1]));
        }
        return Loop(edges, std::vector<int>(edges.size(), 1));
    }
    struct Prepared {
        int rc = -1;
        int status = 0;
        std::vector<db_ptr> pieces;
    };
    Prepared Prepare(int flags, db_ptr cbs)
    {
        Prepared out;
        db_ptr *pieces = nullptr;
        int count = -1;
        out.rc = gdx__CBSPrepareLoops(flags, cbs, gdx_Tolerances->MODEL_SPACE_PNT_TOL, 10, 3, &out.status, &pieces,
                                      &count);
        if (count > 0)
            out.pieces.assign(pieces, pieces + count);
        else
            EXPECT_EQ(pieces, nullptr);
        std::free(pieces);
        return out;
    }
};

// The decision table: surfaces open, closed in u, closed in v, closed in both, and with
// a pole, with loops clear of the seam, across it, and through the pole. A CBS handed back
// as it is keeps closed parameter loops; a turned one has its seam in the middle of the
// sector the loop leaves free (the closed form of the swept circle, radius 2); pieces have
// closed, counter-clockwise outer loops that cover the loop's region.
TEST_F(CbsPrepareLoops, DecisionTable)
{
    struct Row {
        const char *name;
        db_ptr surf;
        std::vector<std::array<double, 2>> loop;
        std::vector<int> jumps;
        int flags;
        int status;
        double area;    // of the pieces' outer loops together (status 2)
        int turned_dir; // the turned seam lies along u (1) or v (2); 0: not turned
    };
    const db_ptr tube_u = SweepSurf({}), tube_v = SweepSurf({.angle_in_u = false});
    const std::vector<std::array<double, 2>> across_u = {{0.9, 0.3}, {1.0, 0.3}, {0.0, 0.3}, {0.1, 0.3},
                                                         {0.1, 0.7}, {0.0, 0.7}, {1.0, 0.7}, {0.9, 0.7}};
    const std::vector<std::array<double, 2>> across_v = {{0.3, 0.9}, {0.7, 0.9}, {0.7, 1.0}, {0.7, 0.0},
                                                         {0.7, 0.1}, {0.3, 0.1}, {0.3, 0.0}, {0.3, 1.0}};
    const Row rows[] = {
        {"open patch", NurbSurf(OffsetPatch()), {{3, 0}, {4, 0}, {4, 1}, {3, 1}}, {}, 0, GDX_CBS_NO_NEW_CBS, 0, 0},
        {"closed in u, clear of the seam", tube_u, {{0.25, 0.3}, {0.75, 0.3}, {0.75, 0.7}, {0.25, 0.7}}, {}, 0,
         GDX_CBS_NO_NEW_CBS, 0, 0},
        {"closed in u, across the seam", tube_u, across_u, {1, 5}, 0, GDX_CBS_READY, 0, 1},
        {"closed in v, across the seam", tube_v, across_v, {2, 6}, 0, GDX_CBS_READY, 0, 2},
        {"closed in u, across the seam, not turned", SweepSurf({}), across_u, {1, 5}, 0x08, GDX_CBS_PIECES, 0.08, 0},
        {"closed in both, clear of the seams", Torus(3.0, 1.0), {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {}, 0,
         GDX_CBS_NO_NEW_CBS, 0, 0},
        // Not a full turn, so there is no seam to move, but the loop is open in the
        // parameter rectangle along the apex side: it must be closed into a piece.
        {"half cone through its apex", SweepSurf({.r0 = 0.0, .quarters = 2}),
         {{0.0, 0.0}, {0.0, 0.8}, {0.5, 0.8}, {0.5, 0.0}}, {3}, 0, GDX_CBS_PIECES, 0.4, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const db_ptr cbs = Cbs(r.surf, 0, {PolyLoop(r.surf, r.loop, r.jumps)});
        const Prepared p = Prepare(r.flags, cbs);
        ASSERT_EQ(p.rc, 0);
        EXPECT_EQ(p.status, r.status);
        const db_ptr surf = View(cbs).surf;
        EXPECT_EQ(surf != r.surf, r.turned_dir != 0);
        if (r.status == GDX_CBS_PIECES) {
            ASSERT_FALSE(p.pieces.empty());
            double area = 0.0;
            for (db_ptr piece : p.pieces) {
                EXPECT_EQ(View(piece).surf, surf);
                EXPECT_EQ(View(piece).first_is_outer, 1);
                const std::vector<double> areas = ClosedLoopAreas(piece);
                ASSERT_FALSE(areas.empty());
                EXPECT_GT(areas[0], 0.0);
                for (std::size_t k = 1; k < areas.size(); ++k)
                    EXPECT_LT(areas[k], 0.0) << "hole " << k;
                area += areas[0];
                // Every new edge curve has its model curve.
                for (db_ptr bound : View(piece).bounds)
                    for (const gdx_surf_curve &m : Members(bound))
                        EXPECT_NE(EdgeCurve(m.edge_curve).mod_curve, 0u);
            }
            EXPECT_NEAR(area, r.area, 1e-6);
        } else {
            EXPECT_TRUE(p.pieces.empty());
        }
        if (r.status == GDX_CBS_NO_NEW_CBS)
            ClosedLoopAreas(cbs);
        if (r.turned_dir) {
            // The loop is centred on angle 0, so the seam is now at angle pi.
            for (double h : {0.0, 0.5, 1.0}) {
                double p3[3];
                const double u = r.turned_dir == 1 ? 0.0 : h, v = r.turned_dir == 1 ? h : 0.0;
                ASSERT_EQ(gdx_EvalSurfPoint(0, surf, u, v, p3), 0);
                EXPECT_LT(Dist({p3[0], p3[1], p3[2]}, {-2.0, 0.0, h}), 1e-9) << h;
            }
        }
    }
}

// A loop with a gap inside the surface cannot be closed: its code is issued and returned,
// and nothing is handed back or left behind.
TEST_F(CbsPrepareLoops, AnUnclosableLoopFailsWithItsMessage)
{
    const db_ptr surf = NurbSurf(OffsetPatch());
    std::vector<db_ptr> edges = {Edge(surf, 3, 0, 4, 0), Edge(surf, 4, 0, 4, 1), Edge(surf, 4, 1.5, 3, 1),
                                 Edge(surf, 3, 1, 3, 0)};
    const db_ptr cbs = Cbs(surf, 0, {Loop(edges, {1, 1, 1, 1})});
    const int live = LiveCount();
    const Prepared p = Prepare(0, cbs);
    EXPECT_NE(p.rc, 0);
    EXPECT_EQ(p.rc, mpm_LastCode());
    EXPECT_NE(p.status, GDX_CBS_READY);
    EXPECT_TRUE(p.pieces.empty());
    EXPECT_EQ(LiveCount(), live);
}

// A composite parameter curve with a degenerate member makes the split turn the base
// surface instead: the generation then drops the CBS's stale parameter curves and makes
// them again on the turned surface. Its caller never sees the split's status 4; while the
// curve projection onto surfaces is missing, the regeneration's own issued code comes
// back instead.
TEST_F(CbsPrepareLoops, ASplitThatTurnsTheSurfaceIsNoStatusOfItsOwn)
{
    const db_ptr tube = SweepSurf({});
    std::vector<Vec3> pts;
    for (int i = 0; i <= 32; ++i) {
        double p[3];
        ASSERT_EQ(gdx_EvalSurfPoint(0, tube, 0.25 + 0.5 * i / 32.0, 0.3, p), 0);
        pts.push_back({p[0], p[1], p[2]});
    }
    const db_ptr parm = Composite({ParmLine(0.25, 0.3, 0.5, 0.3), ParmLine(0.5, 0.3, 0.5, 0.3),
                                   ParmLine(0.5, 0.3, 0.75, 0.3)});
    db_ptr bottom = 0;
    ASSERT_EQ(gcr_EdgeCurve2(0, 0, Polyline(pts), 1, &tube, 1, &parm, 0, model_, &bottom), 0);
    const std::vector<db_ptr> edges = {bottom, Edge(tube, 0.75, 0.3, 0.75, 0.7), Edge(tube, 0.75, 0.7, 0.25, 0.7),
                                       Edge(tube, 0.25, 0.7, 0.25, 0.3)};
    const db_ptr cbs = Cbs(tube, 0, {Loop(edges, {1, 1, 1, 1})});
    const int rc = gdx_CBSGenerateParmCurves(0, 1e-3, 10, 3, cbs);
    EXPECT_NE(rc, GDX_EC_SPLIT_SURF_TURNED);
    const CbsView v = View(cbs);
    if (rc == 0) {
        ClosedLoopAreas(cbs);
    } else {
        EXPECT_EQ(rc, mpm_LastCode());
        // No curve of the old parameters is left on the turned surface.
        for (const gdx_surf_curve &m : Members(v.bounds[0]))
            EXPECT_EQ(FirstParm(m.edge_curve), 0u);
    }
}

} // namespace
