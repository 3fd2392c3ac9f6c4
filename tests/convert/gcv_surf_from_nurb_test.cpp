// Tests of the conversion of NURB surfaces back to native surfaces: round trips from
// every native type by form and by data, surfaces that are nearly but not quite of a
// form, the form byte's refusals and the cylinder axis.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "gcv_surf_support.h"
#include "gpj.h"

namespace {

using namespace gcv_surf_test;

class FromNurbTest : public SurfConvertTest {
protected:
    // The largest distance from grid points of a onto b (both stored surfaces).
    static double Spread(db_ptr a, db_ptr b)
    {
        // The projection stops within MODEL_SPACE_PNT_TOL: measure finer than that.
        const double saved = gdx_Tolerances->MODEL_SPACE_PNT_TOL, saved_proj = gdx_Tolerances->PNT_PROJ_TOL;
        gdx_Tolerances->MODEL_SPACE_PNT_TOL = gdx_Tolerances->PNT_PROJ_TOL = 1e-13;
        // Over a's own range: extruded surfaces take v in their own units even when
        // normalised parameters are asked for.
        gdx_SurfRange range;
        EXPECT_EQ(gdx_GetSurfaceRange(0, a, range), 0);
        double worst = 0.0;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                const Vec3 p = S(a, range[0] + i / 10.0 * (range[1] - range[0]),
                                 range[2] + j / 10.0 * (range[3] - range[2]), 0);
                const double P[3] = {p.x, p.y, p.z};
                double foot[3], u = 0.0, v = 0.0;
                const int status = gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, b, P, 0, 0, 50, foot, &u, &v);
                EXPECT_TRUE(status == 0 || status == GDX_NOCONVERGE) << status;
                worst = std::max(worst, Len(Sub(p, {foot[0], foot[1], foot[2]})));
            }
        gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved;
        gdx_Tolerances->PNT_PROJ_TOL = saved_proj;
        return worst;
    }
    // a and b trace the same surface.
    static void ExpectSameSurface(db_ptr a, db_ptr b, double tol = 1e-9)
    {
        // Two extruded surfaces of one generatrix: point for point over their ranges (the
        // projection onto an extrusion shorter than its unit vector is refused).
        const auto type = [](db_ptr h) { return gdx_TypeCode(mda_GetEntityTF(h)); };
        if (type(a) == GDX_EXT_SURF && type(b) == GDX_EXT_SURF) {
            gdx_SurfRange ra, rb;
            ASSERT_EQ(gdx_GetSurfaceRange(0, a, ra), 0);
            ASSERT_EQ(gdx_GetSurfaceRange(0, b, rb), 0);
            for (int i = 0; i <= 10; ++i)
                for (int j = 0; j <= 10; ++j) {
                    const double s = i / 10.0, t = j / 10.0;
                    EXPECT_LT(Len(Sub(S(a, ra[0] + s * (ra[1] - ra[0]), ra[2] + t * (ra[3] - ra[2]), 0),
                                      S(b, rb[0] + s * (rb[1] - rb[0]), rb[2] + t * (rb[3] - rb[2]), 0))),
                              tol);
                }
            return;
        }
        EXPECT_LT(Spread(a, b), tol);
        EXPECT_LT(Spread(b, a), tol);
    }
    db_ptr ByForm(db_ptr nurb, int flags = 0, int *status = nullptr)
    {
        db_ptr out = MDA_NULL_PTR;
        const int s = gdx__ConvertNurbSurfByForm(flags | GDX_CONV_STORE, nurb, model_, &out);
        if (status)
            *status = s;
        else
            EXPECT_EQ(s, 0);
        return out;
    }
    db_ptr ByData(db_ptr nurb, int flags = 0)
    {
        db_ptr out = MDA_NULL_PTR;
        EXPECT_EQ(gdx__ConvertNurbSurfByData(flags | GDX_CONV_STORE, nurb, model_, &out), 0);
        return out;
    }
    // A writable view of a stored NURB surface (the caller unlocks it marked modified and
    // pops it from locked_).
    gdx_nurb_surf *Edit(db_ptr h)
    {
        void *r = nullptr;
        EXPECT_EQ(mda_Lock(0x2, h, &r), 0);
        locked_.push_back(h);
        return static_cast<gdx_nurb_surf *>(r);
    }
    template <class R> R Native(db_ptr h)
    {
        void *r = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &r), 0);
        R copy;
        std::memcpy(&copy, r, sizeof copy);
        mda_Unlock(0, h);
        return copy;
    }
    // A non-rational cubic profile in the plane y = 0, off the z axis.
    db_ptr Profile()
    {
        return Nurb(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
                    {{2, 0, 0, 1}, {3, 0, 1, 1}, {2.5, 0, 2, 1}, {3.5, 0, 3, 1}, {3, 0, 4, 1}}, false);
    }
    db_ptr Rev(db_ptr gen, double a0, double a1)
    {
        auto *r = NewRecord<gdx_rev_surf>(GDX_REV_SURF);
        const double p[3] = {0.5, 0, 0}, a[3] = {0, 0, 1};
        std::memcpy(r->revolve_pnt, p, sizeof p);
        std::memcpy(r->revolve_vec, a, sizeof a);
        r->start_angle = a0;
        r->end_angle = a1;
        r->gen_curve = gen;
        return Store(r);
    }
    db_ptr Ext(db_ptr gen, Vec3 e, double length)
    {
        auto *r = NewRecord<gdx_ext_surf>(GDX_EXT_SURF);
        r->extrude_vec[0] = e.x;
        r->extrude_vec[1] = e.y;
        r->extrude_vec[2] = e.z;
        r->gen_curve = gen;
        r->v_parm = length;
        return Store(r);
    }
    db_ptr Ruled(db_ptr a, db_ptr b)
    {
        auto *r = NewRecord<gdx_ruled_surf>(GDX_RULED_SURF);
        r->first_curve = a;
        r->second_curve = b;
        return Store(r);
    }
    TF Type(db_ptr h) const { return gdx_TypeCode(mda_GetEntityTF(h)); }
};

