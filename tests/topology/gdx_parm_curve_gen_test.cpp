// Parameter curves of edge curves: the generation walk, dropping references, putting
// edge curves into composite edge curves, the parameter maps between an edge curve's
// curves, and the split of an edge curve whose parameter curve is a composite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "gcr.h"
#include "mda_lock.h"
#include "topology_private.h"
#include "topology_support.h"

namespace {

using gdx_curve_test::Vec3;
using gdx_surf_test::NurbDesc;

constexpr double kPi = 3.141592653589793;

// The flat patch S(u, v) = (u, v, z) over [0, 1]^2, or the vertical one (u, 0, v).
NurbDesc Flat(bool vertical = false)
{
    NurbDesc d;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    if (vertical)
        d.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}};
    else
        d.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    return d;
}

int CountEntities(int model)
{
    static int n;
    n = 0;
    mda_ForEachEntity(0, model, [](db_ptr) {
        ++n;
        return 0;
    });
    return n;
}

class ParmCurveGen : public topology_test::TopologyModel {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TopologyModel::SetUp());
        s_ = NurbSurf(Flat());
        t_ = NurbSurf(Flat(true));
    }
    // An edge curve over the model curve with the given uses (checks skipped, so that a
    // use without a parameter curve needs no model curve).
    db_ptr Ec(db_ptr model_curve, std::vector<db_ptr> surfs, std::vector<db_ptr> parms, int pref = 0)
    {
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0x10000, 0, model_curve, static_cast<int>(surfs.size()), surfs.data(),
                                 static_cast<int>(parms.size()), parms.data(), pref, model_, &ec),
                  0);
        return ec;
    }
    gdx_edge_curve Fields(db_ptr ec, std::vector<db_ptr> *parms = nullptr, std::vector<db_ptr> *surfs = nullptr)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, ec, &record), 0);
        const auto *rec = static_cast<const gdx_edge_curve *>(record);
        for (int i = 0; i < rec->num_faces; ++i) {
            if (parms)
                parms->push_back(rec->faces[i].parm);
            if (surfs)
                surfs->push_back(rec->faces[i].surf);
        }
        return *rec;
    }
    std::vector<std::pair<int, db_ptr>> Entries(db_ptr cec)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, cec, &record), 0);
        const auto *rec = static_cast<const gdx_comp_edge_curve *>(record);
        std::vector<std::pair<int, db_ptr>> out;
        for (int i = 0; i < rec->num_of_edge_curves; ++i)
            out.push_back({rec->surf_curves[i].sense, rec->surf_curves[i].edge_curve});
        return out;
    }
    int Parents(db_ptr h)
    {
        int n = -1;
        EXPECT_EQ(mda_GetParentCount(0, h, &n), 0);
        return n;
    }
    Vec3 At(db_ptr curve, double s) { return Eval(GDX_NORMALISED, curve, s, 0)[0]; }
    Vec3 SurfAt(db_ptr surface, Vec3 uv)
    {
        double p[3];
        EXPECT_EQ(gdx_EvalSurfPoint(0, surface, uv.x, uv.y, p), 0);
        return {p[0], p[1], p[2]};
    }
    db_ptr s_ = 0, t_ = 0;
};

