// Benchmarks of surface evaluation: a bicubic NURB surface of 20 x 20 spans, plain and
// rational, the point and the point with first partials, at scattered parameters
// (1,000,000 random pairs) and in coherent order (a 1000 x 1000 grid, row by row, u
// running fastest, as the facetter walks it). Each case interleaves, round by round over
// the same parameters, the public entry (on a surface kept locked, and on a cached
// unlocked one, which each call locks and unlocks), the record evaluator, the per-span
// evaluator and, where a SISL library was found at configure time, SISL's s1421; see
// bench_eval_support.h for the counters and for the fixed-count mode (--fixed=N) that
// callgrind counts instructions with.
#include <cmath>
#include <memory>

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

// Times evaluators of the same NURB surface against one another over shared parameter arrays.
// Registration builds one static setup holding the model, both surfaces and the parameters, turns
// each case into a list of timed closures, and hands copies of that list to the benchmark library.
// The closures refer to the setup by reference and raw pointer, so it must stay alive and its
// vectors must not grow once the paths exist.
constexpr int kSpans = 20;
constexpr int kDegree = 3;
constexpr int kPoints = kSpans + kDegree; // per direction
// The scattered set must be at least as long as a round, because every closure starts at index 0.
// A call with n = 200000 reads the first fifth of the scattered pairs, or the first 200 rows of
// the coherent grid.
constexpr int kParms = 1000000;
constexpr int kGrid = 1000;               // coherent set: kGrid x kGrid
constexpr int kRoundParms = 200000;       // evaluations per path and round
constexpr int kRounds = 9;

// One surface in the model: kept locked (its record), and a second copy left unlocked.
struct Surface {
    // All the handles and pointers here describe the same geometry. The record pointer belongs to
    // the locked entity and is usable only while that lock is held.
    bool rational = false;
    db_ptr locked = MDA_NULL_PTR;
    db_ptr cached = MDA_NULL_PTR;
    const gdx_nurb_surf *record = nullptr;
    gdx_NurbSurfEval eval{};
#ifdef ZOLQA_WITH_SISL
    SISLSurf *sisl = nullptr;
#endif
};

// The started library with its model, the surfaces and the parameter sets; built once,
// and everything (the scratch folder included) released at exit.
struct Setup {
    // Declared first so that it is constructed before the library starts and destroyed after the
    // body of ~Setup has closed the model and terminated the library.
    bench_eval::ScratchFolder folder{"bench_surf_eval"};
    int model = 0;
    Surface plain, rational;
    std::vector<double> su, sv; // scattered
    std::vector<double> cu, cv; // coherent

