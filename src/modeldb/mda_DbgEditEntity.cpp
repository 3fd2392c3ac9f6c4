// mda_DbgEditEntity - interactive editor of an entity's field values. Every element is
// shown with its value and an answer line is read from standard input: a new value,
// an empty line (keep), "n" (skip to the next field), "d" (done: keep the edits) or "c"
// (cancel: the entity is restored from its stored copy). Answers are outside input:
// every number is checked against its field's range, strings are cut to their field,
// handles must name an entity, and a refused answer leaves the element as it was.
// Handle edits go through the back-reference operations; a cancel undoes them too.
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

#include "ddf_private.h"
#include "fmt.h"
#include "mda_dbg_private.h"

namespace {

enum Mode { EDITING = 0, NEXT_FIELD = 1, DONE = 2, CANCEL = 3 };

struct Editor {
    db_ptr handle = MDA_NULL_PTR;
    int mode = EDITING;
    // Handle edits made so far, {old, new}, undone in reverse order on a cancel.
    std::vector<std::pair<db_ptr, db_ptr>> edits;
};
Editor *editor = nullptr;

enum Answer { KEEP, VALUE, COMMAND, END };

// One answer line from standard input into line (leading white space and the line end
// removed). A line longer than the buffer is read to its end and refused.
Answer read_line(char *line, size_t size)
{
    std::fflush(mda__DbgOut());
    std::fflush(stdout);
    char buffer[MDA_DBG_EDIT_LINE + 2];
    if (!std::fgets(buffer, sizeof buffer, stdin))
        return END;
    size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] != '\n' && !std::feof(stdin)) {
        int c;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n') {
        }
        std::fprintf(mda__DbgOut(), "Answer longer than %d characters, field left unchanged.\n", MDA_DBG_EDIT_LINE);
        return KEEP;
    }
    while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
        buffer[--length] = '\0';
    const char *start = buffer;
    while (*start && std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    std::snprintf(line, size, "%s", start);
    if (!line[0])
        return KEEP;
    if (line[1] == '\0' && (line[0] == 'c' || line[0] == 'd' || line[0] == 'n'))
        return COMMAND;
    return VALUE;
}

void refused(const char *line) { std::fprintf(mda__DbgOut(), "Invalid value %s, field left unchanged.\n", line); }

