// map_DbgDumpParameters.cpp - prints the mapping parameters to standard output.
#include "map_private.h"

#include <cstdio>
#include "fmt.h"
#include "mpm.h"
#include "otm.h"

int map_DbgDumpParameters(int /*flags*/)
{
    if (map_ParameterTable == nullptr)
        return 0;
    fmt_Print(stdout, "\n**** Defined parameters:\n\n");
    // A complete pass leaves the tree's cycle count at 0 for the next dump.
    while (const void *data = otm_Cycle(0, map_ParameterTable)) {
        const map_Parameter *p = static_cast<const map_Parameter *>(data);
        fmt_Print(stdout, "%s = ", mpm_MessageName(p->key));
        switch (p->type) {
        case MAP_TYPE_LONG:
            fmt_Print(stdout, "%ld   (default_addr = %p)\n", static_cast<long>(*static_cast<const int32_t *>(p->address)),
                      p->address);
            break;
        case MAP_TYPE_DOUBLE:
            fmt_Print(stdout, "%g   (default_addr = %p)\n", *static_cast<const double *>(p->address), p->address);
            break;
        case MAP_TYPE_MSGCODE:
            fmt_Print(stdout, "%s   (default_addr = %p)\n", mpm_MessageName(*static_cast<const int32_t *>(p->address)),
                      p->address);
            break;
        case MAP_TYPE_BOOLEAN:
            fmt_Print(stdout, "%s   (default_addr = %p)\n", *static_cast<const int32_t *>(p->address) != 0 ? "true" : "false",
                      p->address);
            break;
        default:
            // Finish the pass so that the next dump starts at the first parameter.
            while (otm_Cycle(0, map_ParameterTable) != nullptr) {
            }
            return mpm_IssueMessage(0, MAP_INTERNAL_ERR, MPM_ERROR, "map_DbgDumpParameters");
        }
    }
    return 0;
}
