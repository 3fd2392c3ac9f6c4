// Tests of the bilinear approximation of a NURB surface: a degree 1 x 1 surface whose
// control points lie on the source at the source's own parameters, within the tolerance
// of the source everywhere (dense samples against its bilinear patches), and the
// workspace stack left as it was on every path.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bsp.h"
#include "gdx_mesh_support.h"

namespace {

using gdx_curve_test::Lcg;
using gdx_curve_test::Vec3;
using gdx_mesh_test::BilinearDistance;
using gdx_mesh_test::Of;
using gdx_surf_test::NurbDesc;
using gdx_surf_test::RefPoint;

NurbDesc Source()
{
    NurbDesc d;
    d.p = 3;
    d.q = 2;
    d.U = {0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1};
    d.V = {0, 0, 0, 0.5, 1, 1, 1};
    d.nu = 6;
    d.nv = 4;
    d.rational = true;
    for (int j = 0; j < d.nv; ++j)
        for (int i = 0; i < d.nu; ++i) {
            const double w = 1.0 + 0.4 * ((i + j) % 2);
            d.pts.push_back({w * i, w * 1.5 * j, w * std::cos(0.9 * i - 1.1 * j), w});
        }
    return d;
}

class Bilinear : public gdx_mesh_test::MeshModel {};

TEST_F(Bilinear, ControlPointsLieOnTheSourceAndTheSurfaceKeepsTheTolerance)
{
    const NurbDesc d = Source();
    const double ub[2] = {0.1, 0.9}, vb[2] = {0.0, 0.8};
    gdx_nurb_surf *src = NurbRecord(d, ub, vb);
    gdx_ApproxWorkspace *top = Ws();
    Lcg rng(23);
    for (double tol : {0.01, 0.001}) {
        gdx_nurb_surf *out = nullptr;
        ASSERT_EQ(gdx__ApproxNurbSurfBilinear(0, model_, src, tol, &out), 0);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(gdx_ApproxWorkspaceStack, top);
        EXPECT_EQ(out->u_degree, 1);
        EXPECT_EQ(out->v_degree, 1);
        EXPECT_EQ(out->rational, 0);
        const int nu = out->num_of_u_ctrl_pts, nv = out->num_of_v_ctrl_pts;
        ASSERT_EQ(out->num_of_u_knots, nu + 2);
        ASSERT_EQ(out->num_of_v_knots, nv + 2);
        const double *U = out->u_knots, *V = out->v_knots;
        EXPECT_EQ(U[0], ub[0]);
        EXPECT_EQ(U[1], ub[0]);
        EXPECT_EQ(U[nu], ub[1]);
        EXPECT_EQ(U[nu + 1], ub[1]);
        EXPECT_EQ(V[0], vb[0]);
        EXPECT_EQ(V[nv + 1], vb[1]);
        EXPECT_EQ(out->u_bounds[0], ub[0]);
        EXPECT_EQ(out->v_bounds[1], vb[1]);
        for (int i = 2; i <= nu; ++i)
            EXPECT_LT(U[i - 1], U[i]);
        for (int j = 2; j <= nv; ++j)
            EXPECT_LT(V[j - 1], V[j]);
        for (int i = 1; i <= nu; ++i)
            for (int j = 1; j <= nv; ++j) {
                const double *c = out->ctrl_pts[j - 1] + 4 * (i - 1);
                EXPECT_EQ(c[3], 1.0);
                EXPECT_LT(gdx_mesh_test::Dist(RefPoint(d, U[i], V[j]), c), 1e-11);
            }
        // Random points of the source against the bilinear patch of their cell.
        double worst = 0.0;
        for (int k = 0; k < 400; ++k) {
            const double u = rng.Uniform(ub[0], ub[1]), v = rng.Uniform(vb[0], vb[1]);
            int i = 1, j = 1;
            while (i < nu - 1 && U[i + 1] <= u)
                ++i;
            while (j < nv - 1 && V[j + 1] <= v)
                ++j;
            auto P = [&](int a, int b) { return Of(out->ctrl_pts[b - 1] + 4 * (a - 1)); };
            const double fa = (u - U[i]) / (U[i + 1] - U[i]), fb = (v - V[j]) / (V[j + 1] - V[j]);
            worst = std::max(worst, BilinearDistance(Of(RefPoint(d, u, v)), P(i, j), P(i + 1, j), P(i, j + 1),
                                                     P(i + 1, j + 1), fa, fb));
        }
        EXPECT_LE(worst, tol) << "tol " << tol;
        mda_FreeMem(0, out);
    }
    mda_FreeMem(0, src);
}

TEST_F(Bilinear, FailuresLeaveTheStackAndNoResult)
{
    const NurbDesc d = Source();
    gdx_nurb_surf *src = NurbRecord(d);
    gdx_ApproxWorkspace *top = Ws();
    gdx_nurb_surf *out = reinterpret_cast<gdx_nurb_surf *>(&top); // overwritten with null
    EXPECT_EQ(gdx__ApproxNurbSurfBilinear(0, model_, src, 0.0, &out), GDX_INVALIDTOLERANCE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(gdx__ApproxNurbSurfBilinear(0, model_, src, NAN, &out), GDX_INVALIDTOLERANCE);
    EXPECT_EQ(gdx_ApproxWorkspaceStack, top);
    // A record the mesh refuses: the workspace of the mesh is popped.
    src->num_of_u_knots -= 1;
    EXPECT_EQ(gdx__ApproxNurbSurfBilinear(0, model_, src, 0.01, &out), GDX_BADDATA);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(gdx_ApproxWorkspaceStack, top);
    src->num_of_u_knots += 1;
    // Without any workspace below it works as well and leaves none.
    while (gdx_ApproxWorkspaceStack)
        gdx_FreeApproxWorkspace();
    ASSERT_EQ(gdx__ApproxNurbSurfBilinear(0, model_, src, 0.01, &out), 0);
    EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
    mda_FreeMem(0, out);
    mda_FreeMem(0, src);
}

} // namespace
