// Tests of the spline and NURB interchange: the change-of-basis matrices against their
// closed forms, curve and surface round trips sampled against the landed evaluators,
// breakpoints, shared points, planar z and the refused rational input.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gcv.h"
#include "gdx_eval_private.h"
#include "gdx_surf_support.h"

namespace {

using namespace gdx_surf_test;
using gdx_curve_test::Dist;
using gdx_curve_test::LastCode;
using gdx_curve_test::LockCount;

// The running product is itself a binomial coefficient after each step, so every division comes
// out whole: Binom(4, 2) goes 1, 3, 6. With k = 0 the loop is skipped and the result is 1.
double Binom(int n, int k)
{
    double r = 1.0;
    for (int i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

// Holds the row pointers that gdx__BasisConvMatrix hands out through &rows and releases them when
// the scope ends, also when a failed ASSERT leaves the test early.
struct Matrix {
    double **rows = nullptr;
    ~Matrix() { gdx__FreeBasisMatrix(0, rows); }
};

// The size argument is the order, degree + 1, so 4 means cubic. Row j of the first matrix gives
// the power coefficient of t^j from the Bezier points: row 2 reads 3 P0 - 6 P1 + 3 P2. Row j of
// the second gives Bezier point j from the power coefficients: row 2 reads a0 + 2/3 a1 + 1/3 a2.
TEST(BasisConvMatrix, CubicRowsAreTheBinomialTables)
{
    Matrix m0, m1;
    ASSERT_EQ(gdx__BasisConvMatrix(GDX_BEZIER_TO_POWER, 4, &m0.rows), 0);
    ASSERT_EQ(gdx__BasisConvMatrix(GDX_POWER_TO_BEZIER, 4, &m1.rows), 0);
    const double k0[4][4] = {{1}, {-3, 3}, {3, -6, 3}, {-1, 3, -3, 1}};
    const double k1[4][4] = {{1}, {1, 1.0 / 3}, {1, 2.0 / 3, 1.0 / 3}, {1, 1, 1, 1}};
    // Both matrices are lower triangular, so only k <= j is compared and the entries above the
    // diagonal are not read.
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k <= j; ++k) {
            // The entries towards the power basis are small integers and must be exact; those of
            // the other kind contain thirds and get a rounding tolerance.
            EXPECT_EQ(m0.rows[j][k], k0[j][k]) << j << "," << k;
            EXPECT_NEAR(m1.rows[j][k], k1[j][k], 1e-15) << j << "," << k;
        }
}

// Checks every degree from 0 to 12 entry by entry and then multiplies the two kinds, so that an
// error shared with the closed forms would still show up as a product that is not the identity.
TEST(BasisConvMatrix, KindsAreInversesAndMatchTheClosedForms)
{
    for (int p = 0; p <= 12; ++p) {
        Matrix m0, m1;
        ASSERT_EQ(gdx__BasisConvMatrix(GDX_BEZIER_TO_POWER, p + 1, &m0.rows), 0);
        ASSERT_EQ(gdx__BasisConvMatrix(GDX_POWER_TO_BEZIER, p + 1, &m1.rows), 0);
        for (int j = 0; j <= p; ++j)
            for (int k = 0; k <= j; ++k) {
                const double sign = (j - k) % 2 ? -1.0 : 1.0;
                // For p = 3, j = 2, k = 1 this expects -1 * 3 * 2 = -6. The tolerance scales with
                // the entry because the entries grow quickly with the degree, up to 34650 at p =
                // 12.
                EXPECT_NEAR(m0.rows[j][k], sign * Binom(p, j) * Binom(j, k), 1e-9 * Binom(p, j) * Binom(j, k));
                EXPECT_NEAR(m1.rows[j][k], Binom(j, k) / Binom(p, k), 1e-12);
                double prod = 0.0; // (N M)[j][k]
                // Both factors are lower triangular, so only the terms with k <= i <= j contribute
                // to the product.
                for (int i = k; i <= j; ++i)
                    prod += m1.rows[j][i] * m0.rows[i][k];
                EXPECT_NEAR(prod, j == k ? 1.0 : 0.0, 1e-9) << "p " << p << " at " << j << "," << k;
            }
    }
}

TEST(BasisConvMatrix, RefusesKindsAndSizesOutOfRange)
{
    // The pointer starts out non-null so that the null check after the first refusal proves the
    // function cleared it.
    double **rows = reinterpret_cast<double **>(1);
    // Size 3 is accepted for the valid kinds in the test above, so this refusal can only come from
    // the kind.
    EXPECT_EQ(gdx__BasisConvMatrix(2, 3, &rows), GDX_BADDATA);
    EXPECT_EQ(rows, nullptr);
    EXPECT_EQ(gdx__BasisConvMatrix(0, 0, &rows), GDX_BADDATA);
    EXPECT_EQ(gdx__BasisConvMatrix(1, 32, &rows), GDX_BADDATA);
}

// Fixture for conversions in both directions. Results that come back as memory blocks go through
// Own and entities named by a handle go through Locked, so tests can return early on a failed
// ASSERT and leave the release to TearDown.
class Interchange : public SurfModel {
protected:
    // Evaluation failures are reported with EXPECT because ASSERT returns without a value and
    // cannot be used in a function that returns one.
    static Vec3 SplinePoint(const gdx_spline_curve *rec, double t)
    {
        double out[1][3];
        EXPECT_EQ(gdx__EvalSplineCurve(0, rec, t, 0, out), 0);
        return {out[0][0], out[0][1], out[0][2]};
    }
    static Vec3 NurbPoint(const gdx_nurb_curve *rec, double t)
    {
        double out[1][3];
        EXPECT_EQ(gdx__EvalNurbCurve(0, rec, t, 0, out), 0);
        return {out[0][0], out[0][1], out[0][2]};
    }
    // Locks the entity and returns its record, which stays usable until TearDown unlocks it. The
    // cast is unchecked, so R must be the record type that h really refers to.
    template <class R>
    R *Locked(db_ptr h)
    {
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &rec), 0);
        locked_.push_back(h);
        return static_cast<R *>(rec);
    }
    // Locks and blocks are released before the base class tears down, while what its setup created
    // still exists. The base call must stay last and must not be dropped.
    void TearDown() override
    {
        for (db_ptr h : locked_)
            mda_Unlock(0, h);
        for (void *r : owned_)
            mda_FreeMem(0, r);
        SurfModel::TearDown();
    }
    // Takes over a block returned by a converter and frees it in TearDown. Register each block
    // once, and do not pass a record obtained from Locked, which is unlocked instead of freed.
    template <class R>
    R *Own(void *rec)
    {
        owned_.push_back(rec);
        return static_cast<R *>(rec);
    }
    // A cubic spline of three segments over [1, 1.5, 3, 4] with generic coefficients whose
    // segments meet exactly.
    db_ptr ThreeSegmentSpline()
    {
        // The segment lengths 0.5, 1.5 and 1 differ, so a conversion that forgets to scale by the
        // segment length cannot pass.
        const std::vector<double> breaks = {1.0, 1.5, 3.0, 4.0};
        std::vector<std::vector<double>> coefs(3, std::vector<double>(12));
        // Carries the end point of one segment into the constant terms of the next, which is what
        // makes the segments meet.
        double start[3] = {0.5, -1.0, 2.0};
        for (int s = 0; s < 3; ++s) {
            const double h = breaks[s + 1] - breaks[s];
            for (int c = 0; c < 3; ++c) {
                // Each segment stores four ascending coefficients for x, then four for y, then
                // four for z, in the local parameter t - breaks[s].
                double *a = &coefs[s][4 * c];
                a[0] = start[c];
                // Only positions are matched, not slopes: at t = 1.5 the x slope jumps from 0.7 +
                // 0.25 + 0.15 = 1.1 to 0.4. The joints are therefore corners and keep their knots
                // in the NURB form.
                a[1] = 0.7 * (c + 1) - 0.3 * s;
                a[2] = 0.25 * (s + 1) * (c % 2 ? -1 : 1);
                a[3] = 0.1 * (2 - c) + 0.05 * s;
                // Horner evaluation at the segment end. For x in the first segment this gives 0.5
                // + 0.5 * (0.7 + 0.5 * (0.25 + 0.5 * 0.2)) = 0.9375, the start of the second.
                start[c] = a[0] + h * (a[1] + h * (a[2] + h * a[3]));
            }
        }
        return Spline(3, breaks, coefs);
    }
    // A bicubic by biquadratic spline surface of 2 x 3 patches: one global polynomial
    // S(u, v) = sum c_ij u^i v^j re-expanded about every patch corner, so that the
    // patches join exactly, plus ramps (u - 0.4)+ e and (v - r)+ g that turn every joint
    // into a corner (with ramps = false the patches join smoothly).
    db_ptr GlobalPolynomialSurf(bool ramps = true)
    {
        const std::vector<double> ub = {0.0, 0.4, 1.0}, vb = {-1.0, 0.0, 0.5, 2.0};
        auto global = [](int i, int j) {
            return Vec3{0.3 * (i + 1) - 0.1 * j, 0.2 * j - 0.05 * i * j, 0.15 * ((i + 2 * j) % 3) - 0.1};
        };
        // The Taylor coefficient of u^a v^b at the patch corner.
        auto coef = [=](int s, int t, int a, int b) {
            Vec3 r{0, 0, 0};
            for (int i = a; i <= 3; ++i)
                for (int j = b; j <= 2; ++j) {
                    // Binomial expansion of u^i v^j about the corner (ub[s], vb[t]). At a corner
                    // coordinate of 0 std::pow(0, 0) is 1, so only the term with i = a or j = b
                    // survives, as it should.
                    const double f = Binom(i, a) * Binom(j, b) * std::pow(ub[s], i - a) * std::pow(vb[t], j - b);
                    const Vec3 c = global(i, j);
                    r.x += f * c.x;
                    r.y += f * c.y;
                    r.z += f * c.z;
                }
            if (ramps) {
                const Vec3 e{0.1, 0.5, -0.3}, g{-0.2, 0.1, 0.4};
                // The ramp is zero at this corner, so it adds a slope in u and no constant.
                if (s >= 1 && a == 1 && b == 0) // (u - 0.4) e from the corner at u = 0.4
                    r = {r.x + e.x, r.y + e.y, r.z + e.z};
                for (int k = 1; k < 3; ++k) // (v - vb[k]) g from the corners at v >= vb[k]
                    if (t >= k && a == 0) {
                        // Away from its own joint a ramp also has a constant part: in the patch
                        // starting at v = 0.5, the ramp from v = 0 contributes 0.5 g to the
                        // constant and g to the slope.
                        const double d = b == 0 ? vb[t] - vb[k] : b == 1 ? 1.0 : 0.0;
                        r = {r.x + d * g.x, r.y + d * g.y, r.z + d * g.z};
                    }
            }
            return r;
        };
        return SplineSurf(3, 2, ub, vb, coef);
    }

