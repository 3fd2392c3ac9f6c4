// Tests of the NURB surface unit normal: regular points against the normalised cross
// product of closed-form partials, degenerate edges against the limit of the normal from
// inside the surface, parallel partials, creases of C0 surfaces in u, in v and in both,
// the analytic forms without creases, and what the call leaves in the workspaces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gdx.h"
#include "mpm.h"
#include "mpm_state.h"
#include "zox.h"

namespace {

struct V3 {
    double x, y, z;
};
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Len(V3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
V3 Unit(V3 a) { return (1.0 / Len(a)) * a; }
V3 FromArray(const double *p) { return {p[0], p[1], p[2]}; }
double Dist(V3 a, V3 b) { return Len(a - b); }

#define EXPECT_V3_NEAR(a, b, tol)                                                                        \
    do {                                                                                                 \
        const V3 a_ = (a), b_ = (b);                                                                     \
        EXPECT_LE(Dist(a_, b_), (tol)) << "(" << a_.x << ", " << a_.y << ", " << a_.z << ") vs ("       \
                                       << b_.x << ", " << b_.y << ", " << b_.z << ")";                   \
    } while (0)

// A NURB surface record in memory; points(i, j) is the Cartesian control point of u index
// i and v index j, weights(i, j) its weight.
class Surface {
public:
    Surface(int p, int q, std::vector<double> U, std::vector<double> V, const std::vector<std::vector<V3>> &points,
            const std::vector<std::vector<double>> &weights = {}, int form = GDX_NSURF_GENERAL)
        : U_(std::move(U)), V_(std::move(V))
    {
        const int nu = static_cast<int>(points.size());
        const int nv = static_cast<int>(points[0].size());
        rows_.assign(nv, std::vector<double>(4 * nu));
        for (int j = 0; j < nv; ++j) {
            for (int i = 0; i < nu; ++i) {
                const double w = weights.empty() ? 1.0 : weights[i][j];
                rows_[j][4 * i + 0] = w * points[i][j].x;
                rows_[j][4 * i + 1] = w * points[i][j].y;
                rows_[j][4 * i + 2] = w * points[i][j].z;
                rows_[j][4 * i + 3] = w;
            }
            row_ptrs_.push_back(rows_[j].data());
        }
        rec_.type = static_cast<char>(form);
        rec_.u_degree = p;
        rec_.v_degree = q;
        rec_.u_order = p + 1;
        rec_.v_order = q + 1;
        rec_.num_of_u_knots = static_cast<int32_t>(U_.size());
        rec_.num_of_v_knots = static_cast<int32_t>(V_.size());
        rec_.num_of_u_ctrl_pts = nu;
        rec_.num_of_v_ctrl_pts = nv;
        rec_.u_coords = 4 * nu;
        rec_.rational = weights.empty() ? 0 : 1;
        rec_.u_knots = U_.data();
        rec_.v_knots = V_.data();
        rec_.ctrl_pts = row_ptrs_.data();
        rec_.u_bounds[0] = U_[p];
        rec_.u_bounds[1] = U_[U_.size() - p - 1];
        rec_.v_bounds[0] = V_[q];
        rec_.v_bounds[1] = V_[V_.size() - q - 1];
    }
    const gdx_nurb_surf *rec() const { return &rec_; }

private:
    std::vector<double> U_, V_;
    std::vector<std::vector<double>> rows_;
    std::vector<double *> row_ptrs_;
    gdx_nurb_surf rec_{};
};

struct Normal {
    int status = -1;
    int kind = 0;
    V3 point{}, normal{};
    V3 aux[3]{};
};

constexpr double kUnset = 1e300; // what the test puts into outputs that must not be written

Normal UnitNormal(const Surface &s, double u, double v)
{
    double point[3] = {kUnset, kUnset, kUnset}, normal[3] = {kUnset, kUnset, kUnset};
    double aux[3][3];
    for (auto &a : aux)
        a[0] = a[1] = a[2] = kUnset;
    Normal r;
    r.status = gdx__NurbSurfUnitNormal(0, s.rec(), u, v, point, normal, aux, &r.kind);
    r.point = FromArray(point);
    r.normal = FromArray(normal);
    for (int k = 0; k < 3; ++k)
        r.aux[k] = FromArray(aux[k]);
    return r;
}

class UnitNormalTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(gdx_Init(0), 0);
    }
    void TearDown() override
    {
        while (gdx_Tolerances)
            gdx_Terminate(0);
        zox_Terminate(0);
    }
};

