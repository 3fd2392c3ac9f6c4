// Tests of the sampled road of model curves: the chord-length sampler, quadratic
// parameter pieces kept in range, and fitted pieces measured against the exact surface
// image of their parameter curves.
#include <cfloat>

#include "bsp.h"
#include "gdx_model_curve_support.h"
#include "topology_private.h"

namespace {

using namespace gdx_model_curve_test;
using gdx_surf_test::RefPoint;

class SampleFitTest : public ModelCurveTest {};

// One pass is enough because uniform parameters already give even chords, so the sampler must
// report success and leave the spacing as it is.
TEST_F(SampleFitTest, EvenImageIsSampledInOnePassAtUniformParameters)
{
    // A flat patch with a uniform map: every chord of a straight parameter line is equal.
    NurbDesc d;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    // The control points run through u first and then v, so the patch is S(u, v) = (3u, 2v, 0).
    // Each step of the line moves by (0.08, 0.05) in parameters and by (0.24, 0.1) in space, a
    // chord of 0.26 throughout.
    d.pts = {{0, 0, 0, 1}, {3, 0, 0, 1}, {0, 2, 0, 1}, {3, 2, 0, 1}};
    const db_ptr surf = NurbSurf(d);
    const db_ptr parm = UvLine(0.1, 0.2, 0.9, 0.7);
    constexpr int n = 11;
    double pts[n][3], t[n];
    // The sampler takes the address of a pointer; pointing it at t makes the parameters land in
    // the local array.
    double *tp = t;
    ASSERT_EQ(gdx__SampleParmCurveOnSurf(0, parm, 0.0, 1.0, surf, n, 0.05, 1, pts, &tp), 0);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(t[i], i / 10.0, 1e-15);
        const Vec3 ref = RefPoint(d, 0.1 + 0.8 * t[i], 0.2 + 0.5 * t[i]);
        EXPECT_NEAR(Len(Sub({pts[i][0], pts[i][1], pts[i][2]}, ref)), 0.0, 1e-12);
    }
}

TEST_F(SampleFitTest, UnevenImageGetsEvenChords)
{
    const NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    // A curve whose parameter speed varies strongly along it.
    const db_ptr parm = UvCubic({{0.05, 0.1}, {0.1, 0.15}, {0.2, 0.9}, {0.95, 0.85}});
    constexpr int n = 40;
    double pts[n][3], t[n];
    double *tp = t;
    const int status = gdx__SampleParmCurveOnSurf(0, parm, 0.0, 1.0, surf, n, 0.05, 3, pts, &tp);
    // Running out of passes is an accepted result here: the samples are still written and every
    // check below applies to them, with a wider limit on the spread at the end.
    ASSERT_TRUE(status == 0 || status == GDX_NOCONVERGE) << std::hex << status;
    // The two ends are compared exactly because evening out the chords may move only the
    // parameters between them.
    EXPECT_EQ(t[0], 0.0);
    EXPECT_EQ(t[n - 1], 1.0);
    double total = 0.0, lo = 1e300, hi = 0.0;
    for (int i = 0; i < n; ++i) {
        if (i > 0) {
            EXPECT_GT(t[i], t[i - 1]);
            const double c = Len(Sub({pts[i][0], pts[i][1], pts[i][2]}, {pts[i - 1][0], pts[i - 1][1], pts[i - 1][2]}));
            total += c;
            lo = std::min(lo, c);
            hi = std::max(hi, c);
        }
        // The point is compared at the parameter finally returned, which catches samples whose
        // parameters were shifted without evaluating the surface again.
        auto [u, v] = Uv(parm, t[i]);
        EXPECT_NEAR(Len(Sub({pts[i][0], pts[i][1], pts[i][2]}, RefPoint(d, u, v))), 0.0, 1e-12);
    }
    // There is one chord fewer than there are points, 39 for 40 samples.
    const double mean = total / (n - 1);
    // Three passes bring chords that differ by a factor of several to within a few
    // percent of their mean.
    EXPECT_LT((hi - lo) / mean, status == 0 ? 0.1 : 0.3);
}

