// Benchmarks of the projection of model-space curves onto surfaces: a cubic NURB curve of
// 50 spans lying on a bicubic NURB surface of 8 x 8 spans, and a full circle onto a
// cylinder, starting away from the seam so that it crosses it. Each iteration is one
// projection (results in memory, freed after it); the counters give the parameter
// curves' size: their number and their control points in all.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "bench_gdx_model.h"
#include "bsp.h"
#include "gdx.h"
#include "gpj.h"
#include "mda.h"

namespace {

constexpr int kSurfSpans = 8, kDegree = 3, kCurveSpans = 50;

void Height(int i, int j, double *p)
{
    p[0] = i, p[1] = j, p[2] = std::sin(0.5 * i) * std::cos(0.4 * j), p[3] = 1.0;
}

struct NurbSetup {
    int model = bench_gdx::Model("bench_proj_curve_to_surf");
    db_ptr surface = MDA_NULL_PTR, curve = MDA_NULL_PTR;

    NurbSetup()
    {
        gdx_nurb_surf *rec = bench_gdx::UniformNurbSurf(model, kSurfSpans, kDegree, false, Height);
        if (mda_AddEntity(0, rec, &surface) != 0)
            std::abort();
        // The surface points along a wavy diagonal, interpolated by a cubic of 50 spans.
        const int n = kCurveSpans + kDegree;
        std::vector<double> points;
        for (int k = 0; k < n; ++k) {
            const double s = static_cast<double>(k) / (n - 1);
            double p[3];
            if (gdx_EvalSurfPoint(0, surface, 0.05 + 0.9 * s, 0.5 + 0.35 * std::sin(3 * std::numbers::pi * s), p) != 0)
                std::abort();
            points.insert(points.end(), p, p + 3);
        }
        gdx_nurb_curve *c = nullptr;
        if (gdx__FitNurbCurve(0, model, points.data(), n, kDegree + 1, nullptr, nullptr, 1, 1e-9, &c) != 0 ||
            mda_AddEntity(0, c, &curve) != 0)
            std::abort();
    }
};

struct CylinderSetup {
    int model = bench_gdx::Model("bench_proj_curve_to_surf");
    db_ptr surface = MDA_NULL_PTR, curve = MDA_NULL_PTR;

    template <class Rec> Rec *New(int type)
    {
        void *mem = nullptr;
        if (mda_AllocEntityMem(0, model, gdx_MakeTF(type), &mem) != 0)
            std::abort();
        return static_cast<Rec *>(mem);
    }
    CylinderSetup()
    {
        auto *cyl = New<gdx_cylinder>(GDX_CYLINDER);
        cyl->axis_vec[2] = 1.0;
        cyl->ref_vec[0] = 1.0;
        cyl->radius = 2.0;
        cyl->top_parm = 4.0;
        auto *arc = New<gdx_arc>(GDX_ARC);
        arc->radius = 2.0;
        arc->z_depth = 1.5;
        arc->start_angle = 1.0;
        arc->end_angle = 1.0 + 2 * std::numbers::pi;
        if (mda_AddEntity(0, cyl, &surface) != 0 || mda_AddEntity(0, arc, &curve) != 0)
            std::abort();
    }
};

void Run(benchmark::State &state, int model, db_ptr surface, db_ptr curve)
{
    int count = 0, ctrl_pts = 0;
    for (auto _ : state) {
        gdx_ProjCurve *out = nullptr;
        double dev = 0.0;
        count = 0;
        if (gdx__ProjectCurveToSurf(0, model, surface, curve, 1e-3, 10, 3, &out, &count, &dev) != 0) {
            state.SkipWithError("projection failed");
            break;
        }
        ctrl_pts = 0;
        for (int i = 0; i < count; ++i) {
            ctrl_pts += out[i].record->num_of_ctrl_pts;
            mda_FreeMem(0, out[i].record);
        }
        std::free(out);
    }
    state.counters["curves"] = count;
    state.counters["ctrl_pts"] = ctrl_pts;
}

void BM_CubicOnBicubic(benchmark::State &state)
{
    static NurbSetup setup;
    Run(state, setup.model, setup.surface, setup.curve);
}
BENCHMARK(BM_CubicOnBicubic)->Unit(benchmark::kMicrosecond);

void BM_CircleOnCylinderAcrossSeam(benchmark::State &state)
{
    static CylinderSetup setup;
    Run(state, setup.model, setup.surface, setup.curve);
}
BENCHMARK(BM_CircleOnCylinderAcrossSeam)->Unit(benchmark::kMicrosecond);

} // namespace
