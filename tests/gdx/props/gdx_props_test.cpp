// Tests of the curve and surface property queries: degree and segment tables over every
// type, the rational and straight tests, curve planes checked against sampled points,
// surface poles, the plane equation and the covering rectangle of a plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "gdx.h"
#include "gdx_surf_support.h"
#include "mpm.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Lcg;
using gdx_curve_test::LockCount;
using gdx_curve_test::Vec3;

constexpr double kPi = 3.141592653589793;

// Fixture for the property queries. Each builder fills one record and returns the handle it was
// stored under, so builders nest: a trim of a cubic or an offset of a torus is one expression. The
// query helpers lock the entity when the function under test wants a record, and unlock it before
// returning.
class Props : public gdx_surf_test::SurfModel {
protected:
    // The single face entry has a null parameter curve. The model curve may be null too, and
    // CurveDegreesByType then expects the degree to follow the surface: 2 on a cylinder, 1 on a
    // plane.
    db_ptr EdgeCurve(db_ptr mod_curve, db_ptr surf)
    {
        auto *rec = NewRecord<gdx_edge_curve>(GDX_EDGE_CURVE);
        rec->mod_curve = mod_curve;
        // The count has to agree with the number of entries handed to Copy below.
        rec->num_faces = 1;
        const gdx_edge_curve_face face = {surf, MDA_NULL_PTR};
        Copy(rec, &rec->faces, &face, 1);
        return Store(rec);
    }
    db_ptr Sphere(double radius)
    {
        auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
        rec->radius = radius;
        return Store(rec);
    }
    // A radius of 0 puts the tip of the cone at v = 0, which PolesOfSurfaces relies on.
    db_ptr Cone(double radius, double angle, double top)
    {
        auto *rec = AnalyticRecord<gdx_cone>(GDX_CONE);
        rec->radius = radius;
        rec->angle = angle;
        rec->top_parm = top;
        return Store(rec);
    }
    // The axis direction is +z and the angles are in radians. The generator runs along u and the
    // rotation along v, so a half turn gives two segments in v.
    db_ptr Rev(db_ptr gen, double a0, double a1)
    {
        auto *rec = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
        rec->revolve_vec[2] = 1.0;
        rec->start_angle = a0;
        rec->end_angle = a1;
        rec->gen_curve = gen;
        return Store(rec);
    }
    // Extrudes along +z; the length goes into v_parm.
    db_ptr Ext(db_ptr gen, double length)
    {
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        rec->extrude_vec[2] = 1.0;
        rec->gen_curve = gen;
        rec->v_parm = length;
        return Store(rec);
    }
    db_ptr RuledSurf(db_ptr a, db_ptr b)
    {
        auto *rec = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
        rec->first_curve = a;
        rec->second_curve = b;
        return Store(rec);
    }
    // A clamped cubic with the interior knots given, control points on a helix.
    db_ptr Cubic(const std::vector<double> &interior, const double *bounds = nullptr)
    {
        // The four equal knots at each end clamp the cubic. Interior {1, 2} gives 0 0 0 0 1 2 3 3
        // 3 3: ten knots, six control points and the spans [0, 1], [1, 2], [2, 3]. With no
        // interior knots the range is [0, 1].
        std::vector<double> knots = {0, 0, 0, 0};
        knots.insert(knots.end(), interior.begin(), interior.end());
        // The last knot lies 1 past the last interior one, so Cubic({0.5}) ends at 1.5, not at 1.
        // Interior values must be ascending for the knot vector to be valid.
        const double end = interior.empty() ? 1.0 : interior.back() + 1.0;
        knots.insert(knots.end(), {end, end, end, end});
        std::vector<Hom> pts;
        // A cubic needs knots - degree - 1 = knots - 4 control points.
        for (std::size_t i = 0; i < knots.size() - 4; ++i)
            pts.push_back({std::cos(0.7 * i), std::sin(0.7 * i), 0.3 * i, 1});
        return Nurb(3, knots, pts, false, false, bounds);
    }
    // The segment query takes a locked record instead of a handle, hence the lock around it. The
    // checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
    int Segs(db_ptr h)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        int n = -1;
        EXPECT_EQ(gdx_GetCurveNumSegs(0, rec, &n), 0);
        mda_Unlock(0, h);
        return n;
    }
    void SurfSegs(db_ptr h, int *u, int *v)
    {
        void *rec = nullptr;
        // A failed lock leaves only this helper; the caller goes on with its own starting values
        // of u and v, which its comparisons then report.
        ASSERT_EQ(mda_Lock(0, h, &rec), 0);
        EXPECT_EQ(gdx_GetSurfaceNumSegs(0, rec, u, v), 0);
        mda_Unlock(0, h);
    }
    // Also checks that the query gave back its lock, since it takes a handle and does the locking
    // itself. The result starts at -1, so an answer that was not written matches neither 0 nor 1.
    int Linear(db_ptr h, int expect_status = 0)
    {
        int linear = -1;
        EXPECT_EQ(gdx_IsCurveLinear(0, h, 1e-9, &linear), expect_status);
        EXPECT_EQ(LockCount(h), 0u);
        return linear;
    }
};

