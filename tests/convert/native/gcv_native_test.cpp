// Tests of NURB curves turned into native curves: round trips from every native curve
// type through NURB form and back (same type, same points at the same share of the
// range), the forms found from data alone, curves that are nearly but not quite a
// circle, the arc maker, and the refusals, which store nothing and change no input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gcv_native_support.h"

namespace {

using namespace gcv_native_test;

const double kCos45 = std::sqrt(0.5);

// A rotation about x by 30 degrees, moved by (1, -2, 3).
mth_Matrix34 Tilted()
{
    const double c = std::cos(kPi / 6), s = std::sin(kPi / 6);
    return {{1, 0, 0, 1, 0, c, -s, -2, 0, s, c, 3}};
}

class NativeTest : public NativeModel {
protected:
    // Both curves at n + 1 equal shares of their ranges coincide within tol.
    void ExpectSameCurve(db_ptr a, db_ptr b, double tol, int n = 64)
    {
        for (int i = 0; i <= n; ++i)
            EXPECT_LE(Dist(At(a, double(i) / n, GDX_NORMALISED), At(b, double(i) / n, GDX_NORMALISED)), tol) << i;
    }
    // The largest distance from samples of the NURB curve to the native curve, measured
    // against a dense polygon of the native curve (chords of 1/4000 of its range).
    double Deviation(db_ptr nurb, db_ptr native)
    {
        std::vector<Vec3> poly;
        for (int i = 0; i <= 4000; ++i)
            poly.push_back(At(native, i / 4000.0, GDX_NORMALISED));
        double worst = 0.0;
        for (int k = 0; k <= 100; ++k) {
            const Vec3 q = At(nurb, k / 100.0, GDX_NORMALISED);
            double best = HUGE_VAL;
            for (std::size_t i = 0; i + 1 < poly.size(); ++i) {
                const Vec3 &a = poly[i], &b = poly[i + 1];
                const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z};
                const double dd = d.x * d.x + d.y * d.y + d.z * d.z;
                double s = dd > 0 ? ((q.x - a.x) * d.x + (q.y - a.y) * d.y + (q.z - a.z) * d.z) / dd : 0.0;
                s = std::clamp(s, 0.0, 1.0);
                best = std::min(best, Dist(q, {a.x + s * d.x, a.y + s * d.y, a.z + s * d.z}));
            }
            worst = std::max(worst, best);
        }
        return worst;
    }
    // The points of a stored polyline.
    std::vector<Vec3> Points(db_ptr h)
    {
        const auto *p = Rec<gdx_polyline>(h);
        std::vector<Vec3> out;
        for (int i = 0; i < p->num_of_pnts; ++i)
            out.push_back({p->points[i][0], p->points[i][1], p->points[i][2]});
        return out;
    }
    // A snapshot of a NURB curve record's data.
    std::vector<double> Snapshot(db_ptr h)
    {
        const auto *r = Rec<gdx_nurb_curve>(h);
        std::vector<double> s{double(r->type), double(r->degree), double(r->num_of_knots),
                              double(r->num_of_ctrl_pts), double(r->rational), r->bounds[0], r->bounds[1]};
        s.insert(s.end(), r->knots, r->knots + r->num_of_knots);
        s.insert(s.end(), r->ctrl_pts, r->ctrl_pts + 4 * r->num_of_ctrl_pts);
        mda_Unlock(0, h);
        locked_.pop_back();
        return s;
    }
};