// A decimal integer filling the whole answer (trailing blanks allowed) within [lo, hi].
bool parse_integer(const char *line, long long lo, long long hi, long long *value)
{
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(line, &end, 10);
    if (end == line || errno == ERANGE)
        return false;
    while (*end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

// A finite real filling the whole answer, within +-limit.
bool parse_real(const char *line, double limit, double *value)
{
    errno = 0;
    char *end = nullptr;
    const double v = std::strtod(line, &end);
    if (end == line || errno == ERANGE)
        return false;
    while (*end && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end || !std::isfinite(v) || std::fabs(v) > limit)
        return false;
    *value = v;
    return true;
}

// A handle written as 0x<hex>, <model>:<entity> or a decimal handle.
bool parse_handle(const char *line, db_ptr *value)
{
    long long v = 0;
    if (std::strchr(line, 'x') || std::strchr(line, 'X')) {
        const char *digits = line;
        if (digits[0] != '0' || (digits[1] != 'x' && digits[1] != 'X') || !std::isxdigit(static_cast<unsigned char>(digits[2])))
            return false;
        errno = 0;
        char *end = nullptr;
        v = std::strtoll(digits + 2, &end, 16);
        while (*end && std::isspace(static_cast<unsigned char>(*end)))
            ++end;
        if (errno == ERANGE || *end || v < 0 || v > 0xFFFFFFFFLL)
            return false;
        *value = static_cast<db_ptr>(v);
        return true;
    }
    if (const char *colon = std::strchr(line, ':')) {
        char model_text[32];
        const size_t n = static_cast<size_t>(colon - line);
        if (n == 0 || n >= sizeof model_text)
            return false;
        std::memcpy(model_text, line, n);
        model_text[n] = '\0';
        long long model = 0, number = 0;
        if (!parse_integer(model_text, 0, 31, &model) || !parse_integer(colon + 1, 0, MDA_ENTITY_MASK, &number))
            return false;
        *value = mda_MakePtr(static_cast<int>(model), static_cast<int32_t>(number));
        return true;
    }
    if (!parse_integer(line, 0, 0xFFFFFFFFLL, &v))
        return false;
    *value = static_cast<db_ptr>(v);
    return true;
}

// The prompt of one element, ending with "" while answers are read, else "\n".
void prompt(int type, const ddf_FieldDesc *desc, const char *name, const char *suffix, const char *at, int32_t i)
{
    FILE *out = mda__DbgOut();
    const char *end = editor->mode == EDITING ? "" : "\n";
    switch (type) {
    case DDF_T_SHORT:
        std::fprintf(out, "%s%s = <%d>: %s", name, suffix, ddf__Load<int16_t>(at + 2 * i), end);
        break;
    case DDF_T_INT:
    case DDF_T_COUNT:
        std::fprintf(out, "%s%s = <%d>: %s", name, suffix, ddf__Load<int32_t>(at + 4 * i), end);
        break;
    case DDF_T_CHAR:
        std::fprintf(out, "%s%s = <%d>: %s", name, suffix, static_cast<int>(static_cast<signed char>(at[i])), end);
        break;
    case DDF_T_LONG:
        std::fprintf(out, "%s%s = <%ld>: %s", name, suffix, static_cast<long>(ddf__Load<int32_t>(at + 4 * i)), end);
        break;
    case DDF_T_FLOAT:
        std::fprintf(out, "%s%s = <%#.16g>: %s", name, suffix, static_cast<double>(ddf__Load<float>(at + 4 * i)), end);
        break;
    case DDF_T_DOUBLE:
        std::fprintf(out, "%s%s = <%#.16g>: %s", name, suffix, ddf__Load<double>(at + 8 * i), end);
        break;
    case DDF_T_FSTRING: {
        const int32_t length = ddf__ElemSize(desc);
        const char *s = at + static_cast<int64_t>(length) * i;
        const void *nul = length > 0 ? std::memchr(s, '\0', static_cast<size_t>(length)) : nullptr;
        const int shown = nul ? static_cast<int>(static_cast<const char *>(nul) - s) : (length > 0 ? length : 0);
        std::fprintf(out, "%s%s = <\"%.*s\">: %s", name, suffix, shown, s, end);
        break;
    }
    case DDF_T_VSTRING: {
        const char *s = ddf__Load<const char *>(at + sizeof(char *) * i);
        std::fprintf(out, "%s%s = <\"%s\">: %s", name, suffix, s ? s : "<NULL>", end);
        break;
    }
    case DDF_T_PTR: {
        const db_ptr p = ddf__Load<db_ptr>(at + sizeof(db_ptr) * i);
        if (p == MDA_NULL_PTR)
            std::fprintf(out, "%s%s = <NULL>: %s", name, suffix, end);
        else
            fmt_Print(out, "%s%s = <%<PTR> (%<PTR2>)>: %s", name, suffix, p, p, end);
        break;
    }
    default:
        break;
    }
}

// Stores an answer into element i; a value that does not fit its field is refused.
void store(void *entity, int type, const ddf_FieldDesc *desc, char *at, int32_t i, const char *line)
{
    long long v = 0;
    double d = 0;
    switch (type) {
    case DDF_T_SHORT:
        if (!parse_integer(line, INT16_MIN, INT16_MAX, &v))
            return refused(line);
        ddf__Store<int16_t>(at + 2 * i, static_cast<int16_t>(v));
        return;
    case DDF_T_INT:
    case DDF_T_LONG:
        if (!parse_integer(line, INT32_MIN, INT32_MAX, &v))
            return refused(line);
        ddf__Store<int32_t>(at + 4 * i, static_cast<int32_t>(v));
        return;
    case DDF_T_COUNT:
        if (!parse_integer(line, 0, INT32_MAX, &v))
            return refused(line);
        ddf__Store<int32_t>(at + 4 * i, static_cast<int32_t>(v));
        return;
    case DDF_T_CHAR:
        if (!parse_integer(line, -128, 255, &v))
            return refused(line);
        at[i] = static_cast<char>(static_cast<unsigned char>(v & 0xFF));
        return;
    case DDF_T_FLOAT:
        if (!parse_real(line, FLT_MAX, &d))
            return refused(line);
        ddf__Store<float>(at + 4 * i, static_cast<float>(d));
        return;
    case DDF_T_DOUBLE:
        if (!parse_real(line, DBL_MAX, &d))
            return refused(line);
        ddf__Store<double>(at + 8 * i, d);
        return;
    case DDF_T_FSTRING: {
        // At most the field's length, terminator included; the rest of the field is cleared.
        const int32_t length = ddf__ElemSize(desc);
        if (length <= 0)
            return refused(line);
        char *s = at + static_cast<int64_t>(length) * i;
        const size_t n = std::min(std::strlen(line), static_cast<size_t>(length - 1));
        std::memset(s, 0, static_cast<size_t>(length));
        std::memcpy(s, line, n);
        return;
    }
    case DDF_T_VSTRING: {
        char **var = reinterpret_cast<char **>(at + sizeof(char *) * i);
        if (char *old = ddf__Load<char *>(var)) {
            ddf__Store<char *>(var, nullptr);
            mda_FreeMemBlock(0, entity, old);
        }
        // The field itself is the variable that the chain names for the new block.
        if (mda_AllocString(0, entity, line, var) != 0)
            ddf__Store<char *>(var, nullptr);
        return;
    }
    case DDF_T_PTR: {
        db_ptr p = MDA_NULL_PTR;
        if (!parse_handle(line, &p))
            return refused(line);
        if (p != MDA_NULL_PTR && !mda_IsValidPtr(p)) {
            fmt_Print(mda__DbgOut(), "Invalid pointer %<PTR> (%<PTR2>)\n", p, p);
            return;
        }
        auto *field = reinterpret_cast<db_ptr *>(at + sizeof(db_ptr) * i);
        const db_ptr old = ddf__Load<db_ptr>(field);
        if (p == old)
            return;
        const int status = old != MDA_NULL_PTR ? mda_ModifyPtr(editor->handle, p, field)
                                               : mda_AddPtr(editor->handle, p, field);
        if (status == 0)
            editor->edits.emplace_back(old, p);
        return;
    }
    default:
        return;
    }
}

int edit_cb(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    if (editor->mode == CANCEL)
        return MDA_WALK_STOP;
    if (!ddf__IsValueType(type) && type != DDF_T_COUNT)
        return 0;
    if (!desc || !address || count < 1)
        return 0;
    if (editor->mode == NEXT_FIELD)
        editor->mode = EDITING;
    const char *name = mda__DbgFieldName(desc);
    void *field = (desc->flags & (DDF_PTRFIXED | DDF_VARIABLE)) ? ddf_CurFieldAddr : nullptr;
    char *at = static_cast<char *>(address);
    char suffix[64];
    char line[MDA_DBG_EDIT_LINE + 2];
    for (int32_t i = 0; i < count; ++i) {
        mda__DbgIndexSuffix(desc, field, count, i, suffix, sizeof suffix);
        prompt(type, desc, name, suffix, at, i);
        if (editor->mode != EDITING)
            continue;
        switch (read_line(line, sizeof line)) {
        case END: // no more input: nothing is kept
            std::fputc('\n', mda__DbgOut());
            editor->mode = CANCEL;
            return MDA_WALK_STOP;
        case KEEP:
            break;
        case COMMAND:
            if (line[0] == 'c') {
                editor->mode = CANCEL;
                return MDA_WALK_STOP;
            }
            editor->mode = line[0] == 'd' ? DONE : NEXT_FIELD;
            break;
        case VALUE:
            if (!std::isdigit(static_cast<unsigned char>(line[0])) && line[0] != '+' && line[0] != '-' && line[0] != '.')
                std::fprintf(stdout, "Ingoring unrecognized input %s\n", line);
            store(entity, type, desc, at, i, line);
            break;
        }
    }
    return 0;
}

} // namespace

int mda_DbgEditEntity(int /*flags*/, db_ptr handle)
{
    if (handle == MDA_NULL_PTR || mda_PtrNumber(handle) == 0)
        return 0;
    if (mda__DbgPrintDeleted(handle))
        return 0;
    FILE *out = mda__DbgOut();
    std::fputs("At prompt, enter new value or:\n", out);
    std::fputs("   <cr> - Leave existing value in field\n", out);
    std::fputs("   c    - Cancel edits and restore entity\n", out);
    std::fputs("   d    - Done with edits, save entity\n", out);
    std::fputs("   n    - Skip to next field\n\n", out);

    Editor state;
    state.handle = handle;
    Editor *saved = editor;
    editor = &state;
    struct Reset {
        Editor *saved;
        ~Reset() { editor = saved; }
    } reset{saved};

    void *record = nullptr;
    if (const int status = mda_Lock(MDA_LOCK_WRITE, handle, &record))
        return status;
    mda__DbgPrintHeader(record);
    int walked = mda_TraverseEntity(4, record, edit_cb);
    if (walked == MDA_WALK_STOP)
        walked = 0;
    // A walk that failed half-way (a member that could not be resized) keeps nothing.
    if (walked != 0)
        state.mode = CANCEL;

    int unlocked = 0;
    if (state.mode == CANCEL) {
        // The back-references follow the record back to its stored state.
        for (auto it = state.edits.rbegin(); it != state.edits.rend(); ++it) {
            mda_DeletePtr(handle, it->second);
            mda_AddPtr(handle, it->first, nullptr);
        }
        const mda_EntityEntry *entry = mda__HandleEntry(handle);
        if (entry && mda_LockCount(entry->status) > 1) {
            std::fputs("Warning: Entity already locked, modifications will be visible until\n", out);
            std::fputs("         the entity is completely unlocked.\n", out);
        }
        unlocked = mda_Unlock(MDA_UNLOCK_INVALID, handle);
    } else {
        unlocked = mda_Unlock(MDA_UNLOCK_MODIFIED, handle);
    }
    const int parents = mda__DbgPrintParents(handle);
    if (walked != 0)
        return walked;
    return unlocked != 0 ? unlocked : parents;
}