    std::vector<db_ptr> locked_;
    std::vector<void *> owned_;
};

// With segment length 3 the x coefficients 1, 2, -0.5, 0.25 become 1, 6, -4.5, 6.75 on the unit
// interval, which gives the Bezier points 1, 3, 3.5, 9.25. The way back has to undo this scaling
// to recover the original coefficients.
TEST_F(Interchange, SingleCubicSegmentBecomesOneBezierPieceAndComesBack)
{
    const std::vector<std::vector<double>> coefs = {{1, 2, -0.5, 0.25, 0, 1, 1, -0.125, 3, 0, 0.5, 0.1}};
    const auto *spline = Locked<gdx_spline_curve>(Spline(3, {2.0, 5.0}, coefs));
    void *raw = nullptr;
    ASSERT_EQ(gdx__ParmSplToNurbCurve(0, model_, spline, 0.0, &raw), 0);
    const auto *nurb = Own<gdx_nurb_curve>(raw);
    ASSERT_EQ(nurb->num_of_ctrl_pts, 4);
    ASSERT_EQ(nurb->num_of_knots, 8);
    const double knots[8] = {2, 2, 2, 2, 5, 5, 5, 5};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(nurb->knots[i], knots[i]);
    EXPECT_EQ(nurb->bounds[0], 2.0);
    EXPECT_EQ(nurb->bounds[1], 5.0);
    EXPECT_EQ(nurb->type, GDX_NURB_GENERAL);
    EXPECT_EQ(nurb->rational, 0);
    for (int k = 0; k <= 20; ++k) {
        const double t = 2.0 + 3.0 * k / 20;
        EXPECT_LE(Dist(NurbPoint(nurb, t), SplinePoint(spline, t)), 1e-12) << t;
    }
    void *back_raw = nullptr;
    ASSERT_EQ(gdx__NurbToSplineCurve(0, model_, nurb, 1e-6, &back_raw), 0);
    const auto *back = Own<gdx_spline_curve>(back_raw);
    ASSERT_EQ(back->nsegs, 1);
    EXPECT_EQ(back->type, GDX_SPLINE_TYPE_CONVERTED);
    EXPECT_EQ(back->t[0], 2.0);
    EXPECT_EQ(back->t[1], 5.0);
    for (int k = 0; k < 12; ++k)
        EXPECT_NEAR(back->xyz_coefs[0][k], coefs[0][k], 1e-12) << k;
}