    // Builds a record not yet added to the model. Each call allocates its own, which lets Make add
    // two independent entities with equal geometry.
    static gdx_nurb_surf *MakeRecord(int model, bool rational)
    {
        void *mem = nullptr;
        if (mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), &mem) != 0)
            std::abort();
        auto *rec = static_cast<gdx_nurb_surf *>(mem);
        rec->u_degree = rec->v_degree = kDegree;
        rec->u_order = rec->v_order = kDegree + 1;
        rec->num_of_u_ctrl_pts = rec->num_of_v_ctrl_pts = kPoints;
        rec->num_of_u_knots = rec->num_of_v_knots = kPoints + kDegree + 1;
        // Doubles in one control point row: 23 points of 4 coordinates give 92, which has to match
        // the second dimension passed to mda_AllocArray below.
        rec->u_coords = 4 * kPoints;
        rec->rational = rational ? 1 : 0;
        const int nk = kPoints + kDegree + 1;
        if (mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * nk), &rec->u_knots) != 0 ||
            mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * nk), &rec->v_knots) != 0 ||
            mda_AllocArray(0, rec, sizeof(double), &rec->ctrl_pts, 2, kPoints, 4 * kPoints) != 0)
            std::abort();
        for (int k = 0; k < nk; ++k) {
            // Clamped knots: with 27 knots, k = 0 to 3 give 0, k = 4 gives 1, k = 22 gives 19 and
            // k = 23 to 26 give 20. Division by kSpans then maps them to [0, 1], with four equal
            // knots at each end and interior steps of 0.05.
            const int c = k < kDegree ? 0 : (k > kPoints ? kSpans : k - kDegree);
            rec->u_knots[k] = rec->v_knots[k] = static_cast<double>(c) / kSpans;
        }
        // Rows run along v and the points within a row along u, so point (i, j) starts at offset 4
        // * i of row j.
        for (int j = 0; j < kPoints; ++j)
            for (int i = 0; i < kPoints; ++i) {
                // The squared sine keeps the weight between 1 and 1.5, so it is never zero or
                // negative.
                const double w = rational ? 1.0 + 0.5 * std::sin(0.7 * i + 0.3 * j) * std::sin(0.7 * i + 0.3 * j) : 1.0;
                double *p = rec->ctrl_pts[j] + 4 * i;
                // Coordinates are stored already multiplied by the weight. Dividing by p[3] gives
                // back (i, j, height), so the plain and rational surfaces have the same control
                // points in space and differ only in their weights.
                p[0] = w * i;
                p[1] = w * j;
                p[2] = w * std::sin(0.3 * i) * std::cos(0.2 * j);
                p[3] = w;
            }
        rec->u_bounds[0] = rec->v_bounds[0] = 0.0;
        rec->u_bounds[1] = rec->v_bounds[1] = 1.0;
        return rec;
    }

    // Fills one Surface. The first record is added with its lock kept, which is why rec can still
    // be read afterwards for the evaluator and the SISL copy; ~Setup releases that lock.
    void Make(Surface &s, bool rat)
    {
        s.rational = rat;
        gdx_nurb_surf *rec = MakeRecord(model, rat);
        if (mda_AddEntity(MDA_ADD_KEEP_LOCKED, rec, &s.locked) != 0)
            std::abort();
        s.record = rec;
        // The second entity gets a fresh record, since the first one already belongs to the locked
        // entity. The evaluator is prepared from the locked record, once, so its set-up cost stays
        // out of the timed loops.
        if (mda_AddEntity(0, MakeRecord(model, rat), &s.cached) != 0 || gdx__InitNurbSurfEval(rec, &s.eval) != 0)
            std::abort();
#ifdef ZOLQA_WITH_SISL
        // Coefficients with u running fastest, as the rows of ctrl_pts hold them;
        // homogeneous for the rational surface.
        const int dim = rat ? 4 : 3;
        std::vector<double> coef;
        for (int j = 0; j < kPoints; ++j)
            for (int i = 0; i < kPoints; ++i)
                for (int k = 0; k < dim; ++k)
                    coef.push_back(rec->ctrl_pts[j][4 * i + k]);
        // Kind 2 is SISL's rational B-spline and 1 its polynomial one. The dimension is 3 in both
        // cases, as the weight is not counted in it. The final 1 asks SISL to copy the arrays, so
        // coef may go out of scope here.
        s.sisl = newSurf(kPoints, kPoints, kDegree + 1, kDegree + 1, rec->u_knots, rec->v_knots, coef.data(),
                         rat ? 2 : 1, 3, 1);
        if (s.sisl == nullptr)
            std::abort();
#endif
    }

    // The order matters: both libraries are started before the model is opened, and the model
    // exists before Make allocates records in it. Any failure aborts, so no benchmark runs on a
    // partial setup.
    Setup()
    {
        if (zox_Init(0) != 0 || gdx_Init(0) != 0)
            std::abort();
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        gdx_SetModelTypeDefaults(0, &parms);
        if (mda_OpenModel(0, &parms, &model) != 0)
            std::abort();
        Make(plain, false);
        Make(rational, true);
        // A fixed seed gives the same scattered pairs on every run, which keeps timings and
        // instruction counts comparable.
        bench_eval::Lcg rng(12345);
        su.resize(kParms);
        sv.resize(kParms);
        for (int k = 0; k < kParms; ++k) {
            su[k] = rng.Next();
            sv[k] = rng.Next();
        }
        for (int j = 0; j < kGrid; ++j)
            for (int i = 0; i < kGrid; ++i) {
                // Subtracting 1.0 makes the division floating point and puts both ends on the
                // grid: i = 0 gives 0 and i = 999 gives exactly 1. Pair (i, j) lands at index 1000
                // * j + i.
                cu.push_back(i / (kGrid - 1.0));
                cv.push_back(j / (kGrid - 1.0));
            }
    }
    // Undoes the constructor in reverse. Only the two entities added with a kept lock need
    // unlocking, and that happens before their model is closed.
    ~Setup()
    {
#ifdef ZOLQA_WITH_SISL
        freeSurf(plain.sisl);
        freeSurf(rational.sisl);
#endif
        mda_Unlock(0, plain.locked);
        mda_Unlock(0, rational.locked);
        mda_CloseModel(0, model);
        gdx_Terminate(0);
        zox_Terminate(0);
    }
};

