// Benchmarks of curve evaluation: a cubic NURB curve of 100 spans and a rational
// quadratic full circle, the point and the point with two derivatives, at scattered
// parameters (1,000,000 random ones over the range) and in coherent order (the same
// number increasing along the range). Each case interleaves, round by round over the
// same parameters, the public entry gdx_EvalCurveDerivs on a cached unlocked curve
// (locked and unlocked at every call), the record evaluator on a locked curve, the
// per-span evaluator and, where a SISL library was found at configure time, SISL's
// s1221; see bench_eval_support.h for the counters and for the fixed-count mode
// (--fixed=N) that callgrind counts instructions with.
#include <cmath>

#include "bench_eval_support.h"
#include "bsp.h"
#include "gdx.h"
#include "mda.h"
#include "zox.h"

#ifdef ZOLQA_WITH_SISL
extern "C" {
#include <sisl.h>
}
#endif

namespace {

using bench_eval::Path;

// The paths read T[k] from k = 0 up to their count with no bound check, so a count handed to them
// must not exceed kParams.
constexpr int kParams = 1000000;
constexpr int kRoundParams = 200000; // evaluations per path and round
// Used as the fixed iteration count of each benchmark, so the library does not pick one itself.
constexpr int kRounds = 9;

// One curve's data: knots and homogeneous control points.
struct CurveData {
    int degree = 0;
    bool rational = false;
    std::vector<double> knots;
    std::vector<double> points; // w x, w y, w z, w
};

// The knots number 4 + 99 + 4 = 107, which leaves 103 control points and a domain from 0 to 100.
// With all weights 1, homogeneous and Cartesian coordinates coincide.
CurveData CubicOf100Spans()
{
    CurveData c;
    c.degree = 3;
    for (int i = 0; i < 4; ++i)
        c.knots.push_back(0.0);
    for (int i = 1; i < 100; ++i)
        c.knots.push_back(i);
    for (int i = 0; i < 4; ++i)
        c.knots.push_back(100.0);
    const int count = static_cast<int>(c.knots.size()) - 4;
    for (int i = 0; i < count; ++i)
        c.points.insert(c.points.end(), {double(i), std::sin(0.3 * i), std::cos(0.17 * i), 1.0});
    return c;
}

// Unit circle of four quarter arcs joined at double knots. The nine points walk round the
// enclosing square, the last repeating the first to close it, and 12 knots = 9 points + degree 2 +
// 1.
CurveData RationalCircle()
{
    CurveData c;
    c.degree = 2;
    c.rational = true;
    c.knots = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    const double h = std::sqrt(0.5);
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; ++i) {
        // Odd points are the square's corners and carry the weight cos 45°. The coordinates are
        // stored multiplied by it: point 1 becomes (0.7071, 0.7071, 0, 0.7071), which divides back
        // to (1, 1, 0).
        const double w = (i % 2) ? h : 1.0;
        c.points.insert(c.points.end(), {w * xy[i][0], w * xy[i][1], 0.0, w});
    }
    return c;
}

// One curve in the model: a cached unlocked entity for the public entry, a locked one
// for the record and the evaluator, SISL's copy, and both parameter sets.
struct Curve {
    CurveData data;
    db_ptr cached = MDA_NULL_PTR;
    db_ptr locked = MDA_NULL_PTR;
    // Points at the memory of the locked entity, so it may be used only until ~Setup unlocks that
    // entity.
    const gdx_nurb_curve *record = nullptr;
    gdx_NurbCurveEval eval{};
    // The paths keep raw pointers into these vectors, so they must not grow or be reassigned once
    // Paths has run.
    std::vector<double> scattered, coherent;
#ifdef ZOLQA_WITH_SISL
    SISLCurve *sisl = nullptr;
#endif
};

// Owns the library session, the model and both curves for the whole run. The path lambdas refer
// into it, so it must outlive every benchmark.
struct Setup {
    // Declared first, so it is destroyed last, after the destructor body has closed the model.
    bench_eval::ScratchFolder folder{"bench_curve_eval"};
    int model = 0;
    Curve cubic, circle;

