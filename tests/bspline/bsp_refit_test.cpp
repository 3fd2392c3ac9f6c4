// Tests of NURB-to-NURB curve conversion and the refit loop: copies and exact elevation,
// refits measured against the source curve by independent dense sampling and point
// distance (and against the circle's closed form), the family refit, the refit sample
// parameters and the reparametrisation by control polygon.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bsp.h"
#include "bsp_model_support.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"

namespace {

using bsp_test::CurvePoint;
using bsp_test::Distance;
using bsp_test::Knots;
using bsp_test::MakeCurve;
using P3 = std::array<double, 3>;

// Adds nothing to its base; the tests use the open model it provides for the records they make and
// store.
class Refit : public bsp_test::ModelTest {};

// Reads one field of the global tolerance record by value, so a test can keep the figure from
// before a call and compare it afterwards.
double Tol(double gdx_TolRecord::*field) { return gdx_Tolerances->*field; }

// ---- independent distance measurement ----

// A curve densely sampled over its knot range by the reference de Boor evaluator.
struct Sampled {
    // Borrowed, so the record must outlive the samples. The arrays t and pts run in parallel with
    // t ascending, and the search for the nearest point relies on that.
    const gdx_nurb_curve *c;
    std::vector<double> t;
    std::vector<P3> pts;
};

Sampled Sample(const gdx_nurb_curve *c, int m)
{
    Sampled s{c, {}, {}};
    // The range is that of the knots, not of the bounds. A curve whose bounds lie inside its knots
    // has to be cut to them first, or the parts outside would be measured too.
    const double lo = c->knots[0], hi = c->knots[c->num_of_knots - 1];
    for (int i = 0; i < m; ++i) {
        // The last parameter is taken as hi itself, so that rounding cannot move it off the end or
        // past it.
        const double t = i == m - 1 ? hi : lo + (hi - lo) * i / (m - 1);
        s.t.push_back(t);
        s.pts.push_back(CurvePoint(c, t));
    }
    return s;
}

// The distance of q from the sampled curve: the nearest sample, then a golden-section
// search over its two neighbouring intervals.
double DistanceTo(const Sampled &s, const P3 &q)
{
    // The samples must not be empty: the index arithmetic below needs at least one.
    std::size_t best = 0;
    double bd = HUGE_VAL;
    for (std::size_t i = 0; i < s.pts.size(); ++i) {
        const double dd = Distance(s.pts[i], q);
        if (dd < bd) {
            bd = dd;
            best = i;
        }
    }
    // The bracket is the sample before and the one after the nearest. At either end of the curve
    // it shrinks to the one interval there is.
    double lo = s.t[best > 0 ? best - 1 : 0], hi = s.t[std::min(best + 1, s.t.size() - 1)];
    // The golden ratio's inverse, about 0.618. Each step keeps that share of the bracket, so 60
    // steps narrow it by a factor of about 3e-13.
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    auto f = [&](double t) { return Distance(CurvePoint(s.c, t), q); };
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = f(x1), f2 = f(x2);
    for (int it = 0; it < 60; ++it) {
        // With f1 below f2 the minimum is sought in [lo, x2]. Since g * g = 1 - g, the old x1
        // falls where the new x2 belongs, so each step evaluates just one new point; the other
        // branch is the mirror image.
        if (f1 < f2) {
            hi = x2;
            x2 = x1;
            f2 = f1;
            x1 = hi - g * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1;
            x1 = x2;
            f1 = f2;
            x2 = lo + g * (hi - lo);
            f2 = f(x2);
        }
    }
    // The nearest sample stays a candidate in case the distance has more than one minimum in the
    // bracket. All three candidates are distances to points on the curve, so up to rounding the
    // result can exceed the true distance but not fall below it.
    return std::min({bd, f1, f2});
}

// The largest distance of either curve's samples (m each, over its own knot range) from
// the other curve.
double TwoSidedGap(const gdx_nurb_curve *a, const gdx_nurb_curve *b, int m = 600)
{
    // One direction alone is not enough: if a covered only half of b, each point of a would still
    // lie on b. The curve measured against gets three times the samples, 1800 for the default 600,
    // for a good starting point.
    const Sampled sa = Sample(a, m), sb = Sample(b, 3 * m);
    double worst = 0.0;
    for (const P3 &q : sa.pts)
        worst = std::max(worst, DistanceTo(sb, q));
    const Sampled sb2 = Sample(b, m), sa2 = Sample(a, 3 * m);
    for (const P3 &q : sb2.pts)
        worst = std::max(worst, DistanceTo(sa2, q));
    return worst;
}

// ---- fixtures ----

// The full circle of radius 2 about the origin in z = 0: nine points of a rational
// quadratic with double interior knots.
gdx_nurb_curve *Circle(int model)
{
    // The weight h = cos 45 degrees at the corner points makes each quarter an exact arc. In the
    // middle of the first one x = y = (0.5 + h) / (0.5 + 0.5 h) = 1.41421, which is at radius 2.
    const double r = 2.0, h = std::sqrt(0.5);
    std::vector<P3> pts = {{r, 0, 0}, {r, r, 0}, {0, r, 0}, {-r, r, 0}, {-r, 0, 0},
                           {-r, -r, 0}, {0, -r, 0}, {r, -r, 0}, {r, 0, 0}};
    std::vector<double> w = {1, h, 1, h, 1, h, 1, h, 1};
    // Nine points and degree 2 need twelve knots. Each quarter takes one unit, so the parameter
    // runs from 0 to 4 and the curve ends where it started.
    return MakeCurve(2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4}, pts, w, true, model);
}

