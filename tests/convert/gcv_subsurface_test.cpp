// Tests of sub-surface extraction: the piece of every surface type against the source
// evaluated over the rectangle (wraps across seams included), the normals' sense, the
// reparametrized flag, trimmed surfaces made stand-alone, the refitted rails of ruled
// pieces, the refusals, and the model left as it was found.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "gcv.h"
#include "gcv_private.h"
#include "gdx_model_curve_support.h"

namespace {

using namespace gdx_model_curve_test;
using gdx_surf_test::NurbDesc;
using gdx_curve_test::LastCode;
using gdx_curve_test::LockCount;
using gdx_curve_test::LastSeverity;

// Makes surfaces in a model, cuts parameter rectangles out of them and checks the piece by
// evaluating it beside its source on a grid. SubSurfaceTest holds the makers and the evaluation
// helpers, and the parametrised suites derive from it and take their sources from lambdas in case
// tables, which run inside the test because handles belong to its model. Many tests count the
// model's entities before the extraction and again after a refusal or after deleting the piece, so
// a helper curve or surface left behind shows as a changed count. Sources must therefore be built
// before the first count.
constexpr double kPi = 3.14159265358979323846;

// The enumeration callback receives nothing but the handle, so the tally has to live outside it;
// Entities sets it to zero before each walk.
int g_count = 0;
int CountOne(db_ptr)
{
    ++g_count;
    return 0;
}

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The using declarations are public because the lambdas of the case tables stand outside the class
// and call the makers on a fixture reference.
class SubSurfaceTest : public ModelCurveTest {
public:
    // The builders of the fixtures, for the case tables.
    using ModelCurveTest::Dome;
    using SurfModel::Cylinder;
    using SurfModel::NurbSurf;
    using SurfModel::OffsetSurf;
    using SurfModel::Plane;
    using SurfModel::RectTrim;
    using SurfModel::Torus;
    using CurveModel::Polyline;
    using CurveModel::Spline;
    int Entities()
    {
        g_count = 0;
        EXPECT_EQ(mda_ForEachEntity(0, model_, CountOne), 0);
        return g_count;
    }
    static Vec3 At(db_ptr surface, double u, double v, int flags = 0)
    {
        double p[3] = {0, 0, 0};
        EXPECT_EQ(gdx_EvalSurfPoint(flags, surface, u, v, p), 0) << "at " << u << ", " << v;
        return {p[0], p[1], p[2]};
    }
    // The order is u low, u high, v low, v high, and the callers index it that way.
    static std::vector<double> Range(db_ptr surface)
    {
        double r[4] = {0, 0, 0, 0};
        EXPECT_EQ(gdx_GetSurfaceRange(0, surface, r), 0);
        return {r[0], r[1], r[2], r[3]};
    }
    // The piece's point at (s, t) of its own range.
    static Vec3 PieceAt(db_ptr piece, const std::vector<double> &r, double s, double t)
    {
        // Works in fractions of the piece's range, so the same grid serves pieces that keep the
        // source's parameters and pieces that have new ones.
        return At(piece, r[0] + s * (r[1] - r[0]), r[2] + t * (r[3] - r[2]));
    }