Setup &Get()
{
    // Built on the first call, which comes from Register, and kept until exit; the closures made
    // by Paths rely on that lifetime.
    static Setup setup;
    return setup;
}

// The paths of one case: surface s, order 0 or 1, over parameters (u, v).
std::vector<Path> Paths(Surface &s, int order, const std::vector<double> &u, const std::vector<double> &v)
{
    // Static because the closures write to it after Paths has returned. The derivative paths
    // overwrite the same table, and nothing reads a result back from it.
    static double table[GDX_SURF_STRIDE + 2][3];
    const double *U = u.data();
    const double *V = v.data();
    std::vector<Path> paths;
    if (order == 0) {
        paths.push_back({"entry", [&s, U, V](int n) {
                             double p[3];
                             for (int k = 0; k < n; ++k) {
                                 gdx_EvalSurfPoint(0, s.locked, U[k], V[k], p);
                                 // Marks the result as used, so that the compiler cannot drop the
                                 // evaluation as dead code.
                                 benchmark::DoNotOptimize(p);
                             }
                         }});
        paths.push_back({"entry_cached", [&s, U, V](int n) {
                             double p[3];
                             for (int k = 0; k < n; ++k) {
                                 gdx_EvalSurfPoint(0, s.cached, U[k], V[k], p);
                                 benchmark::DoNotOptimize(p);
                             }
                         }});
        paths.push_back({"record", [&s, U, V](int n) {
                             double p[3];
                             for (int k = 0; k < n; ++k) {
                                 gdx__NurbSurfPoint(0, s.record, U[k], V[k], p);
                                 benchmark::DoNotOptimize(p);
                             }
                         }});
        paths.push_back({"evaluator", [&s, U, V](int n) {
                             double p[3];
                             for (int k = 0; k < n; ++k) {
                                 gdx__NurbSurfEvalPoint(&s.eval, 0, U[k], V[k], p);
                                 benchmark::DoNotOptimize(p);
                             }
                         }});
    } else {
        paths.push_back({"entry", [&s, U, V](int n) {
                             for (int k = 0; k < n; ++k) {
                                 gdx_EvalSurfDerivs(0, s.locked, U[k], V[k], 1, table);
                                 benchmark::DoNotOptimize(table);
                             }
                         }});
        paths.push_back({"entry_cached", [&s, U, V](int n) {
                             for (int k = 0; k < n; ++k) {
                                 gdx_EvalSurfDerivs(0, s.cached, U[k], V[k], 1, table);
                                 benchmark::DoNotOptimize(table);
                             }
                         }});
        paths.push_back({"record", [&s, U, V](int n) {
                             for (int k = 0; k < n; ++k) {
                                 gdx__EvalNurbSurf(0, s.record, 1, 1, U[k], V[k], table);
                                 benchmark::DoNotOptimize(table);
                             }
                         }});
        paths.push_back({"evaluator", [&s, U, V](int n) {
                             for (int k = 0; k < n; ++k) {
                                 gdx__NurbSurfEvalDerivs(&s.eval, 0, U[k], V[k], 1, table);
                                 benchmark::DoNotOptimize(table);
                             }
                         }});
    }
#ifdef ZOLQA_WITH_SISL
    // Must stay the last path added, because Register takes the last index as the reference.
    paths.push_back({"sisl", [&s, U, V, order](int n) {
                         double out[9];
                         double normal[3];
                         // These carry the knot interval found by one evaluation into the next as
                         // a starting guess. They begin at 0 in each run, so the coherent order
                         // can profit from them.
                         int left1 = 0;
                         int left2 = 0;
                         int status = 0;
                         for (int k = 0; k < n; ++k) {
                             double par[2] = {U[k], V[k]};
                             s1421(s.sisl, order, par, &left1, &left2, out, normal, &status);
                             benchmark::DoNotOptimize(out);
                         }
                     }});
#endif
    return paths;
}