// With GDX_CONV_STORE the results are handles in the model rather than memory blocks, so the
// records are reached through Locked.
TEST_F(Interchange, StoredRoundTripKeepsThePointsAndTheSegments)
{
    const db_ptr spline = ThreeSegmentSpline();
    db_ptr nurb = MDA_NULL_PTR;
    ASSERT_EQ(gdx_ConvertSplineToNurbCurve(GDX_CONV_STORE, model_, spline, 0.0, &nurb), 0);
    ASSERT_NE(nurb, MDA_NULL_PTR);
    db_ptr back = MDA_NULL_PTR;
    ASSERT_EQ(gdx_ConvertNurbToSplineCurve(GDX_CONV_STORE, model_, nurb, 1e-6, &back), 0);
    const auto *a = Locked<gdx_spline_curve>(spline);
    const auto *n = Locked<gdx_nurb_curve>(nurb);
    const auto *b = Locked<gdx_spline_curve>(back);
    // Three cubic pieces share their end points: 3 * 3 + 1 = 10.
    EXPECT_EQ(n->num_of_ctrl_pts, 10);
    ASSERT_EQ(b->nsegs, 3);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(b->t[i], a->t[i]);
    for (int k = 0; k <= 200; ++k) {
        const double t = 1.0 + 3.0 * k / 200;
        const Vec3 ref = SplinePoint(a, t);
        EXPECT_LE(Dist(NurbPoint(n, t), ref), 1e-12) << t;
        EXPECT_LE(Dist(SplinePoint(b, t), ref), 1e-12) << t;
    }
    // Both results remember where they came from.
    db_ptr origin = MDA_NULL_PTR;
    // The second spline was made from the NURB curve, yet its origin is the first spline: the
    // origin is passed along the chain of conversions.
    ASSERT_EQ(mda_GetOrigPtr(0, back, &origin), 0);
    EXPECT_EQ(origin, spline);
}