const std::vector<double> kLinear = {0, 0, 1, 1};
const std::vector<double> kCubic = {0, 0, 0, 0, 1, 1, 1, 1};
const std::vector<double> kQuadratic = {0, 0, 0, 1, 1, 1};
const std::vector<double> kCreasedCubic = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}; // triple knot at 1

// The bilinear patch through the corners p00, p10, p01, p11 (u index first): its
// partials in closed form.
struct Bilinear {
    V3 p00, p10, p01, p11;
    Surface surface() const { return Surface(1, 1, kLinear, kLinear, {{p00, p01}, {p10, p11}}); }
    V3 S(double u, double v) const
    {
        return (1 - u) * (1 - v) * p00 + u * (1 - v) * p10 + (1 - u) * v * p01 + u * v * p11;
    }
    V3 Su(double, double v) const { return (1 - v) * (p10 - p00) + v * (p11 - p01); }
    V3 Sv(double u, double) const { return (1 - u) * (p01 - p00) + u * (p11 - p10); }
    V3 N(double u, double v) const { return Unit(Cross(Su(u, v), Sv(u, v))); }
};

// ---- regular points ----

TEST_F(UnitNormalTest, RegularPointsOfASaddleAreTheUnitCrossProductOfThePartials)
{
    // z = u v: Su = (1, 0, v), Sv = (0, 1, u), N = (-v, -u, 1).
    const Bilinear saddle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    const Surface s = saddle.surface();
    const double params[][2] = {{0.3, 0.6}, {0.5, 0.5}, {0.0, 0.7}, {1.0, 1.0}, {0.9, 0.0}};
    for (const auto &uv : params) {
        const double u = uv[0], v = uv[1];
        SCOPED_TRACE(testing::Message() << "(" << u << ", " << v << ")");
        const Normal r = UnitNormal(s, u, v);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.kind, GDX_NORMAL_REGULAR);
        EXPECT_V3_NEAR(r.point, (V3{u, v, u * v}), 1e-14);
        EXPECT_V3_NEAR(r.normal, Unit(V3{-v, -u, 1}), 1e-14);
        EXPECT_EQ(r.aux[0].x, kUnset); // aux is written only on creases
    }
}

// A rational hemisphere of radius 1 about the origin: u around the axis (a full circle of
// nine points with double knots), v from the equator (0) to the north pole (1).
Surface Hemisphere(int form)
{
    const double s = std::sqrt(0.5);
    const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1};
    const double cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    const double cw[9] = {1, s, 1, s, 1, s, 1, s, 1};
    const double rho[3] = {1, 1, 0}, z[3] = {0, 1, 1}, vw[3] = {1, s, 1};
    std::vector<std::vector<V3>> points(9, std::vector<V3>(3));
    std::vector<std::vector<double>> weights(9, std::vector<double>(3));
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 3; ++j) {
            points[i][j] = {cx[i] * rho[j], cy[i] * rho[j], z[j]};
            weights[i][j] = cw[i] * vw[j];
        }
    return Surface(2, 2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, kQuadratic, points, weights, form);
}

TEST_F(UnitNormalTest, RationalSphereNormalIsTheRadialDirection)
{
    const Surface s = Hemisphere(GDX_NSURF_SPHERE);
    const double params[][2] = {{0.1, 0.2}, {0.25, 0.5}, {0.6, 0.9}, {0.75, 0.0}, {0.5, 0.33}};
    for (const auto &uv : params) {
        SCOPED_TRACE(testing::Message() << "(" << uv[0] << ", " << uv[1] << ")");
        const Normal r = UnitNormal(s, uv[0], uv[1]);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.kind, GDX_NORMAL_REGULAR); // the double knots of the circle are no crease
        EXPECT_NEAR(Len(r.point), 1.0, 1e-14);
        EXPECT_V3_NEAR(r.normal, r.point, 1e-13);
    }
}

// ---- degenerate points ----

struct DegenerateCase {
    const char *name;
    Bilinear patch;
    double u, v;
    double inner_u, inner_v; // a nearby regular point in the direction of the surface
};