#ifdef ZOLQA_WITH_SISL
// Whether SISL and our record evaluator agree within 1e-9 at the corners, a knot and a
// few of the scattered parameters.
bool SislAgrees(Surface &s, int order)
{
    Setup &setup = Get();
    std::vector<std::pair<double, double>> checks = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {0.5, 0.25}};
    // A step of 62500 picks 16 scattered pairs, 0 to 937500, making 21 checks with the five fixed
    // ones. The fixed pair (0.5, 0.25) lies on a knot in both directions, at 10/20 and 5/20.
    for (int k = 0; k < kParms; k += kParms / 16)
        checks.emplace_back(setup.su[k], setup.sv[k]);
    static double table[GDX_SURF_STRIDE + 2][3];
    // SISL packs the position, the u partial and the v partial one after another in out, while the
    // table has its own layout. This maps SISL's entry e to the matching table row.
    const int index[3] = {gdx_SurfIndex(0, 0), gdx_SurfIndex(1, 0), gdx_SurfIndex(0, 1)};
    const int entries = order == 0 ? 1 : 3;
    for (const auto &uv : checks) {
        double par[2] = {uv.first, uv.second};
        double out[9];
        double normal[3];
        int left1 = 0;
        int left2 = 0;
        int status = 0;
        s1421(s.sisl, order, par, &left1, &left2, out, normal, &status);
        // A negative status is an error in SISL; positive values are only warnings and let the
        // comparison go on.
        if (status < 0 || gdx__EvalNurbSurf(0, s.record, order, order, par[0], par[1], table) != 0)
            return false;
        for (int e = 0; e < entries; ++e)
            for (int c = 0; c < 3; ++c)
                if (std::fabs(out[3 * e + c] - table[index[e]][c]) > 1e-9)
                    return false;
    }
    return true;
}
#endif

// The name only labels the output. The other fields choose the surface, the derivative order and
// the parameter set, so a new row has to keep both in step.
struct CaseSpec {
    const char *name;
    bool rational;
    int order;
    bool coherent;
};
const CaseSpec kCases[] = {
    {"bicubic/point/scattered", false, 0, false},   {"bicubic/point/coherent", false, 0, true},
    {"bicubic/partials/scattered", false, 1, false}, {"bicubic/partials/coherent", false, 1, true},
    {"rational/point/scattered", true, 0, false},   {"rational/point/coherent", true, 0, true},
    {"rational/partials/scattered", true, 1, false}, {"rational/partials/coherent", true, 1, true},
};

void Register()
{
    Setup &s = Get();
    for (const CaseSpec &c : kCases) {
        Surface &surf = c.rational ? s.rational : s.plain;
        const std::vector<double> &u = c.coherent ? s.cu : s.su;
        const std::vector<double> &v = c.coherent ? s.cv : s.sv;
        std::vector<Path> paths = Paths(surf, c.order, u, v);
        int reference = -1;
#ifdef ZOLQA_WITH_SISL
        // With SISL there are five paths, so the reference is index 4; without it the reference
        // stays -1.
        reference = static_cast<int>(paths.size()) - 1;
        const bool agrees = SislAgrees(surf, c.order);
#else
        const bool agrees = true;
#endif
        // Each path also becomes a separate fixed-count case, named for example
        // surf/bicubic/point/scattered/entry.
        for (const Path &p : paths)
            bench_eval::FixedCases().push_back({std::string("surf/") + c.name + "/" + p.name, p.run});
        // The closure copies paths because the vector dies at the end of this loop pass. The
        // agreement check has already run outside the timing, and a mismatch is reported as a
        // skipped benchmark.
        benchmark::RegisterBenchmark((std::string("Surf/") + c.name).c_str(),
                                     [paths, reference, agrees](benchmark::State &state) {
                                         if (!agrees) {
                                             state.SkipWithError("SISL and our evaluator differ by more than 1e-9");
                                             return;
                                         }
                                         bench_eval::RunRounds(state, paths, reference, kRoundParms);
                                     })
            ->Iterations(kRounds)
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

// Register is passed as a callback, so the setup is not built during static initialisation.
int main(int argc, char **argv) { return bench_eval::Main(argc, argv, Register); }
