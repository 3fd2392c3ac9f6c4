// gcr_surf_creators_test.cpp - the surface and topology creators: refusals that create
// and leak nothing, default and repaired knots against an independent evaluation, the
// sense rules of trimmed surfaces, edge curves, composite edge curves and curve-bounded
// surfaces on a NURB patch and on an unbounded plane.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "gcr.h"
#include "creators/gcr_private.h"
#include "gdx_surf_support.h"
#include "mpm_test_support.h"
#include "topology_private.h"

namespace {

using gdx_curve_test::Hom;
using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;
using gdx_surf_test::RefPoint;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A code without a count record counts as 0, so a test can take the difference before and after a
// call even when the code has not been issued yet.
int Issued(mpm_MsgCode code)
{
    const mpm_MsgCount *c = mpm_test::CountRecord(code);
    return c ? c->issued : 0;
}

// The input of gcr_NurbSurf as plain vectors, turned into fresh blocks per call.
struct SurfInput {
    // Degrees in u and v, then the control point counts, then the form that is stored as the
    // surface's type. Each knot vector needs count + degree + 1 values, 3 + 2 + 1 = 6 for these
    // defaults.
    int p = 2, q = 2, nu = 3, nv = 3, form = 0;
    std::vector<double> U = {0, 0, 0, 1, 1, 1}, V = {0, 0, 0, 1, 1, 1};
    // Pass a null knot block for that direction, which asks the creator for its default knots.
    bool no_u = false, no_v = false;
    std::vector<Hom> pts; // nu * nv, index i + nu * j
    // Left empty, a null pointer is passed and the creator chooses the bounds.
    std::vector<double> ub, vb;
    int net_rows = -1; // rows of the net block (-1: nv)
    int u_block = -1;  // doubles of the u knot block (-1: the vector's size)
};

// A biquadratic patch on [0, 1] x [0, 1] with unit weights. The x and y of its points are evenly
// spaced, so the surface has x = 2u and y = 2v, and z curves above that. pts[4] is the middle
// point, i = 1 and j = 1.
SurfInput Patch()
{
    SurfInput in;
    for (int j = 0; j < in.nv; ++j)
        for (int i = 0; i < in.nu; ++i)
            in.pts.push_back({double(i), double(j), 0.25 * i * j + 0.1 * i * i, 1.0});
    return in;
}

// Describes the surface from the raw input for the reference evaluator. It leaves out the bounds,
// and since it never reads the stored record, a wrong repair can't slip into both sides of a
// comparison.
NurbDesc Desc(const SurfInput &in)
{
    NurbDesc d;
    d.p = in.p;
    d.q = in.q;
    d.U = in.U;
    d.V = in.V;
    d.nu = in.nu;
    d.nv = in.nv;
    d.pts = in.pts;
    return d;
}

class SurfCreators : public gdx_surf_test::SurfModel {
protected:
    // The number of live entities in the model. Tests compare it before and after a call to show
    // that a refusal leaves no entity behind.
    int Live()
    {
        mda_ModelInfo info{};
        EXPECT_EQ(mda_GetModelInfo(model_, &info), 0);
        return info.live_count;
    }

    // Turns the plain input into the blocks the creator expects: a net of nv rows with 4 * nu
    // doubles each, and one block per knot vector. They are handed over with the call and not
    // freed here, whatever it returns, so each call needs its own set.
    int MakeNurbSurf(const SurfInput &in, db_ptr *out, int flags = 0, int model = -1)
    {
        double **net = nullptr;
        const int rows = in.net_rows < 0 ? in.nv : in.net_rows;
        EXPECT_EQ(mda_AllocArray(0, nullptr, sizeof(double), &net, 2, rows, 4 * in.nu), 0);
        // Stops at the shorter of the two row counts, so a net made one row short on purpose is
        // not written past its end.
        for (int j = 0; j < in.nv && j < rows; ++j)
            for (int i = 0; i < in.nu; ++i) {
                // The vector holds u fastest, i + nu * j, while the net has one row per v index.
                // With nu = 3, the vector's entry 5 goes to row 1 at offset 8.
                const Hom &h = in.pts[static_cast<size_t>(i + in.nu * j)];
                double *c = net[j] + 4 * i;
                c[0] = h.wx;
                c[1] = h.wy;
                c[2] = h.wz;
                c[3] = h.w;
            }
        // Copies a knot vector into a new block, whose length in doubles may be forced. A size of
        // 5 for six knots copies the first five and gives the creator a block that is too short.
        auto block = [](const std::vector<double> &k, int size) {
            double *b = nullptr;
            const int n = size < 0 ? static_cast<int>(k.size()) : size;
            EXPECT_EQ(mda_AllocMem(0, nullptr, n * 8, &b), 0);
            for (int i = 0; i < n && i < static_cast<int>(k.size()); ++i)
                b[i] = k[static_cast<size_t>(i)];
            return b;
        };
        double *u = in.no_u ? nullptr : block(in.U, in.u_block);
        double *v = in.no_v ? nullptr : block(in.V, -1);
        return gcr_NurbSurf(flags, 0, in.p, in.q, in.form, in.nu, in.nv, net, u, v,
                            in.ub.empty() ? nullptr : in.ub.data(), in.vb.empty() ? nullptr : in.vb.data(),
                            model < 0 ? model_ : model, out);
    }

