// mda_Init - start of the model database: the catalog, the format extensions of its
// values, the model table, the current model and the debugging stream.
#include <cstring>
#include <iterator>

#include "fmt.h"
#include "mda_private.h"
#include "zox.h"

namespace {
constexpr fmt_Extension kFormatExtensions[] = {
    {"PTR", fmt__PTR},
    {"PTR2", fmt__PTR2},
    {"TF", fmt__TF},
    {"DTF", fmt__DTF},
    {"ModelList", fmt__ModelList},
    {"OrigDesc", fmt__OrigDesc},
};
} // namespace

mda_Model mda_Models[MDA_MAX_MODELS + 1];
int mda_CurrentModel = 0;
mda_Model *mda_CurrentModelRec = nullptr;
uint32_t mda_EmptyStatus = 0;
int32_t mda_CacheClock = 0;
FILE *mda_DbgStream = nullptr;

int mda_Init(int /*flags*/)
{
    zox_RegisterCatalog(&mda_Catalog);
    // Into the message state's extension tree: the message system starts first.
    fmt_RegisterExtensions(0, kFormatExtensions, static_cast<int>(std::size(kFormatExtensions)));
    mda_CurrentModel = 0;
    mda_CurrentModelRec = nullptr;
    // A start after a stop finds every model closed, so no slot holds anything.
    for (mda_Model &m : mda_Models)
        if (!m.pages)
            std::memset(static_cast<void *>(&m), 0, sizeof m);
    mda_EmptyStatus = 0;
    mda_CacheClock = 0;
    mda_DbgStream = stdout;
    return 0;
}
