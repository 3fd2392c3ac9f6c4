// mda_GetModelInfo - a model's name, definition, back-reference setting, owner data,
// live entity count and type lists.
#include <cstring>

#include "ddf.h"
#include "mda_private.h"
#include "mpm.h"

namespace {
// Fills the caller's record from the model table, cutting names to fit its fixed arrays.
void copy_name(char (&to)[MDA_NAME_SIZE], const char *from, size_t capacity)
{
    // The search for the end stops at the source array's size, so a name that fills its array
    // without a terminator is not overrun.
    const size_t n = from ? strnlen(from, capacity) : 0;
    const size_t kept = n < MDA_NAME_SIZE - 1 ? n : MDA_NAME_SIZE - 1;
    std::memcpy(to, from ? from : "", kept);
    to[kept] = '\0';
}
} // namespace

int mda_GetModelInfo(int model, mda_ModelInfo *info)
{
    const mda_Model *m = mda__ModelRec(model);
    if (!m || !info)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    // A model without a definition keeps the empty name and zero version set here.
    std::memset(static_cast<void *>(info), 0, sizeof *info);
    copy_name(info->name, m->name, sizeof m->name);
    info->ddf = m->ddf;
    if (m->ddf) {
        copy_name(info->ddf_name, m->ddf->name, sizeof m->ddf->name);
        // Version 3, release 7 gives 307.
        info->ddf_version = m->ddf->version * 100 + m->ddf->release;
    }
    info->keep_backptrs = m->keep_backptrs;
    info->user_data = m->user_data;
    info->live_count = m->live_count;
    info->type_lists = m->type_lists;
    return 0;
}
