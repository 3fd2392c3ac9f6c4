// Tests of the iso-line nets of the torus, sphere, cone, cylinder and plane: every chord
// within the tolerance of the closed-form surface, the point counts of each method, the
// placement of the lines at the range ends, the stored parameters, and the refusal of
// unbounded surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "gdx_iso_net_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_iso_test::NetChain;
using gdx_iso_test::Exact;

// Closed forms take u and v normalised to 0..1 and scale them to angles with this.
constexpr double kPi = std::numbers::pi;

// The smallest point count whose chords over the span of a circle of radius r have a
// sagitta within tol; at least 3, and 4 for a full turn.
int ArcCount(double r, double span, double tol)
{
    // The search starts at one chord and adds one at a time. With n points a chord spans span / (n
    // - 1), so its sagitta is r * (1 - cos) of half that angle. For r = 5, a full turn and tol =
    // 1e-2, the half angle may be at most 0.06326, so 50 chords are needed and n = 51.
    int n = 2;
    // tol must not be negative: the sagitta never falls below 0, so the loop would not end.
    while (r * (1.0 - std::cos(span / (2.0 * (n - 1)))) > tol)
        ++n;
    // The slack of 1e-12 lets a span that rounding left just under 2 pi still count as a full
    // turn.
    return std::max(n, span >= 2 * kPi - 1e-12 ? 4 : 3);
}

// One analytic surface: its net, its closed form at normalised parameters, and its
// expected point counts per u line and per v line under a method.
struct Surface {
    std::string name;
    // Each closure holds a raw pointer to its record, so a Surface can be used only as long as
    // that record lives.
    std::function<int(int flags)> net;
    Exact exact;
    // The first number is for lines of constant u, along which v runs, the second for lines of
    // constant v. tol matters only under GDX_TOLERANCE, count only under the other methods.
    std::function<std::pair<int, int>(int method, int count, double tol)> counts;
};

// The tests loop over one shared table of surfaces, so a surface added to Surfaces() is picked up
// by every test that calls it. The closed forms are written out with the same numbers as the
// records; change both together.
class AnalyticNets : public gdx_iso_test::IsoNetModel {
protected:
    std::vector<Surface> Surfaces()
    {
        std::vector<Surface> out;
        {
            auto *t = Analytic<gdx_torus>(GDX_TORUS);
            t->maj_radius = 5.0;
            t->min_radius = 1.0;
            out.push_back({"torus", [t](int f) { return gdx__ApproxTorus(f, t); },
                           [](double u, double v) {
                               const double U = 2 * kPi * u, V = 2 * kPi * v, w = 5.0 + std::cos(U);
                               // The turn about the axis runs towards negative y: u = 0, v = 0.25
                               // gives (0, -6, 0).
                               return Vec3{w * std::cos(V), -w * std::sin(V), std::sin(U)};
                           },
                           [](int method, int count, double tol) {
                               if (method != GDX_TOLERANCE)
                                   return std::pair{std::max(count, 4), std::max(count, 4)};
                               // Lines of constant u circle the axis at up to 6.
                               return std::pair{ArcCount(6.0, 2 * kPi, tol), ArcCount(5.0, 2 * kPi, tol)};
                           }});
        }
        {
            auto *s = Analytic<gdx_sphere>(GDX_SPHERE);
            s->radius = 2.0;
            out.push_back({"sphere", [s](int f) { return gdx__ApproxSphere(f, s); },
                           [](double u, double v) {
                               // u goes once round the axis, while v climbs from the south pole at
                               // 0 to the north pole at 1.
                               const double U = 2 * kPi * u, V = -kPi / 2 + kPi * v;
                               return Vec3{2 * std::cos(V) * std::cos(U), 2 * std::cos(V) * std::sin(U),
                                           2 * std::sin(V)};
                           },
                           [](int method, int count, double tol) {
                               // A meridian is an open half circle, so two points are accepted
                               // there, while the closed parallels need four.
                               if (method != GDX_TOLERANCE)
                                   return std::pair{std::max(count, 2), std::max(count, 4)};
                               // All parallels share the count of the equator, the widest of them,
                               // although those near the poles would need fewer points.
                               return std::pair{ArcCount(2.0, kPi, tol), ArcCount(2.0, 2 * kPi, tol)};
                           }});
        }
        {
            // Radius 1 at the base, 5 at the top (v = 2).
            auto *c = Analytic<gdx_cone>(GDX_CONE);
            c->radius = 1.0;
            // The radius grows by tan(angle) = 2 per unit of height, hence r = 1 + 2h below, with
            // h = 2 at v = 1.
            c->angle = std::atan(2.0);
            c->top_parm = 2.0;
            out.push_back({"cone", [c](int f) { return gdx__ApproxCone(f, c); },
                           [](double u, double v) {
                               const double U = 2 * kPi * u, h = 2 * v, r = 1 + 2 * h;
                               return Vec3{r * std::cos(U), r * std::sin(U), h};
                           },
                           [](int method, int count, double tol) {
                               // A ruling is straight, so two points are exact. Only
                               // GDX_NUM_OF_POINTS puts the full count on it: with count 7 the
                               // pair is (7, 7), under the other two count methods (2, 7).
                               const int ruling = method == GDX_NUM_OF_POINTS ? count : 2;
                               if (method != GDX_TOLERANCE)
                                   return std::pair{ruling, std::max(count, 4)};
                               // The top circle sets the count for all circles, since a chord's
                               // sagitta grows with the radius.
                               return std::pair{2, ArcCount(5.0, 2 * kPi, tol)};
                           }});
        }
        {
            auto *c = Analytic<gdx_cylinder>(GDX_CYLINDER);
            c->radius = 3.0;
            c->top_parm = 2.0;
            out.push_back({"cylinder", [c](int f) { return gdx__ApproxCylinder(f, c); },
                           [](double u, double v) {
                               const double U = 2 * kPi * u;
                               return Vec3{3 * std::cos(U), 3 * std::sin(U), 2 * v};
                           },
                           [](int method, int count, double tol) {
                               const int ruling = method == GDX_NUM_OF_POINTS ? count : 2;
                               if (method != GDX_TOLERANCE)
                                   return std::pair{ruling, std::max(count, 4)};
                               // With tol = 1e-2 this is 40 points: 39 chords are the fewest whose
                               // sagitta at radius 3 stays within it.
                               return std::pair{2, ArcCount(3.0, 2 * kPi, tol)};
                           }});
        }
        {
            auto *p = Analytic<gdx_plane>(GDX_PLANE);
            p->u_parm = 4.0;
            p->v_parm = 3.0;
            out.push_back({"plane", [p](int f) { return gdx__ApproxPlane(f, p); },
                           [](double u, double v) { return Vec3{4 * u, 3 * v, 0.0}; },
                           [](int method, int count, double) {
                               // Both families are straight, so the tolerance plays no part and
                               // the ends suffice unless a fixed count is asked for.
                               const int n = method == GDX_NUM_OF_POINTS ? count : 2;
                               return std::pair{n, n};
                           }});
        }
        return out;
    }
};