    // ---- sources, stored from their fields ----
    template <class Rec> Rec *Axial(int type)
    {
        return AnalyticRecord<Rec>(type);
    }
    db_ptr Cone(double radius, double angle, double top)
    {
        auto *rec = Axial<gdx_cone>(GDX_CONE);
        rec->radius = radius;
        rec->angle = angle;
        rec->top_parm = top;
        return Store(rec);
    }
    db_ptr Sphere(double radius)
    {
        auto *rec = Axial<gdx_sphere>(GDX_SPHERE);
        // The centre lies off the origin, so a piece that dropped it would miss the source by more
        // than the tolerance.
        rec->center[0] = 1.0;
        rec->center[2] = -0.5;
        rec->radius = radius;
        return Store(rec);
    }
    db_ptr Rev(db_ptr gen, double a0, double a1)
    {
        auto *rec = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
        // The axis is moved off the origin and its vector has length 2, so the piece has to carry
        // the point over and must not take the vector for a unit one.
        rec->revolve_pnt[0] = 0.5;
        rec->revolve_vec[2] = 2.0;
        rec->start_angle = a0;
        rec->end_angle = a1;
        rec->gen_curve = gen;
        return Store(rec);
    }
    db_ptr Ext(db_ptr gen, Vec3 dir, double length)
    {
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        rec->extrude_vec[0] = dir.x;
        rec->extrude_vec[1] = dir.y;
        rec->extrude_vec[2] = dir.z;
        rec->gen_curve = gen;
        // The unbounded case passes -1 here, and its rectangle then reaches from v = -1 to 2; with
        // a length of 3 a rectangle up to 3.5 is refused.
        rec->v_parm = length;
        return Store(rec);
    }
    db_ptr Ruled(int end_flag, db_ptr a, db_ptr b)
    {
        auto *rec = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
        rec->end_flag = static_cast<char>(end_flag);
        rec->first_curve = a;
        rec->second_curve = b;
        return Store(rec);
    }
    // A cubic curve in the x-z plane over [k0, k1].
    db_ptr Profile(double k0 = 0.0, double k1 = 1.0, double w = 1.0)
    {
        // Control points are homogeneous, with x, y and z already multiplied by the weight. With w
        // = 1.4 the second point is stored as (3.5, 0, 1.12, 1.4) and still stands at (2.5, 0,
        // 0.8); a weight other than 1 also marks the curve rational.
        return Nurb(3, {k0, k0, k0, k0, k1, k1, k1, k1},
                    {{1.5, 0, 0, 1}, {2.5 * w, 0, 0.8 * w, w}, {1.8, 0, 1.9, 1}, {2.6, 0, 3.0, 1}}, w != 1.0);
    }
    db_ptr RailA(double k0 = 0.0, double k1 = 1.0, double w = 1.0)
    {
        return Nurb(3, {k0, k0, k0, k0, k1, k1, k1, k1},
                    {{0, 0, 0, 1}, {1 * w, 0.5 * w, 0.3 * w, w}, {2, -0.4, 0.2, 1}, {3, 0, 0.5, 1}}, w != 1.0);
    }
    // Differs from RailA in degree and has an interior knot halfway, so the two rails of a ruled
    // surface do not share a structure that an extraction could lean on.
    db_ptr RailB(double k0 = 0.0, double k1 = 1.0)
    {
        return Nurb(2, {k0, k0, k0, 0.5 * (k0 + k1), k1, k1, k1},
                    {{0, 2, 1, 1}, {1.2, 2.6, 1.5, 1}, {2.2, 1.8, 1.2, 1}, {3.1, 2.2, 0.9, 1}}, false);
    }
    // A full circle of radius r about (0, 0, z) as a closed rational quadratic.
    db_ptr CircleCurve(double r, double z)
    {
        std::vector<Hom> pts;
        // Circle gives plain coordinates beside the weight, so they are multiplied here into the
        // homogeneous form that Nurb takes.
        for (const auto &c : Circle(r))
            pts.push_back({c[2] * c[0], c[2] * c[1], c[2] * z, c[2]});
        const db_ptr h = Nurb(2, CircleKnots(), pts, true);
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        // The closed mark is set on the stored record, and the unlock below reports the change.
        // The cases that cut this curve through its seam rely on it being a closed one.
        static_cast<gdx_nurb_curve *>(rec)->closed = 1;
        mda_Unlock(MDA_UNLOCK_MODIFIED, h);
        return h;
    }
    // Quarter-circle rational quadratic control points of a full circle of radius r in
    // the plane (x, y) with weights, as (x, y, w).
    static std::vector<std::array<double, 3>> Circle(double r)
    {
        // The cosine of 45 degrees is the weight a quadratic needs at the corner of a quarter
        // circle; with weight 1 there the quarters would be parabolas. The last point repeats the
        // first to close the circle.
        const double h = std::sqrt(0.5);
        return {{r, 0, 1}, {r, r, h}, {0, r, 1}, {-r, r, h}, {-r, 0, 1}, {-r, -r, h}, {0, -r, 1}, {r, -r, h}, {r, 0, 1}};
    }
    // Nine points of degree 2 need 9 + 2 + 1 = 12 knots. The doubled knots at the quarters make
    // the curve pass through the points of weight 1.
    static std::vector<double> CircleKnots() { return {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}; }
    // A NURB cylinder closed in u (radius 2, height 3), bent a little along v.
    static NurbDesc ClosedInU()
    {
        NurbDesc d;
        d.p = 2;
        d.q = 2;
        d.U = CircleKnots();
        d.V = {0, 0, 0, 1, 1, 1};
        d.nu = 9;
        d.nv = 3;
        d.rational = true;
        const auto c = Circle(2.0);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 9; ++i) {
                // The factor s widens the middle row without touching its weight. That row has
                // radius 2.4, and at v = 0.5 it counts for half, which gives a radius of 2 * (0.25
                // + 0.5 * 1.2 + 0.25) = 2.2.
                const double w = c[i][2], s = 1.0 + 0.2 * (j == 1);
                // The u index runs fastest in the point list, as the loop order shows; exchanging
                // the loops would transpose the net.
                d.pts.push_back({w * s * c[i][0], w * s * c[i][1], w * 1.5 * j, w});
            }
        return d;
    }
    // A NURB torus (R 3, r 1), closed in both directions.
    static NurbDesc ClosedInBoth()
    {
        NurbDesc d;
        d.p = d.q = 2;
        d.U = d.V = CircleKnots();
        d.nu = d.nv = 9;
        d.rational = true;
        const auto tube = Circle(1.0), major = Circle(1.0);
        for (int j = 0; j < 9; ++j)
            for (int i = 0; i < 9; ++i) {
                // The weight of a product surface is the product of the two circles' weights.
                const double w = tube[i][2] * major[j][2];
                // The tube's x becomes a distance from the axis and its y becomes the height, so u
                // goes round the tube and v round the axis. The first point is (3 + 1, 0, 0) = (4,
                // 0, 0).
                const double rad = 3.0 + tube[i][0];
                d.pts.push_back({w * rad * major[j][0], w * rad * major[j][1], w * tube[i][1], w});
            }
        return d;
    }
    // Two patches of one cubic-by-quadratic polynomial surface g(u, v) = sum c_ij u^i v^j
    // over [0, 2] x [0, 1]: each patch holds g's Taylor coefficients at its corner.
    db_ptr SplinePatches()
    {
        // The x component, for example, is u + 0.1 u^3 + 0.4 v^2 * 0 + v * 0, which is to say its
        // two nonzero entries are i = 1 and i = 3 at j = 0.
        static const double c[3][4][3] = {// c[k][i][j]: component k of u^i v^j
                                          {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0.1, 0, 0}},
                                          {{0, 1, 0}, {0, 0, 0.2}, {0, 0, 0}, {0, 0, 0}},
                                          {{0, 0, 0.4}, {0, 0, 0}, {0, 0.3, 0}, {-0.2, 0, 0}}};
        // Row i, column a holds the binomial coefficient from expanding (corner + step)^i.
        static const double binom[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
        const std::vector<double> ub = {0.0, 1.0, 2.0}, vb = {0.0, 1.0};
        // Expands g about the corner of patch (s, t) and returns the coefficient of step powers a
        // and b. For x at u = 1 with a = 1 and b = 0 the terms are 1 * 1 and 0.1 * 3, giving 1.3,
        // the slope of u + 0.1 u^3 there. At a corner value of 0, std::pow(0, 0) is 1, so the term
        // with i = a survives and the higher ones vanish.
        return SplineSurf(3, 2, ub, vb, [&](int s, int t, int a, int b) {
            double out[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k)
                for (int i = a; i <= 3; ++i)
                    for (int j = b; j <= 2; ++j)
                        out[k] += c[k][i][j] * binom[i][a] * binom[j][b] * std::pow(ub[s], i - a) *
                                  std::pow(vb[t], j - b);
            return Vec3{out[0], out[1], out[2]};
        });
    }
};

