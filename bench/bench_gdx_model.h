// bench_gdx_model.h - what the geometry benchmarks share: the core and GDX started once,
// in a scratch folder of the benchmark's own that is removed at exit, with one open GDX
// model; and uniform NURB surface records made in it.
#pragma once

#include <cstdlib>

#include "bench_eval_support.h"
#include "gdx.h"
#include "mda.h"
#include "zox.h"

namespace bench_gdx {

// The open model; the first call starts the library (a failure aborts the benchmark).
inline int Model(const char *folder_prefix)
{
    static bench_eval::ScratchFolder folder(folder_prefix);
    static const int model = [] {
        if (zox_Init(0) != 0 || gdx_Init(0) != 0)
            std::abort();
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        gdx_SetModelTypeDefaults(0, &parms);
        int m = 0;
        if (mda_OpenModel(0, &parms, &m) != 0)
            std::abort();
        return m;
    }();
    return model;
}

// An unstored NURB surface record of the model, of the degree in u and v over [0, 1] with
// `spans` uniform spans (clamped knots), whose (spans + degree)^2 control points point(i,
// j, p) writes as w x, w y, w z, w; rational when asked. Allocation failures abort.
template <class PointFn>
gdx_nurb_surf *UniformNurbSurf(int model, int spans, int degree, bool rational, PointFn point)
{
    const int n = spans + degree, nk = n + degree + 1;
    void *mem = nullptr;
    if (mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), &mem) != 0)
        std::abort();
    auto *rec = static_cast<gdx_nurb_surf *>(mem);
    rec->u_degree = rec->v_degree = degree;
    rec->u_order = rec->v_order = degree + 1;
    rec->num_of_u_ctrl_pts = rec->num_of_v_ctrl_pts = n;
    rec->num_of_u_knots = rec->num_of_v_knots = nk;
    rec->u_coords = 4 * n;
    rec->rational = rational ? 1 : 0;
    if (mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * nk), &rec->u_knots) != 0 ||
        mda_AllocMem(0, rec, static_cast<int32_t>(sizeof(double) * nk), &rec->v_knots) != 0 ||
        mda_AllocArray(0, rec, sizeof(double), &rec->ctrl_pts, 2, n, 4 * n) != 0)
        std::abort();
    for (int k = 0; k < nk; ++k) {
        const int c = k < degree ? 0 : (k > n ? spans : k - degree);
        rec->u_knots[k] = rec->v_knots[k] = static_cast<double>(c) / spans;
    }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            point(i, j, rec->ctrl_pts[j] + 4 * i);
    rec->u_bounds[0] = rec->v_bounds[0] = 0.0;
    rec->u_bounds[1] = rec->v_bounds[1] = 1.0;
    return rec;
}

} // namespace bench_gdx
