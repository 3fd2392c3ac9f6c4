// gdx_Init - starts the GDX module (reference-counted): its catalog and data definition
// (checked against the entity records), the derivative workspaces, the tolerance
// record, an empty approximation workspace stack, and the sub-modules GMP, GCR, GCC and
// GDB.
#include <cstring>

#include "gcc.h"
#include "gcr.h"
#include "gdb.h"
#include "gdx_approx.h"
#include "gdx_def_private.h"
#include "gdx_private.h"
#include "gmp.h"
#include "zox.h"

gdx_TolRecord *gdx_Tolerances = nullptr;
double (*gdx_DerivWorkA)[3] = nullptr;
double (*gdx_DerivWorkB)[3] = nullptr;
double (*gdx_DerivWorkC)[3] = nullptr;
double (*gdx_OffsetDerivWork)[3] = nullptr;
const DDF *gdx_ModelDDF = nullptr;
int gdx_Started = 0;

namespace {
// A zeroed block of n 3-vectors, or null.
double (*new_deriv_work(int n))[3]
{
    const std::size_t bytes = static_cast<std::size_t>(n) * sizeof(double[3]);
    void *block = gdx__HeapAlloc(bytes);
    if (block)
        std::memset(block, 0, bytes);
    return static_cast<double(*)[3]>(block);
}
} // namespace

int gdx_Init(int /*flags*/)
{
    if (gdx_Started && gdx_Tolerances) {
        ++gdx_Tolerances->use_count;
        return 0;
    }

    gdx_DerivWorkA = gdx_DerivWorkB = gdx_DerivWorkC = gdx_OffsetDerivWork = nullptr;
    gdx_Tolerances = nullptr;
    zox_RegisterCatalog(&gdx_Catalog);
    gdx_ModelDDF = gdx_Definition();
    // The definition's layout must be that of the records the geometry code uses.
    if (const int status = gdx__CheckDefinition(gdx_ModelDDF))
        return status;

    // The first allocation that fails undoes the others.
    if (!(gdx_DerivWorkA = new_deriv_work(GDX_DERIV_WORK_ENTRIES)) ||
        !(gdx_DerivWorkB = new_deriv_work(GDX_DERIV_WORK_ENTRIES)) ||
        !(gdx_DerivWorkC = new_deriv_work(GDX_DERIV_WORK_C_ENTRIES)) ||
        !(gdx_OffsetDerivWork = new_deriv_work(GDX_OFFSET_DERIV_WORK_ENTRIES)) ||
        !(gdx_Tolerances = static_cast<gdx_TolRecord *>(gdx__HeapAlloc(sizeof(gdx_TolRecord))))) {
        gdx__ReleaseWorkspaces();
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    std::memset(static_cast<void *>(gdx_Tolerances), 0, sizeof *gdx_Tolerances);

    gdx__SetDefaultTolerances();
    // Whatever was left on the stack belonged to an earlier start, which popped it.
    gdx_ApproxWorkspaceStack = nullptr;
    gdx_Tolerances->use_count = 0;
    gdx_Started = 1;

    gmp_Init(0);
    gcr_Init(0);
    gcc_Init(0);
    gdb_Init(0);

    ++gdx_Tolerances->use_count;
    return 0;
}