// How (s, t) of the piece's own range maps onto the source's parameters.
enum class Map {
    Straight, // u = u0 + s du, v = v0 + t dv (wrapping by the source's periods)
    // Exchanging the directions turns the normal over and running the profile downwards turns it
    // back, so the piece keeps the source's sense.
    Profile,  // u = u0 + t du, v = v1 - s (v1 - v0): the profile runs down from v1
};

struct PieceCase {
    const char *name;
    // Built from the running fixture, since a table is set up before there is a model to store
    // into.
    std::function<db_ptr(SubSurfaceTest &)> make;
    // A start above its end asks for a piece that wraps through the seam, which needs a surface
    // closed in that direction.
    double u0, u1, v0, v1;
    // The value expected in the output flag: 0 when the piece answers to the source's own
    // parameters, 1 when it has been given new ones.
    int flag;
    Map map;
    int type;   // the piece's type
    double tol; // the largest distance to the source
};
void PrintTo(const PieceCase &c, std::ostream *os) { *os << c.name; }

class PieceTest : public SubSurfaceTest, public testing::WithParamInterface<PieceCase> {};

TEST_P(PieceTest, CoincidesWithTheSourceOverItsRectangle)
{
    const PieceCase &c = GetParam();
    const db_ptr source = c.make(*this);
    ASSERT_NE(source, MDA_NULL_PTR);
    const int before = Entities();
    const std::vector<double> R = Range(source);
    // An unbounded direction has no usable end to sample from, so -1 or 1 takes the place of a
    // huge bound.
    auto finite = [](double x) { return x > -1e300 && x < 1e300; };
    auto sample = [&](int i, int j) {
        const double lo_u = finite(R[0]) ? R[0] : -1, hi_u = finite(R[1]) ? R[1] : 1;
        const double lo_v = finite(R[2]) ? R[2] : -1, hi_v = finite(R[3]) ? R[3] : 1;
        return At(source, lo_u + (hi_u - lo_u) * i / 4.0, lo_v + (hi_v - lo_v) * j / 4.0);
    };
    // Kept in rows of five, so sample (i, j) is entry 5 * i + j when the source is compared again
    // at the end.
    std::vector<Vec3> source_pts;
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            source_pts.push_back(sample(i, j));

    // Starts at a value no case expects, so an extraction that leaves the flag unwritten fails.
    int flag = -1;
    db_ptr piece = MDA_NULL_PTR;
    ASSERT_EQ(gdx__ExtractSubSurface(0, source, model_, c.u0, c.u1, c.v0, c.v1, 1e-3, &flag, &piece), 0);
    ASSERT_NE(piece, MDA_NULL_PTR);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(TypeOf(piece), c.type);
    // The piece must name the surface it was cut from as its origin.
    db_ptr origin = MDA_NULL_PTR;
    ASSERT_EQ(mda_GetOrigPtr(0, piece, &origin), 0);
    EXPECT_EQ(origin, source);

    // The full range serves as the period. The cylinder case from 5.5 to 1.0 gets du = 1.0 - 5.5 +
    // 2 pi = 1.783, and at s = 1 the sum 7.283 is brought back to 1.0. For an unbounded direction
    // the number is meaningless, but then neither wrap is taken.
    const double pu = R[1] - R[0], pv = R[3] - R[2];
    const double du = c.u1 > c.u0 ? c.u1 - c.u0 : c.u1 - c.u0 + pu;
    const double dv = c.v1 > c.v0 ? c.v1 - c.v0 : c.v1 - c.v0 + pv;
    auto source_parms = [&](double s, double t, double *u, double *v) {
        if (c.map == Map::Straight) {
            *u = c.u0 + s * du;
            *v = c.v0 + t * dv;
        } else {
            *u = c.u0 + t * du;
            *v = c.v1 - s * (c.v1 - c.v0);
        }
        // A value exactly at the upper bound stays there, so a piece that ends at the range's end
        // is compared with that end and not with the start.
        if (*u > R[1])
            *u -= pu;
        if (*v > R[3])
            *v -= pv;
    };
    const std::vector<double> r = Range(piece);
    // One largest distance is kept over the 41 by 41 grid, so a bad piece gives a single failure
    // that shows how far off it is.
    double worst = 0.0;
    const int n = 40;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double s = static_cast<double>(i) / n, t = static_cast<double>(j) / n;
            double u = 0, v = 0;
            source_parms(s, t, &u, &v);
            worst = std::max(worst, Len(Sub(PieceAt(piece, r, s, t), At(source, u, v))));
        }
    EXPECT_LT(worst, c.tol);
    if (c.flag == 0) // the piece's own parameters are the source's
        for (double s : {0.1, 0.5, 0.9}) {
            // With flag 0 the rectangle's u and v go straight into the piece, without the scaling
            // to its range that the grid used, so a piece with the right shape but shifted knots
            // fails here.
            double u = 0, v = 0;
            source_parms(s, s, &u, &v);
            EXPECT_LT(Len(Sub(At(piece, u, v), At(source, u, v))), c.tol);
        }
    // The normals point the same way (finite differences at the middle).
    const double h = 1e-4;
    double u = 0, v = 0, ua = 0, va = 0, ub = 0, vb = 0;
    source_parms(0.5, 0.5, &u, &v);
    // The steps are taken in the piece's directions and mapped to the source, so for a profile
    // piece the source's differences come in the same exchanged order and the two cross products
    // can be compared.
    source_parms(0.5 + h, 0.5, &ua, &va);
    source_parms(0.5, 0.5 + h, &ub, &vb);
    const Vec3 n_piece = Cross(Sub(PieceAt(piece, r, 0.5 + h, 0.5), PieceAt(piece, r, 0.5, 0.5)),
                               Sub(PieceAt(piece, r, 0.5, 0.5 + h), PieceAt(piece, r, 0.5, 0.5)));
    const Vec3 n_source =
        Cross(Sub(At(source, ua, va), At(source, u, v)), Sub(At(source, ub, vb), At(source, u, v)));
    // The sign alone is tested, because the lengths of the two products depend on how each surface
    // is parametrised.
    EXPECT_GT(Dot(n_piece, n_source), 0.0);

    // The source is as it was, and the piece leaves nothing behind.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j)
            EXPECT_VEC_EQ(sample(i, j), source_pts[5 * i + j]);
    // Deleting the piece has to take its generatrix, rails or base along. A count above the first
    // means something was left over, and one below it means the piece shared an entity with the
    // source.
    ASSERT_EQ(gdx_DeleteEntityTree(0, piece), 0);
    EXPECT_EQ(Entities(), before);
}