TEST_F(AnalyticNets, EveryChordStaysWithinTheTolerance)
{
    for (const Surface &s : Surfaces())
        for (double tol : {1e-2, 1e-4}) {
            SCOPED_TRACE(testing::Message() << s.name << " tol " << tol);
            // Five u lines and four v lines give the nine chains expected below; the u lines come
            // first, so chains 0 to 4 are checked against nu.
            OpenWorkspace(GDX_TOLERANCE, tol, 10, 5, 4);
            ASSERT_EQ(s.net(0), 0);
            const auto chains = Chains();
            ASSERT_EQ(chains.size(), 9u);
            const auto [nu, nv] = s.counts(GDX_TOLERANCE, 10, tol);
            for (std::size_t c = 0; c < chains.size(); ++c) {
                EXPECT_EQ(static_cast<int>(chains[c].points.size()), c < 5 ? nu : nv) << "chain " << c;
                // The relative slack covers rounding only, for counts whose sagitta lies right at
                // the tolerance.
                EXPECT_LE(ChordError(chains[c], s.exact), tol * (1 + 1e-9)) << "chain " << c;
            }
            gdx_FreeApproxWorkspace();
        }
}

TEST_F(AnalyticNets, CountMethodsGiveTheTablesCounts)
{
    for (const Surface &s : Surfaces())
        for (int method : {GDX_NUM_OF_POINTS, GDX_NUM_OF_POINTS_OR_LINEAR, GDX_NUM_OF_POINTS_PER_SEG}) {
            SCOPED_TRACE(testing::Message() << s.name << " method " << method);
            OpenWorkspace(method, 1e-3, 7, 3, 3);
            ASSERT_EQ(s.net(0), 0);
            const auto chains = Chains();
            ASSERT_EQ(chains.size(), 6u);
            const auto [nu, nv] = s.counts(method, 7, 1e-3);
            for (std::size_t c = 0; c < chains.size(); ++c) {
                EXPECT_EQ(static_cast<int>(chains[c].points.size()), c < 3 ? nu : nv) << "chain " << c;
                // The returned error is ignored because a fixed count promises no tolerance: seven
                // points on the torus circle of radius 6 leave a sagitta of about 0.8.
                ChordError(chains[c], s.exact, 1); // every vertex on the surface at its parameters
            }
            gdx_FreeApproxWorkspace();
        }
}