TEST_F(Props, CurveDegreesByType)
{
    const double circle[5] = {1, 1, 0, 0, 0};
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr cubic = Cubic({0.5});
    const db_ptr arc = Arc(0, 0, 0, 1, 0, kPi);
    const db_ptr comp = Composite({line, cubic, arc});
    // A composite reports the highest degree among its members: 1, 3 and 2 give 3. Offsets and
    // trims report their base's. The spline's 15 zeros are three coordinates times the five
    // coefficients of degree 4. An edge curve goes by its model curve when it has one, so the
    // cubic on a plane gives 3 and not the plane's 1.
    const struct {
        db_ptr curve;
        int degree;
    } cases[] = {
        {Conic(GDX_CONIC_ELLIPSE, circle, 0, kPi), 2},
        {arc, 2},
        {cubic, 3},
        {Spline(4, {0, 1}, {std::vector<double>(15, 0.0)}), 4},
        {Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 1},
        {comp, 3},
        {Offset({0, 0, 1}, 0.5, 0, 1, cubic), 3},
        {Trim(1, 0.1, 0.9, cubic), 3},
        {EdgeCurve(MDA_NULL_PTR, Cylinder(1, 2)), 2},
        {EdgeCurve(MDA_NULL_PTR, Plane(1, 1)), 1},
        {EdgeCurve(cubic, Plane(1, 1)), 3},
    };
    // The degree is reset for each case so that a value left from the previous one cannot pass.
    for (const auto &c : cases) {
        int degree = -1;
        EXPECT_EQ(gdx_GetCurveDegree(0, c.curve, &degree), 0);
        EXPECT_EQ(degree, c.degree) << "type " << gdx_TypeCode(mda_GetEntityTF(c.curve));
        EXPECT_EQ(LockCount(c.curve), 0u);
    }
    int degree = 0;
    EXPECT_EQ(gdx_GetCurveDegree(0, MDA_NULL_PTR, &degree), GDX_INVALIDENTITYTYPE);
    // A surface gets the same code as the null handle above.
    EXPECT_EQ(gdx_GetCurveDegree(0, Plane(1, 1), &degree), GDX_INVALIDENTITYTYPE);
}

TEST_F(Props, SurfaceDegreesByType)
{
    const db_ptr line = Line({1, 0, 0}, {1, 0, 1});
    const db_ptr cubic = Cubic({});
    // Degree 2 by 3 so that swapped directions would show. The point counts follow from the knots:
    // 6 - 2 - 1 = 3 in u and 8 - 3 - 1 = 4 in v.
    gdx_surf_test::NurbDesc d;
    d.p = 2;
    d.q = 3;
    d.U = {0, 0, 0, 1, 1, 1};
    d.V = {0, 0, 0, 0, 1, 1, 1, 1};
    d.nu = 3;
    d.nv = 4;
    // The points are stored with the u index running fastest, so u is the inner loop.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 3; ++i)
            d.pts.push_back({double(i), double(j), 0, 1});
    const db_ptr nurb = NurbSurf(d);
    // The ruled surface takes the higher degree of its two curves in u, max(1, 3) = 3, and is
    // linear between them in v. A revolution has its generator's degree in u and 2 around the
    // axis. Cylinder and cone are 2 around and 1 along, so their u is the angle.
    const struct {
        db_ptr surf;
        int u, v;
    } cases[] = {
        {nurb, 2, 3},
        {RuledSurf(line, cubic), 3, 1},
        {Rev(cubic, 0, kPi), 3, 2},
        {Ext(line, 2), 1, 1},
        {Plane(1, 1), 1, 1},
        {Cylinder(1, 1), 2, 1},
        {Cone(1, 0.3, 1), 2, 1},
        {Sphere(2), 2, 2},
        {Torus(3, 1), 2, 2},
        {OffsetSurf(nurb, 0.1), 2, 3},
        {RectTrim(nurb, 1, 1, 0.1, 0.9, 0.1, 0.9), 2, 3},
    };
    for (const auto &c : cases) {
        int u = -1, v = -1;
        EXPECT_EQ(gdx_GetSurfaceDegree(0, c.surf, &u, &v), 0);
        EXPECT_EQ(u, c.u) << "type " << gdx_TypeCode(mda_GetEntityTF(c.surf));
        EXPECT_EQ(v, c.v) << "type " << gdx_TypeCode(mda_GetEntityTF(c.surf));
        EXPECT_EQ(LockCount(c.surf), 0u);
    }
    int u = 0, v = 0;
    EXPECT_EQ(gdx_GetSurfaceDegree(0, line, &u, &v), GDX_ENTITYNOTSURFACE);
}