// Allows for rounding alone and applies where the piece can represent the source exactly; cases
// whose rails are refitted approximately state a wider bound.
const double kExact = 1e-11;

INSTANTIATE_TEST_SUITE_P(
    Types, PieceTest,
    testing::Values(
        PieceCase{"plane", [](SubSurfaceTest &t) { return t.Plane(4, 3); }, 0.5, 3.0, 1.0, 2.5, 0, Map::Straight,
                  GDX_NURB_SURF, kExact},
        PieceCase{"cylinder", [](SubSurfaceTest &t) { return t.Cylinder(2, 5); }, 0.3, 2.0, 1.0, 4.0, 1,
                  Map::Profile, GDX_REV_SURF, kExact},
        PieceCase{"cylinder_across_seam", [](SubSurfaceTest &t) { return t.Cylinder(2, 5); }, 5.5, 1.0, 0.5, 3.0, 1,
                  Map::Profile, GDX_REV_SURF, kExact},
        PieceCase{"cone", [](SubSurfaceTest &t) { return t.Cone(1, 0.3, 4); }, 1.0, 4.0, 0.5, 3.0, 1, Map::Profile,
                  GDX_REV_SURF, kExact},
        PieceCase{"sphere", [](SubSurfaceTest &t) { return t.Sphere(2); }, 0.5, 2.5, -1.0, 1.2, 1, Map::Profile,
                  GDX_REV_SURF, kExact},
        PieceCase{"sphere_to_pole_across_seam", [](SubSurfaceTest &t) { return t.Sphere(2); }, 6.0, 0.2, -0.5,
                  kPi / 2, 1, Map::Profile, GDX_REV_SURF, kExact},
        PieceCase{"torus", [](SubSurfaceTest &t) { return t.Torus(3, 1); }, 0.5, 2.0, 1.0, 4.0, 1, Map::Straight,
                  GDX_REV_SURF, kExact},
        // The tube arc runs more than half a turn from 4 round to 3.
        PieceCase{"torus_across_both_seams", [](SubSurfaceTest &t) { return t.Torus(3, 1); }, 4.0, 3.0, 5.0, 1.0, 1,
                  Map::Straight, GDX_REV_SURF, kExact},
        PieceCase{"nurb", [](SubSurfaceTest &t) { return t.NurbSurf(SubSurfaceTest::Dome()); }, 0.2, 0.7, 0.1, 0.9, 0,
                  Map::Straight, GDX_NURB_SURF, kExact},
        PieceCase{"nurb_across_u_seam",
                  [](SubSurfaceTest &t) { return t.NurbSurf(SubSurfaceTest::ClosedInU(), nullptr, nullptr, 1, 0); }, 0.8,
                  0.3, 0.2, 0.7, 1, Map::Straight, GDX_NURB_SURF, kExact},
        PieceCase{"nurb_across_both_seams",
                  [](SubSurfaceTest &t) { return t.NurbSurf(SubSurfaceTest::ClosedInBoth(), nullptr, nullptr, 1, 1); },
                  0.7, 0.2, 0.9, 0.4, 1, Map::Straight, GDX_NURB_SURF, kExact},
        PieceCase{"spline", [](SubSurfaceTest &t) { return t.SplinePatches(); }, 0.3, 1.6, 0.2, 0.8, 0, Map::Straight,
                  GDX_SPLINE_SURF, kExact},
        PieceCase{"revolved", [](SubSurfaceTest &t) { return t.Rev(t.Profile(), 0.0, 4.0); }, 0.2, 0.9, 0.5, 2.5, 0,
                  Map::Straight, GDX_REV_SURF, kExact},
        PieceCase{"revolved_across_seam", [](SubSurfaceTest &t) { return t.Rev(t.Profile(), 0.0, 2 * kPi); }, 0.1,
                  0.8, 5.0, 1.0, 1, Map::Straight, GDX_REV_SURF, kExact},
        PieceCase{"extruded_whole", [](SubSurfaceTest &t) { return t.Ext(t.Profile(), {0.2, 1, 0}, 3); }, 0.0, 1.0,
                  0.0, 2.0, 0, Map::Straight, GDX_EXT_SURF, kExact},
        PieceCase{"extruded_cut", [](SubSurfaceTest &t) { return t.Ext(t.Profile(2, 5), {0.2, 1, 0}, 3); }, 0.2, 0.7,
                  0.5, 2.5, 1, Map::Straight, GDX_EXT_SURF, kExact},
        // Its generatrix runs over [u0, u1] and v starts at 0, yet u is normalised over it.
        PieceCase{"extruded_cut_from_the_start", [](SubSurfaceTest &t) { return t.Ext(t.Profile(), {0.2, 1, 0}, 3); },
                  0.2, 0.7, 0.0, 2.0, 1, Map::Straight, GDX_EXT_SURF, kExact},
        // The generatrix is cut through its seam, not reversed.
        PieceCase{"extruded_across_seam",
                  [](SubSurfaceTest &t) { return t.Ext(t.CircleCurve(2, 0), {0.2, 0.3, 1}, 3); }, 0.7, 0.2, 0.5, 2.5, 1,
                  Map::Straight, GDX_EXT_SURF, kExact},
        PieceCase{"ruled_across_seam",
                  [](SubSurfaceTest &t) { return t.Ruled(0, t.CircleCurve(2, 0), t.CircleCurve(1, 2)); }, 0.7, 0.2, 0.0,
                  1.0, 1, Map::Straight, GDX_RULED_SURF, kExact},
        PieceCase{"extruded_unbounded", [](SubSurfaceTest &t) { return t.Ext(t.Profile(2, 5), {0.2, 1, 0}, -1); },
                  2.5, 4.0, -1.0, 2.0, 1, Map::Straight, GDX_EXT_SURF, kExact},
        PieceCase{"ruled_whole_v", [](SubSurfaceTest &t) { return t.Ruled(0, t.RailA(), t.RailB()); }, 0.2, 0.8, 0.0,
                  1.0, 1, Map::Straight, GDX_RULED_SURF, kExact},
        PieceCase{"ruled_whole_v_end_flag",
                  [](SubSurfaceTest &t) { return t.Ruled(1, t.RailA(0, 1, 1.4), t.RailB(2, 5)); }, 0.2, 0.8, 0.0, 1.0, 1,
                  Map::Straight, GDX_RULED_SURF, kExact},
        PieceCase{"ruled_cut_v", [](SubSurfaceTest &t) { return t.Ruled(0, t.RailA(2, 5), t.RailB(2, 5)); }, 0.2,
                  0.8, 0.3, 0.6, 1, Map::Straight, GDX_RULED_SURF, kExact},
        PieceCase{"ruled_cut_v_spline_rail",
                  [](SubSurfaceTest &t) {
                      // The rail is one cubic segment over [0, 2] with four coefficients per
                      // component: x = 1.5 t, y = 2 + 0.25 t, z = 1 + 0.1 t^2, ending at (3, 2.5,
                      // 1.4). Both rails are polynomials of degree 3 or less, so the cut at
                      // constant v can be held to the exact bound.
                      return t.Ruled(0, t.RailA(), t.Spline(3, {0.0, 2.0}, {{0, 1.5, 0, 0, 2, 0.25, 0, 0, 1, 0, 0.1, 0}}));
                  },
                  0.2, 0.8, 0.3, 0.6, 1, Map::Straight, GDX_RULED_SURF, kExact},
        PieceCase{"ruled_cut_v_end_flag", [](SubSurfaceTest &t) { return t.Ruled(1, t.RailA(2, 5), t.RailB()); }, 0.2,
                  0.8, 0.3, 0.6, 1, Map::Straight, GDX_RULED_SURF, kExact},
        PieceCase{"ruled_cut_v_rational_rail",
                  [](SubSurfaceTest &t) { return t.Ruled(0, t.RailA(0, 1, 1.4), t.RailB()); }, 0.2, 0.8, 0.3, 0.6, 1,
                  Map::Straight, GDX_RULED_SURF, 1e-3},
        PieceCase{"ruled_cut_v_polyline_rail",
                  [](SubSurfaceTest &t) {
                      // The corner sits at the middle of the rail's range, within the piece's 0.1
                      // to 0.9, so the refit cannot avoid it.
                      return t.Ruled(0, t.Polyline({{0, 0, 0}, {1.5, 0.5, 0.2}, {3, 0, 0}}), t.RailB());
                  },
                  // The cubic refit rounds the polyline's corner a little.
                  0.1, 0.9, 0.2, 0.7, 1, Map::Straight, GDX_RULED_SURF, 3e-3},
        PieceCase{"offset_of_offset_of_plane",
                  [](SubSurfaceTest &t) { return t.OffsetSurf(t.OffsetSurf(t.Plane(4, 3), 0.5), 0.25); }, 0.5, 2.0, 1.0,
                  2.0, 0, Map::Straight, GDX_OFFSET_SURF, kExact},
        PieceCase{"offset_of_cylinder", [](SubSurfaceTest &t) { return t.OffsetSurf(t.Cylinder(2, 5), -0.5); }, 0.3,
                  2.0, 1.0, 4.0, 1, Map::Profile, GDX_OFFSET_SURF, kExact}),
    [](const testing::TestParamInfo<PieceCase> &i) { return std::string(i.param.name); });