void ExpectVec(const double *got, Vec3 want, double tol, const char *what)
{
    EXPECT_LT(Len(Sub({got[0], got[1], got[2]}, want)), tol) << what;
}

// Native -> NURB -> native by the form byte: the same type, the same placement and sizes.
TEST_F(FromNurbTest, AnalyticRoundTripByFormKeepsTypeAndParameters)
{
    const double tol = 1e-9;
    {
        const auto p = Native<gdx_plane>(ByForm(Convert(MakeAnalytic(GDX_PLANE, 3, 2))));
        ExpectVec(p.center, kC, tol, "centre");
        ExpectVec(p.axis_vec, kAxis, tol, "axis");
        ExpectVec(p.ref_vec, kRef, tol, "ref");
        EXPECT_NEAR(p.u_parm, 3, tol);
        EXPECT_NEAR(p.v_parm, 2, tol);
    }
    {
        const db_ptr back = ByForm(Convert(MakeAnalytic(GDX_CYLINDER, 2, 5)));
        ASSERT_EQ(Type(back), GDX_CYLINDER);
        const auto c = Native<gdx_cylinder>(back);
        ExpectVec(c.center, kC, tol, "centre");
        ExpectVec(c.axis_vec, kAxis, tol, "axis");
        ExpectVec(c.ref_vec, kRef, tol, "ref");
        EXPECT_NEAR(c.radius, 2, tol);
        EXPECT_NEAR(c.top_parm, 5, tol);
    }
    for (double r0 : {1.5, 0.0}) {
        const db_ptr back = ByForm(Convert(MakeAnalytic(GDX_CONE, r0, 4, 0.3)));
        ASSERT_EQ(Type(back), GDX_CONE);
        const auto c = Native<gdx_cone>(back);
        ExpectVec(c.center, kC, tol, "centre");
        ExpectVec(c.axis_vec, kAxis, tol, "axis");
        ExpectVec(c.ref_vec, kRef, tol, "ref");
        EXPECT_NEAR(c.radius, r0, tol);
        EXPECT_NEAR(c.angle, 0.3, tol);
        EXPECT_NEAR(c.top_parm, 4, tol);
    }
    {
        const db_ptr back = ByForm(Convert(MakeAnalytic(GDX_SPHERE, 2.5)));
        ASSERT_EQ(Type(back), GDX_SPHERE);
        const auto s = Native<gdx_sphere>(back);
        ExpectVec(s.center, kC, tol, "centre");
        ExpectVec(s.axis_vec, kAxis, tol, "axis");
        ExpectVec(s.ref_vec, kRef, tol, "ref");
        EXPECT_NEAR(s.radius, 2.5, tol);
    }
    {
        const db_ptr back = ByForm(Convert(MakeAnalytic(GDX_TORUS, 4, 1.5)));
        ASSERT_EQ(Type(back), GDX_TORUS);
        const auto t = Native<gdx_torus>(back);
        ExpectVec(t.center, kC, tol, "centre");
        ExpectVec(t.axis_vec, kAxis, tol, "axis");
        ExpectVec(t.ref_vec, kRef, tol, "ref");
        EXPECT_NEAR(t.maj_radius, 4, tol);
        EXPECT_NEAR(t.min_radius, 1.5, tol);
    }
}