    // Returns the record with its lock held; the caller must call mda_Unlock on the same handle
    // when done and not use the pointer afterwards. The cast relies on the handle being a NURB
    // surface.
    gdx_nurb_surf *Lock(db_ptr h)
    {
        void *r = nullptr;
        EXPECT_EQ(mda_Lock(0, h, &r), 0);
        return static_cast<gdx_nurb_surf *>(r);
    }
    // Max distance of the stored surface from the reference over a grid of its bounds.
    double MaxDeviation(db_ptr s, const NurbDesc &ref, const double ub[2], const double vb[2])
    {
        double worst = 0.0;
        // Nine by nine samples, both ends of the bounds included, because clamping and snapping
        // act at the ends.
        for (int a = 0; a <= 8; ++a)
            for (int b = 0; b <= 8; ++b) {
                const double u = ub[0] + (ub[1] - ub[0]) * a / 8.0, v = vb[0] + (vb[1] - vb[0]) * b / 8.0;
                double p[3];
                EXPECT_EQ(gdx_EvalSurfPoint(0, s, u, v, p), 0);
                const Vec3 r = RefPoint(ref, u, v);
                worst = std::fmax(worst, gdx_curve_test::Dist({p[0], p[1], p[2]}, r));
            }
        return worst;
    }

    // A parameter-space line from a to b (degree 1, [0, 1]).
    db_ptr ParmLine(double ax, double ay, double bx, double by)
    {
        return Nurb(1, {0, 0, 1, 1}, {{ax, ay, 0, 1}, {bx, by, 0, 1}}, false, true);
    }
    // The square (u0, v0) .. (u1, v1) counter-clockwise as edge curves on surface, each
    // member in its own direction unless flip_second (the second edge curve is made
    // backwards and used with sense 0).
    std::vector<db_ptr> SquareEdges(db_ptr surface, double u0, double v0, double u1, double v1, bool flip_second)
    {
        // The first corner is repeated as the fifth, so side i always runs from c[i] to c[i + 1]
        // without wrapping the index.
        const double c[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
        std::vector<db_ptr> edges;
        for (int i = 0; i < 4; ++i) {
            const bool flip = flip_second && i == 1;
            const db_ptr parm = flip ? ParmLine(c[i + 1][0], c[i + 1][1], c[i][0], c[i][1])
                                     : ParmLine(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
            db_ptr ec = 0;
            // No model curve is given, just one surface and one parameter curve on it, so the
            // edge's geometry comes entirely from the line in the surface's parameters.
            EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surface, 1, &parm, 0, model_, &ec), 0);
            edges.push_back(ec);
        }
        return edges;
    }
    // Joins edge curves into a composite. The count comes from edges, so senses must have at least
    // as many entries. Without a status pointer a failure fails the test here; with one, the code
    // goes back to a caller that expects a refusal.
    db_ptr Loop(const std::vector<db_ptr> &edges, const std::vector<int> &senses, int *status = nullptr)
    {
        db_ptr loop = 0;
        const int rc = gcr_CompEdgeCurve2(0, 0, static_cast<int>(edges.size()), senses.data(), edges.data(), model_,
                                          &loop);
        if (status)
            *status = rc;
        else
            EXPECT_EQ(rc, 0);
        return loop;
    }
};

// ---- gcr_NurbSurf ----

TEST_F(SurfCreators, NurbSurfRefusesBadInputAndKeepsNothing)
{
    struct Row {
        const char *name;
        void (*edit)(SurfInput &);
        mpm_MsgCode code;
        int flags;
    };
    // One fault per row, with the other sizes kept in step: degree 3 in v needs 4 points and has
    // 3, while V is given 3 + 3 + 1 = 7 knots. The v bound 1e-6 past the domain is refused, in
    // contrast to the 1e-11 that a later test has accepted and snapped.
    const Row rows[] = {
        {"u degree 0", [](SurfInput &s) { s.p = 0; }, GCR_NURB_U_DEGREE, 0},
        {"v degree 31", [](SurfInput &s) { s.q = 31; }, GCR_NURB_V_DEGREE, 0},
        {"one u point", [](SurfInput &s) { s.nu = 1; }, GCR_NURB_U_CTRL_PNTS, 0},
        {"fewer v points than the order", [](SurfInput &s) { s.q = 3; s.V = {0, 0, 0, 0, 1, 1, 1}; },
         GCR_NURB_V_CTRL_PNTS, 0},
        {"u knot block short of count + order", [](SurfInput &s) { s.u_block = 5; }, GCR_INVALID_ARG, 0},
        {"net with a row missing", [](SurfInput &s) { s.net_rows = 2; }, GCR_INVALID_ARG, 0},
        {"decreasing v knots", [](SurfInput &s) { s.V = {0, 0, 0, 1, 0.5, 1}; }, GCR_INVALID_ARG, 0},
        {"NaN knot", [](SurfInput &s) { s.U[3] = kNaN; }, GCR_INVALID_ARG, 0},
        {"infinite point", [](SurfInput &s) { s.pts[4].wz = kInf; }, GCR_INVALID_ARG, 0},
        {"zero weight", [](SurfInput &s) { s.pts[2].w = 0.0; }, GCR_NURB_WEIGHT_ZERO, 0},
        {"negative weight, checks skipped", [](SurfInput &s) { s.pts[7].w = -1.0; }, GCR_NURB_WEIGHT_ZERO,
         GCR_SKIP_CHECKS},
        {"reversed u bounds", [](SurfInput &s) { s.ub = {0.8, 0.2}; }, GCR_INVALID_ARG, 0},
        {"v bounds beyond the domain", [](SurfInput &s) { s.vb = {0.0, 1.0 + 1e-6}; }, GCR_INVALID_ARG, 0},
        {"NaN bound", [](SurfInput &s) { s.ub = {0.0, kNaN}; }, GCR_INVALID_ARG, 0},
    };
    const int before = Live();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SurfInput in = Patch();
        row.edit(in);
        // Neither null nor a plausible result, so the null check below proves that the creator
        // wrote the output.
        db_ptr out = 12345;
        EXPECT_EQ(MakeNurbSurf(in, &out, row.flags), row.code);
        EXPECT_EQ(out, MDA_NULL_PTR);
        EXPECT_EQ(gdx_curve_test::LastCode(), row.code);
        EXPECT_EQ(Live(), before);
    }
    db_ptr out = 0;
    EXPECT_EQ(MakeNurbSurf(Patch(), &out, 0, model_ + 1), GCR_INVALID_MODEL);
    EXPECT_EQ(Live(), before);
}