TEST_F(SubSurfaceTest, PlanePieceIsBilinearOverTheRectangle)
{
    const db_ptr plane = Plane(4, 3);
    int flag = -1;
    db_ptr piece = MDA_NULL_PTR;
    ASSERT_EQ(gdx__ExtractSubSurface(0, plane, model_, 0.5, 3.0, 1.0, 2.5, 1e-3, &flag, &piece), 0);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, piece, &rec), 0);
    const auto *n = static_cast<const gdx_nurb_surf *>(rec);
    EXPECT_EQ(n->u_degree, 1);
    EXPECT_EQ(n->v_degree, 1);
    EXPECT_EQ(n->type, GDX_NSURF_PLANE);
    const std::vector<double> U(n->u_knots, n->u_knots + n->num_of_u_knots), V(n->v_knots, n->v_knots + n->num_of_v_knots);
    // A piece of degree 1 with its end knots doubled at the rectangle's bounds is evaluated by the
    // plane's own u and v, which is what lets the plane case expect flag 0.
    EXPECT_EQ(U, (std::vector<double>{0.5, 0.5, 3.0, 3.0}));
    EXPECT_EQ(V, (std::vector<double>{1.0, 1.0, 2.5, 2.5}));
    mda_Unlock(0, piece);
}

TEST_F(SubSurfaceTest, ExtractorsHandTheirPieceBackLockedWhenAsked)
{
    const db_ptr plane = Plane(4, 3), nurb = NurbSurf(Dome()), cylinder = Cylinder(2, 5);
    int flag = -1;
    db_ptr piece[3] = {MDA_NULL_PTR, MDA_NULL_PTR, MDA_NULL_PTR};
    // The type-specific extractors are called directly here, as the lock flag concerns how they
    // pass the piece to their caller.
    ASSERT_EQ(gdx__ExtractSubPlaneSurf(GDX_CONV_KEEP_LOCK, plane, model_, 0.5, 3.0, 1.0, 2.5, &flag, &piece[0]), 0);
    ASSERT_EQ(gdx__ExtractSubNurbSurf(GDX_CONV_KEEP_LOCK, nurb, model_, 0.2, 0.7, 0.1, 0.9, &flag, &piece[1]), 0);
    ASSERT_EQ(gdx__ExtractSubConeCylSurf(GDX_CONV_KEEP_LOCK, cylinder, model_, 0.3, 2.0, 1.0, 4.0, &flag, &piece[2]),
              0);
    for (db_ptr p : piece) {
        // One lock, no more: the single unlock below must release the piece completely.
        EXPECT_EQ(LockCount(p), 1u);
        mda_Unlock(0, p);
    }
    // The flag applies to the piece; the sources have to be unlocked again in either case.
    EXPECT_EQ(LockCount(plane) + LockCount(nurb) + LockCount(cylinder), 0u);
    // Without the flag nothing stays locked.
    ASSERT_EQ(gdx__ExtractSubPlaneSurf(0, plane, model_, 0.5, 3.0, 1.0, 2.5, &flag, &piece[0]), 0);
    EXPECT_EQ(LockCount(piece[0]), 0u);
}