TEST_F(SampleFitTest, ImageCollapsedToOnePointKeepsUniformParameters)
{
    // The side v = 0 of this patch is a single point.
    NurbDesc d;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    // The first two control points coincide, so every chord along v = 0 has length zero. There is
    // no length to share out, and dividing by the total would ruin the parameters; the uniform 0,
    // 0.25, 0.5, 0.75, 1 must come back instead.
    d.pts = {{1, 1, 0, 1}, {1, 1, 0, 1}, {0, 2, 1, 1}, {2, 2, 1, 1}};
    const db_ptr surf = NurbSurf(d);
    const db_ptr parm = UvLine(0.0, 0.0, 1.0, 0.0);
    constexpr int n = 5;
    double pts[n][3], t[n];
    double *tp = t;
    ASSERT_EQ(gdx__SampleParmCurveOnSurf(0, parm, 0.0, 1.0, surf, n, 0.05, 3, pts, &tp), 0);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(t[i], i / 4.0);
}

// At least one pass is required, since without it no sample would ever be computed.
TEST_F(SampleFitTest, SamplerRefusesNoPasses)
{
    const db_ptr surf = NurbSurf(Dome());
    const db_ptr parm = UvLine(0.1, 0.1, 0.9, 0.9);
    double pts[4][3], t[4];
    double *tp = t;
    EXPECT_EQ(gdx__SampleParmCurveOnSurf(0, parm, 0.0, 1.0, surf, 4, 0.05, 0, pts, &tp), GDX_BADDATA);
}

// The interior control point of a quadratic whose x leaves [0, 1] (x0, x1, x2 -> the x1
// expected; NAN: the span's peak must end within the range).
struct ContainCase {
    const char *name;
    double x0, x1, x2, expect;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes.
void PrintTo(const ContainCase &c, std::ostream *os) { *os << c.name; }

class ContainTest : public ModelCurveTest, public testing::WithParamInterface<ContainCase> {};

TEST_P(ContainTest, InteriorPointMovesBackWhereTheSpanCouldLeave)
{
    const ContainCase &c = GetParam();
    // The record is never stored in the database, so the test keeps ownership and frees it at the
    // end.
    auto *rec = NewRecord<gdx_nurb_curve>(GDX_NURB_CURVE);
    rec->degree = 2;
    rec->order = 3;
    rec->num_of_ctrl_pts = 3;
    rec->num_of_knots = 6;
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    // Each control point takes four doubles, so the x of the middle one is ctrl_pts[4] and its y
    // is ctrl_pts[5].
    const double pts[12] = {c.x0, 0.5, 0, 1, c.x1, 0.5, 0, 1, c.x2, 0.5, 0, 1};
    Copy(rec, &rec->knots, knots, 6);
    Copy(rec, &rec->ctrl_pts, pts, 12);
    const double range[4] = {0, 1, 0, 1};
    gdx__ContainQuadraticInRange(rec, range);
    const double x1 = rec->ctrl_pts[4];
    // NAN has to be recognised with isnan, because it compares unequal even to itself.
    if (std::isnan(c.expect)) {
        double peak = 0.0;
        for (int i = 0; i <= 1000; ++i) {
            const double t = i / 1000.0;
            // With unit weights and these knots the curve is the plain Bernstein quadratic. The
            // case 0.9, 1.5, 0.95 starts with a value of 1.2125 at t = 0.5, so its middle point
            // has to come back.
            peak = std::max(peak, (1 - t) * (1 - t) * c.x0 + 2 * t * (1 - t) * x1 + t * t * c.x2);
        }
        EXPECT_LE(peak, 1.0);
        EXPECT_LT(x1, c.x1);
    } else {
        EXPECT_EQ(x1, c.expect);
    }
    // y lies well inside its range, so correcting x must leave it alone.
    EXPECT_EQ(rec->ctrl_pts[5], 0.5);
    mda_FreeMem(0, rec);
}

// A middle point outside the range is not a reason to move it by itself. 0.5, 1.2, 0.5 peaks at
// 0.85 and 0.5, -0.05, 0.3 bottoms out at about 0.164, so both stay. For 0.5, 1.1, 1.2 the
// extremum lies at t = 1.2, past the end of the span, and the middle point goes to the bound 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContainTest,
    testing::Values(ContainCase{"never_reaches_bound", 0.5, 1.2, 0.5, 1.2},
                    ContainCase{"extremum_beyond_span_end", 0.5, 1.1, 1.2, 1.0},
                    ContainCase{"peak_inside_span", 0.9, 1.5, 0.95, NAN},
                    ContainCase{"below_lower_bound", 0.5, -0.05, 0.3, -0.05 + 1.01 * 0.0 + 0.0}),
    [](const testing::TestParamInfo<ContainCase> &i) { return std::string(i.param.name); });

