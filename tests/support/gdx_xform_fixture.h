// gdx_xform_fixture.h - stored curves and surfaces of every type for the reversal and
// transformation tests, and their sampling at parameters measured over each range.
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gdx_surf_support.h"

namespace gdx_xform_test {

using namespace gdx_surf_test;
using gdx_curve_test::Dist;

// Pairs a stored entity's handle with a label that tells variants of one type apart, such as the
// two trims or the two ruled surfaces.
struct Named {
    std::string name;
    db_ptr handle;
};

// Each builder that returns a db_ptr stores a new entity from fixed numbers, so two calls with the
// same arguments give separate entities of equal geometry, and altering one leaves the other as a
// reference. The static samplers at the end take fractions of a range instead of raw parameters,
// so entities whose ranges differ can be compared at matching places.
class XformModel : public SurfModel {
protected:
    db_ptr CubicNurb(bool rational = true)
    {
        std::vector<Hom> pts;
        for (int i = 0; i < 6; ++i) {
            // The weights cycle through 1.0, 1.3 and 1.6. The coordinates below are multiplied by
            // w because the points are homogeneous, so both variants share the same Cartesian
            // control points: at i = 2 the stored x is 1.6 * 2.8 = 4.48, which divides back to
            // 2.8.
            const double w = rational ? 1.0 + 0.3 * (i % 3) : 1.0;
            pts.push_back({w * (i + 0.2 * i * i), w * std::sin(1.1 * i), w * 0.3 * i, w});
        }
        return Nurb(3, {0, 0, 0, 0, 0.8, 1.7, 3, 3, 3, 3}, pts, rational);
    }
    db_ptr PlanarNurb() { return Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 0, 0, 1}}, false, true); }
    db_ptr SomeSpline()
    {
        // The segments must meet at the inner break: the first ends at x = 0 + 1 + 0.5 = 1.5, y =
        // 0 + 0.2 - 0.1 = 0.1, z = 1 + 0 + 0.3 = 1.3, which are the constant terms of the second.
        // Change one segment and the other has to follow.
        return Spline(2, {0.0, 1.0, 2.5},
                      {{0, 1, 0.5, 0, 0.2, -0.1, 1, 0, 0.3}, {1.5, 2, 0.1, 0.1, 0.2, 0.4, 1.3, 0.6, -0.2}});
    }
    db_ptr SomePolyline() { return Polyline({{0, 0, 0}, {1, 0.5, 0}, {2, 0, 1}, {2.5, 1, 1.5}}); }
    static const mth_Matrix34 &Placement()
    {
        // Built once on first use, so the address passed to the conic builders stays valid and
        // tests can apply the very same matrix.
        static const mth_Matrix34 m = [] {
            mth_Matrix34 r;
            gdx__TransformFromAngles(0, 0.3, -0.7, 1.1, 1.0, -2.0, 0.5, &r);
            return r;
        }();
        return m;
    }

    // One stored curve of each type (and the composite both with and without a sense block).
    std::vector<Named> EveryCurve()
    {
        const double ellipse[5] = {2, 1, 0.5, -0.5, 0.25}, parabola[5] = {0.5, -1, 1.5, 0, 0.75},
                     hyperbola[5] = {1, 0.5, 0.2, 0.1, -0.3};
        const db_ptr a = CubicNurb(), b = SomePolyline();
        // The second arc ends at 7.0, beyond 2 pi (about 6.28). Both trims cover 0.5 to 2.5,
        // inside the knot domain [0, 3] of their base; the backwards one swaps the limits and
        // clears the sense.
        return {
            {"nurb", CubicNurb()},
            {"arc", Arc(1, 2, 0.5, 1.5, 0.5, 2.0, &Placement())},
            {"arc past 2 pi", Arc(0, 0, 0, 1, 5.0, 7.0)},
            {"ellipse", Conic(GDX_CONIC_ELLIPSE, ellipse, 0.5, 5.0, 0.4, &Placement())},
            {"parabola", Conic(GDX_CONIC_PARABOLA, parabola, -1.0, 2.0, -0.2)},
            {"hyperbola", Conic(GDX_CONIC_HYPERBOLA, hyperbola, -0.8, 0.6, 0.0, &Placement())},
            {"spline", SomeSpline()},
            {"polyline", SomePolyline()},
            {"composite", Composite({a, b})},
            {"composite with senses", Composite({CubicNurb(), SomePolyline(), Line({0, 0, 0}, {1, 1, 1})}, {1, 0, 1})},
            {"offset", Offset({0, 0, 1}, 0.25, 0.2, 0.9, PlanarNurb())},
            {"trim", Trim(1, 0.5, 2.5, CubicNurb(false))},
            {"trim backwards", Trim(0, 2.5, 0.5, CubicNurb(false))},
        };
    }

    db_ptr StoreRuled(int end_flag)
    {
        auto *rec = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
        rec->end_flag = static_cast<char>(end_flag);
        rec->first_curve = CubicNurb();
        rec->second_curve = SomePolyline();
        return Store(rec);
    }
    db_ptr StoreRev()
    {
        auto *rec = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
        // The axis misses the origin and has unit length: 0.36 + 0.64 = 1.
        const double p[3] = {0.5, -1, 0}, v[3] = {0, 0.6, 0.8};
        std::memcpy(rec->revolve_pnt, p, sizeof p);
        std::memcpy(rec->revolve_vec, v, sizeof v);
        rec->start_angle = 0.4;
        rec->end_angle = 2.9;
        rec->gen_curve = SomeSpline();
        return Store(rec);
    }
    db_ptr StoreExt(double v_parm)
    {
        auto *rec = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        // Neither of unit length nor along a coordinate axis, so the scale of the vector matters
        // as well as its direction.
        const double e[3] = {0.2, -0.3, 1.0};
        std::memcpy(rec->extrude_vec, e, sizeof e);
        rec->v_parm = v_parm;
        rec->gen_curve = CubicNurb();
        return Store(rec);
    }
    db_ptr StoreSphere(double r)
    {
        auto *rec = AnalyticRecord<gdx_sphere>(GDX_SPHERE);
        rec->radius = r;
        rec->center[0] = 1.0;
        return Store(rec);
    }
    db_ptr StoreCone()
    {
        auto *rec = AnalyticRecord<gdx_cone>(GDX_CONE);
        rec->radius = 1.0;
        rec->angle = 0.3;
        rec->top_parm = 2.0;
        return Store(rec);
    }
    NurbDesc Net()
    {
        NurbDesc d;
        d.p = 3;
        d.q = 2;
        d.U = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
        // The knot counts must equal control points + degree + 1: 5 + 3 + 1 = 9 in u and 4 + 2 + 1
        // = 7 in v. The v domain is [-1, 2], so a mix-up with the u domain [0, 1] shows.
        d.V = {-1, -1, -1, 0.5, 2, 2, 2};
        d.nu = 5;
        d.nv = 4;
        d.rational = true;
        // The v index runs outermost because NurbDesc::P reads point (i, j) at i + nu * j.
        for (int j = 0; j < d.nv; ++j)
            for (int i = 0; i < d.nu; ++i) {
                const double w = 1.0 + 0.25 * ((i + 2 * j) % 3);
                d.pts.push_back({w * i, w * (j + 0.1 * i * i), w * std::cos(i + 0.5 * j), w});
            }
        return d;
    }
    // A spline surface of 2 x 1 patches cut from one polynomial of degrees (2, 1), so
    // that the patches join exactly: each patch holds the Taylor coefficients of
    // S(u, v) = sum c_ij u^i v^j at its corner.
    db_ptr SomeSplineSurf()
    {
        // Must hold the same u breaks as the list passed to SplineSurf below, since the expansion
        // is taken about ub[s].
        static const double ub[3] = {0.0, 1.0, 1.5};
        auto c = [](int i, int j) { return Vec3{0.5 * (i + 1) - 0.2 * j, 0.3 * j + 0.1 * i, 0.2 * (i == 0) + 0.1 * i * j}; };
        return SplineSurf(2, 1, {0.0, 1.0, 1.5}, {0.0, 2.0}, [=](int s, int, int a, int b) {
            Vec3 r{0, 0, 0};
            // Sums C(i, a) u0^(i - a) c_ib over i. In patch 0, u0 = 0 leaves only i = a, so the
            // coefficients are c itself. In patch 1, u0 = 1, and a = 1, b = 0 gives x = 1 * 1.0 +
            // 2 * 1.5 = 4, the u slope of 0.5 + u + 1.5 u^2 at 1.
            for (int i = a; i <= 2; ++i) {
                // C(i, a) u0^(i - a); v0 = 0, so only j = b contributes.
                double f = std::pow(ub[s], i - a);
                // Builds C(i, a) factor by factor: i = 2, a = 2 gives 2 / 1 = 2, then 2 * 1 / 2 =
                // 1.
                for (int k = 0; k < a; ++k)
                    f = f * (i - k) / (k + 1);
                const Vec3 ci = c(i, b);
                r.x += f * ci.x;
                r.y += f * ci.y;
                r.z += f * ci.z;
            }
            return r;
        });
    }

    // One stored surface of each type that reversal supports.
    std::vector<Named> ReversibleSurfaces()
    {
        // The rectangular trim stays inside the domain [0, 1] x [-1, 2] of its base and runs
        // backwards in v only, from 1.5 to -0.5 with sense 0.
        return {
            {"nurb", NurbSurf(Net())},
            {"spline", SomeSplineSurf()},
            {"ruled", StoreRuled(0)},
            {"ruled end flag", StoreRuled(1)},
            {"revolved", StoreRev()},
            {"extruded", StoreExt(1.5)},
            {"plane", Plane(2.0, 3.0)},
            {"offset", OffsetSurf(NurbSurf(Net()), 0.3)},
            {"offset of a spline surface", OffsetSurf(SomeSplineSurf(), -0.2)},
            {"rect trim", RectTrim(NurbSurf(Net()), 1, 0, 0.1, 0.9, 1.5, -0.5)},
        };
    }