// Every type by form and by data: the type found and the surface traced.
struct RoundTrip {
    const char *name;
    std::function<db_ptr(FromNurbTest &)> make;
    int by_form, by_data;
};
void PrintTo(const RoundTrip &c, std::ostream *os) { *os << c.name; }
class RoundTripTest : public FromNurbTest, public testing::WithParamInterface<RoundTrip> {
public:
    using FromNurbTest::Ext;
    using FromNurbTest::Line;
    using FromNurbTest::Nurb;
    using FromNurbTest::Profile;
    using FromNurbTest::Rev;
    using FromNurbTest::Ruled;
};

TEST_P(RoundTripTest, NativeTypeComesBackTracingTheSameSurface)
{
    const RoundTrip &c = GetParam();
    const db_ptr native = c.make(*this);
    const db_ptr nurb = Convert(native);
    const int live = [&] {
        mda_ModelInfo info;
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }();
    const db_ptr by_form = ByForm(nurb);
    EXPECT_EQ(Type(by_form), c.by_form);
    ExpectSameSurface(by_form, native);
    const db_ptr by_data = ByData(nurb);
    EXPECT_EQ(Type(by_data), c.by_data);
    ExpectSameSurface(by_data, native);
    // Each result is one surface, with its curves where it has them.
    const int curves = c.by_form == GDX_RULED_SURF ? 2 : c.by_form >= GDX_REV_SURF && c.by_form <= GDX_EXT_SURF ? 1 : 0;
    const int curves2 = c.by_data == GDX_RULED_SURF ? 2 : c.by_data >= GDX_REV_SURF && c.by_data <= GDX_EXT_SURF ? 1 : 0;
    EXPECT_EQ(Live(), live + 2 + curves + curves2);
    db_ptr origin = MDA_NULL_PTR;
    ASSERT_EQ(mda_GetOrigPtr(0, by_form, &origin), 0);
    EXPECT_EQ(origin, native);
}

INSTANTIATE_TEST_SUITE_P(
    Types, RoundTripTest,
    testing::Values(
        RoundTrip{"plane", [](FromNurbTest &t) { return t.MakeAnalytic(GDX_PLANE, 3, 2); }, GDX_PLANE, GDX_PLANE},
        RoundTrip{"cylinder", [](FromNurbTest &t) { return t.MakeAnalytic(GDX_CYLINDER, 2, 5); }, GDX_CYLINDER,
                  GDX_CYLINDER},
        RoundTrip{"cone_from_its_apex", [](FromNurbTest &t) { return t.MakeAnalytic(GDX_CONE, 0, 3, 0.4); },
                  GDX_CONE, GDX_CONE},
        // Recognition takes a cone without an apex for a surface of revolution.
        RoundTrip{"frustum", [](FromNurbTest &t) { return t.MakeAnalytic(GDX_CONE, 1.5, 4, 0.3); }, GDX_CONE,
                  GDX_REV_SURF},
        RoundTrip{"sphere", [](FromNurbTest &t) { return t.MakeAnalytic(GDX_SPHERE, 2.5); }, GDX_SPHERE, GDX_SPHERE},
        RoundTrip{"torus", [](FromNurbTest &t) { return t.MakeAnalytic(GDX_TORUS, 4, 1.5); }, GDX_TORUS, GDX_TORUS},
        RoundTrip{"revolved_part_turn",
                  [](FromNurbTest &t) {
                      auto &r = static_cast<RoundTripTest &>(t);
                      return r.Rev(r.Profile(), 0.4, 2.9);
                  },
                  GDX_REV_SURF, GDX_REV_SURF},
        RoundTrip{"revolved_full_turn",
                  [](FromNurbTest &t) {
                      auto &r = static_cast<RoundTripTest &>(t);
                      return r.Rev(r.Profile(), 0.0, 2 * kPi);
                  },
                  GDX_REV_SURF, GDX_REV_SURF},
        RoundTrip{"extruded",
                  [](FromNurbTest &t) {
                      auto &r = static_cast<RoundTripTest &>(t);
                      return r.Ext(r.Profile(), {0.6, 0.8, 0}, 2.5);
                  },
                  GDX_EXT_SURF, GDX_EXT_SURF},
        RoundTrip{"extruded_shorter_than_its_unit",
                  [](FromNurbTest &t) {
                      auto &r = static_cast<RoundTripTest &>(t);
                      return r.Ext(r.Profile(), {0, 0.6, 0.8}, 0.4);
                  },
                  GDX_EXT_SURF, GDX_EXT_SURF},
        RoundTrip{"ruled",
                  [](FromNurbTest &t) {
                      auto &r = static_cast<RoundTripTest &>(t);
                      return r.Ruled(r.Profile(), r.Line({-1, 2, 0}, {-1, 3, 5}));
                  },
                  GDX_RULED_SURF, GDX_RULED_SURF}),
    [](const testing::TestParamInfo<RoundTrip> &i) { return std::string(i.param.name); });