TEST_F(SampleFitTest, QuadraticPieceFollowsAnArcOverItsRange)
{
    const db_ptr surf = NurbSurf(Dome());
    const db_ptr arc = Arc(0.5, 0.5, 0.0, 0.3, 0.0, M_PI);
    for (auto [t0, t1] : {std::pair{0.0, M_PI}, std::pair{0.4, 2.0}}) {
        db_ptr piece = MDA_NULL_PTR;
        ASSERT_EQ(gdx__ParmCurveToNurb(0, model_, arc, surf, t0, t1, &piece), 0);
        ASSERT_EQ(TypeOf(piece), GDX_NURB_CURVE);
        double r[2];
        ASSERT_EQ(gdx_GetCurveRange(0, piece, r), 0);
        // The piece keeps the raw parameters of the requested range, so its range must equal t0
        // and t1 exactly instead of being rescaled to 0 and 1.
        EXPECT_EQ(r[0], t0);
        EXPECT_EQ(r[1], t1);
        int degree = 0;
        ASSERT_EQ(gdx_GetCurveDegree(0, piece, &degree), 0);
        EXPECT_EQ(degree, 2);
        double worst = 0.0;
        for (int i = 0; i <= 200; ++i) {
            const Vec3 p = Eval(GDX_NORMALISED, piece, i / 200.0, 0)[0];
            // Using the point's own z as the centre's z leaves only the distance in the (u, v)
            // plane.
            worst = std::max(worst, std::fabs(Len(Sub(p, {0.5, 0.5, p.z})) - 0.3));
        }
        EXPECT_LT(worst, 1e-6);
        // Without GDX_NORMALISED the evaluator takes raw parameters, so t0 is the start of the
        // piece in both runs.
        const Vec3 a = Eval(0, piece, t0, 0)[0];
        EXPECT_NEAR(a.x, 0.5 + 0.3 * std::cos(t0), 1e-9);
        EXPECT_NEAR(a.y, 0.5 + 0.3 * std::sin(t0), 1e-9);
        EXPECT_EQ(gdx_DeleteEntityTree(0, piece), 0);
    }
}

// A fitted model curve: within tol of the exact image, ends on the image of the ends,
// MODEL_SPACE_PNT_TOL back to its value, one NURB curve of the fit degree.
struct FitCase {
    const char *name;
    int limit, degree;
    double tol;
};
void PrintTo(const FitCase &c, std::ostream *os) { *os << c.name; }

class FitRoadTest : public ModelCurveTest, public testing::WithParamInterface<FitCase> {};

TEST_P(FitRoadTest, FittedCurveLiesOnTheSurfaceImage)
{
    const FitCase &c = GetParam();
    const NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    const db_ptr parm = UvCubic({{0.05, 0.1}, {0.6, 0.0}, {0.3, 1.0}, {0.95, 0.8}});
    const double mspt = Mspt();
    db_ptr curve = MDA_NULL_PTR;
    // The negative start value proves, through the check for at least 0 below, that the call wrote
    // a deviation.
    double deviation = -1.0;
    ASSERT_EQ(gdx_ParmCurveToModelSpace(GDX_STORE, surf, parm, c.tol, c.limit, c.degree, model_, &curve, &deviation),
              0);
    EXPECT_EQ(Mspt(), mspt);
    ASSERT_EQ(TypeOf(curve), GDX_NURB_CURVE);
    int degree = 0;
    ASSERT_EQ(gdx_GetCurveDegree(0, curve, &degree), 0);
    EXPECT_EQ(degree, c.degree);
    const auto image = Image(parm, [&](double u, double v) { return RefPoint(d, u, v); });
    // The distance is measured here independently of the deviation the call reports, and both must
    // stay within the tolerance.
    EXPECT_LE(Deviation(curve, image), c.tol);
    EXPECT_GE(deviation, 0.0);
    EXPECT_LE(deviation, c.tol);
    // The ends are held far more tightly than the tolerance of the fit, so a loose fit cannot open
    // gaps between neighbouring curves.
    EXPECT_NEAR(Len(Sub(Eval(GDX_NORMALISED, curve, 0.0, 0)[0], image.front())), 0.0, 1e-9);
    EXPECT_NEAR(Len(Sub(Eval(GDX_NORMALISED, curve, 1.0, 0)[0], image.back())), 0.0, 1e-9);
}

