// Tests of iso-parameter curves of every surface type: the stored piece between two
// running parameters (either order) against the surface's own evaluation along the iso
// line, exactly for the exact types and within the fit tolerance for the fitted ones,
// the collapsed iso lines as points, and the refusals.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "gcv.h"
#include "gdx_iso_support.h"
#include "gdx_model_curve_support.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_model_curve_test::Len;
using gdx_model_curve_test::Sub;

constexpr double kPi = 3.141592653589793;

// The cases name a kind and not a handle because the table is set up before any test has a model.
// Build makes the surface once the fixture exists.
enum class Kind {
    Spline, RuledPlain, RuledBackwards, RuledRational, Rev, Ext, Plane, Cylinder, Cone, Sphere, Torus, Offset, TrimCyl
};

// One iso line piece on one kind of surface. The test runs it from start to end and then from end
// to start, so the table lists each piece in one direction only.
struct IsoCase {
    const char *name;
    Kind kind;
    int flags;
    double value, start, end;
    bool linear;   // the curve's normalised parameter maps linearly onto the surface's
    double tol;    // allowed distance from the surface
};
void PrintTo(const IsoCase &c, std::ostream *os) { *os << c.name; }

// A bicubic patch over [0, 1]^2, bent in both directions.
gdx_surf_test::NurbDesc Dome()
{
    gdx_surf_test::NurbDesc d;
    d.p = d.q = 3;
    d.U = d.V = {0, 0, 0, 0, 1, 1, 1, 1};
    d.nu = d.nv = 4;
    const double z[4][4] = {{0, 0.3, 0.2, 0}, {0.4, 1.1, 0.9, 0.2}, {0.1, 0.8, 1.3, 0.5}, {0, 0.2, 0.6, 0.1}};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            d.pts.push_back({2.0 * i / 3, 2.0 * j / 3, z[j][i], 1.0});
    return d;
}

class IsoTypesTest : public gdx_iso_test::IsoModel, public testing::WithParamInterface<IsoCase> {
protected:
    db_ptr Profile() // a planar cubic in the xz plane, off the z axis
    {
        return Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{1, 0, 0, 1}, {2, 0, 0.5, 1}, {1.5, 0, 1.5, 1}, {2.5, 0, 2, 1}},
                    false);
    }
    // A cubic rail with a break at 0.5, running from x = 0 to x = 4. Moving it by y and z gives
    // two rails of the same parametrisation but in different places.
    db_ptr Wavy(double y, double z)
    {
        return Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                    {{0, y, z, 1}, {1, y + 0.3, z + 0.5, 1}, {2, y - 0.2, z, 1}, {3, y, z + 0.4, 1},
                     {4, y + 0.1, z, 1}},
                    false);
    }
    db_ptr Build(Kind k)
    {
        switch (k) {
        case Kind::Spline:
            // x = u, y = v, z = 0.1 u^2 + 0.2 u v - 0.05 v over [0, 2.5] x [0, 2].
            return SplineSurf(2, 1, {0, 2.5}, {0, 2}, [](int, int, int i, int j) {
                // Returns the coefficient of u^i v^j for the polynomial above. At u = v = 1 the
                // surface has z = 0.1 + 0.2 - 0.05 = 0.25.
                return Vec3{i == 1 && j == 0 ? 1.0 : 0.0, i == 0 && j == 1 ? 1.0 : 0.0,
                            i == 2 && j == 0 ? 0.1 : i == 1 && j == 1 ? 0.2 : i == 0 && j == 1 ? -0.05 : 0.0};
            });
        case Kind::RuledPlain:
            return Ruled(0, Wavy(0, 0), Wavy(2, 1));
        case Kind::RuledBackwards:
            return Ruled(1, Wavy(0, 0), Wavy(2, 1));
        case Kind::RuledRational:
            // An arc against a polynomial cubic: the rails differ in kind as well as shape, and
            // the table allows this case the widest tolerance.
            return Ruled(0, Arc(0, 0, 0, 2, 0.3, 2.5), Wavy(1, 2));
        case Kind::Rev:
            return Rev(0.2, 4.0, Profile());
        case Kind::Ext:
            return Ext({0.2, 0.5, 1.0}, Arc(0, 0, 0, 1.5, 0.0, 3.0), 2.0);
        case Kind::Plane:
            return Plane(3.0, 2.0);
        case Kind::Cylinder:
            return Cylinder(1.5, 2.0);
        case Kind::Cone:
            return Cone(1.0, 0.4, 2.0);
        case Kind::Sphere:
            return Sphere(2.0);
        case Kind::Torus:
            return Torus(3.0, 1.0);
        case Kind::Offset:
            return OffsetSurf(NurbSurf(Dome()), 0.2);
        case Kind::TrimCyl:
            return RectTrim(Cylinder(1.5, 2.0), 1, 1, 1.0, 5.5, 0.5, 1.5);
        }
        // Reached only by a kind without a case above. The null handle then goes to the
        // extraction, so a new kind needs its own case here.
        return MDA_NULL_PTR;
    }
    // Point of the surface on the iso line: value is the fixed parameter and s the running one,
    // put into u or v according to the flag.
    static Vec3 S(db_ptr surf, int flags, double value, double s)
    {
        const bool along_v = (flags & GDX_CONV_ISO_ALONG_V) != 0;
        // The far-away start values make a failed evaluation show up as a huge distance, where an
        // uninitialised point might pass by chance.
        double p[3] = {1e300, 1e300, 1e300};
        EXPECT_EQ(gdx_EvalSurfPoint(0, surf, along_v ? value : s, along_v ? s : value, p), 0) << s;
        return {p[0], p[1], p[2]};
    }
};

