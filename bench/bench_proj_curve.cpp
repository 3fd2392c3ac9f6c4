// Benchmarks of point projection onto a cubic NURB curve of 32 spans winding through space:
// 100,000 random points near it projected per iteration, by the stored-curve projection
// with its sampled search, and by the NURB record's Newton iteration from the parameter
// of the nearest of 129 samples. Items per second are projections per second.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench_eval_support.h"
#include "bench_gdx_model.h"
#include "gdx.h"
#include "gpj.h"
#include "mda.h"

namespace {

// Compares two ways of finding the nearest curve point for the same cloud of points. Setup builds
// the curve, scatters the points around it and tabulates samples along it, all once, and both
// benchmarks then read that shared state without changing it. One passes the curve's handle and
// leaves the search to the library; the other scans the samples itself and passes the best
// parameter to a routine working on the record.
constexpr int kSpans = 32, kDegree = 3, kCtrl = kSpans + kDegree, kPoints = 100000, kStarts = 129;

// curve and record lead to the same entity. The record pointer is kept for the whole run, which is
// why the entity is added with the flag that keeps it locked. The model is opened by its member
// initialiser, before the constructor body allocates in it.
struct Setup {
    int model = bench_gdx::Model("bench_proj_curve");
    db_ptr curve = MDA_NULL_PTR;
    gdx_nurb_curve *record = nullptr;
    std::vector<double> points;              // 3 per point
    std::vector<double> start_t, start_xyz;  // the samples that start the record iteration

    Setup()
    {
        void *mem = nullptr;
        if (mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_CURVE), &mem) != 0)
            std::abort();
        auto *rec = static_cast<gdx_nurb_curve *>(mem);
        // 32 spans of degree 3 need 35 control points, hence 39 knots.
        const int nk = kCtrl + kDegree + 1;
        rec->degree = kDegree;
        rec->order = kDegree + 1;
        rec->num_of_knots = nk;
        rec->num_of_ctrl_pts = kCtrl;
        if (mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * nk), &rec->knots) != 0 ||
            mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * 4 * kCtrl), &rec->ctrl_pts) != 0)
            std::abort();
        // Clamped uniform knots: k = 0 to 3 give 0, k = 4 gives 1/32, and k = 35 to 38 give 1, so
        // the curve starts and ends at its outer control points.
        for (int k = 0; k < nk; ++k) {
            const int c = k < kDegree ? 0 : (k > kCtrl ? kSpans : k - kDegree);
            rec->knots[k] = static_cast<double>(c) / kSpans;
        }
        // Four doubles per point, the weight last. The points climb a helix of radius 10 by 0.4
        // radians each, a little over two turns in all.
        for (int i = 0; i < kCtrl; ++i) {
            double *p = rec->ctrl_pts + 4 * i;
            p[0] = 10.0 * std::cos(0.4 * i), p[1] = 10.0 * std::sin(0.4 * i), p[2] = 0.8 * i + std::sin(1.3 * i);
            p[3] = 1.0;
        }
        rec->bounds[0] = 0.0;
        rec->bounds[1] = 1.0;
        if (mda_AddEntity(MDA_ADD_KEEP_LOCKED, rec, &curve) != 0)
            std::abort();
        record = rec;
        // Derivative order 0 fills a single row, the point itself. It evaluates through the
        // handle, so the entity must have been added first.
        auto eval = [&](double t, double out[3]) {
            double D[1][3];
            if (gdx_EvalCurveDerivs(0, curve, t, 0, D) != 0)
                std::abort();
            out[0] = D[0][0], out[1] = D[0][1], out[2] = D[0][2];
        };
        // The fixed seed repeats the same points in every run. A draw r shifts a coordinate by 2r
        // - 1, so 0.75 moves it by 0.5.
        bench_eval::Lcg rng(7);
        for (int k = 0; k < kPoints; ++k) {
            double c[3];
            eval(rng.Next(), c);
            for (int d = 0; d < 3; ++d)
                points.push_back(c[d] + rng.Next() * 2.0 - 1.0);
        }
        // The samples lie 1/128 apart, four to a span, and include both ends.
        for (int k = 0; k < kStarts; ++k) {
            double c[3];
            start_t.push_back(static_cast<double>(k) / (kStarts - 1));
            eval(start_t.back(), c);
            start_xyz.insert(start_xyz.end(), c, c + 3);
        }
    }
};

Setup &Get()
{
    // Built on the first call, which both benchmarks make before their timed loop.
    static Setup s;
    return s;
}

void BM_ProjectPointCurveSearch(benchmark::State &state)
{
    Setup &s = Get();
    for (auto _ : state) {
        for (int k = 0; k < kPoints; ++k) {
            double foot[3], t;
            const int rc = gdx_ProjectPointCurve(GDX_PROJ_SEARCH, s.curve, &s.points[3 * k], 0.0, 10, foot, &t);
            benchmark::DoNotOptimize(rc);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ProjectPointCurveSearch)->Unit(benchmark::kMillisecond);

void BM_ProjectPointNurbCurveFromSamples(benchmark::State &state)
{
    Setup &s = Get();
    for (auto _ : state) {
        for (int k = 0; k < kPoints; ++k) {
            const double *P = &s.points[3 * k];
            // Squared distances order the samples just as distances would, without a root; on a
            // tie the earlier sample stays. The scan is part of the measured time.
            int best = 0;
            double best_d = DBL_MAX;
            for (int j = 0; j < kStarts; ++j) {
                const double *q = &s.start_xyz[3 * j];
                const double d = (q[0] - P[0]) * (q[0] - P[0]) + (q[1] - P[1]) * (q[1] - P[1]) +
                                 (q[2] - P[2]) * (q[2] - P[2]);
                if (d < best_d)
                    best_d = d, best = j;
            }
            double foot[3], t;
            // Newton's iteration converges only locally, so on a winding curve a distant start
            // could settle on another turn.
            const int rc = gdx__ProjectPointNurbCurve(0, s.record, P, s.start_t[best], 10, 1e-10, 4e-6, &t, foot);
            benchmark::DoNotOptimize(rc);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ProjectPointNurbCurveFromSamples)->Unit(benchmark::kMillisecond);

} // namespace