TEST_F(SubSurfaceTest, OffsetOfOffsetBecomesOneOffsetBySummedDistance)
{
    const db_ptr source = OffsetSurf(OffsetSurf(Plane(4, 3), 0.5), 0.25);
    int flag = -1;
    db_ptr piece = MDA_NULL_PTR;
    ASSERT_EQ(gdx__ExtractSubSurface(0, source, model_, 0.5, 2.0, 1.0, 2.0, 1e-3, &flag, &piece), 0);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, piece, &rec), 0);
    const auto *off = static_cast<const gdx_offset_surf *>(rec);
    // 0.5 and 0.25 are exact in binary, so the sum can be compared without a tolerance. The base
    // found below the offset is then the plane's piece and not a second offset.
    EXPECT_EQ(off->off_distance, 0.75);
    EXPECT_EQ(TypeOf(off->surface), GDX_NURB_SURF);
    mda_Unlock(0, piece);
}

struct RefusalCase {
    const char *name;
    std::function<db_ptr(SubSurfaceTest &)> make;
    double u0, u1, v0, v1;
    // Expected both as the returned status and as the code of the last message.
    int code;
};
void PrintTo(const RefusalCase &c, std::ostream *os) { *os << c.name; }
class RefusalTest : public SubSurfaceTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, LeavesNothingBehind)
{
    const RefusalCase &c = GetParam();
    const db_ptr source = c.make(*this);
    const int before = Entities();
    int flag = -1;
    // Any value but null would do: the refusal has to overwrite the handle, and an untouched one
    // would still read 12345.
    db_ptr piece = 12345;
    EXPECT_EQ(gdx__ExtractSubSurface(0, source, model_, c.u0, c.u1, c.v0, c.v1, 1e-3, &flag, &piece), c.code);
    EXPECT_EQ(LastCode(), c.code);
    EXPECT_EQ(piece, MDA_NULL_PTR);
    // A refusal also writes the flag, as 1, although there is no piece to describe.
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(Entities(), before);
    // The null_handle case has no source whose lock could be looked up.
    if (source != MDA_NULL_PTR) {
        EXPECT_EQ(LockCount(source), 0u);
    }
}