// A quintic space curve with a corner at t = 1 (a knot of multiplicity 5).
gdx_nurb_curve *KinkedQuintic(int model)
{
    // The knot 1 repeated five times makes the curve pass through the eighth point, (6.5, 2, 2).
    // The polygon arrives there along (0.5, -2, 1) and leaves along (-1.5, -2, 1), hence the
    // corner.
    std::vector<P3> pts = {{0, 0, 0},   {1, 2, 0.5}, {2, 3, 1},    {3, 2, 0},  {4, 1, -1},
                           {5, 2, 0},   {6, 4, 1},   {6.5, 2, 2},  {5, 0, 3},  {4, -1, 2},
                           {3, -3, 1},  {2, -2, 0},  {1, -4, 0.5}, {0, -2, 1}};
    return MakeCurve(5, {0, 0, 0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1, 1, 1.4, 2, 2, 2, 2, 2, 2}, pts, {}, false, model);
}

// A smooth cubic space curve of five spans.
gdx_nurb_curve *SmoothCubic(int model)
{
    std::vector<P3> pts = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 3, 2}, {4, 0, 1}, {5, 2, -1}, {6, 0, 0}, {7, 1, 1}};
    // Simple interior knots keep a cubic twice continuously differentiable, so a conversion finds
    // no place at which to break it.
    return MakeCurve(3, {0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5}, pts, {}, false, model);
}

// The distinct knot values and their multiplicities.
std::vector<std::pair<double, int>> Runs(const gdx_nurb_curve *c)
{
    std::vector<std::pair<double, int>> runs;
    // Exact comparison is enough when repeated knots hold the same value; knots that differ by
    // rounding would be counted as separate runs.
    for (int i = 0; i < c->num_of_knots; ++i)
        if (!runs.empty() && runs.back().first == c->knots[i])
            ++runs.back().second;
        else
            runs.push_back({c->knots[i], 1});
    return runs;
}

// The record a conversion handed back (stored or not), locked for reading while the
// object lives; a stored one is deleted afterwards.
class Result {
public:
    // The flags must be those given to the conversion, since they decide what out points at: a
    // database handle with GDX_STORE, otherwise a record pointer.
    Result(int flags, void *out) : stored_((flags & GDX_STORE) != 0)
    {
        if (stored_) {
            handle_ = *static_cast<db_ptr *>(out);
            EXPECT_NE(handle_, MDA_NULL_PTR);
            // Without a handle nothing is locked and rec_ stays null, which the tests check before
            // they use the record.
            if (handle_ != MDA_NULL_PTR) {
                EXPECT_EQ(mda_Lock(0, handle_, reinterpret_cast<void **>(&rec_)), 0);
            }
        } else {
            rec_ = *static_cast<gdx_nurb_curve **>(out);
        }
    }
    ~Result()
    {
        // The lock is released before the entity is deleted. A record that was not stored belongs
        // to this object and is freed, so the pointer from get() ends with it.
        if (stored_ && handle_ != MDA_NULL_PTR) {
            mda_Unlock(0, handle_);
            mda_DeleteEntity(0, handle_);
        } else if (!stored_ && rec_ != nullptr) {
            mda_FreeMem(0, rec_);
        }
    }
    const gdx_nurb_curve *get() const { return rec_; }

private:
    bool stored_;
    db_ptr handle_ = MDA_NULL_PTR;
    gdx_nurb_curve *rec_ = nullptr;
};

// ---- conversion: copy and elevation ----

TEST_F(Refit, SameOrHigherDegreeCopiesOrElevatesExactly)
{
    gdx_nurb_curve *cubic = SmoothCubic(model_);
    gdx_nurb_curve *circle = Circle(model_);
    gdx_nurb_curve *inner = SmoothCubic(model_);
    // Both bounds lie inside spans, not on knots, so the result cannot take over the knot vector
    // as it is: it has to begin at 0.5 and end at 3.25.
    inner->bounds[0] = 0.5;
    inner->bounds[1] = 3.25;
    struct Case {
        const char *name;
        const gdx_nurb_curve *curve;
        int flags;
        int degree;
    } cases[] = {
        {"same degree", cubic, 0, 3},
        {"same degree, stored", cubic, GDX_STORE, 3},
        {"bounds inside the knots", inner, 0, 3},
        {"cubic to quintic", cubic, 0, 5},
        {"bounds inside, elevated", inner, GDX_STORE, 4},
        {"rational kept", circle, GDX_KEEP_RATIONAL, 2},
        {"rational kept, elevated", circle, GDX_KEEP_RATIONAL, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        void *out = nullptr;
        db_ptr handle = MDA_NULL_PTR;
        // The conversion writes either a handle or a record pointer through the same untyped
        // argument, so the slot must be the variable that matches the flags.
        void *slot = (c.flags & GDX_STORE) ? static_cast<void *>(&handle) : static_cast<void *>(&out);
        // The iteration limit is not read on these paths.
        ASSERT_EQ(gdx__ConvertNurbToNurbCurve(c.flags, model_, c.curve, 1e-3, 0, c.degree, slot), 0);
        Result r(c.flags, slot);
        const gdx_nurb_curve *res = r.get();
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->degree, c.degree);
        EXPECT_EQ(res->rational, c.curve->rational);
        const double b0 = c.curve->bounds[0], b1 = c.curve->bounds[1];
        EXPECT_EQ(res->knots[0], b0);
        EXPECT_EQ(res->knots[res->num_of_knots - 1], b1);
        // The whole record can only be compared when nothing was cut or elevated; the other cases
        // are judged by their points.
        if (c.degree == c.curve->degree && b0 == c.curve->knots[0] && b1 == c.curve->knots[c.curve->num_of_knots - 1]) {
            EXPECT_TRUE(bsp_test::SameCurveRecord(res, c.curve));
        }
        for (int i = 0; i <= 400; ++i) {
            // Both curves are evaluated at the same t, so this checks that the parametrisation is
            // kept, not merely the shape.
            const double t = b0 + (b1 - b0) * i / 400.0;
            EXPECT_LT(Distance(CurvePoint(res, t), CurvePoint(c.curve, t)), 1e-12) << "t = " << t;
        }
        if (c.degree > c.curve->degree && c.curve == cubic) {
            // Every distinct knot gains degree - 3 occurrences.
            const auto before = Runs(c.curve), after = Runs(res);
            ASSERT_EQ(before.size(), after.size());
            for (std::size_t i = 0; i < before.size(); ++i) {
                EXPECT_EQ(after[i].first, before[i].first);
                // From degree 3 to 5 the end knots go from four to six occurrences and the
                // interior ones from one to three, which leaves the smoothness at each knot as it
                // was.
                EXPECT_EQ(after[i].second, before[i].second + c.degree - 3);
            }
        }
    }
    EXPECT_EQ(mpm_PendingCount(), 0);
    mda_FreeMem(0, cubic);
    mda_FreeMem(0, circle);
    mda_FreeMem(0, inner);
}