TEST_F(ParmCurveGen, TheGenerationWalk)
{
    const db_ptr line = Line({0, 0, 0}, {1, 0, 0});
    const db_ptr ps = ParmLine(0, 0, 1, 0);
    // Every use has its curve: nothing changes, but the preference flag may be cleared.
    const db_ptr full = Ec(line, {s_}, {ps}, 1);
    EXPECT_EQ(gdx__ECGenerateParmCurve(0, s_, 1, 1, 1e-3, 10, 3, full), 0);
    EXPECT_EQ(Fields(full).mod_pref_flag, 1);
    EXPECT_EQ(gdx__ECGenerateParmCurve(GDX_ECGEN_CLEAR_MOD_PREF, s_, 1, 1, 1e-3, 10, 3, full), 0);
    EXPECT_EQ(Fields(full).mod_pref_flag, 0);
    std::vector<db_ptr> parms;
    Fields(full, &parms);
    EXPECT_EQ(parms, (std::vector<db_ptr>{ps}));

    // No use on the surface; a missing curve without a model curve; a missing curve made
    // by projecting the model curve, after which the preference flag is cleared.
    EXPECT_EQ(gdx__ECGenerateParmCurve(0, t_, 1, 1, 1e-3, 10, 3, full), GDX_EC_SURF_NOT_FOUND_GEN_PARM);
    const db_ptr bare = Ec(0, {s_, t_}, {ParmLine(0, 0, 1, 0), 0});
    EXPECT_EQ(gdx__ECGenerateParmCurve(0, t_, 1, 1, 1e-3, 10, 3, bare), GDX_EC_NEED_MODEL_TO_GEN_PARM);
    const db_ptr needs = Ec(Line({0, 0.0, 0.25}, {1, 0, 0.75}), {s_, t_}, {ParmLine(0, 0, 1, 0), 0}, 1);
    EXPECT_EQ(gdx__ECGenerateParmCurve(GDX_ECGEN_CLEAR_MOD_PREF, t_, 1, 1, 1e-3, 10, 3, needs), 0);
    parms.clear();
    EXPECT_EQ(Fields(needs, &parms).mod_pref_flag, 0);
    ASSERT_NE(parms[1], MDA_NULL_PTR);
    EXPECT_EQ(Parents(parms[1]), 1);
    for (int i = 0; i <= 8; ++i)
        EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear, At(parms[1], i / 8.0), (Vec3{i / 8.0, 0.25 + i / 16.0, 0}),
                            1e-9);
}

TEST_F(ParmCurveGen, AModelCurveIsProjectedForTheMissingParameterCurve)
{
    const db_ptr plane = Plane(4, 4);
    const db_ptr arc = Arc(2, 2, 0, 1.5, 0.2, 2.9);
    for (char sense : {1, 0}) {
        SCOPED_TRACE(static_cast<int>(sense));
        const db_ptr ec = Ec(arc, {plane}, {0});
        ASSERT_EQ(gdx__ECGenerateParmCurve(0, plane, sense, 1, 1e-3, 10, 3, ec), 0);
        std::vector<db_ptr> parms;
        Fields(ec, &parms);
        ASSERT_NE(parms[0], MDA_NULL_PTR);
        EXPECT_EQ(Parents(parms[0]), 1);
        // On the circle, from the arc's start to its end (or the other way round).
        for (int i = 0; i <= 16; ++i) {
            const Vec3 p = SurfAt(plane, At(parms[0], i / 16.0));
            EXPECT_NEAR(std::hypot(p.x - 2, p.y - 2), 1.5, 1e-9);
            EXPECT_NEAR(p.z, 0.0, 1e-12);
        }
        EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear, SurfAt(plane, At(parms[0], 0)), At(arc, sense ? 0 : 1), 1e-9);
        EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear, SurfAt(plane, At(parms[0], 1)), At(arc, sense ? 1 : 0), 1e-9);
    }
}