// Native -> NURB -> native gives the same type, and the same points at the same share
// of the parameter range.
struct RoundTrip {
    const char *name;
    int type;
    int form; // of an arc or conic: its crvtyp or -1
    double p0, p1, p2, p3, p4;
    double t0, t1;
    double angle;
    bool tilted;
};
std::ostream &operator<<(std::ostream &os, const RoundTrip &c) { return os << c.name; }
class RoundTrips : public NativeTest, public testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTrips, SameTypeAndSamePoints)
{
    const RoundTrip &c = GetParam();
    const mth_Matrix34 m = Tilted();
    const mth_Matrix34 *matrix = c.tilted ? &m : nullptr;
    db_ptr native = MDA_NULL_PTR;
    if (c.type == GDX_ARC) {
        native = Arc(c.p0, c.p1, c.p2, c.p3, c.t0, c.t1, matrix);
    } else {
        const double coeffs[5] = {c.p0, c.p1, c.p2, c.p3, c.p4};
        native = Conic(c.form, coeffs, c.t0, c.t1, c.angle, matrix);
    }
    const db_ptr nurb = ToNurb(native);
    const int live = Live();
    const db_ptr back = ToNative(nurb);
    ASSERT_NE(back, MDA_NULL_PTR);
    EXPECT_EQ(Live(), live + 1);
    ASSERT_EQ(Type(back), c.type);
    if (c.type == GDX_ARC) {
        const auto *a = Rec<gdx_arc>(back);
        EXPECT_NEAR(a->radius, c.p3, 1e-9);
        EXPECT_NEAR(a->end_angle - a->start_angle, c.t1 - c.t0, 1e-9);
        EXPECT_GE(a->start_angle, 0.0);
        EXPECT_LT(a->start_angle, 2 * kPi);
    } else {
        const auto *k = Rec<gdx_conic>(back);
        EXPECT_EQ(k->crvtyp, c.form);
    }
    ExpectSameCurve(native, back, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Curves, RoundTrips,
    testing::Values(RoundTrip{"FullCircle", GDX_ARC, -1, 1, 2, 0.5, 3, 0, 0, 2 * kPi, 0, false},
                    RoundTrip{"PartialArc", GDX_ARC, -1, 1, 2, 0.5, 3, 0, 0.3, 2.0, 0, false},
                    RoundTrip{"ArcAcrossZero", GDX_ARC, -1, -1, 0, 0, 2, 0, 5.5, 7.2, 0, false},
                    RoundTrip{"TiltedArc", GDX_ARC, -1, 0, 0, 0, 1.5, 0, 1.0, 4.5, 0, true},
                    RoundTrip{"TiltedFullCircle", GDX_ARC, -1, 0, 0, 0, 1.5, 0, 0, 2 * kPi, 0, true},
                    RoundTrip{"Ellipse", GDX_CONIC, GDX_CONIC_ELLIPSE, 3, 1.5, 0.5, -0.2, 0, 0.2, 4.0, 0.3, false},
                    RoundTrip{"FullEllipse", GDX_CONIC, GDX_CONIC_ELLIPSE, 3, 1.5, 0, 0, 1, 0, 2 * kPi, 0, false},
                    RoundTrip{"TiltedEllipse", GDX_CONIC, GDX_CONIC_ELLIPSE, 1, 2.5, 0, 0, 0, 1.0, 2.0, 0, true},
                    RoundTrip{"Parabola", GDX_CONIC, GDX_CONIC_PARABOLA, 0.1, 0.2, 1.5, 0, 0, -1, 2, 0, false},
                    RoundTrip{"TurnedParabola", GDX_CONIC, GDX_CONIC_PARABOLA, 0, 0, 0.8, 0, 0, -2, 0.5, 1.0, true},
                    RoundTrip{"Hyperbola", GDX_CONIC, GDX_CONIC_HYPERBOLA, 2, 1, 0, 0, 0, -0.8, 0.6, 0, false},
                    RoundTrip{"TiltedHyperbola", GDX_CONIC, GDX_CONIC_HYPERBOLA, 1, 3, 0.5, 0, 0, 0.1, 1.0, 0.4,
                              true}),
    [](const auto &info) { return std::string(info.param.name); });

// Lines, polylines and composites come back with their vertices and members.
TEST_F(NativeTest, PolylinesAndCompositesComeBack)
{
    const std::vector<Vec3> pts{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 2, 1}};
    const db_ptr poly = ToNative(ToNurb(Polyline(pts)));
    ASSERT_EQ(Type(poly), GDX_POLYLINE);
    const std::vector<Vec3> got = Points(poly);
    ASSERT_EQ(got.size(), pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        EXPECT_LT(Dist(got[i], pts[i]), 1e-12);

    const db_ptr line = ToNative(ToNurb(Polyline({{1, 2, 3}, {4, 6, 3}})));
    ASSERT_EQ(Type(line), GDX_POLYLINE);
    EXPECT_EQ(Points(line).size(), 2u);

    // A straight run into a quarter circle, tangent where they meet.
    const db_ptr lead = Polyline({{2, -3, 0}, {2, 0, 0}});
    const db_ptr arc = Arc(0, 0, 0, 2, 0, kPi / 2);
    const db_ptr nurb = ToNurb(Composite({lead, arc}));
    ASSERT_EQ(Rec<gdx_nurb_curve>(nurb)->type, GDX_NURB_JOINED);
    const db_ptr comp = ToNative(nurb);
    ASSERT_EQ(Type(comp), GDX_COMP_CURVE);
    const auto *c = Rec<gdx_comp_curve>(comp);
    ASSERT_EQ(c->num_of_curves, 2);
    ASSERT_EQ(Type(c->curves[0]), GDX_POLYLINE);
    const std::vector<Vec3> ends = Points(c->curves[0]);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_LT(Dist(ends[0], {2, -3, 0}), 1e-9);
    EXPECT_LT(Dist(ends[1], {2, 0, 0}), 1e-9);
    ASSERT_EQ(Type(c->curves[1]), GDX_ARC);
    ExpectSameCurve(arc, c->curves[1], 1e-9);
    EXPECT_EQ(c->sense, nullptr);
    EXPECT_GE(c->continuity, 1);
}

// Forms found from data: the general form's edge cases.
TEST_F(NativeTest, GeneralCurvesTakeTheSimplestForm)
{
    // Equal weights and collinear control points in order: a two-point polyline.
    const db_ptr straight = Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 2}, {2, 2, 2, 2}, {6, 6, 6, 2}}, true);
    db_ptr h = ToNative(straight);
    ASSERT_EQ(Type(h), GDX_POLYLINE);
    std::vector<Vec3> p = Points(h);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_LT(Dist(p[1], {3, 3, 3}), 1e-12);

    // A rational degree-1 curve with unequal weights: the polyline through its points.
    const db_ptr bent = Nurb(1, {0, 0, 0.5, 1, 1}, {{0, 0, 0, 1}, {2, 2, 0, 2}, {12, 0, 0, 3}}, true);
    const std::vector<double> before = Snapshot(bent);
    h = ToNative(bent);
    ASSERT_EQ(Type(h), GDX_POLYLINE);
    p = Points(h);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_LT(Dist(p[1], {1, 1, 0}), 1e-12);
    EXPECT_LT(Dist(p[2], {4, 0, 0}), 1e-12);
    EXPECT_EQ(Snapshot(bent), before);

    // Control points 0, 1, 2, 3 on a line of a line form: two points kept.
    const db_ptr run = Nurb(1, {0, 0, 1, 2, 3, 3}, {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}}, false);
    const_cast<gdx_nurb_curve *>(Rec<gdx_nurb_curve>(run))->type = GDX_NURB_LINE;
    h = ToNative(run);
    ASSERT_EQ(Type(h), GDX_POLYLINE);
    EXPECT_EQ(Points(h).size(), 2u);

    // A point curve is a polyline of one point.
    db_ptr point = MDA_NULL_PTR;
    const double at[3] = {1, 2, 3};
    ASSERT_EQ(gdx_MakeNurbPoint(GDX_CONV_STORE, model_, at, &point), 0);
    h = ToNative(point);
    ASSERT_EQ(Type(h), GDX_POLYLINE);
    p = Points(h);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_LT(Dist(p[0], {1, 2, 3}), 1e-15);

    // Joined curves of degree 1 come back unchanged.
    const db_ptr joined = Nurb(1, {0, 0, 1, 2, 2}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}}, false);
    const_cast<gdx_nurb_curve *>(Rec<gdx_nurb_curve>(joined))->type = GDX_NURB_JOINED;
    h = ToNative(joined);
    ASSERT_EQ(Type(h), GDX_NURB_CURVE);
    EXPECT_EQ(Snapshot(h).size(), Snapshot(joined).size());
    ExpectSameCurve(h, joined, 0.0, 8);

    // A quadratic raised to degree 3 is found to be a parabola; the source keeps its degree.
    const db_ptr cubic =
        Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0, 1}, {2.0 / 3, 4.0 / 3, 0, 1}, {4.0 / 3, 4.0 / 3, 0, 1}, {2, 0, 0, 1}},
             false);
    const std::vector<double> cubic_before = Snapshot(cubic);
    h = ToNative(cubic);
    ASSERT_EQ(Type(h), GDX_CONIC);
    EXPECT_EQ(Rec<gdx_conic>(h)->crvtyp, GDX_CONIC_PARABOLA);
    ExpectSameCurve(h, cubic, 1e-9);
    EXPECT_EQ(Snapshot(cubic), cubic_before);
}