TEST_F(UnitNormalTest, CollapsedEdgesGiveTheLimitOfTheNormalFromInside)
{
    const V3 o{0, 0, 0};
    const DegenerateCase cases[] = {
        // Su vanishes along v = 0 (first row coincides): the normal's direction is the same
        // for every v > 0 at the same u, so its limit is the inner normal.
        {"first v row", {o, o, {-1, 1, 0.3}, {1, 1, -0.2}}, 0.3, 0.0, 0.3, 0.5},
        // along v = 1, the last knot: the sign of Sv turns.
        {"last v row", {{-1, 0, 0.3}, {1, 0.2, -0.2}, o, o}, 0.6, 1.0, 0.6, 0.5},
        // Sv vanishes along u = 0 and along u = 1.
        {"first u column", {o, {1, -1, 0.4}, o, {1, 1, -0.1}}, 0.0, 0.4, 0.5, 0.4},
        {"last u column", {{-1, -1, 0.2}, o, {-1, 1, -0.3}, o}, 1.0, 0.7, 0.5, 0.7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Surface s = c.patch.surface();
        const Normal r = UnitNormal(s, c.u, c.v);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.kind, GDX_NORMAL_DEGENERATE);
        EXPECT_V3_NEAR(r.point, c.patch.S(c.u, c.v), 1e-14);
        EXPECT_V3_NEAR(r.normal, c.patch.N(c.inner_u, c.inner_v), 1e-13);
        EXPECT_EQ(r.aux[0].x, kUnset);
    }
}

TEST_F(UnitNormalTest, SpherePoleGivesTheAxisWhateverTheForm)
{
    for (int form : {GDX_NSURF_SPHERE, GDX_NSURF_GENERAL}) {
        SCOPED_TRACE(form);
        const Surface s = Hemisphere(form);
        for (double u : {0.0, 0.3, 0.5, 1.0}) {
            const Normal r = UnitNormal(s, u, 1.0);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.kind, GDX_NORMAL_DEGENERATE);
            EXPECT_V3_NEAR(r.point, (V3{0, 0, 1}), 1e-14);
            EXPECT_V3_NEAR(r.normal, (V3{0, 0, 1}), 1e-13);
        }
    }
}

TEST_F(UnitNormalTest, ParallelPartialsUseTheDerivativeOfTheCrossProduct)
{
    // S = (u + v, u^2, v^2): at (0, 0) Su = Sv = (1, 0, 0), and Su x Sv = (4uv, -2v, -2u)
    // turns towards (0, 0, -1) as u grows from the first knot.
    const double a[3] = {0, 0.5, 1};
    const double sq[3] = {0, 0, 1};
    std::vector<std::vector<V3>> points(3, std::vector<V3>(3));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            points[i][j] = {a[i] + a[j], sq[i], sq[j]};
    const Surface s(2, 2, kQuadratic, kQuadratic, points);
    const Normal r = UnitNormal(s, 0.0, 0.0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.kind, GDX_NORMAL_DEGENERATE);
    EXPECT_V3_NEAR(r.point, (V3{0, 0, 0}), 1e-15);
    EXPECT_V3_NEAR(r.normal, (V3{0, 0, -1}), 1e-14);
}

TEST_F(UnitNormalTest, PatchCollapsedToAPointHasNoNormal)
{
    const V3 c{1, 2, 3};
    const Surface s = Bilinear{c, c, c, c}.surface();
    const Normal r = UnitNormal(s, 0.5, 0.5);
    EXPECT_EQ(r.status, GDX_DEGEN_PARM);
    EXPECT_EQ(mpm_state->last_severity, MPM_ERROR);
    EXPECT_EQ(r.kind, GDX_NORMAL_DEGENERATE);
    EXPECT_V3_NEAR(r.point, c, 0.0);
    EXPECT_V3_NEAR(r.normal, (V3{0, 0, 0}), 0.0);
}

// ---- creases ----

// A bicubic surface C0 at u = 1: control points (x_i, j, z_i), so that at the crease
// Su = 3 (P3 - P2) on the left, 3 (P4 - P3) on the right, and Sv = (0, 3, 0).
Surface CreasedInU(const double (&z)[7], int form = GDX_NSURF_GENERAL)
{
    std::vector<std::vector<V3>> points(7, std::vector<V3>(4));
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 4; ++j)
            points[i][j] = {static_cast<double>(i), static_cast<double>(j), z[i]};
    return Surface(3, 3, kCreasedCubic, kCubic, points, {}, form);
}

