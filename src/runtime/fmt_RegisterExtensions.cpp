// fmt_RegisterExtensions - enter a table of format extensions into the message state's
// extension tree.
#include <cstring>

#include "fmt.h"
#include "mpm_state.h"
#include "otm.h"

int fmt_RegisterExtensions(int /*flags*/, const fmt_Extension *table, int count)
{
    if (!mpm_state || !mpm_state->extensions || !table)
        return 0;
    for (int i = 0; i < count; ++i) {
        mpm_FormatExt extension{};
        std::strncpy(extension.name, table[i].name, FMT_NAME_MAX);
        extension.function = table[i].function;
        otm_Insert(0, mpm_state->extensions, &extension);
    }
    return 0;
}