// Splines are preferred only for non-rational curves; a rational circle stays an arc.
TEST_F(NativeTest, PreferredSplinesAreNonRational)
{
    const db_ptr wave =
        Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -2, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}},
             false);
    db_ptr h = ToNative(wave, GDX_CONV_PREFER_SPLINE);
    ASSERT_EQ(Type(h), GDX_SPLINE_CURVE);
    ExpectSameCurve(h, wave, 1e-9);
    h = ToNative(wave);
    EXPECT_EQ(Type(h), GDX_NURB_CURVE);

    const db_ptr circle = ToNurb(Arc(0, 0, 0, 2, 0, 2 * kPi));
    const_cast<gdx_nurb_curve *>(Rec<gdx_nurb_curve>(circle))->type = GDX_NURB_GENERAL;
    EXPECT_EQ(Type(ToNative(circle, GDX_CONV_PREFER_SPLINE)), GDX_ARC);
    EXPECT_EQ(Type(ToNative(circle)), GDX_ARC);
}

// Curves that are nearly a circle are not taken for one: a quarter whose middle weight
// is a little off is an ellipse, and a quarter circle run out and back again (whose two
// spans agree in centre and radius) is no arc at all.
TEST_F(NativeTest, NearlyCircularCurvesAreNotArcs)
{
    const double w = kCos45;
    const db_ptr off_weight = Quad({10, 0, 0}, {10, 10, 0}, {0, 10, 0}, w * 1.01);
    const db_ptr out_and_back =
        Nurb(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1}, {{10, 0, 0, 1}, {10 * w, 10 * w, 0, w}, {0, 10, 0, 1},
                                                {10 * w, 10 * w, 0, w}, {10, 0, 0, 1}},
             true);
    for (const db_ptr curve : {off_weight, out_and_back}) {
        const_cast<gdx_nurb_curve *>(Rec<gdx_nurb_curve>(curve))->type = GDX_NURB_CIRCULAR_ARC;
        const int live = Live();
        db_ptr arc = MDA_NULL_PTR;
        EXPECT_EQ(gdx__ConvertNurbToArc(GDX_CONV_STORE, model_, curve, &arc), GDX_NURBNOTARC);
        EXPECT_EQ(LastCode(), GDX_NURBNOTARC);
        EXPECT_EQ(arc, MDA_NULL_PTR);
        EXPECT_EQ(Live(), live);
        // By its form byte the curve goes on to what its data say, silently.
        const int code = LastCode();
        const db_ptr h = ToNative(curve);
        EXPECT_NE(Type(h), GDX_ARC);
        EXPECT_EQ(LastCode(), code);
    }
    const db_ptr h = ToNative(off_weight);
    ASSERT_EQ(Type(h), GDX_CONIC);
    EXPECT_EQ(Rec<gdx_conic>(h)->crvtyp, GDX_CONIC_ELLIPSE);
    EXPECT_LT(Deviation(off_weight, h), 1e-6);
    EXPECT_LT(Dist(At(h, 0.0, GDX_NORMALISED), {10, 0, 0}), 1e-9);
    EXPECT_LT(Dist(At(h, 1.0, GDX_NORMALISED), {0, 10, 0}), 1e-9);
}