TEST_P(IsoTypesTest, PieceFollowsTheSurfaceFromStartToEnd)
{
    const IsoCase &c = GetParam();
    const db_ptr surf = Build(c.kind);
    // Both directions use the same surface, so the second pass also shows that the first
    // extraction left it usable.
    for (int reversed = 0; reversed < 2; ++reversed) {
        const double start = reversed ? c.end : c.start, end = reversed ? c.start : c.end;
        db_ptr iso = MDA_NULL_PTR;
        ASSERT_EQ(gdx_ExtractSubIsoCurve(c.flags, surf, model_, c.value, start, end, 1e-4, 10, &iso), 0);
        ASSERT_NE(iso, MDA_NULL_PTR);
        // The ends are checked on their own because the distance to the dense image used below for
        // fitted curves says nothing about direction, or about a curve that stops short.
        EXPECT_LT(Len(Sub(CurveAt(iso, 0.0), S(surf, c.flags, c.value, start))), c.tol);
        EXPECT_LT(Len(Sub(CurveAt(iso, 1.0), S(surf, c.flags, c.value, end))), c.tol);
        // Dense image of the iso line for the fitted cases.
        std::vector<Vec3> image;
        // 3001 points on the iso line, needed only where the curve's speed may differ from the
        // surface's and equal parameters cannot be compared.
        if (!c.linear)
            for (int i = 0; i <= 3000; ++i)
                image.push_back(S(surf, c.flags, c.value, start + (end - start) * i / 3000.0));
        double worst = 0.0;
        for (int i = 0; i <= 60; ++i) {
            const double s = i / 60.0;
            const Vec3 q = CurveAt(iso, s);
            // A linear case is compared at the same fraction: for spline_u, s = 0.5 must match u =
            // 0.3 + 0.5 * 1.9 = 1.25. The others only have to stay close to the path, so the
            // nearest distance to the image is taken.
            worst = std::max(worst, c.linear ? Len(Sub(q, S(surf, c.flags, c.value, start + s * (end - start))))
                                             : gdx_model_curve_test::DistToPolyline(q, image));
        }
        EXPECT_LT(worst, c.tol) << (reversed ? "reversed" : "forward");
        // Deleting the piece with its tree must succeed, and it keeps curves from piling up
        // between the two passes.
        EXPECT_EQ(gdx_DeleteEntityTree(0, iso), 0);
    }
}