TEST_F(Refit, RefusedRequests)
{
    gdx_nurb_curve *circle = Circle(model_);
    gdx_nurb_curve *quintic = KinkedQuintic(model_);
    // The rows reach different refusals: weights that cannot be kept when the degree drops, an
    // iteration limit that is used up, and degrees outside the accepted range.
    struct Case {
        const char *name;
        const gdx_nurb_curve *curve;
        int flags;
        int degree;
        int limit;
        double tol;
        mpm_MsgCode code;
    } cases[] = {
        {"rational lowered with its weights kept", circle, GDX_KEEP_RATIONAL, 1, 10, 1e-3, GDX_NORAT},
        {"iteration limit 0", quintic, 0, 3, 0, 1e-3, GDX_NOCONVERGE},
        {"stored, iteration limit 0", quintic, GDX_STORE, 3, 0, 1e-3, GDX_NOCONVERGE},
        {"tolerance out of reach", circle, 0, 2, 3, 1e-12, GDX_NOCONVERGE},
        {"degree above 30", quintic, 0, 31, 10, 1e-3, GDX_MAXDEGEXCEEDED},
        {"degree 0", quintic, 0, 0, 10, 1e-3, GDX_BADDATA},
    };
    const double pnt_tol = Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Neither start value is null, so the null found after a refusal must have been written by
        // the call. The values serve only for that comparison.
        db_ptr handle = 77;
        void *rec = reinterpret_cast<void *>(&handle);
        void *slot = (c.flags & GDX_STORE) ? static_cast<void *>(&handle) : static_cast<void *>(&rec);
        mpm_DiscardPending(0);
        EXPECT_EQ(gdx__ConvertNurbToNurbCurve(c.flags, model_, c.curve, c.tol, c.limit, c.degree, slot), c.code);
        EXPECT_EQ(mpm_LastCode(), c.code); // issued
        if (c.flags & GDX_STORE)
            EXPECT_EQ(handle, MDA_NULL_PTR);
        else
            EXPECT_EQ(rec, nullptr);
        // The lowered tolerance is back, to the bit.
        EXPECT_EQ(std::memcmp(&gdx_Tolerances->MODEL_SPACE_PNT_TOL, &pnt_tol, sizeof pnt_tol), 0);
    }
    mpm_DiscardPending(0);
    mda_FreeMem(0, circle);
    mda_FreeMem(0, quintic);
}

// ---- conversion: refit ----