    gdx_nurb_curve *MakeRecord(const CurveData &c)
    {
        void *record = nullptr;
        if (mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_CURVE), &record) != 0)
            std::abort();
        auto *rec = static_cast<gdx_nurb_curve *>(record);
        rec->degree = c.degree;
        rec->order = c.degree + 1;
        rec->num_of_knots = static_cast<int32_t>(c.knots.size());
        rec->num_of_ctrl_pts = static_cast<int32_t>(c.points.size() / 4);
        rec->rational = c.rational ? 1 : 0;
        if (mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * c.knots.size()), &rec->knots) != 0 ||
            mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * c.points.size()), &rec->ctrl_pts) != 0)
            std::abort();
        std::copy(c.knots.begin(), c.knots.end(), rec->knots);
        std::copy(c.points.begin(), c.points.end(), rec->ctrl_pts);
        rec->bounds[0] = c.knots[c.degree];
        // The domain ends degree + 1 knots from the back: for the cubic, index 107 - 3 - 1 = 103,
        // the first of the four knots at 100.
        rec->bounds[1] = c.knots[c.knots.size() - c.degree - 1];
        return rec;
    }

    // Builds two records from the same data, because the unlocked and the locked entity each need
    // their own. The record and evaluator paths then work on the locked one, while the entry path
    // goes through the handle of the other.
    void Make(Curve &curve, CurveData (*make)())
    {
        curve.data = make();
        const CurveData &c = curve.data;
        if (mda_AddEntity(0, MakeRecord(c), &curve.cached) != 0)
            std::abort();
        gdx_nurb_curve *rec = MakeRecord(c);
        if (mda_AddEntity(MDA_ADD_KEEP_LOCKED, rec, &curve.locked) != 0 || gdx__InitNurbCurveEval(rec, &curve.eval) != 0)
            std::abort();
        curve.record = rec;
        const double a = c.knots[c.degree];
        const double b = c.knots[c.knots.size() - c.degree - 1];
        // The generator starts from the same seed for each curve, so both get the same scattered
        // fractions of their own range.
        bench_eval::Lcg rng(1);
        for (int k = 0; k < kParams; ++k) {
            curve.scattered.push_back(a + (b - a) * rng.Next());
            // Dividing by kParams - 1 puts the last parameter exactly on b. On the cubic the step
            // is about 0.0001, so some 10,000 successive parameters fall in one span.
            curve.coherent.push_back(a + (b - a) * k / (kParams - 1.0));
        }
#ifdef ZOLQA_WITH_SISL
        const int count = static_cast<int>(c.points.size() / 4);
        std::vector<double> coef;
        // A non-rational curve drops the weight and passes three numbers per point; a rational one
        // keeps all four, still multiplied by the weight.
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < (c.rational ? 4 : 3); ++k)
                coef.push_back(c.points[4 * i + k]);
        // Kind 2 is a rational B-spline and 1 a polynomial one, in dimension 3. The final 1 makes
        // SISL copy the arrays, which is needed because coef ends with this function.
        curve.sisl = newCurve(count, c.degree + 1, const_cast<double *>(c.knots.data()), coef.data(),
                              c.rational ? 2 : 1, 3, 1);
        if (curve.sisl == nullptr)
            std::abort();
#endif
    }

    Setup()
    {
        if (zox_Init(0) != 0 || gdx_Init(0) != 0)
            std::abort();
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        gdx_SetModelTypeDefaults(0, &parms);
        if (mda_OpenModel(0, &parms, &model) != 0)
            std::abort();
        Make(cubic, CubicOf100Spans);
        Make(circle, RationalCircle);
    }
    // Both locks are released before the model closes, and the libraries end in the reverse of
    // their starting order. The cached entities hold no lock to release.
    ~Setup()
    {
#ifdef ZOLQA_WITH_SISL
        freeCurve(cubic.sisl);
        freeCurve(circle.sisl);
#endif
        mda_Unlock(0, cubic.locked);
        mda_Unlock(0, circle.locked);
        mda_CloseModel(0, model);
        gdx_Terminate(0);
        zox_Terminate(0);
    }
};

// Built on the first call and destroyed only after main returns, which keeps the references held
// by the registered lambdas valid.
Setup &Get()
{
    static Setup setup;
    return setup;
}