// Two cubic pieces joined at a corner would need 2 * 3 + 1 = 7 points. Here the joint is smooth in
// every derivative, so its knot disappears completely and 4 points remain.
TEST_F(Interchange, SmoothJointsLoseTheirKnots)
{
    // The segments of one cubic polynomial are one Bezier piece.
    const std::vector<double> breaks = {0.0, 0.5, 2.0};
    const double g[3][4] = {{0, 1, -0.5, 0.25}, {1, 0, 2, -0.125}, {-1, 0.5, 0, 0.1}};
    std::vector<std::vector<double>> coefs(2, std::vector<double>(12));
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a <= 3; ++a) { // Taylor coefficients about breaks[s]
                // For x about 0.5 the constant term is 0.5 - 0.125 + 0.03125 = 0.40625, the value
                // of the polynomial there.
                double sum = 0.0;
                for (int i = a; i <= 3; ++i)
                    sum += Binom(i, a) * std::pow(breaks[s], i - a) * g[c][i];
                coefs[s][4 * c + a] = sum;
            }
    const auto *spline = Locked<gdx_spline_curve>(Spline(3, breaks, coefs));
    void *raw = nullptr;
    ASSERT_EQ(gdx__ParmSplToNurbCurve(0, model_, spline, 0.0, &raw), 0);
    const auto *nurb = Own<gdx_nurb_curve>(raw);
    EXPECT_EQ(nurb->num_of_ctrl_pts, 4);
    for (int k = 0; k <= 40; ++k)
        EXPECT_LE(Dist(NurbPoint(nurb, 0.05 * k), SplinePoint(spline, 0.05 * k)), 1e-12);
    // The same for a surface of smoothly joined patches.
    const auto *surf = Locked<gdx_spline_surf>(GlobalPolynomialSurf(false));
    // raw can be reused because Own has already recorded the curve block. Without ramps the 2 x 3
    // patches are a single polynomial, so the 7 x 7 net shrinks to 4 x 3.
    ASSERT_EQ(gdx__ConvertSplineToNurbSurf(0, model_, surf, 0.0, &raw), 0);
    const auto *net = Own<gdx_nurb_surf>(raw);
    EXPECT_EQ(net->num_of_u_ctrl_pts, 4);
    EXPECT_EQ(net->num_of_v_ctrl_pts, 3);
}