TEST_F(Refit, RefitStaysWithinTolOfTheSource)
{
    gdx_nurb_curve *circle = Circle(model_);
    gdx_nurb_curve *quintic = KinkedQuintic(model_);
    gdx_nurb_curve *cubic = SmoothCubic(model_);
    gdx_nurb_curve *inner = KinkedQuintic(model_);
    // The corner at t = 1 stays inside the bounds, so this row has both a cut source and a break.
    inner->bounds[0] = 0.2;
    inner->bounds[1] = 1.7;
    // Without GDX_KEEP_RATIONAL the circle is refitted even at its own degree, because its weights
    // have to go. With the flag a non-rational curve is still lowered, while the rational one is
    // refused in the test above.
    struct Case {
        const char *name;
        const gdx_nurb_curve *curve;
        int flags;
        int degree;
        double tol;
    } cases[] = {
        {"rational circle, own degree, no weights kept", circle, 0, 2, 1e-3},
        {"rational circle to a cubic", circle, GDX_STORE, 3, 1e-4},
        {"quintic with a corner to a cubic", quintic, 0, 3, 1e-4},
        {"quintic with a corner to a quadratic", quintic, 0, 2, 1e-3},
        {"quintic, bounds inside, to a cubic", inner, 0, 3, 1e-4},
        {"cubic to a quadratic", cubic, GDX_STORE, 2, 1e-4},
        {"cubic to a line, stored (the refit, not the polyline)", cubic, GDX_STORE, 1, 1e-2},
        {"non-rational lowered with flag 8", quintic, GDX_KEEP_RATIONAL, 4, 1e-5},
    };
    const double pnt_tol = Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        void *out = nullptr;
        db_ptr handle = MDA_NULL_PTR;
        void *slot = (c.flags & GDX_STORE) ? static_cast<void *>(&handle) : static_cast<void *>(&out);
        ASSERT_EQ(gdx__ConvertNurbToNurbCurve(c.flags, model_, c.curve, c.tol, 30, c.degree, slot), 0);
        EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, pnt_tol);
        Result r(c.flags, slot);
        const gdx_nurb_curve *res = r.get();
        ASSERT_NE(res, nullptr);
        EXPECT_EQ(res->degree, c.degree);
        EXPECT_EQ(res->rational, 0);
        // A non-rational record also stores four numbers per point, and the fourth must be exactly
        // 1.
        for (int i = 0; i < res->num_of_ctrl_pts; ++i)
            EXPECT_EQ(res->ctrl_pts[4 * i + 3], 1.0);
        // The source over its bounds, and the result, each within tol of the other.
        gdx_nurb_curve *src = nullptr;
        // The samples run over the whole knot range, so the source is first cut to its bounds.
        // Otherwise the stretches of the inner quintic before 0.2 and after 1.7 would count as a
        // gap.
        ASSERT_EQ(gdx_ExtractNurbSubCurve(0, model_, c.curve, c.curve->bounds[0], c.curve->bounds[1], 1e-9, &src), 0);
        EXPECT_LE(TwoSidedGap(src, res), c.tol);
        // The ends are kept exactly.
        EXPECT_LT(Distance(CurvePoint(res, res->knots[0]), CurvePoint(src, src->knots[0])), 1e-9);
        EXPECT_LT(Distance(CurvePoint(res, res->knots[res->num_of_knots - 1]),
                           CurvePoint(src, src->knots[src->num_of_knots - 1])),
                  1e-9);
        mda_FreeMem(0, src);
        if (c.curve == circle) {
            // The closed form: every point of the result at the radius, in the plane.
            for (int i = 0; i <= 4000; ++i) {
                const double t = res->knots[0] + (res->knots[res->num_of_knots - 1] - res->knots[0]) * i / 4000.0;
                const P3 q = CurvePoint(res, t);
                // The error against radius 2 needs no sampled source, so it is independent of the
                // distance search above. The hypotenuse covers x and y only, and z is checked by
                // itself.
                EXPECT_LE(std::fabs(std::hypot(q[0], q[1]) - 2.0), c.tol) << "t = " << t;
                EXPECT_LE(std::fabs(q[2]), 1e-12);
            }
            EXPECT_EQ(res->closed, 1);
            EXPECT_EQ(res->xy_planar, 1);
        }
        // These two keep the source's parameter range, 0 to 4 for the circle and 0 to 5 for the
        // cubic, unlike the quintic below.
        if (c.curve == circle || c.curve == cubic) {
            // No breaks: one piece, over the source's knot range.
            EXPECT_EQ(res->knots[0], c.curve->knots[0]);
            EXPECT_EQ(res->knots[res->num_of_knots - 1], c.curve->knots[c.curve->num_of_knots - 1]);
        }
        // The source runs from 0 to 2 but the joined result from 0 to 1, so the corner cannot be
        // looked up at t = 1 and is searched for among the result's knots.
        if (c.curve == quintic) {
            // The corner is a joint of the pieces: one of the result's knots carries it
            // exactly.
            const P3 corner = CurvePoint(quintic, 1.0);
            bool found = false;
            // A knot repeated as often as the degree puts the curve through a control point and
            // allows a corner there. The end knots pass the multiplicity test too, but their
            // points are far from the corner.
            for (const auto &run : Runs(res))
                found = found || (run.second >= c.degree && Distance(CurvePoint(res, run.first), corner) < 1e-9);
            EXPECT_TRUE(found);
            EXPECT_EQ(res->knots[0], 0.0);
            EXPECT_EQ(res->knots[res->num_of_knots - 1], 1.0);
        }
    }
    EXPECT_EQ(mpm_PendingCount(), 0);
    mda_FreeMem(0, circle);
    mda_FreeMem(0, quintic);
    mda_FreeMem(0, cubic);
    mda_FreeMem(0, inner);
}

// A span of no length between two breaks, whose points coincide, is dropped before the
// refit; the rest of the curve is fitted as usual.
TEST_F(Refit, DegenerateSpanIsRemovedBeforeTheRefit)
{
    std::vector<P3> pts = {{0, 0, 0}, {1, 2, 0}, {2, 2, 1},  {2.5, 1, 1}, {3, 0, 1}, {3, 0, 1},
                           {3, 0, 1}, {3, 0, 1}, {4, -2, 0}, {5, -1, 2},  {6, 0, 0}};
    // The span [1, e] is only 1e-12 long, and the four points that control it are all (3, 0, 1).
    // It holds no shape, yet its two triple knots look like two breaks.
    const double e = 1 + 1e-12;
    gdx_nurb_curve *c = MakeCurve(3, {0, 0, 0, 0, 0.5, 1, 1, 1, e, e, e, 2, 2, 2, 2}, pts, {}, false, model_);
    gdx_nurb_curve *out = nullptr;
    ASSERT_EQ(gdx__ConvertNurbToNurbCurve(0, model_, c, 1e-4, 30, 2, &out), 0);
    EXPECT_EQ(out->degree, 2);
    EXPECT_LE(TwoSidedGap(c, out), 1e-4);
    mda_FreeMem(0, out);
    mda_FreeMem(0, c);
}

// ---- the family refit ----