TEST_F(Props, CurveSegmentCounts)
{
    // The conic case goes past a quarter turn by twice this tolerance, enough to count as a
    // further segment.
    const double tol = gdx_Tolerances->ANGLE_TOL;
    const double ellipse[5] = {2, 1, 0, 0, 0};
    // All three are ranges on the cubic with knots 0, 1, 2, 3. The count is of the spans a range
    // meets, so 0.5 to 2.5 gives all three although it covers two of them only in part.
    const double b_one[2] = {1.2, 1.9}, b_inside[2] = {1.2, 1.7}, b_two[2] = {0.5, 2.5};
    const db_ptr cubic = Cubic({1, 2});
    // Ellipses and arcs count one segment per started quarter turn: 1.6 pi is 3.2 quarters and
    // gives 4, while exactly pi / 2 stays at 1. A parabola is one segment at any of its ranges
    // here. A composite adds up its members, 3 + 2 = 5, and a polyline of a single point still
    // counts 1 instead of 0.
    const struct {
        db_ptr curve;
        int count;
    } cases[] = {
        {cubic, 3},
        {Cubic({1, 2}, b_one), 1},    // inside the span [1, 2]
        {Cubic({1, 2}, b_inside), 1},
        {Cubic({1, 2}, b_two), 3},    // meets [0, 1], [1, 2] and [2, 3]
        {Cubic({1, 1 + 1e-12, 2}), 3}, // knots within KNOT_TOL are one value
        {Conic(GDX_CONIC_ELLIPSE, ellipse, 0, kPi / 2), 1},
        {Conic(GDX_CONIC_ELLIPSE, ellipse, 0, kPi / 2 + 2 * tol), 2},
        {Conic(GDX_CONIC_ELLIPSE, ellipse, 0, 2 * kPi), 4},
        {Conic(GDX_CONIC_PARABOLA, ellipse, -3, 3), 1},
        {Arc(0, 0, 0, 1, 0.5, 0.5 + kPi), 2},
        {Arc(0, 0, 0, 1, 0, 1.6 * kPi), 4},
        {Spline(2, {0, 1, 2, 3}, std::vector<std::vector<double>>(3, std::vector<double>(9, 0.0))), 3},
        {Polyline({{0, 0, 0}}), 1},
        {Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}), 4},
        {Composite({cubic, Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}})}), 5},
        {Offset({0, 0, 1}, 1, 0, 3, cubic), 3},
        {Trim(1, 0, 1, cubic), 3},
    };
    // Failures are reported by index because several cases share a type.
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(Segs(cases[k].curve), cases[k].count) << "case " << k;
    void *rec = nullptr;
    const db_ptr plane = Plane(1, 1);
    ASSERT_EQ(mda_Lock(0, plane, &rec), 0);
    // Starts away from 0 so that the check below proves the refused call cleared it.
    int n = 7;
    EXPECT_EQ(gdx_GetCurveNumSegs(0, rec, &n), GDX_INVALIDENTITYTYPE);
    EXPECT_EQ(n, 0);
    mda_Unlock(0, plane);
}

TEST_F(Props, SurfaceSegmentCounts)
{
    const db_ptr cubic = Cubic({1, 2});
    const db_ptr line = Line({1, 0, 0}, {1, 0, 1});
    // In u the ruled surface takes the larger count, max(1, 3) = 3. Revolutions count quarter
    // turns in v: pi gives 2 and 2 pi gives 4. The full cylinder has its four quarters in u, and
    // the offset surface repeats the 4 by 4 of its torus.
    const struct {
        db_ptr surf;
        int u, v;
    } cases[] = {
        {RuledSurf(line, cubic), 3, 1},
        {Rev(cubic, 0, kPi), 3, 2},
        {Rev(line, 0, 2 * kPi), 1, 4},
        {Ext(cubic, 1), 3, 1},
        {Plane(1, 1), 1, 1},
        {Cylinder(1, 1), 4, 1},
        {Sphere(1), 4, 4},
        {OffsetSurf(Torus(3, 1), 0.5), 4, 4},
    };
    for (const auto &c : cases) {
        int u = -1, v = -1;
        SurfSegs(c.surf, &u, &v);
        EXPECT_EQ(u, c.u) << "type " << gdx_TypeCode(mda_GetEntityTF(c.surf));
        EXPECT_EQ(v, c.v) << "type " << gdx_TypeCode(mda_GetEntityTF(c.surf));
        EXPECT_EQ(LockCount(c.surf), 0u);
    }
    // A bilinear patch with u knots 0, 1, 2, 3 and so three spans, on 6 - 1 - 1 = 4 points.
    gdx_surf_test::NurbDesc d;
    d.p = d.q = 1;
    d.U = {0, 0, 1, 2, 3, 3};
    d.V = {0, 0, 1, 1};
    d.nu = 4;
    d.nv = 2;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i)
            d.pts.push_back({double(i), double(j), 0, 1});
    // The u range 0.5 to 1.5 meets [0, 1] and [1, 2] but not [2, 3], hence 2 segments below. The v
    // direction has the single span [0, 1].
    const double ub[2] = {0.5, 1.5};
    int u = 0, v = 0;
    SurfSegs(NurbSurf(d, ub), &u, &v);
    EXPECT_EQ(u, 2);
    EXPECT_EQ(v, 1);
}

