// End-to-end tests of the tessellation of closed NURB surfaces through the host
// interface: the triangles of a cylinder band, of a cylinder patch across its seam and of
// the other closed cases, checked against the exact surfaces (scaled back from the
// host's units): area, deviation, normals (the host's own too), no degenerate triangle
// and no edge left open along a seam.
#include <cmath>

#include <gtest/gtest.h>

#include "facet_closed_support.h"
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
    void CheckCases(bool waiting);
    RecordingHost host_;
    CZolQaImpl *z_ = nullptr;
};

void HostClosed::CheckCases(bool waiting)
{
    for (const ClosedCase &c : ClosedCases()) {
        if ((c.waits.empty() && c.host_waits.empty()) == waiting)
            continue;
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
    CheckCases(false);
}

// The cases that wait for other parts of the facetting (each names what it waits for).
TEST_F(HostClosed, DISABLED_CasesWaitingForOtherPartsOfTheFacetting)
{
    CheckCases(true);
}

} // namespace