TEST_F(Refit, FamilyRefitGivesKnotsThatFitTheCurve)
{
    gdx_nurb_curve *cubic = SmoothCubic(model_);
    gdx_nurb_curve *quintic = KinkedQuintic(model_);
    struct Case {
        const char *name;
        const gdx_nurb_curve *curve;
        int degree;
        double tol;
    } cases[] = {
        {"cubic to a quadratic", cubic, 2, 1e-4},
        {"cubic to a cubic", cubic, 3, 1e-6},
        {"quintic to a cubic", quintic, 3, 1e-3},
        {"cubic to degree 6 (no points while too few samples)", cubic, 6, 1e-5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int d = c.degree;
        const double a = c.curve->knots[0], b = c.curve->knots[c.curve->num_of_knots - 1];
        // N counts the control points and is updated by the refit. It starts at d + 1 with a knot
        // vector that has no interior knots, the single polynomial over [a, b].
        int N = d + 1;
        // Z and U are handed over by address and may come back as other blocks: Z has to grow
        // beyond these 2d + 2 knots. They are therefore heap arrays, and the pointers left at the
        // end are the ones to free.
        double *Z = static_cast<double *>(std::malloc(sizeof(double) * (2 * d + 2)));
        for (int i = 0; i <= d; ++i) {
            Z[i] = a;
            Z[d + 1 + i] = b;
        }
        double *U = nullptr;
        // On entry the number of uniform samples wanted, on return the number made, which can be
        // larger because short stretches get extra ones.
        int n = 12;
        ASSERT_EQ(gdx__RefitSampleParms(0, c.curve->knots, c.curve->num_of_knots, a, b, &U, &n), 0);
        ASSERT_EQ(gdx__RefitNurbCurveDegree(0, model_, c.curve, &U, &n, &Z, d, &N, c.tol, 40), 0);
        // None of these curves is a single polynomial of the wanted degree within the tolerance,
        // so at least one interior knot must have been added.
        EXPECT_GT(N, d + 1);
        // A clamped knot vector over the curve's range.
        for (int i = 0; i <= d; ++i) {
            // The vector holds N + d + 1 knots, so the closing block of d + 1 equal ones begins at
            // index N.
            EXPECT_EQ(Z[i], a);
            EXPECT_EQ(Z[N + i], b);
        }
        for (int i = 1; i < N + d + 1; ++i)
            EXPECT_LE(Z[i - 1], Z[i]);
        // The least-squares fit with these knots and parameters to the curve's points
        // at them lies within tol of the curve, between the check stations too (the
        // quadratic passed its stations at 1.14 tol before the final dense check).
        std::vector<double> V;
        // The refit returns only knots and parameters, so the points are taken here from the
        // source, x, y and z in a row for each sample.
        for (int i = 0; i < n; ++i) {
            const P3 q = CurvePoint(c.curve, U[i]);
            V.insert(V.end(), q.begin(), q.end());
        }
        gdx_nurb_curve *fit = nullptr;
        ASSERT_EQ(gdx__LsqFitNurbCurve(0, V.data(), n, 3, &U, 1, &Z, 1, N, d + 1, 1e-9, model_, &fit), 0);
        EXPECT_LE(TwoSidedGap(c.curve, fit), c.tol);
        mda_FreeMem(0, fit);
        std::free(U);
        std::free(Z);
    }
    mda_FreeMem(0, cubic);
    mda_FreeMem(0, quintic);
}

TEST_F(Refit, FamilyRefitEdges)
{
    gdx_nurb_curve *cubic = SmoothCubic(model_);
    double knots[] = {0, 0, 0, 0, 5, 5, 5, 5};
    // Placed on the heap, not used from the local array, because the refit may replace the block
    // and the test frees whatever it gets back.
    double *Z = static_cast<double *>(std::malloc(sizeof knots));
    std::memcpy(Z, knots, sizeof knots);
    double *U = nullptr;
    int n = 30;
    ASSERT_EQ(gdx__RefitSampleParms(0, cubic->knots, cubic->num_of_knots, 0, 5, &U, &n), 0);
    // Kept to tell whether a call left the arrays alone or exchanged them.
    double *const U0 = U, *const Z0 = Z;
    const int n0 = n;

    // Two control points: nothing to do.
    int N = 2;
    EXPECT_EQ(gdx__RefitNurbCurveDegree(0, model_, cubic, &U, &n, &Z, 3, &N, 1e-4, 10), 0);
    EXPECT_EQ(U, U0);
    EXPECT_EQ(Z, Z0);
    EXPECT_EQ(n, n0);
    EXPECT_EQ(N, 2);

    // No convergence is returned without a message, the arrays handed back.
    N = 4;
    mpm_DiscardPending(0);
    EXPECT_EQ(gdx__RefitNurbCurveDegree(0, model_, cubic, &U, &n, &Z, 3, &N, 1e-4, 0), GDX_NOCONVERGE);
    EXPECT_EQ(mpm_PendingCount(), 0);
    EXPECT_EQ(U, U0);
    EXPECT_EQ(N, 4);
    // Here two iterations do run before the refit gives up, so Z and N may have changed. The
    // checks below use the current pointer and count: the closing block of a cubic begins at Z[N],
    // and its last knot is Z[N + 3].
    N = 4;
    EXPECT_EQ(gdx__RefitNurbCurveDegree(0, model_, cubic, &U, &n, &Z, 3, &N, 1e-12, 2), GDX_NOCONVERGE);
    EXPECT_EQ(mpm_PendingCount(), 0);
    ASSERT_NE(Z, nullptr);
    EXPECT_EQ(Z[0], 0.0);
    EXPECT_EQ(Z[N + 3], 5.0);
    std::free(U);
    std::free(Z);
    mda_FreeMem(0, cubic);
}

// ---- sample parameters ----

TEST(RefitSampleParms, UniformSamplesWithQuarterPointsInShortStretches)
{
    // In the third row the uniform step is 0.1 and no sample falls inside the span from 0.5 to
    // 0.52, so it gets its quarter points 0.505, 0.51 and 0.515. The fourth has step 0.125: only
    // 0.375 lies between 0.25 and the knot 0.5, and three quarter points take its place, while
    // 0.625, after the last knot passed, stays alone.
    struct Case {
        const char *name;
        std::vector<double> knots;
        double start, end;
        int count;
        std::vector<double> expected;
    } cases[] = {
        {"spans of four samples or more: the uniform samples",
         {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
         0,
         1,
         9,
         {0, 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1}},
        {"two samples on one span: its quarter points", {0, 0, 1, 1}, 0, 1, 2, {0, 0.25, 0.5, 0.75, 1}},
        {"a short span gets three quarter points",
         {0, 0, 0, 0, 0.5, 0.52, 1, 1, 1, 1},
         0,
         1,
         11,
         {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.505, 0.51, 0.515, 0.6, 0.7, 0.8, 0.9, 1}},
        {"a stretch with one sample gets three instead; none after the last knot passed",
         {0, 0, 0.5, 2, 2},
         0.25,
         0.75,
         5,
         {0.25, 0.3125, 0.375, 0.4375, 0.5, 0.625, 0.75}},
        {"a short last stretch that ends at a knot; the knot itself is not sampled",
         {0, 0, 0.9375, 1, 1},
         0,
         1,
         5,
         {0, 0.25, 0.5, 0.75, 0.953125, 0.96875, 0.984375, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double *params = nullptr;
        // The count is changed by the call, so the constant table entry is copied first.
        int count = c.count;
        ASSERT_EQ(gdx__RefitSampleParms(0, c.knots.data(), static_cast<int>(c.knots.size()), c.start, c.end, &params,
                                        &count),
                  0);
        // The lengths must agree before the expected values are indexed by the returned count.
        ASSERT_EQ(count, static_cast<int>(c.expected.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(params[i], c.expected[i], 1e-15) << "i = " << i;
        // The ends are compared exactly, since a parameter that rounds past the range would leave
        // the curve.
        EXPECT_EQ(params[0], c.start);
        EXPECT_EQ(params[count - 1], c.end);
        std::free(params);
    }
}

TEST_F(Refit, SampleParmsRefusals)
{
    const double knots[] = {0, 0, 1, 1};
    // Its own address serves as a value that is not null, so the null expected after the refusal
    // must come from the call.
    double *params = reinterpret_cast<double *>(&params);
    // One sample cannot hold both ends of the range; two are the fewest accepted in the table
    // above.
    int count = 1;
    EXPECT_EQ(gdx__RefitSampleParms(0, knots, 4, 0, 1, &params, &count), GDX_BADDATA);
    EXPECT_EQ(params, nullptr);
    count = 5;
    // Start and end coincide, so there is no range to spread samples over. The count must come
    // back as 0, not as the 5 asked for.
    EXPECT_EQ(gdx__RefitSampleParms(0, knots, 4, 1, 1, &params, &count), GDX_BADDATA);
    EXPECT_EQ(mpm_LastCode(), GDX_BADDATA);
    EXPECT_EQ(count, 0);
    {
        // The inner block ends the failing heap's life before the checks that follow. With 0
        // allowed, the first work allocation fails.
        bsp_test::FailingHeap heap(bsp_test::FailingHeap::WORK, 0);
        count = 5;
        EXPECT_EQ(gdx__RefitSampleParms(0, knots, 4, 0, 1, &params, &count), GDX_NOMEMORY);
    }
    EXPECT_EQ(params, nullptr);
}

// ---- reparametrisation by control polygon ----

TEST_F(Refit, PolygonReparametrisationKeepsTheCurve)
{
    // A cubic of two position-continuous segments, [0, 1] and [1, 2], the second with a
    // polygon three times as long; bounds inside each segment.
    std::vector<P3> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {4, 1, 1}, {4, 4, 1}, {4, 4, 4}};
    gdx_nurb_curve *c = MakeCurve(3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, pts, {}, false, model_);
    // The bounds sit halfway along each segment. They must stay halfway after the joint moves to
    // 0.5: 0.5 becomes 0.25 and 1.5 becomes 1.25.
    c->bounds[0] = 0.5;
    c->bounds[1] = 1.5;
    gdx_nurb_curve *orig = nullptr;
    // The call changes the record in place, so a copy is kept to compare the shape against.
    ASSERT_EQ(gdx__CopyNurbCurveRecord(0, model_, c, &orig), 0);
    int changed = 0;
    ASSERT_EQ(gdx__ReparmNurbCurveByPolygon(0, c, &changed), 0);
    EXPECT_EQ(changed, 1);
    // Lengths 3 and 9 over the range 2: the joint moves to 0.5.
    const double joint = 2.0 * 3.0 / 12.0;
    EXPECT_DOUBLE_EQ(c->knots[4], joint);
    // The three knots of the joint must stay exactly equal. If rounding parted them, the joint
    // would turn into tiny spans.
    EXPECT_EQ(c->knots[4], c->knots[5]);
    EXPECT_EQ(c->knots[5], c->knots[6]);
    EXPECT_EQ(c->knots[0], 0.0);
    EXPECT_EQ(c->knots[10], 2.0);
    EXPECT_DOUBLE_EQ(c->bounds[0], 0.5 * joint);
    EXPECT_DOUBLE_EQ(c->bounds[1], joint + 0.5 * (2.0 - joint));
    // The same point set: each segment mapped affinely.
    for (int i = 0; i <= 200; ++i) {
        const double s = i / 200.0;
        // The first segment is compared at s * 0.5 and the second at 0.5 + 1.5 s, the new places
        // of the old parameters s and 1 + s.
        EXPECT_LT(Distance(CurvePoint(c, s * joint), CurvePoint(orig, s)), 1e-12);
        EXPECT_LT(Distance(CurvePoint(c, joint + s * (2.0 - joint)), CurvePoint(orig, 1.0 + s)), 1e-12);
    }
    mda_FreeMem(0, orig);
    mda_FreeMem(0, c);
}

TEST_F(Refit, PolygonReparametrisationLeavesAlone)
{
    // Each row lacks something the method needs: clamped ends, a joint (the simple knot 0.5 does
    // not split a cubic into segments), or a polygon length to share the range by.
    struct Case {
        const char *name;
        std::vector<double> knots;
        std::vector<P3> pts;
    } cases[] = {
        {"unclamped", {-3, -2, -1, 0, 1, 2, 3, 4, 5}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}},
        {"one segment", {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}}},
        {"a polygon without length", {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, std::vector<P3>(7, P3{1, 1, 1})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gdx_nurb_curve *rec = MakeCurve(3, c.knots, c.pts, {}, false, model_);
        const auto before = Knots(rec);
        // A start value other than 0 or 1 shows that the flag is written even when nothing
        // changes.
        int changed = 7;
        EXPECT_EQ(gdx__ReparmNurbCurveByPolygon(0, rec, &changed), 0);
        EXPECT_EQ(changed, 0);
        EXPECT_EQ(Knots(rec), before);
        mda_FreeMem(0, rec);
    }
}

// A segment whose polygon has no length gets a parameter length just below KNOT_TOL,
// taken from the longest: the knots stay ordered and the end stays.
TEST_F(Refit, PolygonReparametrisationLiftsEmptySegments)
{
    // The fourth to seventh points coincide, so the middle of the three segments has length 0,
    // between polygons of about 4.65 and 5.06.
    std::vector<P3> pts = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 0}, {3, 3, 0}, {3, 3, 0}, {3, 3, 0}, {4, 2, 0},
                           {5, 0, 0}, {6, 1, 0}};
    gdx_nurb_curve *c = MakeCurve(3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}, pts, {}, false, model_);
    int changed = 0;
    ASSERT_EQ(gdx__ReparmNurbCurveByPolygon(0, c, &changed), 0);
    EXPECT_EQ(changed, 1);
    const double kt = Tol(&gdx_TolRecord::KNOT_TOL);
    // Knots 4 to 6 form the first joint and 7 to 9 the second, so this difference is the parameter
    // length given to the empty segment.
    EXPECT_NEAR(c->knots[7] - c->knots[4], 0.97 * kt, 1e-15);
    for (int i = 1; i < c->num_of_knots; ++i)
        EXPECT_LE(c->knots[i - 1], c->knots[i]);
    // The extra length is taken out of another segment, so the end of the range must not move.
    EXPECT_EQ(c->knots[13], 3.0);
    mda_FreeMem(0, c);
}

} // namespace

// ---- the chordal polyline ----

namespace {

// The workspace stack's depth.
int StackDepth()
{
    int depth = 0;
    for (const gdx_ApproxWorkspace *w = gdx_ApproxWorkspaceStack; w != nullptr; w = w->previous)
        ++depth;
    return depth;
}

} // namespace

TEST_F(Refit, LinearNurbIsTheChordalPolylineOverTheUnitRange)
{
    gdx_nurb_curve *circle = Circle(model_);
    gdx_nurb_curve *half = Circle(model_);
    // From t = 1 to t = 3 the circle goes from (0, 2) through (-2, 0) to (0, -2), an open arc.
    half->bounds[0] = 1.0;
    half->bounds[1] = 3.0;
    // An outer workspace stays current beneath the one the conversion opens.
    eam_Desc desc;
    gdx__ApproxListSpec(0, &desc);
    ASSERT_EQ(gdx_NewApproxWorkspace(0, -1, -1, 0, &desc), 0);
    // The conversion opens a workspace of its own on the stack. After each pass this one must be
    // on top again, at depth 1.
    gdx_ApproxWorkspace *outer = gdx_ApproxWorkspaceStack;
    const double pnt_tol = Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    struct Case {
        const char *name;
        const gdx_nurb_curve *curve;
        bool direct;
        double tol;
    } cases[] = {
        {"the whole circle", circle, true, 1e-3},
        {"the whole circle, by the conversion", circle, false, 1e-4},
        {"half the circle by its bounds, by the conversion", half, false, 1e-3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gdx_nurb_curve *line = nullptr;
        if (c.direct)
            ASSERT_EQ(gdx__NurbCurveToLinearNurb(0, model_, c.curve, c.tol, &line), 0);
        else
            ASSERT_EQ(gdx__ConvertNurbToNurbCurve(0, model_, c.curve, c.tol, 0, 1, &line), 0);
        EXPECT_EQ(gdx_ApproxWorkspaceStack, outer);
        EXPECT_EQ(StackDepth(), 1);
        EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, pnt_tol);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->degree, 1);
        EXPECT_EQ(line->rational, 0);
        EXPECT_EQ(line->num_of_knots, line->num_of_ctrl_pts + 2);
        // A coarse floor: at radius 2 a chord within 1e-3 of its arc spans about 0.063 radians at
        // most, so even the half circle needs some 50 chords.
        EXPECT_GE(line->num_of_ctrl_pts, 8);
        EXPECT_EQ(line->knots[0], 0.0);
        EXPECT_EQ(line->knots[1], 0.0);
        EXPECT_EQ(line->knots[line->num_of_knots - 1], 1.0);
        EXPECT_EQ(line->bounds[0], 0.0);
        EXPECT_EQ(line->bounds[1], 1.0);
        EXPECT_EQ(line->xy_planar, 1);
        EXPECT_EQ(line->closed, c.curve == circle ? 1 : 0);
        // Each vertex is the curve's point at its knot, normalised over the bounds.
        const double b0 = c.curve->bounds[0], b1 = c.curve->bounds[1];
        for (int i = 0; i < line->num_of_ctrl_pts; ++i) {
            // In a clamped vector of degree 1, vertex i belongs to knot i + 1. The step to the
            // knot before is checked only from the second vertex on, because the first two knots
            // are both 0.
            const double s = line->knots[i + 1];
            if (i > 0) {
                EXPECT_GT(s - line->knots[i], Tol(&gdx_TolRecord::KNOT_TOL));
            }
            const P3 v = {line->ctrl_pts[4 * i], line->ctrl_pts[4 * i + 1], line->ctrl_pts[4 * i + 2]};
            // The unit range is mapped back onto the bounds: for the half circle s = 0.5 is t = 2,
            // the point (-2, 0).
            EXPECT_LT(Distance(v, CurvePoint(c.curve, b0 + s * (b1 - b0))), 1e-9) << "vertex " << i;
        }
        // Within the chord tolerance of the circle (closed form), and the arc within it
        // of the polyline.
        for (int i = 0; i <= 4000; ++i) {
            const P3 q = CurvePoint(line, i / 4000.0);
            EXPECT_LE(2.0 - std::hypot(q[0], q[1]), c.tol);
            // A chord between points of a circle lies inside it, so the polyline may exceed the
            // radius only by rounding.
            EXPECT_GE(2.0 - std::hypot(q[0], q[1]), -1e-12);
        }
        const Sampled poly = Sample(line, 4000);
        for (int i = 0; i <= 1000; ++i)
            EXPECT_LE(DistanceTo(poly, CurvePoint(c.curve, b0 + (b1 - b0) * i / 1000.0)), c.tol);
        mda_FreeMem(0, line);
    }

    // A tolerance the approximation refuses: nothing made, the stack as it was.
    gdx_nurb_curve *line = reinterpret_cast<gdx_nurb_curve *>(&desc);
    EXPECT_EQ(gdx__NurbCurveToLinearNurb(0, model_, circle, 0.0, &line), GDX_INVALIDTOLERANCE);
    EXPECT_EQ(line, nullptr);
    EXPECT_EQ(gdx_ApproxWorkspaceStack, outer);
    mpm_DiscardPending(0);
    // The outer workspace was opened by the test, so the test closes it, and the stack must then
    // be empty.
    gdx_FreeApproxWorkspace();
    EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
    mda_FreeMem(0, circle);
    mda_FreeMem(0, half);
}