// On a closed surface the projected curves of edge curves that share an end point share
// its parameters, and an end within the point tolerance of the seam lies on it.
TEST_F(ParmCurveGen, ProjectedEndsMeetAndLieOnTheSeam)
{
    const db_ptr cyl = Cylinder(2, 3);
    auto parm_of = [&](db_ptr model_curve) {
        const db_ptr ec = Ec(model_curve, {cyl}, {0});
        EXPECT_EQ(gdx__ECGenerateParmCurve(0, cyl, 1, 1, 1e-3, 10, 3, ec), 0);
        std::vector<db_ptr> parms;
        Fields(ec, &parms);
        return parms[0];
    };
    const db_ptr a = parm_of(Arc(0, 0, 0.5, 2, 1.0, 3.0)), b = parm_of(Arc(0, 0, 0.5, 2, 3.0, 5.0));
    EXPECT_PRED_FORMAT3(gdx_curve_test::VecNear, At(a, 1), At(b, 0), 1e-12);
    EXPECT_NEAR(At(a, 1).x, 3.0, 1e-9);
    // 1e-4 short of the seam is 2e-4 in model space, within the point tolerance; 1e-2 is not.
    EXPECT_EQ(At(parm_of(Arc(0, 0, 0.5, 2, 4.0, 2 * kPi - 1e-4)), 1).x, 2 * kPi);
    EXPECT_NEAR(At(parm_of(Arc(0, 0, 0.5, 2, 4.0, 2 * kPi - 1e-2)), 1).x, 2 * kPi - 1e-2, 1e-9);
}

TEST_F(ParmCurveGen, DroppingReferences)
{
    const db_ptr p = ParmLine(0, 0, 1, 0);
    // Held twice by a seam edge curve and once by another.
    const db_ptr seam = Ec(0, {s_, s_}, {p, p}), other = Ec(0, {s_}, {p});
    ASSERT_EQ(Parents(p), 3);
    EXPECT_EQ(gdx__DeleteEntityRefs(0, p), GDX_INVALID_OPTION);
    EXPECT_EQ(gdx__DeleteEntityRefs(GDX_REFS_DETACH, MDA_NULL_PTR), 0);
    ASSERT_EQ(gdx__DeleteEntityRefs(GDX_REFS_DETACH, p), 0);
    EXPECT_TRUE(mda_IsValidPtr(p));
    EXPECT_EQ(Parents(p), 0);
    std::vector<db_ptr> a, b;
    Fields(seam, &a);
    Fields(other, &b);
    EXPECT_EQ(a, (std::vector<db_ptr>{0, 0}));
    EXPECT_EQ(b, (std::vector<db_ptr>{0}));
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);

    const db_ptr q = ParmLine(0, 0, 1, 1);
    const db_ptr holder = Ec(0, {s_}, {q});
    ASSERT_EQ(gdx__DeleteEntityRefs(GDX_REFS_DELETE, q), 0);
    EXPECT_FALSE(mda_IsValidPtr(q));
    EXPECT_TRUE(mda_IsValidPtr(holder));
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);
}

TEST_F(ParmCurveGen, EdgeCurvesIntoACompositeEdgeCurve)
{
    const std::vector<db_ptr> ecs = SquareEdges(s_, 0, 0, 1, 1);
    const db_ptr cec = Loop({ecs[0], ecs[1]}, {1, 1});
    ASSERT_EQ(gdx__CECAddEC(0, cec, ecs[2], 0, 2), 0); // index = count appends
    ASSERT_EQ(gdx__CECAddEC(0, cec, ecs[3], 1, 0), 0);
    using E = std::vector<std::pair<int, db_ptr>>;
    EXPECT_EQ(Entries(cec), (E{{1, ecs[3]}, {1, ecs[0]}, {1, ecs[1]}, {0, ecs[2]}}));
    // Replacing drops the old edge curve, which nothing else holds.
    const db_ptr fresh = Ec(0, {s_}, {ParmLine(0, 0, 0.5, 0.5)});
    ASSERT_EQ(gdx__CECAddEC(GDX_CEC_REPLACE, cec, fresh, 0, 1), 0);
    EXPECT_EQ(Entries(cec), (E{{1, ecs[3]}, {0, fresh}, {1, ecs[1]}, {0, ecs[2]}}));
    EXPECT_FALSE(mda_IsValidPtr(ecs[0]));
    EXPECT_EQ(gdx__CECAddEC(0, cec, ecs[1], 1, 5), GDX_INVALID_INDEX);
    EXPECT_EQ(gdx__CECAddEC(GDX_CEC_REPLACE, cec, ecs[1], 1, 4), GDX_INVALID_INDEX);
    EXPECT_EQ(Entries(cec).size(), 4u);
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);
}