// A rational curve marked as a conic that is none keeps its weights: it does not become
// a spline (which has none).
TEST_F(NativeTest, RationalCurveOfNoConicKeepsItsShape)
{
    const double w = kCos45;
    const db_ptr circles = Nurb(2, {0, 0, 0, 0.5, 0.5, 1, 1, 1},
                                {{1, 0, 0, 1}, {w, w, 0, w}, {0, 1, 0, 1}, {-2 * w, w, 0, w}, {-2, -1, 0, 1}}, true);
    const_cast<gdx_nurb_curve *>(Rec<gdx_nurb_curve>(circles))->type = GDX_NURB_ELLIPTIC_ARC;
    const db_ptr h = ToNative(circles, GDX_CONV_PREFER_SPLINE);
    // Tangent where the circles meet, it has no break: an unchanged copy.
    ASSERT_EQ(Type(h), GDX_NURB_CURVE);
    EXPECT_EQ(Rec<gdx_nurb_curve>(h)->rational, 1);
    ExpectSameCurve(h, circles, 0.0, 16);
}

// The arc maker: in a plane parallel to xy the angles count from x; else a placement.
TEST_F(NativeTest, MakeArcPlacesTheArc)
{
    const double c[3] = {1, 2, 3}, y[3] = {0, 1, 0}, mx[3] = {-1, 0, 0};
    gdx_arc *arc = nullptr;
    ASSERT_EQ(gdx__MakeArc(c, model_, y, mx, 2.0, 0.25, 1.0, &arc), 0);
    EXPECT_EQ(arc->matrix, nullptr);
    EXPECT_NEAR(arc->start_angle, 0.25 + kPi / 2, 1e-15);
    EXPECT_NEAR(arc->end_angle, 1.0 + kPi / 2, 1e-15);
    EXPECT_EQ(arc->z_depth, 3.0);
    const db_ptr xy = Store(arc);
    EXPECT_LT(Dist(At(xy, 0.25 + kPi / 2), {1 - 2 * std::sin(0.25), 2 + 2 * std::cos(0.25), 3}), 1e-12);

    const double x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    ASSERT_EQ(gdx__MakeArc(c, model_, x, z, 2.0, 0.0, 0.0, &arc), 0);
    ASSERT_NE(arc->matrix, nullptr);
    EXPECT_NEAR(arc->end_angle - arc->start_angle, 2 * kPi, 1e-15);
    const db_ptr upright = Store(arc);
    EXPECT_LT(Dist(At(upright, kPi / 2), {1, 2, 5}), 1e-12);
}

