// fuzz_records.h - entity records made from fuzzer bytes the way a host makes them: the
// record is allocated in a model, its counts and values are filled in from the input,
// its members are allocated for those counts by the field walker, and then, as a host
// filling a record from its own arrays might, a count may be changed behind the
// members' backs before the record is stored.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "ddf.h"
#include "ddf_private.h"
#include "mda.h"

namespace fuzz_records {

struct Filler {
    FuzzedDataProvider *in;
    const std::vector<db_ptr> *pool; // entities a handle field may name
    std::vector<int32_t *> counts;   // the count fields, for the spoiling afterwards
};
inline Filler *filler = nullptr;

// A count as a host passes it: mostly small, sometimes 0, negative or large.
inline int32_t Count(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
    case 0: return 0;
    case 1: return -in.ConsumeIntegralInRange<int32_t>(1, 3);
    case 2: return in.ConsumeIntegralInRange<int32_t>(9, 40);
    default: return in.ConsumeIntegralInRange<int32_t>(1, 8);
    }
}

// A double: a raw bit pattern now and then (NaN, infinities, huge), else a moderate
// value, often a small integer so that knots repeat.
inline double Real(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: {
        const uint64_t bits = in.ConsumeIntegral<uint64_t>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case 1:
    case 2:
    case 3: return in.ConsumeIntegralInRange<int>(-2, 4);
    default: return in.ConsumeFloatingPointInRange<double>(-8.0, 8.0);
    }
}

inline int FillCB(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc * /*desc*/)
{
    Filler &f = *filler;
    FuzzedDataProvider &in = *f.in;
    if (address == nullptr)
        return 0;
    char *at = static_cast<char *>(address);
    switch (type) {
    case DDF_T_COUNT: {
        const int32_t k = Count(in);
        std::memcpy(at, &k, sizeof k);
        f.counts.push_back(reinterpret_cast<int32_t *>(at));
        return 0;
    }
    case DDF_T_DOUBLE:
        for (int32_t i = 0; i < count; ++i) {
            const double d = Real(in);
            std::memcpy(at + i * sizeof(double), &d, sizeof d);
        }
        return 0;
    case DDF_T_FLOAT:
        for (int32_t i = 0; i < count; ++i) {
            const float d = static_cast<float>(Real(in));
            std::memcpy(at + i * sizeof(float), &d, sizeof d);
        }
        return 0;
    case DDF_T_CHAR:
        for (int32_t i = 0; i < count; ++i)
            at[i] = static_cast<char>(in.ConsumeIntegralInRange<int>(-1, 3));
        return 0;
    case DDF_T_SHORT:
        for (int32_t i = 0; i < count; ++i) {
            const int16_t v = in.ConsumeIntegralInRange<int16_t>(-1, 8);
            std::memcpy(at + i * sizeof v, &v, sizeof v);
        }
        return 0;
    case DDF_T_INT:
    case DDF_T_LONG:
        for (int32_t i = 0; i < count; ++i) {
            const int32_t v = in.ConsumeIntegralInRange<int32_t>(-2, 8);
            std::memcpy(at + i * sizeof v, &v, sizeof v);
        }
        return 0;
    case DDF_T_PTR:
        for (int32_t i = 0; i < count; ++i) {
            db_ptr h = MDA_NULL_PTR;
            const int pick = in.ConsumeIntegralInRange<int>(0, 7);
            if (pick == 0)
                h = in.ConsumeIntegral<db_ptr>(); // whatever a careless host passes
            else if (pick > 1 && !f.pool->empty())
                h = (*f.pool)[in.ConsumeIntegralInRange<size_t>(0, f.pool->size() - 1)];
            std::memcpy(at + i * sizeof h, &h, sizeof h);
        }
        return 0;
    default:
        return 0;
    }
}

// A record of type tf in model, filled from in; handle fields name entities of pool.
// Returns the record (an entity record not yet stored) or null.
inline void *MakeRecord(FuzzedDataProvider &in, int model, TF tf, const std::vector<db_ptr> &pool)
{
    void *record = nullptr;
    if (mda_AllocEntityMem(0, model, tf, &record) != 0)
        return nullptr;
    Filler f{&in, &pool, {}};
    filler = &f;
    // Counts and values first, members made for the counts as the walk reaches them.
    const int walked = mda_TraverseEntity(1, record, FillCB);
    filler = nullptr;
    if (walked != 0 && walked != MDA_WALK_STOP) {
        mda_FreeMem(0, record);
        return nullptr;
    }
    // Sometimes a count no longer matches what was allocated for it.
    if (!f.counts.empty() && in.ConsumeIntegralInRange<int>(0, 3) == 0) {
        int32_t *count = f.counts[in.ConsumeIntegralInRange<size_t>(0, f.counts.size() - 1)];
        *count += in.ConsumeIntegralInRange<int32_t>(-2, 2);
    }
    return record;
}

} // namespace fuzz_records
