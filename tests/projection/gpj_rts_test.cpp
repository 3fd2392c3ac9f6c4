// Tests of point projection onto rectangular trimmed surfaces whose bases have no closed
// form (cones, extruded and NURB surfaces): points on the trimmed surface come back to
// their parameters, points off it along the normal come back to their foot.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gdx_model_curve_support.h"
#include "gpj.h"

namespace {

using namespace gdx_model_curve_test;

// A plain global because CountOne receives only the entity and has nowhere else to keep a count;
// Entities() clears it before each walk, so counts do not add up across calls.
int g_count = 0;
int CountOne(db_ptr)
{
    ++g_count;
    return 0;
}

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

class TrimmedProjection : public ModelCurveTest {
public:
    using ModelCurveTest::Dome;
    using SurfModel::NurbSurf;
    // The trim cases using this cone keep v within 1 to 3, inside its top_parm of 4.
    db_ptr Cone(double radius, double angle, double top)
    {
        auto *rec = AnalyticRecord<gdx_cone>(GDX_CONE);
        rec->radius = radius;
        rec->angle = angle;
        rec->top_parm = top;
        return Store(rec);
    }
    // The generator is a clamped cubic over [0, 1] and v runs along the extrusion up to 3, so trim
    // bounds have to stay inside [0, 1] by [0, 3].
    db_ptr Extruded()
    {
        const db_ptr gen = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1},
                                {{1.5, 0, 0, 1}, {2.5, 0.4, 0.8, 1}, {1.8, -0.3, 1.9, 1}, {2.6, 0, 3.0, 1}}, false);
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        rec->extrude_vec[1] = 1.0;
        rec->extrude_vec[2] = 0.2;
        rec->gen_curve = gen;
        rec->v_parm = 3.0;
        return Store(rec);
    }
    int Entities()
    {
        g_count = 0;
        EXPECT_EQ(mda_ForEachEntity(0, model_, CountOne), 0);
        return g_count;
    }
    // A failed evaluation is recorded but does not stop the test: a function returning a value
    // cannot use the ASSERT macros.
    static Vec3 At(db_ptr s, double u, double v)
    {
        double p[3] = {0, 0, 0};
        EXPECT_EQ(gdx_EvalSurfPoint(0, s, u, v, p), 0);
        return {p[0], p[1], p[2]};
    }
};

// The base is a callable rather than a db_ptr because the cases are built before any fixture, and
// so any model, exists; the test calls it with itself.
struct RtsCase {
    const char *name;
    std::function<db_ptr(TrimmedProjection &)> base;
    int u_sense, v_sense;
    double u0, u1, v0, v1;
};
// googletest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const RtsCase &c, std::ostream *os) { *os << c.name; }
class RtsRoundTrip : public TrimmedProjection, public testing::WithParamInterface<RtsCase> {};

TEST_P(RtsRoundTrip, PointsComeBackToTheirParameters)
{
    const RtsCase &c = GetParam();
    const db_ptr rts = RectTrim(c.base(*this), c.u_sense, c.v_sense, c.u0, c.u1, c.v0, c.v1);
    double range[4];
    // Samples are placed in the range the trimmed surface reports, not in the bounds of the case,
    // which may run downwards.
    ASSERT_EQ(gdx_GetSurfaceRange(0, rts, range), 0);
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    // Counted after the base and the trimmed surface are stored, so only what the projections
    // leave behind can change it.
    const int before = Entities();
    // One cache serves all twelve projections of a case and is released once after the loops.
    gdx_rect_mesh *cache = nullptr;
    for (double s : {0.13, 0.5, 0.86})
        for (double t : {0.21, 0.64}) {
            const double u = range[0] + s * (range[1] - range[0]), v = range[2] + t * (range[3] - range[2]);
            const Vec3 on = At(rts, u, v);
            // The unit normal from central differences.
            const double h = 1e-5;
            // The differences are not divided by 2h, since normalising cancels the scale. Samples
            // stay at least 13% of the range from each side, so the steps of h remain inside.
            Vec3 n = Cross(Sub(At(rts, u + h, v), At(rts, u - h, v)), Sub(At(rts, u, v + h), At(rts, u, v - h)));
            const double len = Len(n);
            n = {n.x / len, n.y / len, n.z / len};
            // Moving along the normal does not move the foot, so both distances expect the same
            // point and parameters.
            for (double d : {0.0, 0.05}) {
                const double P[3] = {on.x + d * n.x, on.y + d * n.y, on.z + d * n.z};
                double foot[3], pu = -1, pv = -1;
                const int status = gdx__ProjectPointSurfaceDb(0, model_, rts, &cache, P, 0.0, 0.0, 20, foot, &pu, &pv);
                ASSERT_EQ(status, 0) << s << ", " << t << " at " << d;
                EXPECT_LT(Len(Sub({foot[0], foot[1], foot[2]}, on)), tol) << s << ", " << t << " at " << d;
                // The parameters name that point (to the point tolerance, which is what
                // the projection converges on).
                EXPECT_LT(Len(Sub(At(rts, pu, pv), on)), tol) << s << ", " << t << " at " << d;
                // Looser than the point check, yet it rejects a right point reported at a distant
                // parameter: a range 2 wide allows 0.002.
                EXPECT_NEAR(pu, u, 1e-3 * (range[1] - range[0]));
                EXPECT_NEAR(pv, v, 1e-3 * (range[3] - range[2]));
            }
        }
    if (cache != nullptr)
        mda_FreeMem(0, cache);
    // The tolerance is put back and no piece stays in the model.
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, tol);
    EXPECT_EQ(Entities(), before);
}

// With u sense 0 and bounds 0.5 to 5.5, the second cone runs down through the seam, covering about
// 1.28 of the period instead of 5. Case names become test names, so they use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Bases, RtsRoundTrip,
    testing::Values(RtsCase{"cone", [](TrimmedProjection &t) { return t.Cone(1, 0.3, 4); }, 1, 1, 0.5, 2.5, 1.0, 3.0},
                    RtsCase{"cone_backwards_across_seam", [](TrimmedProjection &t) { return t.Cone(1, 0.3, 4); }, 0, 1,
                            0.5, 5.5, 1.0, 3.0},
                    RtsCase{"extruded", [](TrimmedProjection &t) { return t.Extruded(); }, 1, 0, 0.1, 0.9, 2.5, 0.5},
                    RtsCase{"nurb", [](TrimmedProjection &t) { return t.NurbSurf(TrimmedProjection::Dome()); }, 1, 1,
                            0.2, 0.8, 0.1, 0.7},
                    RtsCase{"nurb_against_base",
                            [](TrimmedProjection &t) { return t.NurbSurf(TrimmedProjection::Dome()); }, 0, 0, 0.8, 0.2,
                            0.9, 0.3}),
    [](const testing::TestParamInfo<RtsCase> &i) { return std::string(i.param.name); });

} // namespace
