// fuzz_start.h - what every fuzz target does once before its first input: a scratch
// folder of its own for the paging and saved files, the library started, and memory
// models opened on a data definition.
#pragma once

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "mda.h"
#include "zox.h"

namespace fuzz_start {

// Makes the target's scratch folder from a mkdtemp pattern, points ZOLLIB_TMP at it and
// starts the library; aborts when either fails. Returns the folder.
inline std::string StartLibrary(const char *pattern)
{
    std::string made_pattern = pattern;
    const char *made = mkdtemp(made_pattern.data());
    if (made == nullptr || zox_Init(0) != 0)
        std::abort();
    setenv("ZOLLIB_TMP", made, 1);
    return made;
}

// Opens a memory model on the definition; aborts when it cannot.
inline int OpenMemoryModel(const DDF *ddf, int keep_backptrs)
{
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    parms.ddf = ddf;
    parms.keep_backptrs = keep_backptrs;
    int model = 0;
    if (mda_OpenModel(MDA_OPEN_MEMORY_MODEL, &parms, &model) != 0)
        std::abort();
    return model;
}

} // namespace fuzz_start