TEST_F(SurfCreators, NurbSurfDefaultKnotsAreClampedForEveryCount)
{
    struct Row {
        int p, q, nu, nv;
        std::vector<double> U, V;
    };
    // A default vector has degree + 1 equal knots at each end and whole numbers between. Five
    // points of degree 3 need 5 + 3 + 1 = 9 knots; the two ends take 8, which leaves a single 1 in
    // the middle and puts the end at 2. Six points leave room for two.
    const Row rows[] = {
        // n - 1 a multiple of the degree: each interior value degree times.
        {3, 3, 4, 7, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
        // Other counts: the last interior group is cut short.
        {3, 2, 5, 4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 2, 2, 2}},
        {3, 1, 6, 3, {0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, {0, 0, 1, 2, 2}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.p << "x" << row.q << " net " << row.nu << "x" << row.nv);
        SurfInput in;
        in.p = row.p;
        in.q = row.q;
        in.nu = row.nu;
        in.nv = row.nv;
        in.no_u = in.no_v = true;
        // Products with weight 2, so the points themselves are (i, j, sin(i + 2j)).
        for (int j = 0; j < in.nv; ++j)
            for (int i = 0; i < in.nu; ++i)
                in.pts.push_back({2.0 * i, 2.0 * j, 2.0 * std::sin(i + 2.0 * j), 2.0});
        const int reports = Issued(GCR_MODIFIED_KNOTS);
        db_ptr s = 0;
        ASSERT_EQ(MakeNurbSurf(in, &s), 0);
        // Filling in default knots is no repair and must not be reported as one.
        EXPECT_EQ(Issued(GCR_MODIFIED_KNOTS), reports);
        gdx_nurb_surf *rec = Lock(s);
        EXPECT_EQ(std::vector<double>(rec->u_knots, rec->u_knots + rec->num_of_u_knots), row.U);
        EXPECT_EQ(std::vector<double>(rec->v_knots, rec->v_knots + rec->num_of_v_knots), row.V);
        EXPECT_EQ(rec->u_bounds[0], 0.0);
        EXPECT_EQ(rec->u_bounds[1], row.U.back());
        EXPECT_EQ(rec->v_bounds[1], row.V.back());
        // Equal weights of 2: stored non-rational with the points divided.
        EXPECT_EQ(rec->rational, 0);
        // Row 1, point 1: x was passed as 2 with weight 2 and is stored as 1, with the weight
        // after it also 1.
        EXPECT_EQ(rec->ctrl_pts[1][4 * 1 + 0], 1.0);
        EXPECT_EQ(rec->ctrl_pts[1][4 * 1 + 3], 1.0);
        // Copied while the record is locked, because rec may not be used after the unlock that
        // follows.
        const double ub[2] = {rec->u_bounds[0], rec->u_bounds[1]}, vb[2] = {rec->v_bounds[0], rec->v_bounds[1]};
        mda_Unlock(0, s);
        // The reference combines the knots expected by the table with the undivided points, so it
        // checks the stored knots and the division by the weight together.
        NurbDesc ref;
        ref.p = row.p;
        ref.q = row.q;
        ref.U = row.U;
        ref.V = row.V;
        ref.nu = row.nu;
        ref.nv = row.nv;
        ref.pts = in.pts;
        EXPECT_LT(MaxDeviation(s, ref, ub, vb), 1e-12);
    }
}

TEST_F(SurfCreators, NurbSurfFormOutsideTheTableIsGeneral)
{
    // Pairs of the form passed in and the type stored. 12 is kept, while 13 and -1 both become 0;
    // an unusual form is not an error.
    for (auto [form, stored] : {std::pair{13, 0}, std::pair{12, 12}, std::pair{-1, 0}}) {
        SurfInput in = Patch();
        in.form = form;
        db_ptr s = 0;
        ASSERT_EQ(MakeNurbSurf(in, &s), 0);
        EXPECT_EQ(Lock(s)->type, stored);
        mda_Unlock(0, s);
    }
}

TEST_F(SurfCreators, NurbSurfRepairsKeepTheShapeOverTheBounds)
{
    // Bounds 1e-11 before the domain: accepted within KNOT_TOL and snapped, one report.
    {
        SurfInput in = Patch();
        in.ub = {-1e-11, 1.0};
        const int reports = Issued(GCR_MODIFIED_KNOTS);
        db_ptr s = 0;
        ASSERT_EQ(MakeNurbSurf(in, &s), 0);
        EXPECT_EQ(Issued(GCR_MODIFIED_KNOTS), reports + 1);
        const double ub[2] = {0.0, 1.0}, vb[2] = {0.0, 1.0};
        EXPECT_LT(MaxDeviation(s, Desc(Patch()), ub, vb), 1e-9);
    }
    // Unclamped knots with the first and last knots as bounds (as the host passes them):
    // the whole domain, clamped, and the same surface there.
    {
        // Degree 2 with 5 points gives 8 knots, and the domain runs from U[2] = 2 to U[5] = 5. The
        // bounds {0, 7} reach beyond it on both sides but match the first and last knots, so they
        // are taken as the whole domain and not refused.
        SurfInput in;
        in.p = 2;
        in.q = 1;
        in.nu = 5;
        in.nv = 2;
        in.U = {0, 1, 2, 3, 4, 5, 6, 7};
        in.V = {0, 0, 1, 1};
        // The weights alternate between 1 and 1.5 along u, so the clamping has to carry weights
        // along and the result stays rational.
        for (int j = 0; j < in.nv; ++j)
            for (int i = 0; i < in.nu; ++i)
                in.pts.push_back({double(i), 3.0 * j, std::cos(1.0 * i) + j, 1.0 + 0.5 * (i % 2)});
        in.ub = {0, 7};
        in.vb = {0, 1};
        db_ptr s = 0;
        ASSERT_EQ(MakeNurbSurf(in, &s), 0);
        gdx_nurb_surf *rec = Lock(s);
        EXPECT_EQ(rec->u_bounds[0], 2.0);
        EXPECT_EQ(rec->u_bounds[1], 5.0);
        // The ends of the stored knots have moved from 0 and 7 to the domain's ends, which shows
        // that the knots were clamped as well as the bounds.
        EXPECT_EQ(rec->u_knots[0], 2.0);
        EXPECT_EQ(rec->u_knots[rec->num_of_u_knots - 1], 5.0);
        EXPECT_EQ(rec->rational, 1);
        mda_Unlock(0, s);
        const double ub[2] = {2.0, 5.0}, vb[2] = {0.0, 1.0};
        EXPECT_LT(MaxDeviation(s, Desc(in), ub, vb), 1e-12);
    }
}

// ---- rectangular trimmed, revolved, offset surfaces ----

TEST_F(SurfCreators, RectTrimSurfBoundsInsideTheBaseWhicheverWayTheyRun)
{
    db_ptr base = 0;
    ASSERT_EQ(MakeNurbSurf(Patch(), &base), 0);
    struct Row {
        double u0, u1, v0, v1;
        int u_sense;
        mpm_MsgCode code;
        int stored_sense;
    };
    // On this base the stored sense depends on the order of the bounds: rising gives 1, falling
    // gives 0, and equal bounds give the opposite of the sense passed in. Reversed bounds are
    // still measured against the domain, so 1.5 to 0.5 fails because of 1.5 and not because of its
    // direction.
    const Row rows[] = {
        {0.7, 0.2, 0.0, 1.0, 1, 0, 0},                      // sense follows the bounds
        {0.2, 0.7, 0.0, 1.0, 0, 0, 1},
        {0.5, 0.5, 0.0, 1.0, 1, 0, 0},                      // equal bounds invert the sense
        {0.5, 0.5, 0.0, 1.0, 0, 0, 1},
        {1.5, 0.5, 0.0, 1.0, 0, GCR_TRIM_SURF_U_PARMS, 0},  // reversed, starting beyond the end
        {0.5, -0.5, 0.0, 1.0, 0, GCR_TRIM_SURF_U_PARMS, 0}, // reversed, ending before the start
        {0.0, 1.0, 1.2, 0.3, 0, GCR_TRIM_SURF_V_PARMS, 0},
        {0.0, kNaN, 0.0, 1.0, 1, GCR_INVALID_ARG, 0},
    };
    const int before = Live();
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.u0 << " " << r.u1 << " " << r.v0 << " " << r.v1);
        const int warnings = Issued(GCR_TRIM_SURF_U_OPEN_SENSE);
        db_ptr out = 777;
        EXPECT_EQ(gcr_RectTrimSurf(0, 0, r.u_sense, 1, r.u0, r.u1, r.v0, r.v1, base, model_, &out), r.code);
        if (r.code != 0) {
            EXPECT_EQ(out, 777u); // written only when stored
            EXPECT_EQ(Live(), before);
            continue;
        }
        void *rec = nullptr;
        ASSERT_EQ(mda_Lock(0, out, &rec), 0);
        EXPECT_EQ(static_cast<gdx_rect_trim_surf *>(rec)->u_sense, r.stored_sense);
        mda_Unlock(0, out);
        // The comparison adds 1 when the creator changed the sense, so a warning is expected
        // exactly then.
        EXPECT_EQ(Issued(GCR_TRIM_SURF_U_OPEN_SENSE), warnings + (r.stored_sense != r.u_sense));
        // Removed so that the live count is back at its starting value when a later row is
        // refused.
        mda_DeleteEntity(0, out);
    }
    db_ptr curve = ParmLine(0, 0, 1, 1), out = 0;
    EXPECT_EQ(gcr_RectTrimSurf(0, 0, 1, 1, 0, 1, 0, 1, curve, model_, &out), GCR_INVALID_PTR);
}