TEST_F(Props, RationalFlags)
{
    const double coeffs[5] = {1, 1, 0, 0, 0};
    const db_ptr poly = Line({0, 0, 0}, {1, 0, 0});
    // Points are given as weighted coordinates followed by the weight: (0.7, 0.7, 0, 0.7) is the
    // point (1, 1, 0) with weight 0.7.
    const db_ptr rat = Nurb(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0, 1}, {0.7, 0.7, 0, 0.7}, {0, 1, 0, 1}}, true);
    // One rational member is enough to make a composite rational; offsets and trims follow their
    // base. Ellipses and arcs count as rational, a parabola does not.
    const struct {
        db_ptr curve;
        int rational;
    } cases[] = {
        {Conic(GDX_CONIC_ELLIPSE, coeffs, 0, 1), 1}, {Conic(GDX_CONIC_PARABOLA, coeffs, 0, 1), 0},
        {Arc(0, 0, 0, 1, 0, 1), 1},                   {poly, 0},
        {rat, 1},                                     {Polyline({{0, 0, 0}, {1, 1, 1}}), 0},
        {Composite({poly, poly}), 0},                 {Composite({poly, rat}), 1},
        {Offset({0, 0, 1}, 1, 0, 1, rat), 1},         {Trim(1, 0, 0.5, poly), 0},
    };
    for (const auto &c : cases) {
        int r = -1;
        EXPECT_EQ(gdx__IsCurveRational(0, c.curve, &r), 0);
        EXPECT_EQ(r, c.rational) << "type " << gdx_TypeCode(mda_GetEntityTF(c.curve));
    }
    int r = 0;
    // The refusal code differs from that of the degree query, which answers GDX_INVALIDENTITYTYPE
    // for the same plane.
    EXPECT_EQ(gdx__IsCurveRational(0, Plane(1, 1), &r), GDX_ENTITYNOTCURVE);
}