TEST_F(UnitNormalTest, CreaseInUReportsBothSidesWhenTheirPartialsDiffer)
{
    struct Case {
        const char *name;
        double z4; // the height of the first point right of the crease; P3 is at height 1
        int kind;
    };
    // Left of the crease Su = (3, 0, 0); right of it Su = (3, 0, 3 (z4 - 1)).
    const Case cases[] = {
        {"kink", 0.0, GDX_NORMAL_U_CREASE},
        {"sides agree", 1.0, GDX_NORMAL_REGULAR},
        {"difference below the point tolerance", 1.0 + 1.5e-4, GDX_NORMAL_REGULAR}, // |dSu| = 4.5e-4
        {"difference above the point tolerance", 1.0 + 1e-3, GDX_NORMAL_U_CREASE},  // |dSu| = 3e-3
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const double z[7] = {1, 1, 1, 1, c.z4, 2 * c.z4 - 1, 3 * c.z4 - 2};
        const Surface s = CreasedInU(z);
        for (double v : {0.0, 0.4}) {
            const Normal r = UnitNormal(s, 1.0, v);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.kind, c.kind);
            EXPECT_V3_NEAR(r.point, (V3{3, 3 * v, 1}), 1e-14);
            EXPECT_V3_NEAR(r.normal, (V3{0, 0, 1}), 1e-14); // the left-hand side
            if (c.kind == GDX_NORMAL_U_CREASE)
                EXPECT_V3_NEAR(r.aux[0], Unit(Cross(V3{3, 0, 3 * (c.z4 - 1)}, V3{0, 3, 0})), 1e-14);
            else
                EXPECT_EQ(r.aux[0].x, kUnset);
        }
        // Away from the crease the surface is regular.
        EXPECT_EQ(UnitNormal(s, 0.5, 0.5).kind, GDX_NORMAL_REGULAR);
    }
}

TEST_F(UnitNormalTest, AnalyticFormsNeverReportACrease)
{
    const double z[7] = {1, 1, 1, 1, 0, -1, -2};
    for (int form : {GDX_NSURF_CYLINDER, GDX_NSURF_CONE, GDX_NSURF_SPHERE}) {
        SCOPED_TRACE(form);
        const Normal r = UnitNormal(CreasedInU(z, form), 1.0, 0.5);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.kind, GDX_NORMAL_REGULAR);
        EXPECT_V3_NEAR(r.normal, (V3{0, 0, 1}), 1e-14);
    }
    // Every other form does.
    for (int form : {GDX_NSURF_PLANE, GDX_NSURF_TORUS, GDX_NSURF_REVOLVED})
        EXPECT_EQ(UnitNormal(CreasedInU(z, form), 1.0, 0.5).kind, GDX_NORMAL_U_CREASE) << form;
}

// Control points (i, j, zu_i + zv_j): Z(u, v) = f(u) + g(v), so that the slopes in u and
// in v on either side of the creases can be set independently.
Surface CreasedInBoth(const double (&zu)[7], const double (&zv)[7], bool u_crease_knots)
{
    std::vector<std::vector<V3>> points;
    const int nu = u_crease_knots ? 7 : 4;
    points.assign(nu, std::vector<V3>(7));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < 7; ++j)
            points[i][j] = {static_cast<double>(i), static_cast<double>(j), (u_crease_knots ? zu[i] : 0.0) + zv[j]};
    return Surface(3, 3, u_crease_knots ? kCreasedCubic : kCubic, kCreasedCubic, points);
}

TEST_F(UnitNormalTest, CreaseInVReportsTheRightHandVSide)
{
    const double flat[7] = {0, 0, 0, 0, 0, 0, 0};
    const double kink[7] = {0, 0, 0, 0, -1, -2, -3}; // slope 0 left of the crease, -3 right of it
    const Normal r = UnitNormal(CreasedInBoth(flat, kink, false), 0.5, 1.0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.kind, GDX_NORMAL_V_CREASE);
    EXPECT_V3_NEAR(r.normal, (V3{0, 0, 1}), 1e-14);
    // Su = (3, 0, 0), Sv right = (0, 3, -3).
    EXPECT_V3_NEAR(r.aux[0], Unit(V3{0, 9, 9}), 1e-14);
    EXPECT_EQ(r.aux[1].x, kUnset);
}