TEST_F(SurfCreators, RevAndOffsetSurfChecks)
{
    const db_ptr gen = ParmLine(1, 0, 1, 1);
    const double pnt[3] = {0, 0, 0}, vec[3] = {0, 0, 1};
    const double tol = gdx_Tolerances->ANGLE_TOL;
    struct Row {
        double a0, a1;
        mpm_MsgCode code;
    };
    // The sweep has to be more than nothing and at most a full turn, with the angle tolerance
    // deciding at both limits: a difference of one tolerance is enough, while a full turn plus two
    // tolerances is too much.
    const Row rows[] = {
        {0.3, 0.3, GCR_REV_SURF_END_ANGLE},
        {0.3, 0.3 + tol, 0},
        {0.0, GCR_TWO_PI, 0},
        {0.0, GCR_TWO_PI + 2 * tol, GCR_REV_SURF_ANGLE_DIFF},
        {0.0, kInf, GCR_INVALID_ARG},
    };
    const int before = Live();
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.a0 << " " << r.a1);
        db_ptr out = 0;
        EXPECT_EQ(gcr_RevSurf(0, 0, pnt, vec, r.a0, r.a1, gen, model_, &out), r.code);
        // A created surface adds one entity, which is deleted at the end of the pass; the
        // generating curve stays and is used again.
        EXPECT_EQ(Live(), before + (r.code == 0));
        if (out)
            mda_DeleteEntity(0, out);
    }
    db_ptr out = 0;
    db_ptr not_a_curve = Plane(1, 1);
    EXPECT_EQ(gcr_RevSurf(0, 0, pnt, vec, 0, 1, not_a_curve, model_, &out), GCR_INVALID_PTR);

    // A degree-1 surface folded along u = 0.5 is not tangent-continuous there.
    SurfInput fold = Patch();
    // Three points of degree 1 need 3 + 1 + 1 = 5 knots, and the middle one at 0.5 is where the
    // two flat strips meet. Points 1, 4 and 7 are the middle column, i = 1 in each row, and
    // raising them to z = 1 makes the slope change there.
    fold.p = 1;
    fold.U = {0, 0, 0.5, 1, 1};
    fold.pts[1].wz = 1.0;
    fold.pts[4].wz = 1.0;
    fold.pts[7].wz = 1.0;
    db_ptr folded = 0, smooth = 0;
    ASSERT_EQ(MakeNurbSurf(fold, &folded), 0);
    ASSERT_EQ(MakeNurbSurf(Patch(), &smooth), 0);
    // The continuity check depends on these tolerances being passed: the folded surface is refused
    // with them and accepted with a null pointer, while the smooth patch passes with them.
    const gdx_ContTolerances cont = {1e-6, 1e-4, 1e-3, 1e-6};
    const int n = Live();
    EXPECT_EQ(gcr_OffsetSurf(0, 0, &cont, 0.1, folded, model_, &out), GCR_OFF_SURF_CONT);
    EXPECT_EQ(Live(), n);
    EXPECT_EQ(gcr_OffsetSurf(0, 0, nullptr, 0.1, folded, model_, &out), 0);
    EXPECT_EQ(gcr_OffsetSurf(0, 0, &cont, 0.1, smooth, model_, &out), 0);
}