TEST_F(Props, StraightnessByType)
{
    const db_ptr ab = Line({0, 0, 0}, {1, 1, 0});
    const db_ptr bc = Line({1, 1, 0}, {3, 3, 0});
    const db_ptr ba = Line({1, 1, 0}, {0.5, 0.5, 0}); // turns back on ab
    // With sense 0 in the composite this runs from (1, 1, 0) to (3, 3, 0) and so continues ab.
    // Ignoring the sense would make the chain jump and turn back.
    const db_ptr cb = Line({3, 3, 0}, {1, 1, 0});     // bc the other way
    // A straight rational quadratic whose weights differ: its weighted coordinates are not
    // on a line, its points are.
    const db_ptr rational_line =
        Nurb(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0, 1}, {3 * 2, 3 * 1, 0, 3}, {3, 2, 0, 1}}, true);
    // The corner at (1, 0, 0) lies off the chord from (0, 0, 0) to (1, 1, 0).
    const db_ptr bent = Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, false);
    // Straight means on one line and advancing all the way: collinear points that double back give
    // 0, as does a single point. Arcs and parabolas are refused by type, even an arc sweeping
    // 1e-9. In the rational line the middle entry (6, 3, 0, 3) is the point (2, 1, 0), halfway
    // between (1, 0, 0) and (3, 2, 0), so only the divided coordinates show it to be straight.
    const struct {
        db_ptr curve;
        int linear;
    } cases[] = {
        {Polyline({{1, 2, 3}}), 0},
        {Polyline({{0, 0, 0}, {1, 2, 3}}), 1},
        {Polyline({{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {3, 6, 9}}), 1},
        {Polyline({{0, 0, 0}, {1, 2, 3}, {2, 4, 6}, {2, 4, 7}}), 0},
        {Polyline({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}), 0}, // turns back
        {rational_line, 1},
        {bent, 0},
        {Cubic({}), 0},
        {Composite({ab, bc}), 1},
        {Composite({ab, ba}), 0},
        {Composite({ab, cb}, {1, 0}), 1},
        {Composite({ab}), 1},
        {Composite({ab, bent}), 0},
        {Offset({0, 0, 1}, 0.5, 0, 1, ab), 1},
        {Arc(0, 0, 0, 1, 0, 1e-9), 0},
        {Conic(GDX_CONIC_PARABOLA, {1, 1, 0, 0, 0}, 0, 1), 0},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(Linear(cases[k].curve), cases[k].linear) << "case " << k;
    // A trimmed piece answers for the piece, in either direction.
    EXPECT_EQ(Linear(Trim(1, 0, 0.5, ab)), 1);
    // A reversed trim, with sense 0 and its start above its end; the piece of the bent curve
    // between 0.1 and 0.8 is still curved.
    EXPECT_EQ(Linear(Trim(0, 0.8, 0.1, bent)), 0);
    EXPECT_EQ(Linear(Trim(1, 0.2, 0.9, rational_line)), 1);
}

// The plane of a curve, checked against the curve's own points.
class CurvePlane : public Props {
protected:
    // What the plane query returned: its status, the two flags, and the plane as n . x = d. The
    // plane is meaningful only with status 0 and planar set.
    struct Answer {
        int status, planar, xy;
        double d;
        Vec3 n;
    };
    Answer PlaneOf(db_ptr curve)
    {
        Answer a{};
        // The distance and the normal start at values no test expects, so outputs left unwritten
        // cannot pass as a plane.
        a.d = -999;
        double n[3] = {7, 7, 7};
        a.status = gdx__CurvePlaneDb(0, curve, gdx_Tolerances->COPLANAR_TOL, &a.planar, &a.xy, &a.d, n);
        a.n = {n[0], n[1], n[2]};
        EXPECT_EQ(LockCount(curve), 0u);
        return a;
    }
    // Every sampled point x of the curve satisfies n . x = d.
    void ExpectOnPlane(db_ptr curve, const Answer &a, double tol)
    {
        // 51 samples at 0, 0.02, ..., 1 of the normalised range, both ends included, so the same
        // loop serves curves of any parameter range.
        for (int k = 0; k <= 50; ++k) {
            const Vec3 p = Eval(GDX_NORMALISED, curve, k / 50.0, 0)[0];
            EXPECT_NEAR(a.n.x * p.x + a.n.y * p.y + a.n.z * p.z, a.d, tol) << "at " << k;
        }
    }
};

TEST_F(CurvePlane, PlacedArcsAndConics)
{
    mth_Matrix34 m;
    // Tilts and moves the curves together, so the normal and d both have to go through the matrix.
    ASSERT_EQ(gdx__TransformFromAngles(0, 0.4, -0.3, 1.1, 1, 2, 3, &m), 0);
    const double ellipse[5] = {2, 1, 0, 0, 1.5};
    for (db_ptr c : {Arc(1, 2, 0.7, 3, 0, 4, &m), Conic(GDX_CONIC_ELLIPSE, ellipse, 0, 5, 0, &m)}) {
        const Answer a = PlaneOf(c);
        ASSERT_EQ(a.status, 0);
        EXPECT_EQ(a.planar, 1);
        EXPECT_EQ(a.xy, 0);
        EXPECT_NEAR(Norm(a.n), 1.0, 1e-12);
        ExpectOnPlane(c, a, 1e-12);
    }
    // Without a matrix, or turned about z only, the plane is horizontal at the curve's z.
    mth_Matrix34 turn;
    // The flip would turn the normal to -z, yet (0, 0, 1) is expected, so the sign of d has to
    // match: the arc's z of 5 becomes -5 + 4 = -1 and d is -1.
    ASSERT_EQ(gdx__TransformFromAngles(0, kPi, 0, 0.5, 0, 0, 4, &turn), 0); // z flipped
    for (db_ptr c : {Arc(1, 2, 5, 3, 0, 4), Arc(1, 2, 5, 3, 0, 4, &turn)}) {
        const Answer a = PlaneOf(c);
        ASSERT_EQ(a.status, 0);
        EXPECT_EQ(a.planar, 1);
        EXPECT_EQ(a.xy, 1);
        EXPECT_VEC_EQ(a.n, (Vec3{0, 0, 1}));
        ExpectOnPlane(c, a, 1e-12);
    }
}

TEST_F(CurvePlane, PolylinesAndOffsets)
{
    // Built by hand because the query is to read the plane stored in the record. The points lie in
    // z = x + 1, and with the normal (-n, 0, n) each gives d = n, about 0.707: for (1, 0, 2) it is
    // -n + 2n.
    auto *rec = NewRecord<gdx_polyline>(GDX_POLYLINE);
    const double pts[3][3] = {{0, 0, 1}, {1, 0, 2}, {1, 1, 2}};
    rec->num_of_pnts = 3;
    Copy(rec, &rec->points, &pts[0], 3);
    rec->planar = 1;
    const double n = 1 / std::sqrt(2.0);
    rec->plane_normal[0] = -n;
    rec->plane_normal[2] = n;
    const db_ptr tilted = Store(rec);
    const Answer a = PlaneOf(tilted);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.planar, 1);
    EXPECT_EQ(a.xy, 0);
    ExpectOnPlane(tilted, a, 1e-12);
    // An offset answers for its base.
    const Answer b = PlaneOf(Offset({0, 0, 1}, 0.1, 0, 2, tilted));
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.planar, 1);
    EXPECT_DOUBLE_EQ(b.d, a.d);
    // A polyline marked as lying in z = 0 gets the plane of its first point's z.
    auto *flat = NewRecord<gdx_polyline>(GDX_POLYLINE);
    flat->num_of_pnts = 3;
    const double fp[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    Copy(flat, &flat->points, &fp[0], 3);
    // Only this flag is set, without a stored normal, so the (0, 0, 1) below has to come from the
    // flag.
    flat->xy_planar = 1;
    const Answer c = PlaneOf(Store(flat));
    EXPECT_EQ(c.xy, 1);
    EXPECT_VEC_EQ(c.n, (Vec3{0, 0, 1}));
    EXPECT_EQ(c.d, 0.0);
    // Trimmed curves and surfaces are refused.
    EXPECT_EQ(PlaneOf(Trim(1, 0, 1, tilted)).status, GDX_ENTITYNOTCURVE);
    EXPECT_EQ(PlaneOf(Plane(1, 1)).status, GDX_ENTITYNOTCURVE);
}