// Every allocation that fails on the way is reported; nothing leaks (the sanitizer's
// leak check), the lowered tolerance is back and no workspace is left open.
TEST_F(Refit, FailedAllocationsFreeEverything)
{
    gdx_nurb_curve *quintic = KinkedQuintic(model_);
    const double pnt_tol = Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    struct Case {
        const char *name;
        bsp_test::FailingHeap::Which heap;
        int flags;
        int degree;
    } cases[] = {
        {"work arrays, refit", bsp_test::FailingHeap::WORK, 0, 3},
        {"memory blocks, refit", bsp_test::FailingHeap::BLOCKS, 0, 3},
        {"work arrays, polyline", bsp_test::FailingHeap::WORK, 0, 1},
        {"memory blocks, polyline", bsp_test::FailingHeap::BLOCKS, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        // Each pass lets one more allocation through than the last, so the failure moves through
        // the conversion one request at a time until a pass succeeds. The cap only stops a loop
        // that would not end.
        for (int allowed = 0; allowed < 5000 && !done; ++allowed) {
            gdx_nurb_curve *out = nullptr;
            int rc;
            {
                // The failing heap lives only for this call, so the checks and the release of the
                // result work with the normal allocators again.
                bsp_test::FailingHeap heap(c.heap, allowed);
                rc = gdx__ConvertNurbToNurbCurve(c.flags, model_, quintic, 1e-5, 30, c.degree, &out);
            }
            EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, pnt_tol);
            EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
            if (rc == 0) {
                ASSERT_NE(out, nullptr);
                EXPECT_EQ(out->degree, c.degree);
                mda_FreeMem(0, out);
                done = true;
            } else {
                // The pointer starts as null, so a value here would be a half-made record handed
                // out with an error.
                EXPECT_EQ(out, nullptr) << "allowed " << allowed;
                EXPECT_NE(mpm_LastCode(), 0) << "allowed " << allowed;
            }
            // Cleared after every pass, so that messages do not pile up from one failure to the
            // next.
            mpm_DiscardPending(0);
        }
        // Shows that the loop ended with a successful conversion and not at the cap, so every
        // failing request before it was tried.
        EXPECT_TRUE(done);
    }
    mda_FreeMem(0, quintic);
}
