// gdx__ApproxShell - the shell branch of the approximation driver: the results of every
// face that can be approximated.
#include <cstdlib>

#include "gdx_approx_private.h"

int gdx__ApproxShell(int flags, const gdx_LinearApproxParms *parms, db_ptr shell, int model, int *count,
                     void ***results)
{
    void *record = nullptr;
    if (const int status = mda_Lock(0, shell, &record))
        return status;
    const auto *rec = static_cast<const gdx_shell *>(record);
    const int faces = rec->num_of_faces;
    void **gathered = nullptr;
    int total = 0;
    int last_failure = 0;
    int status = 0;
    for (int i = 0; i < faces && rec->faces; ++i) {
        int n = 0;
        void **face_results = nullptr;
        const int got = gdx__ApproxFace(flags, parms, rec->faces[i].face, rec->faces[i].sense, model, &n, &face_results);
        if (got != 0) {
            // The face is skipped; its messages are printed now.
            mpm_FlushPending(4);
            last_failure = got;
            continue;
        }
        void *grown = std::realloc(gathered, static_cast<std::size_t>(total + n > 0 ? total + n : 1) * sizeof(void *));
        if (!grown) {
            gdx__ApproxFreeResults(flags, n, face_results);
            status = mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
            break;
        }
        gathered = static_cast<void **>(grown);
        for (int k = 0; k < n; ++k)
            gathered[total + k] = face_results[k];
        total += n;
        std::free(face_results);
    }
    mda_Unlock(0, shell);
    if (status == 0 && total == 0 && last_failure != 0)
        status = last_failure; // every face failed: no result is no success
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
