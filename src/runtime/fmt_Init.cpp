// fmt_Init - start the formatter: its catalog and the extensions of the runtime's values.
#include <iterator>

#include "fmt_private.h"
#include "zox.h"

namespace {
constexpr fmt_Extension kExtensions[] = {
    {"CurDate", fmt__CurDate},
    {"CurTime", fmt__CurTime},
    {"ElapsedClock", fmt__ElapsedClock},
    {"ElapsedCPU", fmt__ElapsedCPU},
    {"ErrorSummary", fmt__ErrorSummary},
};
} // namespace

// The extensions go into the message state's extension tree, so the message system
// must be started first; without it only the catalog is registered. The extensions of
// handles, type forms and entities are the model database's (mda_Init).
int fmt_Init(int /*flags*/)
{
    zox_RegisterCatalog(&fmt_Catalog);
    return fmt_RegisterExtensions(0, kExtensions, static_cast<int>(std::size(kExtensions)));
}