TEST_F(CurvePlane, CompositesAreFittedThroughTheirPoints)
{
    // A tilted square, a horizontal one at z = 3 and one tilted by 1e-4 rad (horizontal
    // within NORMAL_MAG_TOL): the reported plane holds every point, so a horizontal plane
    // has d = +z for the normal (0, 0, 1).
    for (double slope : {0.5, 0.0, 1e-4}) {
        // A point of the plane z = 3 + slope * x; at slope 0.5 the far side x = 2 lies at z = 4.
        auto P = [&](double x, double y) { return Vec3{x, y, 3 + slope * x}; };
        const Vec3 c[4] = {P(0, 0), P(2, 0), P(2, 2), P(0, 2)};
        const db_ptr comp = Composite({Line(c[0], c[1]), Line(c[1], c[2]), Arc(0, 0, 0, 1, 0, 1e-3), Line(c[3], c[0])});
        // The arc member (at z = 0) spoils planarity; drop it for the planar case.
        const db_ptr square = Composite({Line(c[0], c[1]), Line(c[1], c[2]), Line(c[2], c[3]), Line(c[3], c[0])});
        const Answer a = PlaneOf(square);
        ASSERT_EQ(a.status, 0);
        EXPECT_EQ(a.planar, 1) << slope;
        // The 1e-3 splits the three slopes: 0 and 1e-4 count as horizontal, 0.5 does not.
        EXPECT_EQ(a.xy, slope < 1e-3 ? 1 : 0) << slope;
        // At slope 1e-4 the answer is an exactly horizontal plane while z runs from 3 to 3.0002,
        // so points can miss it by up to 2e-4. The wider tolerance allows for that; the truly
        // tilted square has to fit to 1e-9.
        ExpectOnPlane(square, a, slope < 1e-3 ? 3e-4 : 1e-9);
        const Answer b = PlaneOf(comp);
        // Not being planar is an answer and not an error: the status stays 0 and only the flag
        // says so.
        ASSERT_EQ(b.status, 0);
        EXPECT_EQ(b.planar, 0) << slope;
    }
}

TEST_F(CurvePlane, NurbCurvesLeaveTheirStoredFlagsAlone)
{
    // Control points at z = 5: the plane z = 5, while the stored bytes (which mark the
    // plane z = 0) stay as they were.
    const db_ptr level = Nurb(2, {0, 0, 0, 1, 2, 2, 2}, {{0, 0, 5, 1}, {1, 0, 5, 1}, {1, 1, 5, 1}, {0, 2, 5, 1}}, false);
    const Answer a = PlaneOf(level);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.planar, 1);
    EXPECT_EQ(a.xy, 1);
    EXPECT_VEC_EQ(a.n, (Vec3{0, 0, 1}));
    EXPECT_DOUBLE_EQ(a.d, 5.0);
    void *rec = nullptr;
    // Reads the record back after the query, which has to return its result through its arguments
    // only. A changed flag here would alter what later readers of the curve see.
    ASSERT_EQ(mda_Lock(0, level, &rec), 0);
    const auto *nurb = static_cast<gdx_nurb_curve *>(rec);
    EXPECT_EQ(nurb->planar, 0);
    EXPECT_EQ(nurb->xy_planar, 0);
    EXPECT_EQ(nurb->plane_normal[2], 0.0);
    mda_Unlock(0, level);
    // A tilted rational planar curve: its points satisfy the plane.
    const db_ptr tilted = Nurb(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 1, 1}, {0.5, 0.5, 0.5, 0.5}, {0, 1, 0, 1}}, true);
    const Answer b = PlaneOf(tilted);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.planar, 1);
    EXPECT_EQ(b.xy, 0);
    ExpectOnPlane(tilted, b, 1e-12);
    // A straight line is never planar.
    EXPECT_EQ(PlaneOf(Line({0, 0, 0}, {1, 2, 3})).planar, 0);
}

TEST_F(CurvePlane, SplinesThroughTheirNurbForm)
{
    // A parabola in the plane z = 2, and one in the tilted plane y = z.
    const db_ptr flat = Spline(2, {0, 1}, {{0, 1, 0, 0, 0, 1, 2, 0, 0}});
    const Answer a = PlaneOf(flat);
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.xy, 1);
    EXPECT_VEC_EQ(a.n, (Vec3{0, 0, 1}));
    ExpectOnPlane(flat, a, 1e-12);
    // Each span's parameter starts again at 0. The first is (t, t^2, t^2); the second, (1 + t, 1 +
    // 2t, 1 + 2t), goes on from (1, 1, 1) along the tangent there, so both keep y = z.
    const db_ptr tilted = Spline(2, {0, 1, 2}, {{0, 1, 0, 0, 0, 1, 0, 0, 1}, {1, 1, 0, 1, 2, 0, 1, 2, 0}});
    const Answer b = PlaneOf(tilted);
    ASSERT_EQ(b.status, 0);
    EXPECT_EQ(b.planar, 1);
    EXPECT_EQ(b.xy, 0);
    ExpectOnPlane(tilted, b, 1e-12);
    // A record that was never stored has no model to convert in.
    auto *rec = NewRecord<gdx_spline_curve>(GDX_SPLINE_CURVE);
    int planar, xy;
    double d, n[3];
    EXPECT_EQ(gdx__GetCurvePlane(0, rec, 1e-8, &planar, &xy, &d, n), GDX_BADDATA);
    // The record was never stored, so no entity owns it and the test has to free it.
    mda_FreeMem(0, rec);
}

TEST_F(Props, SplineStraightness)
{
    // x = t, y = 2 t + t^2 ... along one direction: (1, 2, 3) (t + t^2).
    const db_ptr straight = Spline(2, {0, 1, 2}, {{0, 1, 1, 0, 2, 2, 0, 3, 3}, {2, 3, 1, 4, 6, 2, 6, 9, 3}});
    EXPECT_EQ(Linear(straight), 1);
    const db_ptr bent = Spline(2, {0, 1}, {{0, 1, 0, 0, 0, 1, 0, 0, 0}});
    EXPECT_EQ(Linear(bent), 0);
}