// Each lambda holds c by reference and t by raw pointer, so both must outlive the returned paths.
// The output buffers have three rows, so n may be at most 2. The SISL path must stay last, as
// Register finds it by position.
std::vector<Path> Paths(Curve &c, int n, const std::vector<double> &t)
{
    const double *T = t.data();
    std::vector<Path> paths;
    paths.push_back({"entry", [&c, T, n](int count) {
                         double out[3][3];
                         for (int k = 0; k < count; ++k) {
                             gdx_EvalCurveDerivs(0, c.cached, T[k], n, out);
                             benchmark::DoNotOptimize(out);
                         }
                     }});
    paths.push_back({"record", [&c, T, n](int count) {
                         double out[3][3];
                         for (int k = 0; k < count; ++k) {
                             gdx__EvalNurbCurve(0, c.record, T[k], n, out);
                             benchmark::DoNotOptimize(out);
                         }
                     }});
    if (n == 0)
        paths.push_back({"evaluator", [&c, T](int count) {
                             double p[3];
                             for (int k = 0; k < count; ++k) {
                                 gdx__NurbCurveEvalPoint(&c.eval, 0, T[k], p);
                                 benchmark::DoNotOptimize(p);
                             }
                         }});
    else
        paths.push_back({"evaluator", [&c, T, n](int count) {
                             double out[3][3];
                             for (int k = 0; k < count; ++k) {
                                 gdx__NurbCurveEvalDerivs(&c.eval, 0, T[k], n, out);
                                 benchmark::DoNotOptimize(out);
                             }
                         }});
#ifdef ZOLQA_WITH_SISL
    paths.push_back({"sisl", [&c, T, n](int count) {
                         double out[9];
                         // Kept across calls because s1221 starts its knot interval search from
                         // the previous value, which helps most with coherent parameters.
                         int left = 0;
                         int status = 0;
                         for (int k = 0; k < count; ++k) {
                             s1221(c.sisl, n, T[k], &left, out, &status);
                             benchmark::DoNotOptimize(out);
                         }
                     }});
#endif
    return paths;
}

#ifdef ZOLQA_WITH_SISL
// Whether SISL and our record evaluator agree within 1e-9 at the ends and some of the
// scattered parameters.
bool SislAgrees(Curve &c, int n)
{
    std::vector<double> checks = {c.scattered.front(), c.coherent.front(), c.coherent.back()};
    // Steps of 62,500 add 16 parameters to the three above.
    for (int k = 0; k < kParams; k += kParams / 16)
        checks.push_back(c.scattered[k]);
    for (double t : checks) {
        double out[9];
        double ours[3][3];
        int left = 0;
        int status = 0;
        s1221(c.sisl, n, t, &left, out, &status);
        // SISL reports errors as negative status values and warnings as positive ones, so only
        // negative ones fail here.
        if (status < 0 || gdx__EvalNurbCurve(0, c.record, t, n, ours) != 0)
            return false;
        for (int k = 0; k <= n; ++k)
            for (int e = 0; e < 3; ++e)
                if (std::fabs(out[3 * k + e] - ours[k][e]) > 1e-9 * (1.0 + std::fabs(ours[k][e])))
                    return false;
    }
    return true;
}
#endif

// The flags and n choose what runs; name is only the label. n is the highest derivative, 0 meaning
// the point alone.
struct CaseSpec {
    const char *name;
    bool circle;
    int n;
    bool coherent;
};
const CaseSpec kCases[] = {
    {"cubic/point/scattered", false, 0, false}, {"cubic/point/coherent", false, 0, true},
    {"cubic/derivs2/scattered", false, 2, false}, {"cubic/derivs2/coherent", false, 2, true},
    {"circle/point/scattered", true, 0, false}, {"circle/point/coherent", true, 0, true},
    {"circle/derivs2/scattered", true, 2, false}, {"circle/derivs2/coherent", true, 2, true},
};

// Every path is entered twice: singly in the list of fixed-count cases, and together with the
// others of its case in one benchmark that interleaves them.
void Register()
{
    Setup &s = Get();
    for (const CaseSpec &c : kCases) {
        Curve &curve = c.circle ? s.circle : s.cubic;
        std::vector<Path> paths = Paths(curve, c.n, c.coherent ? curve.coherent : curve.scattered);
        int reference = -1;
#ifdef ZOLQA_WITH_SISL
        // Index of the SISL path, 3 of the four; without SISL the value stays -1.
        reference = static_cast<int>(paths.size()) - 1;
        const bool agrees = SislAgrees(curve, c.n);
#else
        const bool agrees = true;
#endif
        for (const Path &p : paths)
            bench_eval::FixedCases().push_back({std::string("curve/") + c.name + "/" + p.name, p.run});
        // The lambda copies paths because the local vector ends with each turn of the loop. The
        // agreement test has already run outside the timing, and its result is reported here,
        // where a state exists to mark as skipped.
        benchmark::RegisterBenchmark((std::string("Curve/") + c.name).c_str(),
                                     [paths, reference, agrees](benchmark::State &state) {
                                         if (!agrees) {
                                             state.SkipWithError("SISL and our evaluator differ by more than 1e-9");
                                             return;
                                         }
                                         bench_eval::RunRounds(state, paths, reference, kRoundParams);
                                     })
            ->Iterations(kRounds)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

// Register is handed over rather than called, so the libraries, model and curves are set up only
// when Main invokes it.
int main(int argc, char **argv) { return bench_eval::Main(argc, argv, Register); }