// The joined curve has one control point for both ends, placed halfway: y = (0 + 0.2) / 2 = 0.1.
// The gap is closed although the tolerance passed is 0.
TEST_F(Interchange, SegmentsWithAGapShareTheMidPoint)
{
    // Two linear segments: the first ends at (1, 0, 0), the second starts at (1, 0.2, 0).
    const std::vector<std::vector<double>> coefs = {{0, 1, 0, 0, 0, 0}, {1, 0.5, 0.2, 0.8, 0, 0}};
    const auto *spline = Locked<gdx_spline_curve>(Spline(1, {0.0, 1.0, 2.0}, coefs));
    void *raw = nullptr;
    ASSERT_EQ(gdx__ParmSplToNurbCurve(0, model_, spline, 0.0, &raw), 0);
    const auto *nurb = Own<gdx_nurb_curve>(raw);
    ASSERT_EQ(nurb->num_of_ctrl_pts, 3);
    EXPECT_DOUBLE_EQ(nurb->ctrl_pts[4 + 0], 1.0);
    EXPECT_DOUBLE_EQ(nurb->ctrl_pts[4 + 1], 0.1);
}

// A cubic splits into polynomial pieces where a knot has multiplicity 3. The knot at 2 already has
// it, while the knot at 1 needs two more insertions, which would take the vector from 12 to 14
// knots; the last check makes sure this does not happen in the source record.
TEST_F(Interchange, NurbKnotsBecomeBreakpointsAfterRaisingTheirMultiplicity)
{
    // A cubic with a simple knot at 1 and a triple knot at 2 over [0, 3].
    std::vector<Hom> pts;
    for (int i = 0; i < 8; ++i)
        pts.push_back({std::cos(0.6 * i) + i, std::sin(0.9 * i), 0.1 * i * i, 1});
    const db_ptr h = Nurb(3, {0, 0, 0, 0, 1, 2, 2, 2, 3, 3, 3, 3}, pts, false);
    const auto *nurb = Locked<gdx_nurb_curve>(h);
    void *raw = nullptr;
    ASSERT_EQ(gdx__NurbToSplineCurve(0, model_, nurb, 1e-6, &raw), 0);
    const auto *spline = Own<gdx_spline_curve>(raw);
    ASSERT_EQ(spline->nsegs, 3);
    const double breaks[4] = {0, 1, 2, 3};
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(spline->t[i], breaks[i]);
    for (int k = 0; k <= 300; ++k) {
        const double t = 3.0 * k / 300;
        EXPECT_LE(Dist(SplinePoint(spline, t), NurbPoint(nurb, t)), 1e-12) << t;
    }
    // The source is untouched.
    EXPECT_EQ(nurb->num_of_knots, 12);
}