// Short name for the flag that keeps the table rows readable; a row with 0 runs along u.
constexpr int V = GDX_CONV_ISO_ALONG_V;
// What runs along u depends on the type: with flag 0 a sphere gives a parallel, but a surface of
// revolution gives a meridian. The ruled cases at value 0 and 1 lie on the rails themselves. The
// offset tolerance equals the 1e-4 passed to the extraction, so a looser fit fails.
INSTANTIATE_TEST_SUITE_P(
    Types, IsoTypesTest,
    testing::Values(IsoCase{"spline_u", Kind::Spline, 0, 0.7, 0.3, 2.2, true, 1e-12},
                    IsoCase{"spline_v", Kind::Spline, V, 1.4, 0.1, 1.8, true, 1e-12},
                    IsoCase{"ruled_u", Kind::RuledPlain, 0, 0.4, 0.1, 0.8, false, 1e-9},
                    IsoCase{"ruled_backwards_u", Kind::RuledBackwards, 0, 0.4, 0.1, 0.8, false, 1e-9},
                    IsoCase{"ruled_rail_backwards", Kind::RuledBackwards, 0, 0.0, 0.2, 0.9, false, 1e-9},
                    IsoCase{"ruled_second_rail", Kind::RuledBackwards, 0, 1.0, 0.2, 0.9, false, 1e-9},
                    IsoCase{"ruled_rational_u", Kind::RuledRational, 0, 0.5, 0.15, 0.85, false, 1e-2},
                    IsoCase{"ruled_v", Kind::RuledPlain, V, 0.3, 0.2, 0.7, true, 1e-12},
                    IsoCase{"rev_meridian", Kind::Rev, 0, 0.7, 0.1, 0.9, true, 1e-12},
                    IsoCase{"rev_parallel", Kind::Rev, V, 0.3, 0.5, 3.5, true, 1e-12},
                    IsoCase{"ext_u", Kind::Ext, 0, 0.5, 0.2, 0.9, true, 1e-12},
                    IsoCase{"ext_v", Kind::Ext, V, 0.3, 0.4, 1.9, true, 1e-12},
                    IsoCase{"plane_u", Kind::Plane, 0, 0.5, 0.2, 2.9, true, 1e-12},
                    IsoCase{"cylinder_u", Kind::Cylinder, 0, 0.5, 0.3, 5.9, true, 1e-12},
                    IsoCase{"cylinder_v", Kind::Cylinder, V, 2.0, 0.3, 1.9, true, 1e-12},
                    IsoCase{"cone_u", Kind::Cone, 0, 0.8, 1.0, 4.0, true, 1e-12},
                    IsoCase{"cone_v", Kind::Cone, V, 0.8, 0.2, 1.5, true, 1e-12},
                    IsoCase{"sphere_parallel", Kind::Sphere, 0, 0.4, 0.5, 6.0, true, 1e-12},
                    IsoCase{"sphere_meridian", Kind::Sphere, V, 1.0, -1.2, 1.4, true, 1e-12},
                    IsoCase{"torus_tube", Kind::Torus, 0, 0.6, 0.3, 5.0, true, 1e-12},
                    IsoCase{"torus_parallel", Kind::Torus, V, 2.5, 1.0, 6.0, true, 1e-12},
                    IsoCase{"offset_u", Kind::Offset, 0, 0.4, 0.1, 0.8, false, 1e-4},
                    IsoCase{"offset_v", Kind::Offset, V, 0.6, 0.05, 0.95, false, 1e-4},
                    IsoCase{"trimmed_cylinder_u", Kind::TrimCyl, 0, 0.5, 0.5, 4.0, true, 1e-9},
                    IsoCase{"trimmed_cylinder_v", Kind::TrimCyl, V, 2.0, 0.1, 0.9, true, 1e-12}),
    [](const testing::TestParamInfo<IsoCase> &i) { return std::string(i.param.name); });

} // namespace