// ---- edge curves and composite edge curves ----

TEST_F(SurfCreators, EdgeCurveArgumentTable)
{
    const db_ptr s1 = Plane(1, 1), s2 = Plane(2, 2);
    const db_ptr surfs[2] = {s1, s2};
    const db_ptr parm = ParmLine(0, 0, 1, 0);
    const db_ptr parms[2] = {parm, parm};
    const db_ptr model_curve = ParmLine(0, 0, 1, 0);
    struct Row {
        const char *name;
        db_ptr mod;
        int n, n_parm, pref;
        mpm_MsgCode code;
    };
    // Columns are the model curve, the surface count, the parameter curve count and the preference
    // flag. Parameter curves come one per surface, or not at all if a model curve is given. Two
    // surfaces with one parameter curve break the first rule; two surfaces with neither kind of
    // curve break the second.
    const Row rows[] = {
        {"2 surfaces, 1 parameter curve", 0, 2, 1, 0, GCR_EDGE_CURVE_SURF_PTRS},
        {"no surfaces", model_curve, 0, 0, 0, GCR_EDGE_CURVE_SURF_PTRS},
        {"2 surfaces, no curves at all", 0, 2, 0, 0, GCR_EDGE_CURVE_NEED_PARMS},
        {"preference flag 2", model_curve, 2, 2, 2, GCR_EDGE_CURVE_MOD_PREF},
        {"a surface as the model curve", s1, 2, 2, 1, GCR_INVALID_PTR},
        {"2 surfaces and a model curve", model_curve, 2, 0, 1, 0},
        {"2 surfaces, 2 parameter curves", 0, 2, 2, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const int before = Live();
        db_ptr out = 99;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, r.mod, r.n, surfs, r.n_parm, parms, r.pref, model_, &out), r.code);
        EXPECT_EQ(Live(), before + (r.code == 0));
        if (r.code != 0) {
            EXPECT_EQ(out, MDA_NULL_PTR);
            continue;
        }
        void *rec = nullptr;
        ASSERT_EQ(mda_Lock(0, out, &rec), 0);
        const auto *ec = static_cast<gdx_edge_curve *>(rec);
        EXPECT_EQ(ec->num_faces, 2);
        EXPECT_EQ(ec->faces[1].surf, s2);
        // With no parameter curves passed in, the slots of the record are null and not filled from
        // the array, even though parms holds valid handles.
        EXPECT_EQ(ec->faces[1].parm, r.n_parm ? parm : MDA_NULL_PTR);
        EXPECT_EQ(ec->approx_curv, MDA_NULL_PTR);
        mda_Unlock(0, out);
    }
    // A surface in a parameter slot is no curve.
    db_ptr out = 0;
    // The wrong entity is put in the second slot, so that a check of the first one alone would not
    // catch it.
    const db_ptr bad[2] = {parm, s2};
    EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 2, surfs, 2, bad, 0, model_, &out), GCR_INVALID_PTR);
}