// The first and last lines lie on the range ends, the last one at exactly 1 although
// the accumulated steps may fall short of or overshoot it.
TEST_F(AnalyticNets, LinesReachBothEndsOfTheRange)
{
    // Two lines are the range ends alone; seven need a step of 1/6, which has no exact binary
    // value, so accumulated rounding can show.
    for (const Surface &s : Surfaces())
        for (int lines : {2, 7}) {
            SCOPED_TRACE(testing::Message() << s.name << " lines " << lines);
            OpenWorkspace(GDX_NUM_OF_POINTS, 1e-3, 5, lines, lines);
            ASSERT_EQ(s.net(0), 0);
            const auto chains = Chains();
            ASSERT_EQ(chains.size(), static_cast<std::size_t>(2 * lines));
            // d picks the family and also the index of the parameter held constant on its lines.
            // For d = 1 and seven lines, first is chain 7 and last is chain 13.
            for (int d = 0; d < 2; ++d) {
                const NetChain &first = chains[static_cast<std::size_t>(d * lines)];
                const NetChain &last = chains[static_cast<std::size_t>(d * lines + lines - 1)];
                EXPECT_EQ(first.parms.front()[d], 0.0);
                // The held parameter of the last line is allowed 1e-15, whereas the running
                // parameter must end at exactly 1.
                EXPECT_NEAR(last.parms.front()[d], 1.0, 1e-15);
                EXPECT_EQ(first.parms.back()[1 - d], 1.0);
            }
            gdx_FreeApproxWorkspace();
        }
}

TEST_F(AnalyticNets, UnboundedSurfacesAreRefusedBeforeWriting)
{
    auto *cone = Analytic<gdx_cone>(GDX_CONE);
    cone->radius = 1.0;
    // A negative bound marks the surface as unbounded; the radius is valid, so nothing else gives
    // cause for refusal.
    cone->top_parm = -1.0;
    auto *cyl = Analytic<gdx_cylinder>(GDX_CYLINDER);
    cyl->radius = 1.0;
    cyl->top_parm = -1.0;
    // Each plane is unbounded in one direction only, so a check that looked at just one of the two
    // would fail here.
    auto *plane_u = Analytic<gdx_plane>(GDX_PLANE);
    plane_u->u_parm = -1.0;
    plane_u->v_parm = 2.0;
    auto *plane_v = Analytic<gdx_plane>(GDX_PLANE);
    plane_v->u_parm = 2.0;
    plane_v->v_parm = -1.0;
    OpenWorkspace(GDX_TOLERANCE, 1e-3);
    EXPECT_EQ(gdx__ApproxCone(0, cone), GDX_UNBOUNDEDCONE);
    EXPECT_EQ(gdx__ApproxCylinder(0, cyl), GDX_UNBOUNDEDCYLINDER);
    EXPECT_EQ(gdx__ApproxPlane(0, plane_u), GDX_UNBOUNDEDPLANE);
    EXPECT_EQ(gdx__ApproxPlane(0, plane_v), GDX_UNBOUNDEDPLANE);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    // One workspace serves all four calls, so zero counts at the end show that none of them left
    // points or chains behind.
    EXPECT_EQ(Ws()->num_points, 0);
    EXPECT_EQ(Ws()->num_chains, 0);
}

} // namespace

namespace {

TEST_F(AnalyticNets, MeshFlagHandsTheSurfaceToItsMesh)
{
    for (const Surface &s : Surfaces()) {
        SCOPED_TRACE(s.name);
        OpenWorkspace(GDX_TOLERANCE, 1e-2);
        // The flag is set after each OpenWorkspace, and the same net functions are then called as
        // in the other tests.
        ASSERT_EQ(gdx_SetApproxMeshFlag(1), 0);
        ASSERT_EQ(s.net(0), 0);
        EXPECT_GT(Ws()->num_strips, 0); // the mesh's strips, which no net writes
        gdx_FreeApproxWorkspace();
    }
    // The bounds are tested first.
    auto *cone = Analytic<gdx_cone>(GDX_CONE);
    cone->radius = 1.0;
    cone->top_parm = -1.0;
    OpenWorkspace(GDX_TOLERANCE, 1e-2);
    ASSERT_EQ(gdx_SetApproxMeshFlag(1), 0);
    // Even with the mesh flag on, the caller gets the cone's own error and no points are written.
    EXPECT_EQ(gdx__ApproxCone(0, cone), GDX_UNBOUNDEDCONE);
    EXPECT_EQ(Ws()->num_points, 0);
}

} // namespace