TEST_F(Interchange, CurveInThePlaneZEqualsFourGetsConstantZ)
{
    std::vector<Hom> pts = {{0, 0, 4, 1}, {1, 2, 4, 1}, {3, -1, 4, 1}, {4, 0.5, 4, 1}};
    const db_ptr h = Nurb(2, {0, 0, 0, 0.5, 1, 1, 1}, pts, false);
    // The record is taken as non-const because the test marks it as planar, with its normal along
    // z, directly in the locked memory.
    auto *nurb = Locked<gdx_nurb_curve>(h);
    nurb->planar = 1;
    nurb->plane_normal[2] = 1.0;
    void *raw = nullptr;
    ASSERT_EQ(gdx__NurbToSplineCurve(0, model_, nurb, 1e-6, &raw), 0);
    const auto *spline = Own<gdx_spline_curve>(raw);
    ASSERT_EQ(spline->nsegs, 2);
    for (int s = 0; s < 2; ++s) {
        // With degree 2 each coordinate has three coefficients, so z occupies 6 to 8. The
        // comparison is exact: z must be the constant 4 with no rounding residue in the higher
        // terms.
        EXPECT_EQ(spline->xyz_coefs[s][6], 4.0);
        EXPECT_EQ(spline->xyz_coefs[s][7], 0.0);
        EXPECT_EQ(spline->xyz_coefs[s][8], 0.0);
    }
}

// Each refusal has its own code: true weights, decreasing breakpoints, and an entity of the wrong
// type. The result pointer must stay null and no lock may be left behind on the error paths.
TEST_F(Interchange, RefusesWeightsAndInconsistentSplines)
{
    // The points are homogeneous, so {2, 2, 0, 2} is the place (1, 1, 0) with weight 2.
    const db_ptr rational = Nurb(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {2, 2, 0, 2}, {2, 0, 0, 1}}, true);
    void *raw = nullptr;
    EXPECT_EQ(gdx_ConvertNurbToSplineCurve(0, model_, rational, 1e-6, &raw), GDX_NORAT);
    EXPECT_EQ(raw, nullptr);
    const db_ptr backwards = Spline(1, {0.0, 2.0, 1.0}, {{0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}});
    EXPECT_EQ(gdx_ConvertSplineToNurbCurve(0, model_, backwards, 0.0, &raw), GDX_BADDATA);
    EXPECT_EQ(gdx_ConvertSplineToNurbCurve(0, model_, rational, 0.0, &raw), GDX_ENTITYNOTCURVE);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(LockCount(rational), 0u);
    EXPECT_EQ(LockCount(backwards), 0u);
}

// The bounds 0.6 and 2.4 cut the first and last knot spans, leaving three segments split at 1 and
// 2. The result is reparametrised by t = 0.6 + 1.8 s, so unlike the full-range conversions it does
// not keep the knot values.
TEST_F(Interchange, ActivePieceOfANurbCurveBecomesASplineOverTheUnitInterval)
{
    std::vector<Hom> pts;
    for (int i = 0; i < 6; ++i)
        pts.push_back({0.5 * i * i, std::cos(i), 0.2 * i, 1});
    const double bounds[2] = {0.6, 2.4};
    const auto *nurb = Locked<gdx_nurb_curve>(Nurb(3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, pts, false, false, bounds));
    void *raw = nullptr;
    ASSERT_EQ(gdx__NurbToSplineCurve(0, model_, nurb, 1e-6, &raw), 0);
    const auto *spline = Own<gdx_spline_curve>(raw);
    ASSERT_EQ(spline->nsegs, 3);
    EXPECT_EQ(spline->t[0], 0.0);
    EXPECT_EQ(spline->t[3], 1.0);
    for (int k = 0; k <= 100; ++k) {
        const double s = k / 100.0;
        EXPECT_LE(Dist(SplinePoint(spline, s), NurbPoint(nurb, 0.6 + 1.8 * s)), 1e-12) << s;
    }
}