TEST_F(SurfCreators, CompEdgeCurveNeedsMembersAndFollowsTheirSenses)
{
    db_ptr patch = 0;
    ASSERT_EQ(MakeNurbSurf(Patch(), &patch), 0);
    const std::vector<db_ptr> edges = SquareEdges(patch, 0.25, 0.25, 0.75, 0.75, true);
    const int before = Live();
    int status = 0;
    // No members, whatever the flags: refused, not read at index -1.
    for (int flags : {0, GCR_SKIP_CHECKS}) {
        db_ptr out = 5;
        EXPECT_EQ(gcr_CompEdgeCurve2(flags, 0, 0, nullptr, nullptr, model_, &out), GCR_EDGE_CURVE_SURF_PTRS);
        // The creator takes over this block even when it refuses the call, so each pass allocates
        // a new one and the test frees none.
        gdx_surf_curve *block = nullptr;
        ASSERT_EQ(mda_AllocMem(0, nullptr, 8, &block), 0);
        EXPECT_EQ(gcr_CompEdgeCurve(flags, 0, 0, block, model_, &out), GCR_EDGE_CURVE_SURF_PTRS);
        EXPECT_EQ(out, MDA_NULL_PTR);
    }
    const std::vector<db_ptr> with_null = {edges[0], 0, edges[2], edges[3]};
    // The status pointer makes Loop return the refusal instead of failing the test.
    Loop(with_null, {1, 1, 1, 1}, &status);
    EXPECT_EQ(status, GCR_EDGE_CURVE_SURF_PTRS);
    EXPECT_EQ(Live(), before);

    // Parameter curves are read the way they run, whatever the sense of their use (they
    // already follow it): the loop is closed when the first member's start is the last
    // member's end, so a missing side is open and a sense flag alone changes nothing.
    auto closed = [&](const std::vector<db_ptr> &e, const std::vector<int> &s) {
        const db_ptr loop = Loop(e, s);
        void *rec = nullptr;
        EXPECT_EQ(mda_Lock(0, loop, &rec), 0);
        const int c = static_cast<gdx_comp_edge_curve *>(rec)->closed;
        mda_Unlock(0, loop);
        return c;
    };
    // Call the corners A to D from (0.25, 0.25) counter-clockwise. The edges run A to B, C to B
    // (made backwards), C to D and D to A. Edges 0 to 3 start and end at A: closed. Edges 0 to 2
    // end at D: open. Edges 0, 2, 3 start and end at A, so they count as closed with a sense of 0
    // and a side left out. Edges 1 to 3 start at C and end at A: open.
    EXPECT_EQ(closed(edges, {1, 0, 1, 1}), 1);
    EXPECT_EQ(closed({edges[0], edges[1], edges[2]}, {1, 0, 1}), 0);
    EXPECT_EQ(closed({edges[0], edges[2], edges[3]}, {0, 1, 1}), 1);
    EXPECT_EQ(closed({edges[1], edges[2], edges[3]}, {1, 1, 1}), 0);

    // The end points are the surface points of the parameter curves' ends, unmirrored
    // for a reversed use.
    double p[3];
    // The second edge's parameter curve runs from (0.75, 0.75) to (0.75, 0.25). Parameter 0 gives
    // its own start even with the reversed flag, and 0.25 without the flag gives v = 0.75 - 0.25 *
    // 0.5 = 0.625.
    ASSERT_EQ(gdx__EvalEdgeCurve(GDX_EC_NORMALISED | GDX_EC_REVERSED, edges[1], 0.0, p), 0);
    const Vec3 want = RefPoint(Desc(Patch()), 0.75, 0.75);
    EXPECT_LT(gdx_curve_test::Dist({p[0], p[1], p[2]}, want), 1e-12);
    ASSERT_EQ(gdx__EvalEdgeCurve(GDX_EC_NORMALISED, edges[1], 0.25, p), 0);
    EXPECT_LT(gdx_curve_test::Dist({p[0], p[1], p[2]}, RefPoint(Desc(Patch()), 0.75, 0.625)), 1e-12);
}

TEST_F(SurfCreators, EvalEdgeCurveModelBranchProjectsOntoTheSurface)
{
    // A model curve whose ends lie on the patch: they come back as themselves, the
    // reversed use starting at the far end.
    db_ptr patch = 0;
    ASSERT_EQ(MakeNurbSurf(Patch(), &patch), 0);
    const NurbDesc d = Desc(Patch());
    const Vec3 a = RefPoint(d, 0.3, 0.4), b = RefPoint(d, 0.7, 0.6);
    // A straight line between two points of the patch. The checks below look at its two ends,
    // which are known to lie on the surface.
    const db_ptr mod = Nurb(1, {0, 0, 1, 1}, {{a.x, a.y, a.z, 1}, {b.x, b.y, b.z, 1}}, false);
    db_ptr ec = 0;
    // The edge has a model curve and no parameter curve, so the evaluation must go through the
    // model curve. There the reversed flag does swap the ends, unlike the parameter curves of the
    // test before.
    ASSERT_EQ(gcr_EdgeCurve2(0, 0, mod, 1, &patch, 0, nullptr, 1, model_, &ec), 0);
    // (The projection settles within the model-space point tolerance.)
    const double tol = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
    double p[3];
    ASSERT_EQ(gdx__EvalEdgeCurve(GDX_EC_NORMALISED, ec, 0.0, p), 0);
    EXPECT_LT(gdx_curve_test::Dist({p[0], p[1], p[2]}, a), tol);
    ASSERT_EQ(gdx__EvalEdgeCurve(GDX_EC_NORMALISED | GDX_EC_REVERSED, ec, 0.0, p), 0);
    EXPECT_LT(gdx_curve_test::Dist({p[0], p[1], p[2]}, b), tol);
    // Guards the two checks above: if a and b were within the tolerance of each other, returning
    // the wrong end would pass unnoticed.
    EXPECT_GT(gdx_curve_test::Dist(a, b), 10 * tol);
    // The evaluator must have released its lock on the edge curve after both calls.
    EXPECT_EQ(gdx_curve_test::LockCount(ec), 0u);
}

// ---- curve-bounded surfaces ----

TEST_F(SurfCreators, CurveBoundedSurfOnANurbPatch)
{
    db_ptr patch = 0;
    ASSERT_EQ(MakeNurbSurf(Patch(), &patch), 0);
    const db_ptr outer = Loop(SquareEdges(patch, 0.0, 0.0, 1.0, 1.0, false), {1, 1, 1, 1});
    // The second edge was made backwards, so it is used with sense 0 to keep the loop going round
    // in one direction.
    const db_ptr hole = Loop(SquareEdges(patch, 0.25, 0.25, 0.75, 0.75, true), {1, 0, 1, 1});
    const db_ptr loops[2] = {outer, hole};
    db_ptr cbs = 0;
    ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, patch, 0, 1, 2, loops, model_, &cbs), 0);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, cbs, &rec), 0);
    const auto *r = static_cast<gdx_curve_bounded_surf *>(rec);
    // The patch has bounds of its own and is referenced directly, while the unbounded plane in a
    // later test is replaced by a trimmed surface.
    EXPECT_EQ(r->surf, patch);
    EXPECT_EQ(r->num_of_bounds, 2);
    EXPECT_EQ(r->comp_edge_curve[1], hole);
    EXPECT_EQ(r->open_surf, 1);
    EXPECT_EQ(r->first_is_outer, 1);
    EXPECT_EQ(r->implicit_outer, 0);
    mda_Unlock(0, cbs);
    int parents = 0;
    // The new surface is recorded as the loop's one parent.
    ASSERT_EQ(mda_GetParentCount(0, hole, &parents), 0);
    EXPECT_EQ(parents, 1);
}

