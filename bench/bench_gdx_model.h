// bench_gdx_model.h - the start that the geometry benchmarks share: the core and GDX
// started once, in a scratch folder of the benchmark's own that is removed at exit, with
// one open GDX model.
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

} // namespace bench_gdx