// A surface nearly of a form is not taken for it: the control point moved by a few
// tolerances leaves a NURB surface, quietly.
TEST_F(FromNurbTest, NearlyAnalyticSurfaceStaysNurb)
{
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    struct Case {
        const char *name;
        db_ptr native;
        int row, column;
    } cases[] = {{"cylinder", MakeAnalytic(GDX_CYLINDER, 2, 5), 1, 2},
                 {"sphere", MakeAnalytic(GDX_SPHERE, 2.5), 2, 4},
                 {"torus", MakeAnalytic(GDX_TORUS, 4, 1.5), 4, 4},
                 {"plane", MakeAnalytic(GDX_PLANE, 3, 2), 1, 1}};
    for (const Case &c : cases) {
        const db_ptr nurb = Convert(c.native);
        gdx_nurb_surf *rec = Edit(nurb);
        double *P = rec->ctrl_pts[c.row] + 4 * c.column;
        // Along the axis by five tolerances, times the weight.
        P[0] += 5 * tol * kAxis.x * P[3];
        P[1] += 5 * tol * kAxis.y * P[3];
        P[2] += 5 * tol * kAxis.z * P[3];
        mda_Unlock(1, nurb);
        locked_.pop_back();
        const int before = Live();
        mpm_state->last_code = 0;
        const db_ptr by_form = ByForm(nurb);
        EXPECT_EQ(Type(by_form), GDX_NURB_SURF) << c.name;
        EXPECT_EQ(LastCode(), 0) << c.name;
        const db_ptr by_data = ByData(nurb);
        EXPECT_EQ(Type(by_data), GDX_NURB_SURF) << c.name;
        EXPECT_EQ(Live(), before + 2) << c.name;
        ExpectSameSurface(by_form, nurb, 1e-12);
    }
}

