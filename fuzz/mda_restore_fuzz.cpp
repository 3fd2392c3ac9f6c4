// libFuzzer target of the saved-model reader: every input is read into an empty model
// of the "gdx" definition and into one of the small test definition (which has strings,
// unions, subentities and UNSIZED members). A read that fails must leave the model
// without entities; one that succeeds is written again and read back, and the model is
// emptied for the next input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ddf_testdef.h"
#include "fuzz_start.h"
#include "gdx_records.h"
#include "mda.h"
#include "mda_private.h"
#include "mpm.h"

namespace {

std::string folder;

void ReadInto(const DDF *ddf, const std::string &path)
{
    const int model = fuzz_start::OpenMemoryModel(ddf, 1);
    const int rc = mda_RestoreModel(0, path.c_str(), 0, model);
    if (rc != 0 && mda_Models[model].live_count != 0)
        std::abort(); // a failed read left entities behind
    if (rc == 0) {
        // What was read is written and read again.
        const std::string again = folder + "/again.txt";
        if (mda_SaveModel(MDA_SAVE_OVERWRITE, again.c_str(), 0, model) != 0)
            std::abort();
        const int other = fuzz_start::OpenMemoryModel(ddf, 1);
        if (mda_RestoreModel(0, again.c_str(), 0, other) != 0)
            std::abort();
        if (mda_Models[other].live_count != mda_Models[model].live_count)
            std::abort();
        mda_CloseModel(0, other);
    }
    mda_CloseModel(0, model);
    mpm_DiscardPending(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = [] {
        folder = fuzz_start::StartLibrary("/tmp/mda_restore_fuzz_XXXXXX");
        return true;
    }();
    (void)started;
    const std::string path = folder + "/input.txt";
    FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ReadInto(gdx_Definition(), path);
    ReadInto(&ddf_test::definition, path);
    return 0;
}
