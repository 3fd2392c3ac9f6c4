// mpm_Init - create the message state.
#include <cstdio>
#include <cstdlib>

#include "olm.h"
#include "otm.h"
#include "mpm_private.h"

mpm_State *mpm_state = nullptr;

namespace {
// The output function: one line to a stream.
int put_line(const char *line, FILE *stream)
{
    return std::fputs(line, stream);
}

// A fresh tree in place of the old one.
int renew_tree(otm_Tree **tree, int data_size, otm_Compare compare)
{
    mpm__BusyGuard busy;
    otm_Delete(0, *tree);
    *tree = otm_Create(0, data_size, compare, 0);
    return *tree ? 0 : OTM_NOMEMORY;
}
} // namespace

int mpm_Init(int flags)
{
    zox_RegisterCatalog(&mpm_Catalog);
    if (!mpm_state) {
        mpm_state = static_cast<mpm_State *>(std::calloc(1, sizeof(mpm_State)));
        if (!mpm_state)
            return ZOX_EXC_MEMORY;
    }
    mpm_State *s = mpm_state;
    s->width = 80;
    s->left_margin = 0;
    s->right_margin = 0;
    s->output = put_line;
    s->default_limit = -1;
    for (int32_t &limit : s->limits)
        limit = -1;
    s->last_code = 0;
    s->last_severity = 0;
    s->source_file = nullptr;
    s->source_line = 0;

    // The host's standard streams keep their buffering; every printed message is
    // flushed instead.
    int status = mpm_ResetPending(flags);
    if (status == 0)
        status = renew_tree(&s->handlers, sizeof(mpm_HandlerEntry), mpm__CompareInt);
    if (status == 0)
        status = renew_tree(&s->extensions, sizeof(mpm_FormatExt), mpm__CompareName);
    if (status == 0)
        status = renew_tree(&s->names, sizeof(mpm_NameEntry), mpm__CompareInt);
    if (status == 0 && !s->line) {
        s->line = static_cast<char *>(std::malloc(MPM_LINE_BUFFER_SIZE));
        if (!s->line)
            status = ZOX_EXC_MEMORY;
        else
            s->line[0] = '\0';
    }
    if (status != 0) {
        // A message system that is only partly made is not kept.
        mpm_Terminate(0);
        return status;
    }
    return 0;
}