TEST_F(UnitNormalTest, CreasesInBothDirectionsReportThreeOtherSides)
{
    const double zu[7] = {0, 0, 0, 0, -1, -2, -3}; // Zu: 0 left, -3 right
    const double zv[7] = {0, 1, 2, 3, 3, 3, 3};    // Zv: 3 left, 0 right
    const Normal r = UnitNormal(CreasedInBoth(zu, zv, true), 1.0, 1.0);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.kind, GDX_NORMAL_UV_CREASE);
    // With Su = (3, 0, Zu) and Sv = (0, 3, Zv) the normal is unit(-3 Zu, -3 Zv, 9).
    auto n = [](double Zu, double Zv) { return Unit(V3{-3 * Zu, -3 * Zv, 9}); };
    EXPECT_V3_NEAR(r.normal, n(0, 3), 1e-14);  // left u, left v
    EXPECT_V3_NEAR(r.aux[0], n(-3, 3), 1e-14); // right u, left v
    EXPECT_V3_NEAR(r.aux[1], n(0, 0), 1e-14);  // left u, right v
    EXPECT_V3_NEAR(r.aux[2], n(0, 0), 1e-14);  // the second one-sided evaluation: left u, right v
    EXPECT_V3_NEAR(r.point, (V3{3, 3, 3}), 1e-14);
}

TEST_F(UnitNormalTest, FailedOneSidedEvaluationIsReported)
{
    // v beyond the knot domain: the point and partials are extrapolated without a check,
    // but the evaluation of the other side of the crease refuses the parameter.
    const double z[7] = {1, 1, 1, 1, 0, -1, -2};
    const Normal r = UnitNormal(CreasedInU(z), 1.0, 1.5);
    EXPECT_EQ(r.status, GDX_PARMOUTOFRANGE);
    EXPECT_EQ(mpm_state->last_severity, MPM_ERROR);
}

// ---- workspaces ----

TEST_F(UnitNormalTest, WorkspacesHoldTheLeftPartialsInAAndTheOtherSideInB)
{
    const double z[7] = {1, 1, 1, 1, 0, -1, -2};
    const Normal r = UnitNormal(CreasedInU(z), 1.0, 0.25);
    ASSERT_EQ(r.kind, GDX_NORMAL_U_CREASE);
    // The crease evaluation went to B and left the partials of the call in A.
    EXPECT_V3_NEAR(FromArray(gdx_DerivWorkA[0]), r.point, 0.0);
    EXPECT_V3_NEAR(FromArray(gdx_DerivWorkA[1]), (V3{3, 0, 0}), 1e-14);
    EXPECT_V3_NEAR(FromArray(gdx_DerivWorkA[GDX_SURF_STRIDE]), (V3{0, 3, 0}), 1e-14);
    EXPECT_V3_NEAR(FromArray(gdx_DerivWorkB[1]), (V3{3, 0, -3}), 1e-14);
    // The next call overwrites them.
    const Bilinear saddle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    UnitNormal(saddle.surface(), 0.5, 0.25);
    EXPECT_V3_NEAR(FromArray(gdx_DerivWorkA[1]), (V3{1, 0, 0.25}), 1e-15);
}

TEST(UnitNormalWithoutGdx, WorksOnItsOwnTablesWhileGdxIsNotStarted)
{
    ASSERT_EQ(zox_Init(0), 0);
    ASSERT_EQ(gdx_DerivWorkA, nullptr);
    const Bilinear saddle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    const Normal r = UnitNormal(saddle.surface(), 0.2, 0.4);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.kind, GDX_NORMAL_REGULAR);
    EXPECT_V3_NEAR(r.normal, Unit(V3{-0.4, -0.2, 1}), 1e-14);
    zox_Terminate(0);
}

// ---- bad records ----

TEST_F(UnitNormalTest, InconsistentRecordsAreRefused)
{
    const Bilinear saddle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}};
    Surface s = saddle.surface();
    gdx_nurb_surf bad = *s.rec();
    bad.num_of_u_knots = 3; // not count + order
    double point[3], normal[3], aux[3][3];
    int kind = 0;
    EXPECT_EQ(gdx__NurbSurfUnitNormal(0, &bad, 0.5, 0.5, point, normal, aux, &kind), GDX_BADDATA);
    bad = *s.rec();
    bad.v_degree = 31;
    EXPECT_EQ(gdx__NurbSurfUnitNormal(0, &bad, 0.5, 0.5, point, normal, aux, &kind), GDX_MAXDEGEXCEEDED);
    EXPECT_EQ(gdx__NurbSurfUnitNormal(0, nullptr, 0.5, 0.5, point, normal, aux, &kind), GDX_BADDATA);
    EXPECT_EQ(mpm_state->last_severity, MPM_ERROR);
}

} // namespace
