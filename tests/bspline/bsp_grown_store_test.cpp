// Tests that records grown in place (degree elevation, knot insertion and refinement)
// keep a sound block chain: made fresh or copied, grown, stored with mda_AddEntity and
// locked again, they still describe the original shape (dense sampling of the original).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "mda.h"

namespace {

using bsp_test::Distance;
using bsp_test::MakeCurve;
using bsp_test::MakeSurf;
using bsp_test::RandomKnots;
using bsp_test::RandomNet;
using bsp_test::RandomPoints;
using bsp_test::RandomWeights;

// Grows curves and surfaces in memory, passes them through the database and compares what comes
// back with an ungrown twin. Each test draws random data, builds orig from it, and obtains work
// either from a second Make call or from gdx__CopyEntityMem, so two ways of laying out the blocks
// are grown. The operation changes work alone; StoreAndReadBack then takes it over and runs a
// callback on the locked record, which checks the counts and samples both shapes. The tests
// therefore free orig and leave work alone after the store.
class GrownStore : public bsp_test::ModelTest {};

// The largest distance between the two surfaces on a 41 x 41 grid of the domain of a.
double SurfGap(const gdx_nurb_surf *a, const gdx_nurb_surf *b)
{
    // A domain runs from knot[degree] to knot[point count]: with degree 3 and 6 points, from
    // u_knots[3] to u_knots[6]. At an unclamped end the knots outside it differ from the domain
    // end and must not be sampled. Both surfaces are evaluated on the range of a, so b has to
    // cover it.
    const double u0 = a->u_knots[a->u_degree], u1 = a->u_knots[a->num_of_u_ctrl_pts];
    const double v0 = a->v_knots[a->v_degree], v1 = a->v_knots[a->num_of_v_ctrl_pts];
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) {
            const double u = u0 + (u1 - u0) * i / 40, v = v0 + (v1 - v0) * j / 40;
            worst = std::max(worst, Distance(bsp_test::SurfPoint(a, u, v), bsp_test::SurfPoint(b, u, v)));
        }
    return worst;
}

// The largest distance between the two curves at 401 evenly spaced parameters of the domain of a,
// both ends included.
double CurveGap(const gdx_nurb_curve *a, const gdx_nurb_curve *b)
{
    const double t0 = a->knots[a->degree], t1 = a->knots[a->num_of_ctrl_pts];
    double worst = 0.0;
    for (int i = 0; i <= 400; ++i) {
        const double t = t0 + (t1 - t0) * i / 400;
        worst = std::max(worst, Distance(bsp_test::CurvePoint(a, t), bsp_test::CurvePoint(b, t)));
    }
    return worst;
}

// Stores rec, locks it again and hands the stored record to check; the entity is deleted
// afterwards. Nothing of rec may be used after the call.
void StoreAndReadBack(void *rec, const std::function<void(const void *)> &check)
{
    db_ptr handle = MDA_NULL_PTR;
    // A failed ASSERT returns from this helper alone, not from the test that called it, so the
    // caller still goes on to free its original record.
    ASSERT_EQ(mda_AddEntity(0, rec, &handle), 0);
    // Null beforehand, so a lock that returns 0 without giving an address is caught before check
    // reads it.
    void *stored = nullptr;
    ASSERT_EQ(mda_Lock(0, handle, &stored), 0);
    ASSERT_NE(stored, nullptr);
    check(stored);
    EXPECT_EQ(mda_Unlock(0, handle), 0);
    EXPECT_EQ(mda_DeleteEntity(0, handle), 0);
}

struct SurfOp {
    const char *name;
    // Returns 0 when the growth succeeded; a chained operation stops at its first failure and
    // returns non-zero.
    std::function<int(gdx_nurb_surf *)> run;
};

