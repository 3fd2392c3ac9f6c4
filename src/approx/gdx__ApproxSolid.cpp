// gdx__ApproxSolid - the solid branch of the approximation driver: the results of every
// shell.
#include <cstdlib>

#include "gdx_approx_private.h"

// Runs gdx__ApproxShell on the shells of a locked solid record and joins their result arrays into
// one, handed over through count and results. The first failing shell ends the loop, and
// everything gathered so far is released, so no partial result comes back. If no shell yields
// anything, the return is 0 with count and results left untouched, so the caller must preset them.
int gdx__ApproxSolid(int flags, const gdx_LinearApproxParms *parms, db_ptr solid, int model, int *count,
                     void ***results)
{
    void *record = nullptr;
    if (const int status = mda_Lock(0, solid, &record))
        return status;
    const auto *rec = static_cast<const gdx_solid *>(record);
    void **gathered = nullptr;
    int total = 0;
    int status = 0;
    for (int i = 0; i < rec->num_of_shells && rec->shells; ++i) {
        int n = 0;
        void **shell_results = nullptr;
        status = gdx__ApproxShell(flags, parms, rec->shells[i].shell, model, &n, &shell_results);
        if (status != 0)
            break;
        if (n == 0)
            continue;
        void *grown = std::realloc(gathered, static_cast<std::size_t>(total + n) * sizeof(void *));
        if (!grown) {
            // This shell's results are not in gathered yet and need their own release; gathered
            // survives a failed realloc and is released below.
            gdx__ApproxFreeResults(flags, n, shell_results);
            status = mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            break;
        }
        gathered = static_cast<void **>(grown);
        for (int k = 0; k < n; ++k)
            gathered[total + k] = shell_results[k];
        total += n;
        std::free(shell_results);
    }
    mda_Unlock(0, solid);
    if (status != 0) {
        gdx__ApproxFreeResults(flags, total, gathered);
        return status;
    }
    if (total > 0) {
        *count = total;
        *results = gathered;
    }
    return 0;
}