TEST_F(Props, FailingMembersLeaveNothingLocked)
{
    // A composite whose second member is a surface: every query stops there with the
    // member's code, and neither entity stays locked.
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr plane = Plane(1, 1);
    const db_ptr comp = Composite({line, plane});
    int degree = 0;
    EXPECT_EQ(gdx_GetCurveDegree(0, comp, &degree), GDX_INVALIDENTITYTYPE);
    void *rec = nullptr;
    // The segment query works on the locked record, so the composite is held here and released
    // before the lock counts are checked at the end.
    ASSERT_EQ(mda_Lock(0, comp, &rec), 0);
    int segs = 0;
    EXPECT_EQ(gdx_GetCurveNumSegs(0, rec, &segs), GDX_INVALIDENTITYTYPE);
    mda_Unlock(0, comp);
    int rational = 0;
    // The valid line after the plane must not hide the failure of the member before it.
    const db_ptr rational_comp = Composite({line, plane, line});
    EXPECT_EQ(gdx__IsCurveRational(0, rational_comp, &rational), GDX_ENTITYNOTCURVE);
    double *breaks = nullptr;
    // Starts at -1 so that the 0 expected below shows the failing call wrote it; the break array
    // stays null, leaving nothing to free.
    int count = -1;
    // The composite's range already fails on the surface.
    EXPECT_EQ(gdx_GetCurveBreakParms(0, comp, 1e-3, &breaks, &count), GDX_ENTITYNOTCURVE);
    EXPECT_EQ(breaks, nullptr);
    EXPECT_EQ(count, 0);
    // The members are checked along with the composites, since a query that stops midway could
    // leave the member it was reading locked.
    for (db_ptr h : {line, plane, comp, rational_comp})
        EXPECT_EQ(LockCount(h), 0u);
}

TEST_F(Props, PolesOfSurfaces)
{
    // Rev turns about the z axis. The start at radius 0 collapses to a point, while the end at
    // radius 1 sweeps a circle, so only the u = 0 side is a pole.
    const db_ptr on_axis = Line({0, 0, 0}, {1, 0, 1}); // starts on the axis of revolution
    const struct {
        db_ptr surf;
        int poles;
    } cases[] = {
        {Sphere(2), GDX_POLE_V0 | GDX_POLE_V1},
        {Rev(on_axis, 0, kPi), GDX_POLE_U0},
        {Plane(1, 2), 0},
        {Cylinder(1, 1), 0},
        {Cone(0, 0.5, 1), GDX_POLE_V0},
        {Torus(3, 1), 0},
    };
    for (const auto &c : cases) {
        int poles = -1;
        EXPECT_EQ(gdx_GetSurfacePoles(0, c.surf, &poles), 0);
        EXPECT_EQ(poles, c.poles) << "type " << gdx_TypeCode(mda_GetEntityTF(c.surf));
        EXPECT_EQ(LockCount(c.surf), 0u);
    }
}

TEST_F(Props, PlaneEquationHoldsThePlanesPoints)
{
    auto *rec = AnalyticRecord<gdx_plane>(GDX_PLANE);
    // The axis has unit length and is perpendicular to ref, as a plane's frame requires. Taking
    // the axis as the normal, d = 0.6 * -2 + 0.8 * 5 = 2.8.
    const double center[3] = {1, -2, 5}, axis[3] = {0, 0.6, 0.8}, ref[3] = {1, 0, 0};
    std::memcpy(rec->center, center, sizeof center);
    std::memcpy(rec->axis_vec, axis, sizeof axis);
    std::memcpy(rec->ref_vec, ref, sizeof ref);
    rec->u_parm = 3;
    rec->v_parm = 4;
    mth_Plane plane;
    ASSERT_EQ(gdx__PlaneEquation(0, rec, &plane), 0);
    // Both ends and the middle of each parameter range, nine points in all, evaluated
    // independently of the equation they are put into.
    for (double u : {0.0, 1.5, 3.0})
        for (double v : {0.0, 2.0, 4.0}) {
            double p[3];
            ASSERT_EQ(gdx__PlaneSurfPoint(0, rec, u, v, p), 0);
            EXPECT_NEAR(mth_Dot(3, plane.normal, p), plane.d, 1e-12);
        }
    mda_FreeMem(0, rec);
}

// Coordinates of x in the rectangle's frame: corner 0 plus s along side 01 plus t along
// side 03, and the distance from its plane.
void RectCoords(const double rect[4][3], const double x[3], double *s, double *t, double *off)
{
    // Dividing by the squared side length makes s and t run from 0 to 1 across the rectangle. The
    // two are independent only if the sides are perpendicular, and the sides must not have zero
    // length. The part of r along the normal drops out of both, so a point and its projection onto
    // the plane give the same s and t.
    double e1[3], e2[3], r[3], n[3];
    mth_Sub(3, rect[1], rect[0], e1);
    mth_Sub(3, rect[3], rect[0], e2);
    mth_Sub(3, x, rect[0], r);
    *s = mth_Dot(3, r, e1) / mth_Dot(3, e1, e1);
    *t = mth_Dot(3, r, e2) / mth_Dot(3, e2, e2);
    mth_Cross(e1, e2, n);
    mth_Normalize(3, n, n);
    *off = mth_Dot(3, r, n);
}

