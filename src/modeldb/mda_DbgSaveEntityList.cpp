// mda_DbgSaveEntityList - saves the entities whose handles a text lists (separated by
// blanks and commas; "0x" for hexadecimal, decimal otherwise), at most 32, overwriting
// the file. Invalid handles are reported and skipped; a word that is no number ends the
// list. The reports go to standard error.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fmt.h"
#include "mda_dbg_private.h"

namespace {
constexpr int kMaxHandles = 32;

bool separator(char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); }

// A whole word as an unsigned 32-bit number.
bool decode(const std::string &word, db_ptr *value)
{
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char *digits = word.c_str() + (hex ? 2 : 0);
    if (!std::isxdigit(static_cast<unsigned char>(*digits)) || (!hex && !std::isdigit(static_cast<unsigned char>(*digits))))
        return false;
    errno = 0;
    char *end = nullptr;
    const unsigned long long v = std::strtoull(digits, &end, hex ? 16 : 10);
    if (errno == ERANGE || *end || v > 0xFFFFFFFFull)
        return false;
    *value = static_cast<db_ptr>(v);
    return true;
}
} // namespace

int mda_DbgSaveEntityList(int flags, const char *path, const char *text)
{
    if (!path || !text)
        return 0;
    db_ptr handles[kMaxHandles];
    int count = 0;
    for (const char *at = text;;) {
        while (*at && separator(*at))
            ++at;
        if (!*at)
            break;
        const char *end = at;
        while (*end && !separator(*end))
            ++end;
        const std::string word(at, end);
        at = end;
        db_ptr handle = MDA_NULL_PTR;
        if (!decode(word, &handle)) {
            std::fprintf(stderr, "Error decoding pointer: %s\n", word.c_str());
            break;
        }
        if (!mda_IsValidPtr(handle)) {
            fmt_Print(stderr, "Invalid pointer %<PTR> (%<PTR2>)\n", handle, handle);
            continue;
        }
        if (count == kMaxHandles) {
            std::fprintf(stderr, "Warning:  Only first %d pointers will be saved", kMaxHandles);
            break;
        }
        handles[count++] = handle;
    }
    if (count == 0)
        return 0;
    return mda_SaveEntities(flags | MDA_SAVE_OVERWRITE, path, count, handles);
}
