// mpm__GetText - a heap copy of a message's catalog text, marker included.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dof.h"
#include "mpm_private.h"

namespace {
// Longest text taken from a message file.
constexpr int32_t kFileTextMax = MPM_LINE_BUFFER_SIZE - 2;

// The text of (module, index) from the attached message file, or null when the file
// has none for it or it cannot be read.
char *file_text(int module, int index)
{
    dof_File *file = mpm_state ? mpm_state->message_file : nullptr;
    if (!file || mpm__busy || module < 0 || module >= ZOX_REGISTRY_SLOTS)
        return nullptr;
    const int32_t table = mpm_state->message_offsets[module];
    if (table < 0)
        return nullptr;
    const int64_t at = static_cast<int64_t>(table) + 8 * static_cast<int64_t>(index);
    if (at > INT32_MAX - 8)
        return nullptr;
    // A failing read of the file is not reported through the message it was to give.
    mpm__BusyGuard busy;
    int32_t entry[2] = {0, 0}; // text offset, text length
    if (dof_Transfer(0, file, static_cast<int>(sizeof entry), static_cast<int32_t>(at), entry) != 0)
        return nullptr;
    if (entry[1] <= 0 || entry[1] > kFileTextMax || entry[0] < 0)
        return nullptr;
    char *text = static_cast<char *>(std::malloc(static_cast<size_t>(entry[1]) + 1));
    if (!text)
        return nullptr;
    if (dof_Transfer(0, file, entry[1], entry[0], text) != 0) {
        std::free(text);
        return nullptr;
    }
    text[entry[1]] = '\0';
    return text;
}
} // namespace

int mpm__GetText(int flags, mpm_MsgCode code, char **text)
{
    *text = nullptr;
    int number = 0;
    const zox_MsgCatalog *catalog = mpm__SplitCode(code, &number);
    if (!catalog || !catalog->texts)
        return MPM__INVALIDMESSAGE;
    int index = catalog->names[number - 1].text_index;
    if (index < 0)
        index = (flags & MPM_NEG_TEXT_INDEX) ? -index - 1 : -index;
    // Every catalog holds one text per message; an index beyond them is not followed.
    if (index < 0 || index >= catalog->count || !catalog->texts[index])
        return MPM__INVALIDMESSAGE;
    // An attached message file supplies the texts it holds.
    if (char *from_file = file_text(catalog->id, index)) {
        *text = from_file;
        return 0;
    }
    const char *source = catalog->texts[index];
    const size_t size = std::strlen(source) + 1;
    char *copy = static_cast<char *>(std::malloc(size));
    if (!copy) {
        mpm__CallHandler(0, MPM_EXC_MEMORY, 0);
        return ZOX_EXC_MEMORY;
    }
    std::memcpy(copy, source, size);
    *text = copy;
    return 0;
}
