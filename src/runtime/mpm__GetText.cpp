// mpm__GetText - a heap copy of a message's catalog text, marker included.
#include <cstdlib>
#include <cstring>

#include "mpm_private.h"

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