// Refusals issue their code, store nothing, leave the source as it was and unlocked.
TEST_F(NativeTest, RefusalsStoreNothingAndChangeNothing)
{
    const db_ptr parabola = Quad({0, 0, 0}, {1, 2, 0}, {2, 0, 0}, 1.0, false);
    const db_ptr smooth = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0, 1}, {1, 2, 0, 1}, {2, -1, 0, 1}, {3, 1, 0, 1}},
                               false);
    const db_ptr odd_form = Quad({0, 0, 0}, {1, 2, 0}, {2, 0, 0}, 1.0, false);
    const_cast<gdx_nurb_curve *>(Rec<gdx_nurb_curve>(odd_form))->type = 9;
    mda_Unlock(0, odd_form);
    locked_.pop_back();
    const db_ptr arc = Arc(0, 0, 0, 1, 0, 1);
    struct Case {
        const char *name;
        int expected;
        int (*call)(int model, db_ptr curve, db_ptr *out);
        db_ptr curve;
    };
    const Case cases[] = {
        {"polyline of a curved run", GDX_NURBNOTPOLYLINE,
         [](int m, db_ptr c, db_ptr *o) { return gdx__ConvertNurbToPolyline(GDX_CONV_STORE, m, c, o); }, parabola},
        {"arc of a parabola", GDX_NURBNOTARC,
         [](int m, db_ptr c, db_ptr *o) { return gdx__ConvertNurbToArc(GDX_CONV_STORE, m, c, o); }, parabola},
        {"composite without breaks", GDX_NURBNOTCOMPOSITE,
         [](int m, db_ptr c, db_ptr *o) { return gdx__ConvertNurbToCompCurve(GDX_CONV_STORE, c, 1e-6, m, o); },
         smooth},
        {"unknown form byte", GDX_INVALIDENTITYTYPE,
         [](int m, db_ptr c, db_ptr *o) { return gdx__ConvertNurbCurveToNative(GDX_CONV_STORE, c, m, 1e-6, o); },
         odd_form},
        {"not a GDX model", GDX_INVALIDMODEL,
         [](int m, db_ptr c, db_ptr *o) { return gdx__ConvertNurbCurveToNative(GDX_CONV_STORE, c, m + 7, 1e-6, o); },
         parabola},
        {"not a NURB curve", GDX_ENTITYNOTCURVE,
         [](int m, db_ptr c, db_ptr *o) { return gdx__ConvertNurbCurveByData(GDX_CONV_STORE, c, 1e-6, m, o); }, arc},
    };
    for (const Case &k : cases) {
        const std::vector<double> before = k.curve == arc ? std::vector<double>{} : Snapshot(k.curve);
        const int live = Live();
        db_ptr out = MDA_NULL_PTR;
        EXPECT_EQ(k.call(model_, k.curve, &out), k.expected) << k.name;
        EXPECT_EQ(LastCode(), k.expected) << k.name;
        EXPECT_EQ(LastSeverity(), MPM_ERROR) << k.name;
        EXPECT_EQ(out, MDA_NULL_PTR) << k.name;
        EXPECT_EQ(Live(), live) << k.name;
        EXPECT_EQ(LockCount(k.curve), 0u) << k.name;
        if (k.curve != arc) {
            EXPECT_EQ(Snapshot(k.curve), before) << k.name;
        }
    }
    // The conic of a circle is refused unissued, with the kind for the caller.
    const db_ptr circle = Quad({1, 0, 0}, {1, 1, 0}, {0, 1, 0}, kCos45);
    const int code = LastCode();
    gdx_ConicKind kind = GDX_CONICKIND_NONE;
    db_ptr out = MDA_NULL_PTR;
    EXPECT_EQ(gdx__ConvertNurbToConic(GDX_CONV_STORE, model_, circle, &kind, &out), GDX_INVALIDNURBCONIC);
    EXPECT_EQ(kind, GDX_CONICKIND_CIRCLE);
    EXPECT_EQ(LastCode(), code);
    // Without the store flag the result is the caller's record.
    gdx_arc *rec = nullptr;
    ASSERT_EQ(gdx__ConvertNurbToArc(0, model_, circle, &rec), 0);
    ASSERT_NE(rec, nullptr);
    EXPECT_NEAR(rec->radius, 1.0, 1e-12);
    mda_FreeMem(0, rec);
}

} // namespace
