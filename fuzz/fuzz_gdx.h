// fuzz_gdx.h - what the evaluation targets share: the core and GDX started once, and the
// entities of one input made in a fresh GDX model either as the saved-model reader makes
// them (the input after its first byte is saved-model text) or as a host does
// (fuzz_records.h), curves first so that surfaces and other curves can name them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_records.h"
#include "fuzz_start.h"
#include "gdx.h"
#include "mda.h"
#include "mpm.h"
#include "zox.h"

namespace fuzz_gdx {

inline std::string folder;

inline void Start()
{
    static const bool started = [] {
        folder = fuzz_start::StartLibrary("/tmp/gdx_eval_fuzz_XXXXXX");
        if (gdx_Init(0) != 0)
            std::abort();
        return true;
    }();
    (void)started;
}

inline int OpenModel()
{
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    if (gdx_SetModelTypeDefaults(0, &parms) != 0)
        std::abort();
    int model = 0;
    if (mda_OpenModel(0, &parms, &model) != 0)
        std::abort();
    return model;
}

constexpr int kCurveTypes[] = {GDX_CONIC,       GDX_NURB_CURVE,  GDX_ARC,         GDX_SPLINE_CURVE,
                               GDX_POLYLINE,    GDX_COMP_CURVE,  GDX_OFFSET_CURVE, GDX_TRIM_CURVE};
constexpr int kSurfTypes[] = {GDX_NURB_SURF, GDX_SPLINE_SURF, GDX_RULED_SURF,  GDX_REV_SURF,
                              GDX_EXT_SURF,  GDX_PLANE,       GDX_CYLINDER,    GDX_CONE,
                              GDX_SPHERE,    GDX_TORUS,       GDX_OFFSET_SURF, GDX_RECT_TRIM_SURF};

inline std::vector<db_ptr> *collected = nullptr;
inline int Collect(db_ptr h)
{
    collected->push_back(h);
    return 0;
}

// The entities of one input in model, in the order they were made.
inline std::vector<db_ptr> Make(FuzzedDataProvider &in, int model, bool surfaces)
{
    std::vector<db_ptr> made;
    if (in.ConsumeBool()) {
        // As the reader makes them.
        const std::string text = in.ConsumeRemainingBytesAsString();
        const std::string path = folder + "/input.txt";
        FILE *file = std::fopen(path.c_str(), "wb");
        if (!file)
            std::abort();
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        if (mda_RestoreModel(0, path.c_str(), 0, model) == 0) {
            collected = &made;
            mda_ForEachEntity(0, model, Collect);
            collected = nullptr;
        }
        return made;
    }
    // As a host makes them: a few curves, then (for the surface target) a few surfaces.
    const int curves = in.ConsumeIntegralInRange<int>(1, 4);
    const int surfs = surfaces ? in.ConsumeIntegralInRange<int>(1, 3) : 0;
    for (int i = 0; i < curves + surfs && in.remaining_bytes() > 0; ++i) {
        const int code = i < curves ? in.PickValueInArray(kCurveTypes) : in.PickValueInArray(kSurfTypes);
        void *record = fuzz_records::MakeRecord(in, model, gdx_MakeTF(code), made);
        if (record == nullptr)
            continue;
        db_ptr h = MDA_NULL_PTR;
        if (mda_AddEntity(0, record, &h) == 0)
            made.push_back(h);
        else
            mda_FreeMem(0, record);
    }
    return made;
}

// A parameter to evaluate at: the ends and middle of a range, just outside it, or any.
inline double Parm(FuzzedDataProvider &in, double lo, double hi)
{
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: return lo;
    case 1: return hi;
    case 2: return 0.5 * (lo + hi);
    case 3: return lo + (hi - lo) * in.ConsumeProbability<double>();
    case 4: return in.ConsumeBool() ? lo - 1e-9 : hi + 1e-9;
    default: return fuzz_records::Real(in);
    }
}

// Ends the input: every model closed, pending messages dropped.
inline void Finish()
{
    mda_CloseAllModels(0);
    mpm_DiscardPending(0);
}

} // namespace fuzz_gdx