public:
    // Point and first derivative of a curve at the parameter a fraction s along its range.
    static std::vector<Vec3> CurveAt(db_ptr h, double s)
    {
        double range[2];
        EXPECT_EQ(gdx_GetCurveRange(0, h, range), 0);
        // The derivative is taken by the curve's own parameter, not by s, so it is not scaled by
        // the length of the range.
        return Eval(0, h, range[0] + s * (range[1] - range[0]), 1);
    }
    // Point, Su and Sv of a surface at fractions (s, t) of its ranges.
    static std::vector<Vec3> SurfAt(db_ptr h, double s, double t)
    {
        double r[4];
        EXPECT_EQ(gdx_GetSurfaceRange(0, h, r), 0);
        Table table;
        // The range holds both u limits first, then both v limits. Order 1 is enough for the three
        // entries returned, and the partials are by u and v, not by s and t.
        EXPECT_EQ(gdx_EvalSurfDerivs(0, h, r[0] + s * (r[1] - r[0]), r[2] + t * (r[3] - r[2]), 1, table.Out()), 0);
        return {table.At(0, 0), table.At(1, 0), table.At(0, 1)};
    }
};

inline Vec3 Neg(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 Apply(const mth_Matrix34 &m, Vec3 p, int flags = 0)
{
    // The array serves as both input and output; p is a copy, so the caller's point stays
    // unchanged.
    double io[1][3] = {{p.x, p.y, p.z}};
    gdx__TransformPoints(flags, 1, &m, io, io);
    return {io[0][0], io[0][1], io[0][2]};
}

} // namespace gdx_xform_test