TEST_F(SurfCreators, CurveBoundedSurfRefusesOpenAndForeignLoopsWhateverTheFlags)
{
    db_ptr patch = 0;
    ASSERT_EQ(MakeNurbSurf(Patch(), &patch), 0);
    const std::vector<db_ptr> e = SquareEdges(patch, 0.0, 0.0, 1.0, 1.0, false);
    // Without its fourth side the loop starts at (0, 0) and ends at (0, 1). A composite edge curve
    // may be open; it is refused only when it is used to bound a surface.
    const db_ptr open = Loop({e[0], e[1], e[2]}, {1, 1, 1});
    const db_ptr closed = Loop(e, {1, 1, 1, 1});
    const int before = Live();
    for (int flags : {0, GCR_SKIP_CHECKS}) {
        db_ptr out = 0;
        // The closed loop comes first, so the refusal shows that loops after the first are
        // examined too.
        const db_ptr two[2] = {closed, open};
        EXPECT_EQ(gcr_CurveBoundedSurf2(flags, 0, patch, 0, 1, 2, two, model_, &out), GCR_CBS_OPEN_CEC);
        // Two handles of 8 bytes each. The block is handed over with the call, so a new one is
        // made for each pass and none is freed here.
        db_ptr *block = nullptr;
        ASSERT_EQ(mda_AllocMem(0, nullptr, 16, &block), 0);
        block[0] = closed;
        block[1] = e[0]; // an edge curve, not a loop
        EXPECT_EQ(gcr_CurveBoundedSurf(flags, 0, patch, 0, 1, 2, block, model_, &out), GDX_INVALIDENTITYTYPE);
        EXPECT_EQ(out, MDA_NULL_PTR);
        // Neither refusal may leave an entity behind, with the checks skipped or not.
        EXPECT_EQ(Live(), before);
    }
}

TEST_F(SurfCreators, CurveBoundedSurfTrimsAnUnboundedPlaneToItsLoop)
{
    const db_ptr plane = Plane(-1.0, -1.0);
    const std::vector<db_ptr> edges = SquareEdges(plane, 2.0, 1.0, 5.0, 3.0, false);
    const db_ptr loop = Loop(edges, {1, 1, 1, 1});
    db_ptr cbs = 0;
    ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, plane, 0, 1, 1, &loop, model_, &cbs), 0);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, cbs, &rec), 0);
    // The creator put a surface of its own between the plane and the loop, so this handle differs
    // from the one passed in. It is copied out because the record is unlocked next.
    const db_ptr trimmed = static_cast<gdx_curve_bounded_surf *>(rec)->surf;
    mda_Unlock(0, cbs);
    ASSERT_EQ(gdx_TypeCode(mda_GetEntityTF(trimmed)), GDX_RECT_TRIM_SURF);
    ASSERT_EQ(mda_Lock(0, trimmed, &rec), 0);
    const auto *t = static_cast<gdx_rect_trim_surf *>(rec);
    EXPECT_EQ(t->surface, plane);
    // The loop's extent widened by a tenth on each side.
    EXPECT_NEAR(t->u0, 2.0 - 0.3, 1e-12);
    // The loop spans 3 in u, from 2 to 5, so the margin is 0.3; it spans 2 in v, from 1 to 3, so
    // the margin there is 0.2.
    EXPECT_NEAR(t->u1, 5.0 + 0.3, 1e-12);
    EXPECT_NEAR(t->v0, 1.0 - 0.2, 1e-12);
    EXPECT_NEAR(t->v1, 3.0 + 0.2, 1e-12);
    mda_Unlock(0, trimmed);
    for (db_ptr e : edges) {
        ASSERT_EQ(mda_Lock(0, e, &rec), 0);
        // The edge curves have been moved over to the trimmed surface. If they still named the
        // plane, the edges and the bounded surface would refer to different surfaces.
        EXPECT_EQ(static_cast<gdx_edge_curve *>(rec)->faces[0].surf, trimmed);
        mda_Unlock(0, e);
    }
}

TEST_F(SurfCreators, UpdateSurfBoundsToLoopsRefusesOtherSurfaces)
{
    db_ptr patch = 0;
    ASSERT_EQ(MakeNurbSurf(Patch(), &patch), 0);
    const db_ptr loop = Loop(SquareEdges(patch, 0.0, 0.0, 1.0, 1.0, false), {1, 1, 1, 1});
    // Refitting is refused for a NURB surface and a torus with one code, and for a curve, which is
    // no surface at all, with another.
    EXPECT_EQ(gdx_UpdateSurfBoundsToLoops(0, patch, 1, &loop), GDX_ENTITYNOTSUPPORTED);
    EXPECT_EQ(gdx_UpdateSurfBoundsToLoops(0, Torus(3, 1), 1, &loop), GDX_ENTITYNOTSUPPORTED);
    EXPECT_EQ(gdx_UpdateSurfBoundsToLoops(0, ParmLine(0, 0, 1, 1), 1, &loop), GDX_ENTITYNOTSURFACE);

    // A plane refitted to a square loop covers it from its new origin.
    const db_ptr plane = Plane(-1.0, -1.0);
    const db_ptr square = Loop(SquareEdges(plane, -1.0, 2.0, 3.0, 4.0, false), {1, 1, 1, 1});
    // Unlike the creator in the test before, this call changes the plane's own record: its origin
    // and its size are read back from the same handle.
    ASSERT_EQ(gdx_UpdateSurfBoundsToLoops(0, plane, 1, &square), 0);
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, plane, &rec), 0);
    const auto *p = static_cast<gdx_plane *>(rec);
    const double corners[4][2] = {{-1, 2}, {3, 2}, {3, 4}, {-1, 4}};
    const double *x = p->ref_vec, *a = p->axis_vec;
    // The plane's second direction, the cross product of its axis and its reference vector, is
    // worked out here from the two vectors of the record.
    const double y[3] = {a[1] * x[2] - a[2] * x[1], a[2] * x[0] - a[0] * x[2], a[0] * x[1] - a[1] * x[0]};
    for (const auto &c : corners) {
        // The offset of a corner from the new origin. The corners lie at z = 0, hence the minus
        // sign alone in the third component.
        const double d[3] = {c[0] - p->center[0], c[1] - p->center[1], -p->center[2]};
        const double u = d[0] * x[0] + d[1] * x[1] + d[2] * x[2], v = d[0] * y[0] + d[1] * y[1] + d[2] * y[2];
        // The corner is measured in the plane's own frame, so the test holds whichever corner the
        // refit takes as origin and whichever way the axes point. It asks for coverage, not for an
        // exact fit: a larger plane would pass as well.
        EXPECT_GE(u, -1e-9);
        EXPECT_LE(u, p->u_parm + 1e-9);
        EXPECT_GE(v, -1e-9);
        EXPECT_LE(v, p->v_parm + 1e-9);
    }
    mda_Unlock(0, plane);
}

