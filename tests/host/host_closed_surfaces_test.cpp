// End-to-end tests of the tessellation of closed NURB surfaces through the host
// interface: the triangles of a cylinder band, of a cylinder patch across its seam and of
// the other closed cases, checked against the exact surfaces (scaled back from the
// host's units): area, deviation, normals (the host's own too), no degenerate triangle
// and no edge left open along a seam.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "facet_closed_support.h"
#include "gdx.h"
#include "mda_lock.h"
#include "zolqa_host_support.h"
#include "zolqa_private.h"

namespace {

using namespace facet_closed_test;
using zolqa_test::InputArray;
using zolqa_test::Pack;
using zolqa_test::RecordingHost;
using zolqa_test::TrimLine;
using zolqa_test::TrimmedSurface;

// The case as the host hands it over: the net in x, y, z, w and one trimming line per
// segment.
TrimmedSurface HostSurface(const ClosedCase &c)
{
    const NurbDesc &d = c.surface.desc;
    TrimmedSurface s;
    for (const SegLoop &l : c.loops) {
        s.loops.push_back(static_cast<int32_t>(l.size()));
        for (const Segment &g : l)
            s.curves.push_back(TrimLine(g.a[0], g.a[1], g.b[0], g.b[1]));
    }
    s.dim = 4;
    s.u_order = d.p + 1;
    s.v_order = d.q + 1;
    s.nu = d.nu;
    s.nv = d.nv;
    s.u_knots = d.U;
    s.v_knots = d.V;
    for (const Hom &h : d.pts)
        s.net.insert(s.net.end(), {h.wx / h.w, h.wy / h.w, h.wz / h.w, h.w});
    return s;
}

class HostClosed : public testing::Test {
protected:
    void SetUp() override
    {
        CZolQa *object = nullptr;
        ASSERT_EQ(get_zolqa_interface(1, &object), 0);
        z_ = static_cast<CZolQaImpl *>(object);
        z_->setHost(&host_);
        ASSERT_EQ(z_->init(), 0);
    }
    void TearDown() override
    {
        host_.FreeAll();
        z_->terminate();
        z_->release();
    }
    void CheckCases();
    RecordingHost host_;
    CZolQaImpl *z_ = nullptr;
};

void HostClosed::CheckCases()
{
    for (const ClosedCase &c : ClosedCases()) {
        SCOPED_TRACE(c.name);
        const double tol = 2e-3 * c.surface.size; // in the surface's units
        z_->setTolerance(1000.0 * tol);
        InputArray input = Pack(HostSurface(c));
        zolqa_Triangle *list = nullptr;
        int count = 0;
        const int status = z_->tessellate(input.Variant(), 0, &list, &count);
        if (status != ZOLQA_OK) {
            ADD_FAILURE() << "status " << status;
            continue;
        }
        std::vector<Tri> tris;
        double worst_normal = 0.0;
        for (const zolqa_Triangle *t = list; t; t = t->next) {
            Vec3 p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = {t->corner[k][0] / 1000, t->corner[k][1] / 1000, t->corner[k][2] / 1000};
            tris.push_back({p[0], p[1], p[2]});
            const Vec3 n{t->normal[0], t->normal[1], t->normal[2]};
            EXPECT_NEAR(gdx_curve_test::Norm(n), 1.0, 1e-12) << "a unit normal for every triangle";
            const Vec3 centre{(p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3,
                              (p[0].z + p[1].z + p[2].z) / 3};
            const double cosine = std::fabs(VDot(n, c.surface.normal(centre)));
            worst_normal = std::max(worst_normal, std::acos(std::min(1.0, cosine)) * 180 / kPi);
        }
        ASSERT_EQ(static_cast<int>(tris.size()), count);
        const MeshReport m = CheckMesh(tris, c.surface, c.loops, tol);
        EXPECT_GT(m.triangles, 0);
        EXPECT_NEAR(m.area, c.area, c.area * 2 * tol / c.surface.r_min);
        EXPECT_LE(m.deviation, tol);
        EXPECT_LE(m.worst_angle, 5.0);
        EXPECT_LE(worst_normal, 5.0);
        EXPECT_GT(m.min_area, 1e-9 * c.surface.size * c.surface.size);
        EXPECT_EQ(m.flipped, 0);
        EXPECT_EQ(m.open, 0) << "edges of one triangle away from the trimming loops";
        EXPECT_EQ(m.overlaps, 0);
        host_.FreeAll();
    }
}

TEST_F(HostClosed, TrianglesCoverTheClosedSurfaceWithoutCracksWithinTheTolerance)
{
    CheckCases();
}

// From the second curve of a loop on, a trimming curve is turned round when its end lies
// nearer than its start to where the previous curve ended; on the cylinder the two sides
// of the seam are one, so a curve that starts across the seam from that end is taken as it
// runs, and one given backwards is still turned. Each case gives the loops in their right
// order and names the curves that the host hands over backwards.
TEST_F(HostClosed, TrimCurvesAreOrientedAcrossTheSeam)
{
    const SegLoop band = Box(0, 0, 1, 1);
    const SegLoop hole_cw = Box(0.875, 0.25, 1.125, 0.75, true), hole_ccw = Box(0.875, 0.25, 1.125, 0.75);
    // The clockwise hole begun with its curve just across the seam, (0, 0.75) - (0.125, 0.75).
    SegLoop hole_seam_first = hole_cw;
    std::rotate(hole_seam_first.begin(), hole_seam_first.begin() + 2, hole_seam_first.end());
    ASSERT_EQ(hole_seam_first[0].a, (UV{0.0, 0.75}));
    struct Case {
        const char *name;
        std::vector<SegLoop> loops;
        std::vector<std::pair<int, int>> backwards; // (loop, curve) handed over reversed
    };
    const Case cases[] = {
        {"clockwise hole as given", {band, hole_cw}, {}},
        {"counter-clockwise hole as given", {band, hole_ccw}, {}},
        {"curves across the seam given backwards", {band, hole_cw}, {{1, 2}, {1, 5}}},
        {"counter-clockwise, curves on both sides given backwards", {band, hole_ccw}, {{1, 1}, {1, 4}}},
        {"a loop that begins across the seam", {band, hole_seam_first}, {{1, 4}}},
        // The top of the band runs once round the cylinder: across the seam its ends are
        // one point, so the plain distances in the parameter square turn it.
        {"the band's top circle given backwards", {band, hole_cw}, {{0, 2}}},
    };
    const ClosedCase cylinder{"cylinder", Cylinder(1, 2), {}, 0.0};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClosedCase given = cylinder;
        given.loops = c.loops;
        TrimmedSurface s = HostSurface(given);
        s.curves.clear();
        for (std::size_t l = 0; l < c.loops.size(); ++l)
            for (std::size_t k = 0; k < c.loops[l].size(); ++k) {
                Segment g = c.loops[l][k];
                for (const auto &[bl, bk] : c.backwards)
                    if (bl == static_cast<int>(l) && bk == static_cast<int>(k))
                        std::swap(g.a, g.b);
                s.curves.push_back(TrimLine(g.a[0], g.a[1], g.b[0], g.b[1]));
            }
        InputArray input = Pack(s);
        zolqa_InputLayout in{};
        char why[160];
        ASSERT_EQ(zolqa_CheckInputArray(input.elements.data(), static_cast<uint32_t>(input.elements.size()), &in, why),
                  0)
            << why;
        std::vector<int32_t> counts(c.loops.size() + 1);
        std::vector<zolqa_TrimCurveDesc> descs(s.curves.size());
        zolqa_ReadTrimCurves(input.elements.data(), in, counts.data(), descs.data());
        db_ptr surface = MDA_NULL_PTR;
        ASSERT_EQ(zolqa_MakeSurface(input.elements.data(), in, z_->model, &surface), 0);
        const db_ptr cbs =
            z_->makeTrimmedSurface(in.num_loops, counts.data(), descs.data(), input.elements.data(), surface);
        ASSERT_NE(cbs, MDA_NULL_PTR) << "the loops are closed on the surface";
        // Every curve starts where the right order has it.
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, cbs, &record), 0);
        const auto *rec = static_cast<const gdx_curve_bounded_surf *>(record);
        ASSERT_EQ(rec->num_of_bounds, static_cast<int>(c.loops.size()));
        for (int l = 0; l < rec->num_of_bounds; ++l) {
            void *loop_record = nullptr;
            mda_LockGuard loop_lock;
            ASSERT_EQ(loop_lock.Lock(0, rec->comp_edge_curve[l], &loop_record), 0);
            const auto *cec = static_cast<const gdx_comp_edge_curve *>(loop_record);
            ASSERT_EQ(cec->num_of_edge_curves, static_cast<int>(c.loops[l].size()));
            for (int k = 0; k < cec->num_of_edge_curves; ++k) {
                void *edge_record = nullptr;
                mda_LockGuard edge_lock;
                ASSERT_EQ(edge_lock.Lock(0, cec->surf_curves[k].edge_curve, &edge_record), 0);
                const auto *ec = static_cast<const gdx_edge_curve *>(edge_record);
                double p[3];
                ASSERT_EQ(zolqa_CurveEndPoint(ec->faces[0].parm, 1, p), 0);
                EXPECT_NEAR(p[0], c.loops[l][k].a[0], 1e-14) << "loop " << l << " curve " << k;
                EXPECT_NEAR(p[1], c.loops[l][k].a[1], 1e-14) << "loop " << l << " curve " << k;
            }
        }
        ASSERT_EQ(lock.Release(0), 0);
        EXPECT_EQ(gdx_DeleteEntityTree(0, cbs), 0);
    }
}

} // namespace