// The maps, checked by evaluating both curves: the mapped parameters must give the same
// model points.
TEST_F(ParmCurveGen, ParameterMapsAgreeWithBothCurves)
{
    // The model curve runs over [2, 7] along the image of the parameter line, unevenly.
    const db_ptr parm = ParmLine(0.1, 0.2, 0.9, 0.6);
    const db_ptr model_curve =
        Nurb(2, {2, 2, 2, 7, 7, 7}, {{0.1, 0.2, 0, 1}, {0.25, 0.275, 0, 1}, {0.9, 0.6, 0, 1}}, false);
    const double breaks[3] = {0.0, 0.3, 1.0};
    double *r = nullptr;
    ASSERT_EQ(gdx__MapParmRangeToModelCurve(0, parm, model_curve, s_, 2, breaks, &r), 0);
    for (int k = 0; k < 3; ++k) {
        const Vec3 uv = Eval(0, parm, breaks[k], 0)[0];
        EXPECT_VEC_NEAR(Eval(0, model_curve, r[k], 0)[0], SurfAt(s_, uv), 1e-7) << k;
    }
    EXPECT_DOUBLE_EQ(r[0], 2.0);
    EXPECT_DOUBLE_EQ(r[2], 7.0);
    std::free(r);
    const double model_breaks[2] = {3.0, 6.5};
    ASSERT_EQ(gdx__MapModelRangeToParmCurve(0, model_curve, parm, s_, 1, model_breaks, &r), 0);
    for (int k = 0; k < 2; ++k)
        EXPECT_VEC_NEAR(SurfAt(s_, Eval(0, parm, r[k], 0)[0]), Eval(0, model_curve, model_breaks[k], 0)[0], 1e-7);
    EXPECT_LT(r[0], r[1]);
    std::free(r);
}

TEST_F(ParmCurveGen, ParameterMapsOnAClosedCurve)
{
    // A unit circle in the plane z = 0 with its seam at angle pi, and parameter curves of
    // a flat patch lying on it.
    NurbDesc d;
    d.U = d.V = {-2, -2, 2, 2};
    d.nu = d.nv = 2;
    d.pts = {{-2, -2, 0, 1}, {2, -2, 0, 1}, {-2, 2, 0, 1}, {2, 2, 0, 1}};
    const db_ptr plane = NurbSurf(d); // S(u, v) = (u, v, 0)
    struct Case {
        const char *what;
        double a0, a1; // angles of the piece's ends
        double lo, hi;
    } cases[] = {
        {"inside the range", 3.5, 5.0, 3.5, 5.0},
        {"across the seam: up to the end of the range", 1.0, 5.0, 1.0 + 2 * kPi, 3 * kPi},
        {"ends and middle at one point: once around", 2.0, 2.0 + 1e-8, kPi, 3 * kPi},
    };
    const db_ptr circle = Arc(0, 0, 0, 1, kPi, 3 * kPi);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The plane's parameters are its x and y.
        const db_ptr piece = c.a1 - c.a0 < 1e-6
                                 ? ParmLine(std::cos(c.a0), std::sin(c.a0), std::cos(c.a1), std::sin(c.a1))
                                 : Arc(0, 0, 0, 1, c.a0, c.a1);
        double breaks[2], *r = nullptr;
        ASSERT_EQ(gdx_GetCurveRange(0, piece, breaks), 0);
        ASSERT_EQ(gdx__MapParmRangeToModelCurve(0, piece, circle, plane, 1, breaks, &r), 0);
        EXPECT_NEAR(r[0], c.lo, 1e-6);
        EXPECT_NEAR(r[1], c.hi, 1e-6);
        std::free(r);
    }
}