TEST_F(GrownStore, GrownSurfacesStoreAndKeepTheirShape)
{
    auto elevate_u = [](gdx_nurb_surf *s) { return gdx__ElevateNurbSurfDegree(GDX_ELEVATE_U, s); };
    auto elevate_v = [](gdx_nurb_surf *s) { return gdx__ElevateNurbSurfDegree(0, s); };
    // If 0.37 is not yet a knot, degree 3 leaves room for both copies: 6 points become 8 and 10
    // knots become 12.
    auto insert_u = [](gdx_nurb_surf *s) { return gdx__InsertNurbSurfKnot(GDX_INSERT_U_KNOT, s, 0.37, 2, nullptr); };
    auto insert_v = [](gdx_nurb_surf *s) { return gdx__InsertNurbSurfKnot(0, s, 0.61, 1, nullptr); };
    const std::vector<SurfOp> ops = {
        {"elevate u", elevate_u},
        {"elevate v", elevate_v},
        {"elevate u then v", [&](gdx_nurb_surf *s) { return elevate_u(s) ? 1 : elevate_v(s); }},
        {"elevate v then u, twice each",
         [&](gdx_nurb_surf *s) { return elevate_v(s) || elevate_u(s) || elevate_v(s) || elevate_u(s); }},
        {"insert u", insert_u},
        {"insert v", insert_v},
        {"insert u then v", [&](gdx_nurb_surf *s) { return insert_u(s) ? 1 : insert_v(s); }},
        {"insert u, elevate v", [&](gdx_nurb_surf *s) { return insert_u(s) ? 1 : elevate_v(s); }},
    };
    std::mt19937 rng(31);
    for (const bool rational : {false, true})
        for (const bool clamped : {true, false})
            for (const bool copied : {false, true})
                for (const auto &op : ops) {
                    SCOPED_TRACE(testing::Message() << op.name << (rational ? " rational" : "")
                                                    << (clamped ? " clamped" : " unclamped")
                                                    << (copied ? " copy" : " fresh"));
                    // nu and nv are point counts, while RandomKnots takes the last point index,
                    // hence nu - 1 below: 6 points of degree 3 need 10 knots.
                    const int pu = 3, pv = 2, nu = 6, nv = 5;
                    const auto uk = RandomKnots(rng, pu, nu - 1, clamped);
                    const auto vk = RandomKnots(rng, pv, nv - 1, clamped);
                    const auto net = RandomNet(rng, nu, nv, rational);
                    gdx_nurb_surf *orig = MakeSurf(pu, pv, uk, vk, net, rational, model_);
                    gdx_nurb_surf *work = nullptr;
                    if (copied)
                        ASSERT_EQ(gdx__CopyEntityMem(0, model_, orig, reinterpret_cast<void **>(&work)), 0);
                    else
                        work = MakeSurf(pu, pv, uk, vk, net, rational, model_);
                    ASSERT_EQ(op.run(work), 0);
                    StoreAndReadBack(work, [&](const void *stored) {
                        const auto *s = static_cast<const gdx_nurb_surf *>(stored);
                        // u_coords is the length of a row in doubles, four per point; it must
                        // follow a growth in u, for instance from 24 to 32 when 6 points become 8.
                        EXPECT_EQ(s->u_coords, 4 * s->num_of_u_ctrl_pts);
                        EXPECT_EQ(s->num_of_u_knots, s->num_of_u_ctrl_pts + s->u_degree + 1);
                        EXPECT_EQ(s->num_of_v_knots, s->num_of_v_ctrl_pts + s->v_degree + 1);
                        EXPECT_LT(SurfGap(orig, s), 1e-12);
                    });
                    mda_FreeMem(0, orig);
                }
}

struct CurveOp {
    const char *name;
    std::function<int(gdx_nurb_curve *)> run;
};

TEST_F(GrownStore, GrownCurvesStoreAndKeepTheirShape)
{
    // The repeated 0.23 asks for two copies of one value in a single refinement.
    const double X[] = {0.23, 0.23, 0.71};
    const std::vector<CurveOp> ops = {
        {"elevate twice", [](gdx_nurb_curve *c) { return gdx_ElevateNurbCurveDegree(0, c) || gdx_ElevateNurbCurveDegree(0, c); }},
        {"insert", [](gdx_nurb_curve *c) { return gdx__InsertNurbCurveKnot(0, c, 0.44, 2, nullptr); }},
        {"refine", [&](gdx_nurb_curve *c) { return gdx__NurbCurveRefineKnots(0, c, X, 1e-10, 2); }},
    };
    std::mt19937 rng(32);
    for (const bool rational : {false, true})
        for (const bool copied : {false, true})
            for (const auto &op : ops) {
                SCOPED_TRACE(testing::Message() << op.name << (rational ? " rational" : "")
                                                << (copied ? " copy" : " fresh"));
                const int p = 3, n = 7;
                const auto U = RandomKnots(rng, p, n - 1, true);
                const auto pts = RandomPoints(rng, n);
                const auto ws = rational ? RandomWeights(rng, n) : std::vector<double>{};
                gdx_nurb_curve *orig = MakeCurve(p, U, pts, ws, rational, model_);
                gdx_nurb_curve *work = nullptr;
                if (copied)
                    ASSERT_EQ(gdx__CopyEntityMem(0, model_, orig, reinterpret_cast<void **>(&work)), 0);
                else
                    work = MakeCurve(p, U, pts, ws, rational, model_);
                ASSERT_EQ(op.run(work), 0);
                StoreAndReadBack(work, [&](const void *stored) {
                    const auto *c = static_cast<const gdx_nurb_curve *>(stored);
                    // Two new copies of 0.44, for example, turn 7 points into 9 and 11 knots into
                    // 13, which is 9 + 3 + 1.
                    EXPECT_EQ(c->num_of_knots, c->num_of_ctrl_pts + c->degree + 1);
                    EXPECT_LT(CurveGap(orig, c), 1e-12);
                });
                mda_FreeMem(0, orig);
            }
}

} // namespace
