// libFuzzer target of the field walker over counts a host filled in: records of every
// type of the "gdx" definition and of the small test definition (strings, unions,
// subentities, UNSIZED members) get their counts and values from the input and members
// made for them, a count is sometimes changed afterwards, and the record is walked
// without touching members, with members reallocated and made afresh for its counts,
// stored, saved and deleted. A walk may refuse a record; none may read or write out of
// bounds or leak a block.
#include <cstdlib>
#include <string>

#include "ddf_testdef.h"
#include "fuzz_start.h"
#include "fuzz_records.h"
#include "gdx_records.h"
#include "mda.h"
#include "mpm.h"

namespace {

std::string folder;

// Counts every call, reading each element the walk hands over.
volatile unsigned sink = 0;
int ReadCB(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    if (address == nullptr || desc == nullptr || count <= 0)
        return 0;
    const int32_t elem = ddf__ElemSize(desc);
    if (type == DDF_T_STRUCT || type == DDF_T_UNION || elem <= 0)
        return 0;
    const unsigned char *bytes = static_cast<const unsigned char *>(address);
    for (int64_t i = 0; i < static_cast<int64_t>(count) * elem; ++i)
        sink = sink + bytes[i];
    return 0;
}

void Exercise(FuzzedDataProvider &in, const DDF *ddf)
{
    const int model = fuzz_start::OpenMemoryModel(ddf, 0);
    std::vector<db_ptr> pool;
    const int records = in.ConsumeIntegralInRange<int>(1, 4);
    for (int r = 0; r < records && in.remaining_bytes() > 0; ++r) {
        const TF tf = ddf->typeforms[in.ConsumeIntegralInRange<int>(0, ddf->num_types - 1)];
        void *record = fuzz_records::MakeRecord(in, model, tf, pool);
        if (record == nullptr)
            continue;
        mda_TraverseEntity(0, record, ReadCB);
        if (in.ConsumeBool())
            mda_TraverseEntity(4, record, ReadCB); // members resized for the counts
        else
            mda_TraverseEntity(1 | 2, record, ReadCB); // members made afresh
        db_ptr h = MDA_NULL_PTR;
        if (mda_AddEntity(0, record, &h) == 0)
            pool.push_back(h);
        else
            mda_FreeMem(0, record);
    }
    const std::string path = folder + "/saved.txt";
    mda_SaveModel(MDA_SAVE_OVERWRITE, path.c_str(), 0, model);
    for (db_ptr h : pool)
        mda_DeleteEntity(0, h);
    mda_CloseModel(0, model);
    mpm_DiscardPending(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        folder = fuzz_start::StartLibrary("/tmp/mda_walk_fuzz_XXXXXX");
        return true;
    }();
    (void)started;
    FuzzedDataProvider in(data, size);
    Exercise(in, in.ConsumeBool() ? gdx_Definition() : &ddf_test::definition);
    return 0;
}