// The ramps make every joint a corner, so no knot may be removed and the counts are patches times
// degree plus one in each direction.
TEST_F(Interchange, SurfaceRoundTripKeepsThePointsAndThePatches)
{
    const db_ptr h = GlobalPolynomialSurf();
    const auto *spline = Locked<gdx_spline_surf>(h);
    void *raw = nullptr;
    ASSERT_EQ(gdx__ConvertSplineToNurbSurf(0, model_, spline, 0.0, &raw), 0);
    const auto *nurb = Own<gdx_nurb_surf>(raw);
    EXPECT_EQ(nurb->num_of_u_ctrl_pts, 2 * 3 + 1);
    EXPECT_EQ(nurb->num_of_v_ctrl_pts, 3 * 2 + 1);
    // A row of the net holds four doubles per point, also for a surface without weights.
    EXPECT_EQ(nurb->u_coords, 4 * 7);
    void *back_raw = nullptr;
    ASSERT_EQ(gdx__ConvertNurbToSplineSurf(0, model_, nurb, 1e-6, &back_raw), 0);
    const auto *back = Own<gdx_spline_surf>(back_raw);
    ASSERT_EQ(back->nusegs, 2);
    ASSERT_EQ(back->nvsegs, 3);
    EXPECT_EQ(back->type, GDX_SPLINE_TYPE_CONVERTED);
    // The samples at a = 4 and b = 5 fall on the joints u = 0.4 and v = 0.5, so the patch
    // boundaries are tested as well.
    for (int a = 0; a <= 10; ++a)
        for (int b = 0; b <= 10; ++b) {
            const double u = a / 10.0, v = -1.0 + 3.0 * b / 10;
            double ps[3], pn[3], pb[3];
            ASSERT_EQ(gdx__SplineSurfPoint(0, spline, u, v, ps), 0);
            ASSERT_EQ(gdx__NurbSurfPoint(0, nurb, u, v, pn), 0);
            ASSERT_EQ(gdx__SplineSurfPoint(0, back, u, v, pb), 0);
            EXPECT_LE(mth_Distance(3, ps, pn), 1e-12) << u << "," << v;
            EXPECT_LE(mth_Distance(3, ps, pb), 1e-12) << u << "," << v;
        }
}

// The simple u knot at 0.25 must be raised to multiplicity 2 before the patches can be read off;
// the v knot at 0.5 already has the full multiplicity for degree 1.
TEST_F(Interchange, NurbSurfaceKnotsBecomePatchBoundaries)
{
    NurbDesc d;
    d.p = 2;
    d.q = 1;
    d.U = {0, 0, 0, 0.25, 1, 1, 1};
    d.V = {0, 0, 0.5, 1, 1};
    d.nu = 4;
    d.nv = 3;
    // The points are listed row by row with i along u running fastest, and their number must match
    // the knots: 7 - 2 - 1 = 4 by 5 - 1 - 1 = 3.
    for (int j = 0; j < d.nv; ++j)
        for (int i = 0; i < d.nu; ++i)
            d.pts.push_back({1.0 * i, 1.0 * j + 0.1 * i, std::sin(i + 2.0 * j), 1});
    const auto *nurb = Locked<gdx_nurb_surf>(NurbSurf(d));
    void *raw = nullptr;
    ASSERT_EQ(gdx__ConvertNurbToSplineSurf(0, model_, nurb, 1e-6, &raw), 0);
    const auto *spline = Own<gdx_spline_surf>(raw);
    ASSERT_EQ(spline->nusegs, 2);
    ASSERT_EQ(spline->nvsegs, 2);
    EXPECT_EQ(spline->ubrkpt[1], 0.25);
    EXPECT_EQ(spline->vbrkpt[1], 0.5);
    for (int a = 0; a <= 12; ++a)
        for (int b = 0; b <= 12; ++b) {
            const double u = a / 12.0, v = b / 12.0;
            // The reference is computed from the descriptor rather than from the converted record.
            // The lambda wraps the evaluator's output array as a Vec3 so that both points can go
            // to Dist.
            EXPECT_LE(Dist(RefPoint(d, u, v), [&] {
                          double p[3];
                          EXPECT_EQ(gdx__SplineSurfPoint(0, spline, u, v, p), 0);
                          return Vec3{p[0], p[1], p[2]};
                      }()),
                      1e-12);
        }
    // Raising the knot at 0.25 in place would have left eight.
    EXPECT_EQ(nurb->num_of_u_knots, 7); // the source keeps its knots
}

} // namespace