// Equal bounds are refused even on a cylinder, so 1.0 to 1.0 does not mean a full turn. The
// sphere's 2.0 lies past the pole at pi / 2, and the Dome and open-rail cases show that a wrap is
// refused where there is no seam. A trimmed surface is refused by its type when it is the source,
// but as the base of an offset it makes the offset bad data, hence the different code.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    testing::Values(
        RefusalCase{"plane_empty_u", [](SubSurfaceTest &t) { return t.Plane(4, 3); }, 1.0, 1.0, 0.0, 1.0,
                    GDX_BADSUBPARMS},
        RefusalCase{"plane_backwards_v", [](SubSurfaceTest &t) { return t.Plane(4, 3); }, 0.0, 1.0, 2.0, 1.0,
                    GDX_BADSUBPARMS},
        RefusalCase{"cylinder_empty_u", [](SubSurfaceTest &t) { return t.Cylinder(2, 5); }, 1.0, 1.0, 0.0, 1.0,
                    GDX_BADSUBPARMS},
        RefusalCase{"cylinder_v_beyond_top", [](SubSurfaceTest &t) { return t.Cylinder(2, 5); }, 0.0, 1.0, 1.0, 6.0,
                    GDX_BADSUBPARMS},
        RefusalCase{"sphere_beyond_pole", [](SubSurfaceTest &t) { return t.Sphere(2); }, 0.0, 1.0, 0.0, 2.0,
                    GDX_BADSUBPARMS},
        RefusalCase{"nurb_wrap_on_open_surface", [](SubSurfaceTest &t) { return t.NurbSurf(SubSurfaceTest::Dome()); },
                    0.7, 0.2, 0.1, 0.9, GDX_BADSUBPARMS},
        RefusalCase{"nurb_outside_range", [](SubSurfaceTest &t) { return t.NurbSurf(SubSurfaceTest::Dome()); }, 0.2,
                    1.5, 0.1, 0.9, GDX_BADSUBPARMS},
        RefusalCase{"extruded_beyond_length", [](SubSurfaceTest &t) { return t.Ext(t.Profile(), {0, 0, 1}, 3); }, 0.2,
                    0.7, 0.5, 3.5, GDX_BADSUBPARMS},
        RefusalCase{"ruled_backwards_v", [](SubSurfaceTest &t) { return t.Ruled(0, t.RailA(), t.RailB()); }, 0.2, 0.8,
                    0.6, 0.3, GDX_BADSUBPARMS},
        RefusalCase{"ruled_wrap_on_open_rails", [](SubSurfaceTest &t) { return t.Ruled(0, t.RailA(), t.RailB()); },
                    0.8, 0.2, 0.0, 1.0, GDX_BADSUBPARMS},
        RefusalCase{"spline_outside_range", [](SubSurfaceTest &t) { return t.SplinePatches(); }, 0.3, 2.5, 0.2, 0.8,
                    GDX_BADSUBPARMS},
        RefusalCase{"rectangular_trimmed",
                    [](SubSurfaceTest &t) { return t.RectTrim(t.Plane(4, 3), 1, 1, 0, 1, 0, 1); }, 0.0, 1.0, 0.0, 1.0,
                    GDX_ENTITYNOTSUPPORTED},
        RefusalCase{"null_handle", [](SubSurfaceTest &) { return MDA_NULL_PTR; }, 0.0, 1.0, 0.0, 1.0,
                    GDX_ENTITYNOTSUPPORTED},
        RefusalCase{"offset_of_rectangular_trimmed",
                    [](SubSurfaceTest &t) { return t.OffsetSurf(t.RectTrim(t.Plane(4, 3), 1, 1, 0, 1, 0, 1), 0.5); },
                    0.0, 1.0, 0.0, 1.0, GDX_BADDATA2}),
    [](const testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

// ---- trimmed surfaces made stand-alone ----

struct TrimCase {
    const char *name;
    std::function<db_ptr(SubSurfaceTest &)> base;
    // A sense of 0 makes the trimmed surface run against its base in that direction, and the
    // bounds are then given in travel order. The cone case starts at u = 0.5, descends through the
    // seam and ends at 5.5, a stretch of 0.5 + 2 pi - 5.5 = 1.283.
    int u_sense, v_sense;
    double u0, u1, v0, v1;
    int flag;
    // A piece of a cylinder, cone or sphere runs along its base's v in u (the profile)
    // and along the base's u in v: then the piece's (s, t) is the trimmed surface's
    // (1 - t, s), with the same orientation.
    bool exchanged = false;
};
void PrintTo(const TrimCase &c, std::ostream *os) { *os << c.name; }
class TrimToSurfaceTest : public SubSurfaceTest, public testing::WithParamInterface<TrimCase> {};

TEST_P(TrimToSurfaceTest, EvaluatesLikeTheTrimmedSurface)
{
    const TrimCase &c = GetParam();
    const db_ptr rts = RectTrim(c.base(*this), c.u_sense, c.v_sense, c.u0, c.u1, c.v0, c.v1);
    // Counted with the base and the trimmed surface already stored, so these remain when the piece
    // is deleted and the two counts must agree.
    const int before = Entities();
    int flag = -1;
    db_ptr piece = MDA_NULL_PTR;
    ASSERT_EQ(gdx_ConvertRTSToSurface(0, rts, model_, 1e-2, &flag, &piece), 0);
    EXPECT_EQ(flag, c.flag);
    const std::vector<double> r = Range(piece);
    double worst = 0.0;
    for (int i = 0; i <= 30; ++i)
        for (int j = 0; j <= 30; ++j) {
            const double s = i / 30.0, t = j / 30.0;
            // Reversing u alone turns the trimmed surface's normal over, so for the cone the
            // profile runs up the base's v with s, where the untrimmed pieces run down. The base's
            // u still rises with t, hence 1 - t on the reversed trimmed side.
            const Vec3 expected = c.exchanged ? At(rts, 1.0 - t, s, GDX_NORMALISED) : At(rts, s, t, GDX_NORMALISED);
            worst = std::max(worst, Len(Sub(PieceAt(piece, r, s, t), expected)));
        }
    EXPECT_LT(worst, kExact);
    if (c.flag == 0) { // the base's parameters
        // The trimmed surface counts from 0 at its start while the piece keeps the base's
        // parameters. In the plane case the base point (0.7, 1.2) is therefore (0.2, 0.2) of the
        // trimmed surface.
        EXPECT_LT(Len(Sub(At(piece, 0.7, 1.2), At(rts, 0.7 - c.u0, 1.2 - c.v0))), kExact);
    }
    ASSERT_EQ(gdx_DeleteEntityTree(0, piece), 0);
    EXPECT_EQ(Entities(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimToSurfaceTest,
    testing::Values(
        TrimCase{"plane_along_base", [](SubSurfaceTest &t) { return t.Plane(4, 3); }, 1, 1, 0.5, 3.0, 1.0, 2.5, 0},
        // Both senses 0: the piece is taken in ascending base order and reversed twice.
        TrimCase{"nurb_against_base", [](SubSurfaceTest &t) { return t.NurbSurf(SubSurfaceTest::Dome()); }, 0, 0, 0.8,
                 0.1, 0.9, 0.3, 1},
        TrimCase{"cone_backwards_across_seam", [](SubSurfaceTest &t) { return t.Cone(1, 0.3, 4); }, 0, 1, 0.5, 5.5,
                 1.0, 3.0, 1, true},
        TrimCase{"extruded", [](SubSurfaceTest &t) { return t.Ext(t.Profile(), {0.2, 1, 0}, 3); }, 1, 0, 0.1, 0.9,
                 2.5, 0.5, 1}),
    [](const testing::TestParamInfo<TrimCase> &i) { return std::string(i.param.name); });

// The conversion accepts trimmed surfaces; a plane is turned down with a code of its own, the
// output handle is nulled and the plane is left unlocked.
TEST_F(SubSurfaceTest, ConvertingAnotherTypeIsRefused)
{
    const db_ptr plane = Plane(4, 3);
    int flag = -1;
    db_ptr piece = 12345;
    EXPECT_EQ(gdx_ConvertRTSToSurface(0, plane, model_, 1e-2, &flag, &piece), GDX_ENTITYNOTSURFACE);
    EXPECT_EQ(piece, MDA_NULL_PTR);
    EXPECT_EQ(LockCount(plane), 0u);
}

// ---- refitted rails of ruled pieces ----

struct RailCase {
    const char *name;
    double steps_per_tol; // the local tolerance over the distance between samples
    // What the first rail should come out as: its degree, its number of control points and its
    // NURB type.
    int degree, count, form;
};
void PrintTo(const RailCase &c, std::ostream *os) { *os << c.name; }
class RefitRailTest : public SubSurfaceTest, public testing::WithParamInterface<RailCase> {};

TEST_P(RefitRailTest, KeptSamplesChooseTheFit)
{
    // Two straight polyline rails of length L force the sampled way; each side is then a
    // line sampled every L / 300, and a sample is kept when it lies farther than the
    // local tolerance (tol / 100 here) from the last one kept.
    const RailCase &c = GetParam();
    const double tol = 1e-3, local = tol * 0.01;
    // Solves the spacing L / 300 for the wanted ratio. With 25.5 steps to the tolerance, L is
    // 0.003 / 25.5, about 1.18e-4.
    const double L = 300.0 * local / c.steps_per_tol;
    const db_ptr ruled = Ruled(0, Polyline({{0, 0, 0}, {L, 0, 0}}), Polyline({{0, 1, 0}, {L, 1, 0}}));
    int flag = -1;
    db_ptr piece = MDA_NULL_PTR;
    ASSERT_EQ(gdx__ExtractSubSurface(0, ruled, model_, 0.0, 1.0, 0.25, 0.75, tol, &flag, &piece), 0);
    EXPECT_EQ(flag, 1);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, piece, &rec), 0);
    // The rail's handle is copied out while the piece is locked, because the record may not be
    // read after the unlock.
    const db_ptr rail = static_cast<const gdx_ruled_surf *>(rec)->first_curve;
    mda_Unlock(0, piece);
    ASSERT_EQ(TypeOf(rail), GDX_NURB_CURVE);
    ASSERT_EQ(mda_Lock(0, rail, &rec), 0);
    const auto *curve = static_cast<const gdx_nurb_curve *>(rec);
    EXPECT_EQ(curve->degree, c.degree);
    EXPECT_EQ(curve->num_of_ctrl_pts, c.count);
    EXPECT_EQ(curve->type, c.form);
    mda_Unlock(0, rail);
    // The rail still lies on the source's side v = 0.25.
    for (double s : {0.0, 0.37, 1.0}) {
        const Vec3 p = Eval(GDX_NORMALISED, rail, s, 0)[0];
        // The source's rails lie at y = 0 and y = 1 with z = 0, so the side at v = 0.25 has y =
        // 0.25 throughout, whichever fit was used.
        EXPECT_NEAR(p.y, 0.25, 1e-12);
        EXPECT_NEAR(p.z, 0.0, 1e-12);
    }
}

// The half steps keep rounding from deciding which sample is kept. At 25.5 every 26th counts, so
// 0, 26, up to 286 make twelve points; at 23.5 every 24th counts, and 0, 24, up to 288 make
// thirteen, which goes over to a least-squares cubic with four control points. At 400 the 300
// steps never leave the tolerance, and the rail shrinks to a point form of degree 1.
INSTANTIATE_TEST_SUITE_P(Counts, RefitRailTest,
                         testing::Values(RailCase{"twelve_points_interpolated", 25.5, 3, 12, GDX_NURB_GENERAL},
                                         RailCase{"thirteen_points_least_squares", 23.5, 3, 4, GDX_NURB_GENERAL},
                                         RailCase{"all_within_tolerance_is_a_point", 400.0, 1, 2, GDX_NURB_POINT}),
                         [](const testing::TestParamInfo<RailCase> &i) { return std::string(i.param.name); });

} // namespace