// A bilinear patch whose fourth corner lies off the plane of the other three, above or
// below it, is no plane: a copy, or with GDX_CONV_PREFER_SPLINE a spline surface.
TEST_F(FromNurbTest, TwistedPatchIsNoPlane)
{
    for (double off : {1.0, -1.0}) {
        NurbDesc d;
        d.U = d.V = {0, 0, 1, 1};
        d.nu = d.nv = 2;
        d.pts = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 3, 0, 1}, {2, 3, off, 1}};
        const db_ptr patch = NurbSurf(d);
        int form = -1;
        EXPECT_EQ(gdx__NurbSurfFormFromData(0, patch, &form), 0);
        EXPECT_EQ(form, GDX_NSURF_GENERAL);
        EXPECT_EQ(gdx__NurbSurfFormFromData(GDX_CONV_PREFER_SPLINE, patch, &form), 0);
        EXPECT_EQ(form, GDX_NSURF_SPLINE_DATA);
        EXPECT_EQ(Type(ByData(patch)), GDX_NURB_SURF);
        EXPECT_EQ(Type(ByData(patch, GDX_CONV_PREFER_SPLINE)), GDX_SPLINE_SURF);
        db_ptr out = MDA_NULL_PTR;
        EXPECT_EQ(gdx__ConvertNurbToPlane(GDX_CONV_STORE, model_, patch, &out), GDX_NURBNOTPLANE);
        EXPECT_EQ(LastCode(), GDX_NURBNOTPLANE);
        EXPECT_EQ(out, MDA_NULL_PTR);
    }
    // A flat skewed patch is flat but no rectangle: it stays a NURB surface.
    NurbDesc d;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    d.pts = {{0, 0, 0, 1}, {2, 0, 0, 1}, {1, 3, 0, 1}, {3, 3, 0, 1}};
    const db_ptr skewed = NurbSurf(d);
    EXPECT_EQ(Type(ByData(skewed)), GDX_NURB_SURF);
    // A flat rectangle with the form byte 10 is recognised as a plane.
    d.pts = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 3, 0, 1}, {2, 3, 0, 1}};
    const db_ptr flat = NurbSurf(d);
    Edit(flat)->type = GDX_NSURF_AS_GENERAL;
    mda_Unlock(1, flat);
    locked_.pop_back();
    const db_ptr plane = ByForm(flat);
    ASSERT_EQ(Type(plane), GDX_PLANE);
    const auto p = Native<gdx_plane>(plane);
    EXPECT_EQ(p.u_parm, 2.0);
    EXPECT_EQ(p.v_parm, 3.0);
}

TEST_F(FromNurbTest, FormByteOutsideTheCodesIsRefused)
{
    const db_ptr nurb = Convert(MakeAnalytic(GDX_CYLINDER, 2, 5));
    for (int form : {11, -1}) {
        Edit(nurb)->type = static_cast<char>(form);
        mda_Unlock(1, nurb);
        locked_.pop_back();
        const int before = Live();
        int status = 0;
        EXPECT_EQ(ByForm(nurb, 0, &status), MDA_NULL_PTR);
        EXPECT_EQ(status, GDX_INVALIDENTITYTYPE);
        EXPECT_EQ(Live(), before);
    }
    db_ptr out = MDA_NULL_PTR;
    EXPECT_EQ(gdx__ConvertNurbSurfByForm(GDX_CONV_STORE, nurb, 0, &out), GDX_INVALIDMODEL);
}

TEST_F(FromNurbTest, AnalyticAsRevolutionAndFormsThatDoNotFit)
{
    // GDX_CONV_ANALYTIC_AS_REV: a sphere and a cylinder become surfaces of revolution.
    for (db_ptr native : {MakeAnalytic(GDX_SPHERE, 2.5), MakeAnalytic(GDX_CYLINDER, 2, 5)}) {
        const db_ptr rev = ByForm(Convert(native), GDX_CONV_ANALYTIC_AS_REV);
        EXPECT_EQ(Type(rev), GDX_REV_SURF);
        ExpectSameSurface(rev, native);
    }
    // A non-rational surface with the revolved form byte: refused, then copied.
    const db_ptr ext = Convert(Ext(Profile(), {0, 1, 0}, 2));
    Edit(ext)->type = GDX_NSURF_REVOLVED;
    mda_Unlock(1, ext);
    locked_.pop_back();
    db_ptr out = MDA_NULL_PTR;
    EXPECT_EQ(gdx__ConvertNurbToRevSurf(GDX_CONV_STORE | GDX_CONV_SILENT_NOT_FORM, model_, ext, &out),
              GDX_NURBNOTREVOLVE);
    EXPECT_EQ(Type(ByForm(ext)), GDX_EXT_SURF); // recognised from the data
    // A cylinder's NURB form given the sphere's byte falls back to recognition.
    const db_ptr cyl = Convert(MakeAnalytic(GDX_CYLINDER, 2, 5));
    Edit(cyl)->type = GDX_NSURF_SPHERE;
    mda_Unlock(1, cyl);
    locked_.pop_back();
    EXPECT_EQ(Type(ByForm(cyl)), GDX_CYLINDER);
}