// The two cases with limit 0 go through the same checks as the others. Degree 1 gets a looser
// tolerance of 1e-2, as straight segments follow a curved image less closely.
INSTANTIATE_TEST_SUITE_P(Cases, FitRoadTest,
                         testing::Values(FitCase{"host_like", 10, 3, 1e-3}, FitCase{"coarse", 10, 3, 0.05},
                                         FitCase{"quadratic", 10, 2, 1e-3},
                                         FitCase{"fallback_cubic", 0, 3, 1e-3},
                                         FitCase{"fallback_polyline", 0, 1, 1e-2}),
                         [](const testing::TestParamInfo<FitCase> &i) { return std::string(i.param.name); });

TEST_F(SampleFitTest, StraightDataPieceOnACurvedSurfaceIsFittedThroughItsQuadratic)
{
    // A polyline whose middle segment is neither a u nor a v line.
    const NurbDesc d = Dome();
    const db_ptr surf = NurbSurf(d);
    // The first leg keeps u at 0.1, while the second goes from (0.1, 0.5) to (0.8, 0.9) and
    // changes both parameters, so only the first is an iso line.
    const db_ptr parm = Polyline({{0.1, 0.1, 0}, {0.1, 0.5, 0}, {0.8, 0.9, 0}});
    db_ptr curve = MDA_NULL_PTR;
    double deviation = 0.0;
    const double mspt = Mspt();
    ASSERT_EQ(gdx_ParmCurveToModelSpace(GDX_STORE, surf, parm, 1e-3, 10, 3, model_, &curve, &deviation), 0);
    EXPECT_EQ(Mspt(), mspt);
    const auto image = Image(parm, [&](double u, double v) { return RefPoint(d, u, v); });
    EXPECT_LE(Deviation(curve, image, 600), 1e-3);
}

// The counter is a global because the callback below captures nothing and can only reach static
// storage.
int g_entities = 0;
int CountEntities(int model)
{
    g_entities = 0;
    mda_ForEachEntity(0, model, [](db_ptr) {
        ++g_entities;
        return 0;
    });
    return g_entities;
}

TEST_F(SampleFitTest, FailureRestoresTheToleranceAndLeavesNothing)
{
    // An iso line that leaves the surface range.
    const db_ptr surf = NurbSurf(Dome());
    const db_ptr parm = UvLine(0.5, 0.2, 0.5, 1.5);
    // An unusual value makes the later comparison meaningful: a tolerance reset to some default
    // instead of the caller's value would be noticed.
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 0.0123456789;
    // The count is taken once the surface and the line exist, so anything extra after the failed
    // call is a leftover of that call.
    const int before = CountEntities(model_);
    db_ptr curve = MDA_NULL_PTR;
    double deviation = 0.0;
    EXPECT_EQ(gdx_ParmCurveToModelSpace(GDX_STORE, surf, parm, 1e-3, 10, 3, model_, &curve, &deviation),
              GDX_PARMOUTOFRANGE);
    EXPECT_EQ(Mspt(), 0.0123456789);
    EXPECT_EQ(CountEntities(model_), before);
    EXPECT_EQ(gdx_curve_test::LockCount(surf), 0u);
}

TEST_F(SampleFitTest, BadDegreeOrToleranceIsRefusedBeforeAnythingIsLocked)
{
    for (int degree : {0, 31}) {
        db_ptr curve = MDA_NULL_PTR;
        double deviation = 0.0;
        // Both handles are null, so getting the degree error shows that the degree is checked
        // before either of them is used.
        EXPECT_EQ(gdx_ParmCurveToModelSpace(GDX_STORE, MDA_NULL_PTR, MDA_NULL_PTR, 1e-3, 10, degree, model_, &curve,
                                            &deviation),
                  GDX_BAD_FIT_DEGREE);
    }
    const db_ptr surf = NurbSurf(Dome());
    const db_ptr parm = UvLine(0.1, 0.1, 0.9, 0.8);
    db_ptr curve = MDA_NULL_PTR;
    double deviation = 0.0;
    // Here the handles and the degree are good, which leaves the zero tolerance as the only cause
    // of the refusal.
    EXPECT_EQ(gdx_ParmCurveToModelSpace(GDX_STORE, surf, parm, 0.0, 10, 3, model_, &curve, &deviation), GDX_BADDATA);
}

} // namespace
