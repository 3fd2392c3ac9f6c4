// fmt_Init - start the formatter: its catalog and the format extensions.
#include <cstring>

#include "fmt_private.h"
#include "otm.h"
#include "zox.h"

namespace {
struct fmt__ExtensionEntry {
    const char *name;
    fmt_ExtFunction function;
};

constexpr fmt__ExtensionEntry fmt__Extensions[] = {
    {"PTR", fmt__PTR},
    {"PTR2", fmt__PTR2},
    {"TF", fmt__TF},
    {"DTF", fmt__DTF},
    {"CurDate", fmt__CurDate},
    {"CurTime", fmt__CurTime},
    {"ElapsedClock", fmt__ElapsedClock},
    {"ElapsedCPU", fmt__ElapsedCPU},
    {"ModelList", fmt__ModelList},
    {"ErrorSummary", fmt__ErrorSummary},
    {"OrigDesc", fmt__OrigDesc},
};
} // namespace

// The extensions go into the message state's extension tree, so the message system
// must be started first; without it only the catalog is registered.
int fmt_Init(int /*flags*/)
{
    zox_RegisterCatalog(&fmt_Catalog);
    if (!mpm_state || !mpm_state->extensions)
        return 0;
    for (const fmt__ExtensionEntry &entry : fmt__Extensions) {
        mpm_FormatExt extension{};
        std::strncpy(extension.name, entry.name, FMT_NAME_MAX);
        extension.function = entry.function;
        otm_Insert(0, mpm_state->extensions, &extension);
    }
    return 0;
}