TEST(PlaneBoundingRect, CoversTheProjectedBox)
{
    // A fixed seed, so a failing trial number names the same plane and box on every run.
    Lcg g(7);
    for (int trial = 0; trial < 200; ++trial) {
        mth_Plane plane;
        // Every third plane is perpendicular to an axis.
        for (double &c : plane.normal)
            c = trial % 3 == 0 ? 0.0 : g.Uniform(-1, 1);
        // trial % 9 / 3 goes through the axes: trials 0, 3 and 6 take x, y and z. The sign follows
        // the parity of the trial, so trial 3 has a negative y normal.
        if (trial % 3 == 0)
            plane.normal[trial % 9 / 3] = g.Uniform(0.5, 2) * (trial % 2 ? 1 : -1);
        plane.d = g.Uniform(-5, 5);
        double box[6];
        for (int k = 0; k < 3; ++k) {
            box[k] = g.Uniform(-10, 10);
            // The box holds its minimum corner in 0 to 2 and its maximum in 3 to 5; the extent is
            // never negative.
            box[k + 3] = box[k] + g.Uniform(0, 8);
        }
        double rect[4][3];
        ASSERT_EQ(gdx__PlaneBoundingRect(0, &plane, box, rect), 0);
        double unit[3];
        // The random normals are not of unit length, so d has to be scaled as well: normal (0, 0,
        // 2) with d = 3 is the plane z = 1.5.
        mth_Normalize(3, plane.normal, unit);
        const double level = plane.d / mth_Length(3, plane.normal);
        for (const auto &c : rect)
            EXPECT_NEAR(mth_Dot(3, unit, c), level, 1e-9) << trial;
        // Right angles at the corners.
        double e1[3], e2[3];
        mth_Sub(3, rect[1], rect[0], e1);
        mth_Sub(3, rect[3], rect[0], e2);
        EXPECT_NEAR(mth_CosAngle(e1, e2, 3), 0.0, 1e-12) << trial;
        // Every point of the box, projected, lies inside.
        for (int i = 0; i < 64; ++i) {
            // The digits of i in base 4 pick a point of a 4 x 4 x 4 grid, corners included: i = 27
            // gives the steps 3, 2 and 1 out of 3, and i = 63 the maximum corner.
            const double x[3] = {box[0] + (box[3] - box[0]) * (i % 4) / 3.0,
                                 box[1] + (box[4] - box[1]) * (i / 4 % 4) / 3.0,
                                 box[2] + (box[5] - box[2]) * (i / 16) / 3.0};
            double s, t, off;
            RectCoords(rect, x, &s, &t, &off);
            // The limits are exact, without a tolerance, because the rectangle is made wider than
            // the projected box; ClosedForms below pins down that margin.
            EXPECT_GE(s, 0.0) << trial;
            EXPECT_LE(s, 1.0) << trial;
            EXPECT_GE(t, 0.0) << trial;
            EXPECT_LE(t, 1.0) << trial;
        }
    }
}

TEST(PlaneBoundingRect, ClosedForms)
{
    // The plane z = 2 over the box [0, 3] x [0, 4] x [0, 1]: the square with the box's
    // widened diagonal from min - 0.1 D to min + 1.1 D, D = sqrt(26).
    const mth_Plane horizontal = {{0, 0, 1}, 2};
    const double box[6] = {0, 0, 0, 3, 4, 1};
    double rect[4][3];
    ASSERT_EQ(gdx__PlaneBoundingRect(0, &horizontal, box, rect), 0);
    // D is about 5.099, so the square runs from -0.510 to 5.609 in both x and y, although the box
    // is 3 by 4. The minimum is 0 on both axes, so it does not appear in lo and hi.
    const double D = std::sqrt(26.0), lo = -0.1 * D, hi = 1.1 * D;
    const double expect[4][3] = {{lo, lo, 2}, {hi, lo, 2}, {hi, hi, 2}, {lo, hi, 2}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rect[i][k], expect[i][k], 1e-12) << i << " " << k;
    // A tilted plane through the centre of a cube: a square about the centroid of the
    // projected corners with half side 1.1 times the farthest corner's distance.
    const double s = 1 / std::sqrt(3.0);
    const mth_Plane diagonal = {{s, s, s}, 0};
    const double cube[6] = {-1, -1, -1, 1, 1, 1};
    ASSERT_EQ(gdx__PlaneBoundingRect(0, &diagonal, cube, rect), 0);
    // (1, 1, -1) has squared length 3 and lies 1 / sqrt(3) from the plane, so its projection has
    // squared length 3 - 1/3 = 8/3 and L is about 1.633. The corners (1, 1, 1) and (-1, -1, -1)
    // project onto the centre.
    const double L = std::sqrt(8.0 / 3.0); // the projected corners (1, 1, -1) and the like
    // Opposite corners cancel when the square is centred on the origin. This and the side lengths
    // hold however the square is turned within the plane, so its orientation is left open.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rect[0][k] + rect[2][k], 0.0, 1e-12);
    EXPECT_NEAR(mth_Distance(3, rect[0], rect[1]), 2.2 * L, 1e-12);
    EXPECT_NEAR(mth_Distance(3, rect[1], rect[2]), 2.2 * L, 1e-12);
}

} // namespace