TEST_F(SurfCreators, HostRoadFromUnclampedSurfaceAndParameterCurves)
{
    // An unclamped biquadratic surface with its first and last knots as bounds.
    SurfInput in;
    // Four points of degree 2 need 4 + 2 + 1 = 7 knots. The domains run from U[2] = 2 to U[4] = 4
    // and from V[2] = 1 to V[4] = 3, well inside the bounds {0, 6} and {-1, 5} passed below.
    in.p = in.q = 2;
    in.nu = in.nv = 4;
    in.U = {0, 1, 2, 3, 4, 5, 6};
    in.V = {-1, 0, 1, 2, 3, 4, 5};
    for (int j = 0; j < in.nv; ++j)
        for (int i = 0; i < in.nu; ++i)
            in.pts.push_back({1000.0 * i, 1000.0 * j, 300.0 * std::sin(0.7 * i + j), 1.0});
    in.ub = {0, 6};
    in.vb = {-1, 5};
    db_ptr surface = 0;
    ASSERT_EQ(MakeNurbSurf(in, &surface), 0);
    const double ub[2] = {2, 4}, vb[2] = {1, 3};
    EXPECT_LT(MaxDeviation(surface, Desc(in), ub, vb), 1e-9);

    // A square loop of parameter-space lines inside the domain; the second is given
    // backwards and reversed, as the host does, so that every sense is 1.
    const double c[5][2] = {{2.5, 1.5}, {3.5, 1.5}, {3.5, 2.5}, {2.5, 2.5}, {2.5, 1.5}};
    std::vector<db_ptr> edges;
    for (int i = 0; i < 4; ++i) {
        // Swaps the ends of the second side, so its curve is made from (3.5, 2.5) down to (3.5,
        // 1.5).
        const int a = i == 1 ? i + 1 : i, b = i == 1 ? i : i + 1;
        double *knots = nullptr, *pts = nullptr;
        // New knot and point blocks on each pass, since the curve creator takes them over.
        ASSERT_EQ(mda_AllocMem(0, nullptr, 4 * 8, &knots), 0);
        ASSERT_EQ(mda_AllocMem(0, nullptr, 8 * 8, &pts), 0);
        const double k[4] = {0, 0, 1, 1}, p[8] = {c[a][0], c[a][1], 0, 1, c[b][0], c[b][1], 0, 1};
        std::memcpy(knots, k, sizeof k);
        std::memcpy(pts, p, sizeof p);
        db_ptr curve = 0;
        ASSERT_EQ(gcr_NurbCurve(GCR_PARM_SPACE, 0, 0, 1, 2, knots, pts, nullptr, model_, &curve), 0);
        if (i == 1) {
            // Turns the second curve round again, so it runs from c[1] to c[2] like its
            // neighbours. That is what allows a sense of 1 for all four edges in the loop below.
            ASSERT_EQ(gdx_ReverseCurve(0, curve), 0);
        }
        db_ptr ec = 0;
        ASSERT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surface, 1, &curve, 0, model_, &ec), 0);
        edges.push_back(ec);
    }
    const db_ptr loop = Loop(edges, {1, 1, 1, 1});
    void *rec = nullptr;
    ASSERT_EQ(mda_Lock(0, loop, &rec), 0);
    EXPECT_EQ(static_cast<gdx_comp_edge_curve *>(rec)->closed, 1);
    mda_Unlock(0, loop);
    db_ptr *block = nullptr;
    // Room for the single handle of this loop; the creator takes the block over.
    ASSERT_EQ(mda_AllocMem(0, nullptr, 8, &block), 0);
    block[0] = loop;
    db_ptr cbs = 0;
    ASSERT_EQ(gcr_CurveBoundedSurf(0, 0, surface, 0, 1, 1, block, model_, &cbs), 0);
    ASSERT_EQ(mda_Lock(0, cbs, &rec), 0);
    EXPECT_EQ(static_cast<gdx_curve_bounded_surf *>(rec)->surf, surface);
    mda_Unlock(0, cbs);
    // The edge points lie on the raw surface at the lines' parameters.
    for (int i = 0; i < 4; ++i) {
        double p[3];
        // Parameter 0.5 is the middle of each line, for the first side (3, 1.5). The reference
        // uses the unclamped input, so this ties the edge points to the surface as passed in,
        // through the repair and the reversal.
        ASSERT_EQ(gdx__EvalEdgeCurve(GDX_EC_NORMALISED, edges[static_cast<size_t>(i)], 0.5, p), 0);
        const double u = 0.5 * (c[i][0] + c[i + 1][0]), v = 0.5 * (c[i][1] + c[i + 1][1]);
        EXPECT_LT(gdx_curve_test::Dist({p[0], p[1], p[2]}, RefPoint(Desc(in), u, v)), 1e-9);
    }
}

} // namespace