TEST_F(ParmCurveGen, SplitIntoOneEdgeCurvePerPiece)
{
    // The edge (0, 0, 0) - (1, 0, 0) on s (the composite, with a degenerate piece that a
    // surface not of revolution cannot be turned away from) and on t (a parameter line
    // running the other way).
    const db_ptr pieces[4] = {ParmLine(0, 0, 0.4, 0), ParmLine(0.4, 0, 0.4 + 1e-6, 0), ParmLine(0.4 + 1e-6, 0, 1, 0)};
    const db_ptr composite = Composite({pieces[0], pieces[1], pieces[2]});
    const db_ptr on_t = ParmLine(1, 0, 0, 0);
    const db_ptr ec = Ec(Line({0, 0, 0}, {1, 0, 0}), {s_, t_}, {composite, on_t}, 1);
    int count = -1;
    db_ptr *made = nullptr;
    ASSERT_EQ(gdx__ECSplitCCParmCurves(0, ec, &count, &made), 0);
    ASSERT_EQ(count, 2);
    const double joints[2][2] = {{0, 0.4}, {0.4 + 1e-6, 1}};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        std::vector<db_ptr> parms, surfs;
        const gdx_edge_curve rec = Fields(made[k], &parms, &surfs);
        EXPECT_EQ(surfs, (std::vector<db_ptr>{s_, t_}));
        EXPECT_EQ(parms[0], k == 0 ? pieces[0] : pieces[2]);
        EXPECT_EQ(rec.mod_pref_flag, 1);
        // The sub model curve spans the piece; the piece of t's curve matches it, in t's
        // direction.
        EXPECT_VEC_NEAR(At(rec.mod_curve, 0), (Vec3{joints[k][0], 0, 0}), 1e-9);
        EXPECT_VEC_NEAR(At(rec.mod_curve, 1), (Vec3{joints[k][1], 0, 0}), 1e-9);
        EXPECT_VEC_NEAR(SurfAt(t_, At(parms[1], 0)), (Vec3{joints[k][1], 0, 0}), 1e-7);
        EXPECT_VEC_NEAR(SurfAt(t_, At(parms[1], 1)), (Vec3{joints[k][0], 0, 0}), 1e-7);
    }
    std::free(made);
    // The split edge curve is left as it was.
    std::vector<db_ptr> parms;
    Fields(ec, &parms);
    EXPECT_EQ(parms, (std::vector<db_ptr>{composite, on_t}));
    EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);

    // No composite: nothing to do.
    ASSERT_EQ(gdx__ECSplitCCParmCurves(0, Ec(0, {s_}, {ParmLine(0, 0, 1, 1)}), &count, &made), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(made, nullptr);
}

TEST_F(ParmCurveGen, ADegeneratePieceTurnsASurfaceOfRevolution)
{
    const db_ptr cylinder = Cylinder(1.0, 2.0);
    const db_ptr composite = Composite({ParmLine(1, 0.5, 1, 1), ParmLine(1, 1, 1, 1 + 1e-5), ParmLine(1, 1 + 1e-5, 1, 1.5)});
    const db_ptr ec = Ec(Line({std::cos(1.0), std::sin(1.0), 0.5}, {std::cos(1.0), std::sin(1.0), 1.5}), {cylinder},
                         {composite});
    const int before = CountEntities(model_);
    int count = -1;
    db_ptr *made = nullptr;
    ASSERT_EQ(gdx__ECSplitCCParmCurves(0, ec, &count, &made), GDX_EC_SPLIT_SURF_TURNED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(CountEntities(model_), before);
    // Turned by -0.523598775 about its axis: angle 0 now lies at -30 degrees.
    EXPECT_VEC_NEAR(SurfAt(cylinder, {0, 0, 0}), (Vec3{std::cos(GDX_EC_SPLIT_TURN), std::sin(GDX_EC_SPLIT_TURN), 0}),
                    1e-12);
    EXPECT_EQ(GDX_EC_SPLIT_TURN, -0.523598775);
}

} // namespace