// Converters that refuse leave nothing in the model and the NURB surface as it was.
TEST_F(FromNurbTest, RefusalsLeaveNothingAndKeepTheSurface)
{
    const db_ptr ruled = Convert(Ruled(Profile(), Line({-1, 2, 0}, {-1, 3, 5})));
    const db_ptr cyl = Convert(MakeAnalytic(GDX_CYLINDER, 2, 5));
    const db_ptr sphere = Convert(MakeAnalytic(GDX_SPHERE, 2.5));
    struct Case {
        int (*convert)(int, int, db_ptr, void *);
        db_ptr surface;
        int code;
    } cases[] = {{gdx__ConvertNurbToExtSurf, ruled, GDX_NURBNOTEXTRUDED},
                 {gdx__ConvertNurbToCylinder, ruled, GDX_NURBNOTCYLINDER},
                 {gdx__ConvertNurbToTorus, ruled, GDX_NURBNOTTORUS},
                 {gdx__ConvertNurbToRevSurf, ruled, GDX_NURBNOTREVOLVE},
                 {gdx__ConvertNurbToCone, sphere, GDX_NURBNOTCONE},
                 {gdx__ConvertNurbToPlane, sphere, GDX_NURBNOTPLANE},
                 {gdx__ConvertNurbToSphere, cyl, GDX_NURBNOTSPHERE},
                 {gdx__ConvertNurbToRuledSurf, sphere, GDX_NURBNOTRULED}};
    for (const Case &c : cases) {
        const gdx_nurb_surf *rec = Surf(c.surface);
        const NurbDesc before = Desc(rec);
        mda_Unlock(0, c.surface);
        locked_.pop_back();
        const int live = Live();
        for (int flags : {GDX_CONV_STORE, 0}) {
            void *out = nullptr;
            mpm_state->last_code = 0;
            EXPECT_EQ(c.convert(flags | GDX_CONV_SILENT_NOT_FORM, model_, c.surface, &out), c.code);
            EXPECT_EQ(out, nullptr);
            // Silent, except the sphere's radius check.
            EXPECT_EQ(LastCode(), c.code == GDX_NURBNOTSPHERE ? c.code : 0);
            EXPECT_EQ(Live(), live);
        }
        const NurbDesc after = Desc(Surf(c.surface));
        EXPECT_EQ(std::memcmp(after.pts.data(), before.pts.data(), sizeof(Hom) * before.pts.size()), 0);
    }
}

TEST_F(FromNurbTest, CylinderAxisOfTheNurbCylinder)
{
    const db_ptr nurb = Convert(MakeAnalytic(GDX_CYLINDER, 2, 5));
    double radius = 0, height = 0, base[3], top[3], corner[3];
    int direction = 0;
    ASSERT_EQ(gdx__NurbSurfCylinderAxis(0, Surf(nurb), &radius, &height, base, top, corner, &direction), 0);
    EXPECT_NEAR(radius, 2, 1e-12);
    EXPECT_NEAR(height, 5, 1e-12);
    EXPECT_EQ(direction, 2);
    ExpectVec(base, kC, 1e-12, "base");
    ExpectVec(top, Add(kC, Scale(kAxis, 5)), 1e-12, "top");
    ExpectVec(corner, Add(kC, Scale(kRef, 2)), 1e-12, "corner");
}

} // namespace

namespace {

// GDX_CONV_NATIVE_RAILS: the rails and generatrices become native curves.
TEST_F(FromNurbTest, NativeRailsAreNativeCurves)
{
    const db_ptr ruled = Ruled(Profile(), Line({-1, 2, 0}, {-1, 3, 5}));
    const db_ptr back = ByForm(Convert(ruled), GDX_CONV_NATIVE_RAILS | GDX_CONV_PREFER_SPLINE);
    ASSERT_EQ(Type(back), GDX_RULED_SURF);
    const auto r = Native<gdx_ruled_surf>(back);
    EXPECT_EQ(Type(r.first_curve), GDX_SPLINE_CURVE);
    EXPECT_EQ(Type(r.second_curve), GDX_POLYLINE);
    ExpectSameSurface(back, ruled);
    // A frustum's generatrix is a straight line.
    const db_ptr frustum = MakeAnalytic(GDX_CONE, 1.5, 4, 0.3);
    const db_ptr rev = ByForm(Convert(frustum), GDX_CONV_NATIVE_RAILS | GDX_CONV_ANALYTIC_AS_REV);
    ASSERT_EQ(Type(rev), GDX_REV_SURF);
    EXPECT_EQ(Type(Native<gdx_rev_surf>(rev).gen_curve), GDX_POLYLINE);
    ExpectSameSurface(rev, frustum);
}

} // namespace
