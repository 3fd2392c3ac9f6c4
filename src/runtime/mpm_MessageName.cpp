// mpm_MessageName - the full name of a message, TAG_NAME, kept in the name cache.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "otm.h"
#include "mpm_private.h"

namespace {
// Copies the MPM text of piece without its marker into name (the catalog's own text
// when the registered one cannot be had).
void name_piece(mpm_MsgCode piece, char *name, size_t size)
{
    char *text = nullptr;
    const char *source = mpm_Catalog.texts[piece - MPM_INFO];
    if (mpm__GetText(0, piece, &text) == 0 && text)
        source = text;
    std::snprintf(name, size, "%s", source[0] ? source + 1 : source);
    std::free(text);
}
} // namespace

const char *mpm_MessageName(mpm_MsgCode code)
{
    otm_Tree *cache = (mpm_state && !mpm__busy) ? mpm_state->names : nullptr;
    if (cache) {
        mpm__BusyGuard busy;
        if (auto *entry = static_cast<const mpm_NameEntry *>(otm_Find(OTM_SILENT, cache, &code)))
            return entry->name;
    }

    mpm_NameEntry entry;
    entry.code = code;
    int number = 0;
    if (const zox_MsgCatalog *catalog = mpm__SplitCode(code, &number)) {
        const char *tag = catalog->tag ? catalog->tag : "";
        const char *name = catalog->names[number - 1].name ? catalog->names[number - 1].name : "";
        // A name longer than the entry holds is cut.
        std::snprintf(entry.name, sizeof entry.name, "%s_%s", tag, name);
    } else {
        name_piece(code == 0 ? MPM__NOERR : MPM__UNKNOWN, entry.name, sizeof entry.name);
    }

    if (cache) {
        mpm__BusyGuard busy;
        if (auto *stored = static_cast<const mpm_NameEntry *>(otm_Insert(0, cache, &entry)))
            return stored->name;
    }
    // Without a cache the name lives until the next call that cannot cache.
    static mpm_NameEntry uncached;
    uncached = entry;
    return uncached.name;
}