namespace {

// Takes the allocator's place and refuses every request, which drives the extraction into its
// out-of-memory path.
void *NoMemory(std::size_t) { return nullptr; }

TEST_F(SubSurfaceTest, SampledRailsWithoutWorkMemoryLeaveNothingBehind)
{
    // Polyline rails cut at inner v values take the sampled way, the one that needs work memory.
    const db_ptr ruled = Ruled(0, Polyline({{0, 0, 0}, {3, 0, 0}}), Polyline({{0, 1, 0}, {3, 1, 0}}));
    const int before = Entities();
    gdx__HeapAlloc = NoMemory;
    int flag = -1;
    db_ptr piece = MDA_NULL_PTR;
    const int status = gdx__ExtractSubSurface(0, ruled, model_, 0.0, 1.0, 0.25, 0.75, 1e-3, &flag, &piece);
    // The allocator is a global pointer, so it is put back straight after the call and before the
    // checks; left in place, the failing one would reach whatever allocates through it next.
    gdx__HeapAlloc = std::malloc;
    EXPECT_EQ(status, GDX_NOMEMORY);
    EXPECT_EQ(LastSeverity(), MPM_FATAL);
    EXPECT_EQ(piece, MDA_NULL_PTR);
    // The refusal comes in the middle of the work, so this count covers entities the extraction
    // may have stored before it ran out of memory.
    EXPECT_EQ(Entities(), before);
    EXPECT_EQ(LockCount(ruled), 0u);
}

} // namespace
