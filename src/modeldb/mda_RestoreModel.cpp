// mda_RestoreModel - reads saved-model text into an empty model.
//
// The file is outside input: every number, count, handle and string is checked before
// it is used or memory is taken for it, and any fault ends the read with a message that
// names the line. The model is then put back as it was: the entities read so far are
// deleted and the entity table's numbering is restored.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "ddf_private.h"
#include "mda_private.h"
#include "mda_text_private.h"
#include "mpm.h"

namespace {

// Longest number or handle token, longest entity name kept for the lookup and for
// messages, longest string value.
constexpr size_t kMaxToken = 64;
constexpr size_t kMaxName = 256;
constexpr size_t kShownName = 64;
constexpr size_t kMaxString = size_t{1} << 30;
// Numbers the file may skip (they are reserved one by one): a fixed allowance and more
// for a larger file.
constexpr int64_t kGapAllowance = int64_t{1} << 20;
constexpr int64_t kGapPerByte = 64;

// The file as a stream of characters with the line and byte position.
struct Input {
    FILE *file = nullptr;
    char buffer[32768];
    size_t pos = 0;
    size_t len = 0;
    bool at_end = false;
    bool failed = false;
    int read_errno = 0;
    int line = 1;
    int64_t offset = 0;
    int64_t size = -1; // bytes of a regular file, -1 when unknown

    bool fill()
    {
        if (at_end)
            return false;
        len = std::fread(buffer, 1, sizeof buffer, file);
        pos = 0;
        if (len == 0) {
            if (std::ferror(file)) {
                failed = true;
                read_errno = errno;
            }
            at_end = true;
            return false;
        }
        return true;
    }
    int peek()
    {
        if (pos == len && !fill())
            return EOF;
        return static_cast<unsigned char>(buffer[pos]);
    }
    int get()
    {
        const int c = peek();
        if (c != EOF) {
            ++pos;
            ++offset;
            if (c == '\n')
                ++line;
        }
        return c;
    }
    int64_t remaining() const { return size >= 0 ? std::max<int64_t>(0, size - offset) : INT64_MAX; }
};

bool is_space(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
// Characters that end a number, handle or name.
bool ends_token(int c) { return c == EOF || is_space(c) || c == ',' || c == ')' || c == '(' || c == ';'; }

// A reference read from the file, checked once every statement is read.
struct Reference {
    int32_t from;   // the entity whose field holds it
    int32_t target; // the entity number it names
    int line;
    // What the field may reference (copied: the descriptor may be a walk's copy).
    uint16_t flags;
    int16_t name_index;
    int16_t target_count;
    int16_t first_target;
};

// One entry of the name table.
struct TypeName {
    const char *name;
    TF tf;
};

struct RestoreState {
    Input in;
    const char *path = nullptr;
    int model = 0;
    mda_Model *m = nullptr;
    const DDF *ddf = nullptr;
    int status = 0;
    // The statement being read.
    void *record = nullptr;
    db_ptr handle = MDA_NULL_PTR;
    bool locked = false;
    bool in_statement = false;
    int32_t number = 0;
    const char *type_name = "";
    bool first_value = true;  // the next value's separator is the "("
    bool sep_consumed = false; // the next value's separator is already read
    std::vector<mda__StructLevel> stack;
    // Everything read so far.
    std::unordered_map<int32_t, int> defined; // entity number -> line of its statement
    std::vector<Reference> references;
};
RestoreState *current_restore = nullptr;

// A token fit for a message: printable characters only, cut to max characters.
std::string shown(const std::string &token, size_t max)
{
    std::string out;
    for (size_t i = 0; i < token.size() && i < max; ++i) {
        const unsigned char c = static_cast<unsigned char>(token[i]);
        out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (token.size() > max)
        out += "...";
    return out;
}
std::string shown_char(int c)
{
    if (c == EOF)
        return "the end of the file";
    char text[16];
    if (c >= 0x20 && c < 0x7f)
        std::snprintf(text, sizeof text, "\"%c\"", c);
    else
        std::snprintf(text, sizeof text, "byte 0x%02x", c);
    return text;
}

// "Line n: detail." in front of the text of code (FILE_READ_ERR, UNKNOWN_NAME, ...).
std::string line_text(int line, const char *format, va_list args)
{
    char detail[768];
    std::vsnprintf(detail, sizeof detail, format, args);
    char head[32];
    std::snprintf(head, sizeof head, "Line %d: ", line);
    return std::string(head) + detail + ".\n";
}

// Ends the read with FILE_READ_ERR at a line; returns MDA_WALK_STOP for callbacks.
int fail_at(int line, const char *format, ...)
{
    RestoreState &r = *current_restore;
    va_list args;
    va_start(args, format);
    const std::string text = line_text(line, format, args);
    va_end(args);
    if (r.status == 0)
        r.status = mpm_IssueMessage(MPM_OPTIONS, MDA_FILE_READ_ERR, MPM_ERROR, MPM_TAG_TEXT, strdup(text.c_str()),
                                    MPM_TAG_END, r.path);
    return MDA_WALK_STOP;
}
template <class... A>
int fail(const char *format, A... args)
{
    return fail_at(current_restore->in.line, format, args...);
}

// The end of the file where more was expected (or a failed read).
int fail_end()
{
    RestoreState &r = *current_restore;
    if (r.in.failed)
        return fail("reading the file failed (%s)", std::strerror(r.in.read_errno));
    if (r.in_statement)
        return fail("the file ends inside the statement of entity %ld", static_cast<long>(r.number));
    return fail("the file ends before its END_MODEL line");
}

// Steps over white space, across lines.
void mda__RestoreSkipSpace()
{
    Input &in = current_restore->in;
    while (is_space(in.peek()))
        in.get();
}

// Steps over blanks and tabs on the current line.
void skip_blanks()
{
    Input &in = current_restore->in;
    for (int c = in.peek(); c == ' ' || c == '\t' || c == '\r'; c = in.peek())
        in.get();
}

// Reads a token up to a separator or white space (or an "=" with stop_at_equals);
// false when it is longer than max.
bool read_token(std::string &token, size_t max, bool stop_at_equals = false)
{
    Input &in = current_restore->in;
    token.clear();
    bool fits = true;
    while (!ends_token(in.peek()) && !(stop_at_equals && in.peek() == '=')) {
        const int c = in.get();
        if (token.size() < max)
            token += static_cast<char>(c);
        else
            fits = false;
    }
    return fits;
}

// Steps over the separator in front of the next value ("(" for the statement's first,
// "," for the others) and the white space behind it. 0 or MDA_WALK_STOP.
int begin_value()
{
    RestoreState &r = *current_restore;
    if (r.sep_consumed) {
        r.sep_consumed = false;
        return 0;
    }
    mda__RestoreSkipSpace();
    const int expected = r.first_value ? '(' : ',';
    const int c = r.in.get();
    if (c == EOF)
        return fail_end();
    if (c != expected) {
        if (c == ')')
            return fail("the statement of entity %ld ends before the last field of %s", static_cast<long>(r.number),
                        r.type_name);
        return fail("%s where \"%c\" is expected in the statement of entity %ld", shown_char(c).c_str(), expected,
                    static_cast<long>(r.number));
    }
    r.first_value = false;
    mda__RestoreSkipSpace();
    if (r.in.peek() == EOF)
        return fail_end();
    return 0;
}

// After begin_value: the cursor stands at the next separator, so the value is empty.
bool at_blank()
{
    const int c = current_restore->in.peek();
    return c == ',' || c == ')';
}

// A decimal integer in [lo, hi].
int read_int(long lo, long hi, const char *what, long *value)
{
    if (begin_value())
        return MDA_WALK_STOP;
    std::string token;
    if (!read_token(token, kMaxToken))
        return fail("the %s \"%s\" is too long", what, shown(token, kMaxToken).c_str());
    if (token.empty())
        return fail("%s where a %s is expected", shown_char(current_restore->in.peek()).c_str(), what);
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(token.c_str(), &end, 10);
    if (end != token.c_str() + token.size() || errno == ERANGE || v < lo || v > hi)
        return fail("\"%s\" is not a valid %s (%ld to %ld)", shown(token, kMaxToken).c_str(), what, lo, hi);
    *value = v;
    return 0;
}

// A real number in the standard library's decimal form (inf and nan included).
int read_real(double *value)
{
    if (begin_value())
        return MDA_WALK_STOP;
    std::string token;
    if (!read_token(token, kMaxToken))
        return fail("the number \"%s\" is too long", shown(token, kMaxToken).c_str());
    if (token.empty())
        return fail("%s where a number is expected", shown_char(current_restore->in.peek()).c_str());
    char *end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end != token.c_str() + token.size())
        return fail("\"%s\" is not a valid number", shown(token, kMaxToken).c_str());
    *value = v;
    return 0;
}

// A string in double quotes; a backslash takes the next character as it stands.
int read_string(std::string *value)
{
    if (begin_value())
        return MDA_WALK_STOP;
    Input &in = current_restore->in;
    const int start_line = in.line;
    int c = in.get();
    if (c != '"')
        return fail("%s where a string in double quotes is expected", shown_char(c).c_str());
    value->clear();
    for (;;) {
        c = in.get();
        if (c == EOF)
            return in.failed ? fail_end() : fail("the string that begins at line %d is not closed", start_line);
        if (c == '"')
            return 0;
        if (c == '\\') {
            c = in.get();
            if (c == EOF)
                return in.failed ? fail_end() : fail("the string that begins at line %d is not closed", start_line);
        }
        if (value->size() >= kMaxString)
            return fail("the string that begins at line %d is too long", start_line);
        *value += static_cast<char>(c);
    }
}

// NULL, or "model:entity" (the handle is made for the target model).
int read_ptr(const ddf_FieldDesc *desc, db_ptr *value)
{
    RestoreState &r = *current_restore;
    if (begin_value())
        return MDA_WALK_STOP;
    std::string token;
    if (!read_token(token, kMaxToken))
        return fail("the handle \"%s\" is too long", shown(token, kMaxToken).c_str());
    if (token == "NULL") {
        *value = MDA_NULL_PTR;
        return 0;
    }
    const size_t colon = token.find(':');
    long model = 0, number = 0;
    bool ok = colon != std::string::npos && colon > 0 && colon + 1 < token.size();
    if (ok) {
        errno = 0;
        char *end = nullptr;
        const std::string m = token.substr(0, colon), e = token.substr(colon + 1);
        model = std::strtol(m.c_str(), &end, 10);
        ok = end == m.c_str() + m.size() && errno != ERANGE && std::isdigit(static_cast<unsigned char>(m[0]));
        if (ok) {
            number = std::strtol(e.c_str(), &end, 10);
            ok = end == e.c_str() + e.size() && errno != ERANGE && std::isdigit(static_cast<unsigned char>(e[0]));
        }
    }
    if (!ok)
        return fail("\"%s\" is not a handle (model:entity or NULL)", shown(token, kMaxToken).c_str());
    if (model < 1 || model > (1 << (32 - MDA_MODEL_SHIFT)) - 1 || number < 1 ||
        number > static_cast<long>(MDA_ENTITY_MASK))
        return fail("the handle \"%s\" is out of range", shown(token, kMaxToken).c_str());
    *value = mda_MakePtr(r.model, static_cast<int32_t>(number));
    r.references.push_back({r.number, static_cast<int32_t>(number), r.in.line, desc->flags, desc->name_index,
                            desc->target_count, desc->first_target});
    return 0;
}

// Reads one element of a field into at.
int read_element(void *entity, int type, char *at, const ddf_FieldDesc *desc)
{
    long i = 0;
    double d = 0;
    switch (type) {
    case DDF_T_SHORT:
        if (read_int(INT16_MIN, INT16_MAX, "short value", &i))
            return MDA_WALK_STOP;
        ddf__Store<int16_t>(at, static_cast<int16_t>(i));
        return 0;
    case DDF_T_INT:
    case DDF_T_LONG:
        if (read_int(INT32_MIN, INT32_MAX, "integer", &i))
            return MDA_WALK_STOP;
        ddf__Store<int32_t>(at, static_cast<int32_t>(i));
        return 0;
    case DDF_T_CHAR:
        if (read_int(-128, 127, "char value", &i))
            return MDA_WALK_STOP;
        ddf__Store<signed char>(at, static_cast<signed char>(i));
        return 0;
    case DDF_T_FLOAT:
        if (read_real(&d))
            return MDA_WALK_STOP;
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
            return fail("%g is out of the range of a float", d);
        ddf__Store<float>(at, static_cast<float>(d));
        return 0;
    case DDF_T_DOUBLE:
        if (read_real(&d))
            return MDA_WALK_STOP;
        ddf__Store<double>(at, d);
        return 0;
    case DDF_T_FSTRING: {
        // Cut to the field, which always keeps its terminator.
        std::string s;
        if (read_string(&s))
            return MDA_WALK_STOP;
        const int32_t length = ddf__ElemSize(desc);
        if (length <= 0)
            return fail("the fixed string field of %s has no length", current_restore->type_name);
        const size_t keep = std::min(s.size(), static_cast<size_t>(length - 1));
        std::memset(at, 0, static_cast<size_t>(length));
        std::memcpy(at, s.data(), keep);
        return 0;
    }
    case DDF_T_VSTRING: {
        std::string s;
        if (read_string(&s))
            return MDA_WALK_STOP;
        ddf__Store<char *>(at, nullptr);
        if (s.empty())
            return 0;
        if (int rc = mda_AllocString(0, entity, s.c_str(), reinterpret_cast<char **>(at))) {
            current_restore->status = rc;
            return MDA_WALK_STOP;
        }
        return 0;
    }
    case DDF_T_PTR: {
        db_ptr h = MDA_NULL_PTR;
        if (read_ptr(desc, &h))
            return MDA_WALK_STOP;
        ddf__Store<db_ptr>(at, h);
        return 0;
    }
    default:
        return fail("field type %d cannot be read", type);
    }
}

// The element count of a pointer-held field: read from the file for UNSIZED, else
// from the counts already read. -1 (with the message issued) when it cannot be given.
int64_t member_count(const ddf_FieldDesc *desc, void *field)
{
    RestoreState &r = *current_restore;
    if (desc->flags & DDF_UNSIZED) {
        long k = 0;
        if (read_int(0, INT32_MAX, "element count", &k))
            return -1;
        return k;
    }
    const int32_t k = ddf__FieldCount(desc, field);
    if (k < 0) {
        fail("the counts read for entity %ld do not give a size for one of its members", static_cast<long>(r.number));
        return -1;
    }
    return k;
}

// Allocates the member of a pointer-held field for k elements of elem bytes (an fstring
// element is elem bytes of single characters), chained to the entity and held in
// field. 0 or MDA_WALK_STOP.
int alloc_member(void *entity, const ddf_FieldDesc *desc, void *field, int64_t k, int32_t elem, char **data)
{
    RestoreState &r = *current_restore;
    // Every element takes at least one character of the file.
    if (k > r.in.remaining() + 1)
        return fail("a member of %lld elements needs more values than the rest of the file holds",
                    static_cast<long long>(k));
    if (elem <= 0 || k * elem > INT32_MAX - 4096)
        return fail("a member of %lld elements is too large", static_cast<long long>(k));
    void **var = static_cast<void **>(field);
    int rc = 0;
    if (desc->flags & DDF_VARIABLE) {
        int32_t extents[4] = {0, 0, 0, 0};
        int ndims = 0;
        if (ddf__FieldDims(desc, nullptr, extents, &ndims) || ndims < 1)
            return fail("the counts read for entity %ld do not give the shape of one of its members",
                        static_cast<long>(r.number));
        if (desc->flags & DDF_UNSIZED) {
            int64_t others = 1;
            for (int i = 1; i < ndims; ++i)
                others *= extents[i];
            if (desc->type == DDF_T_FSTRING && ndims >= 1)
                others /= extents[ndims - 1] > 0 ? extents[ndims - 1] : 1;
            if (others <= 0 || k % others != 0)
                return fail("%lld elements do not fill whole rows of a member", static_cast<long long>(k));
            extents[0] = static_cast<int32_t>(k / others);
        }
        const int32_t alloc_elem = desc->type == DDF_T_FSTRING ? 1 : elem;
        rc = mda__AllocArrayBlock(0, entity, alloc_elem, ndims, extents, var);
        if (rc == 0)
            *data = mda__ArrayData(mda__ArrayHeaderOf(*var));
    } else {
        rc = mda_AllocMem(0, entity, static_cast<int32_t>(k * elem), var);
        if (rc == 0)
            *data = static_cast<char *>(*var);
    }
    if (rc != 0) {
        r.status = rc;
        return MDA_WALK_STOP;
    }
    return 0;
}

// A field that has no elements yet (its member, held at ddf_CurFieldAddr, not made):
// its count (read or worked out for a pointer-held field, 0 for an inline one), then
// either a blank, which leaves the member null (*data null), or the values, for which
// the member is made with *k elements of elem bytes. 0 or MDA_WALK_STOP.
int open_member(void *entity, const ddf_FieldDesc *desc, bool held, int32_t elem, int64_t *k, char **data)
{
    RestoreState &r = *current_restore;
    void *field = ddf_CurFieldAddr;
    *k = 0;
    *data = nullptr;
    if (held && (*k = member_count(desc, field)) < 0)
        return MDA_WALK_STOP;
    if (begin_value())
        return MDA_WALK_STOP;
    if (at_blank())
        return 0;
    if (*k == 0)
        return fail("values stand where the empty member %s of %s is expected",
                    desc->name_index >= 0 && desc->name_index < r.ddf->num_fld_names ? r.ddf->fld_names[desc->name_index]
                                                                                     : "",
                    r.type_name);
    r.sep_consumed = true;
    return alloc_member(entity, desc, field, *k, elem, data);
}

// The tag of a union element, stored at its start. 0 or MDA_WALK_STOP.
int read_tag(char *element)
{
    long tag = 0;
    if (read_int(INT16_MIN, INT16_MAX, "union tag", &tag))
        return MDA_WALK_STOP;
    ddf__Store<int16_t>(element, static_cast<int16_t>(tag));
    return 0;
}

int mda__RestoreFieldCB(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc);

// Opens a struct or union for its elements (pushes it once for all of them).
void push_struct(const ddf_FieldDesc *desc)
{
    RestoreState &r = *current_restore;
    if (!r.stack.empty() && r.stack.back().desc == desc && r.stack.back().remaining > 0)
        return;
    int32_t n = 1;
    if ((desc->flags & DDF_ARRAY) && !(desc->flags & (DDF_PTRFIXED | DDF_VARIABLE | DDF_UNSIZED)))
        n = ddf__FieldCount(desc, nullptr);
    r.stack.push_back({desc, n > 0 ? n : 1});
}

// Walks the descriptors [first, end) over the storage at (a struct element, or a
// union arm behind its tag), with the reader's callback: the list is copied with an
// endent behind it, so that the walk ends there.
int walk_element(void *entity, const ddf_FieldDesc *first, const ddf_FieldDesc *end, char *at, char *region_end)
{
    std::vector<ddf_FieldDesc> list(first, end);
    ddf_FieldDesc endent{};
    endent.type = DDF_T_ENDENT;
    endent.name_index = -1;
    endent.let_index = -1;
    endent.key = -1;
    list.push_back(endent);
    const int rc = ddf__WalkFields(0, entity, at, list.data(), list.data() + list.size(), region_end,
                                   mda__RestoreFieldCB);
    RestoreState &r = *current_restore;
    if (rc != 0 && r.status == 0)
        return fail("the values of entity %ld do not fit its type %s", static_cast<long>(r.number), r.type_name);
    return rc == 0 ? 0 : MDA_WALK_STOP;
}

// Reads the k elements of a struct or union array whose member starts at data: each
// element's fields in order; for a union its tag, then the fields of the arm it picks
// (1 the first descriptor behind the union, 0 none).
int read_elements(void *entity, const ddf_FieldDesc *desc, char *data, int64_t k)
{
    const int32_t size = desc->key;
    const ddf_FieldDesc *endstruct = desc + desc->span;
    for (int64_t e = 0; e < k; ++e) {
        char *element = data + e * size;
        if (!(desc->flags & DDF_UNION)) {
            if (walk_element(entity, desc + 1, endstruct, element, element + size))
                return MDA_WALK_STOP;
            continue;
        }
        if (read_tag(element))
            return MDA_WALK_STOP;
        const ddf_FieldDesc *arm = nullptr, *arm_end = nullptr;
        if (ddf__UnionArm(desc, endstruct, ddf__Load<int16_t>(element), &arm, &arm_end))
            return fail("the union %s cannot be read", current_restore->type_name);
        if (arm != nullptr && walk_element(entity, arm, arm_end, element + ddf__UnionArmOffset(desc), element + size))
            return MDA_WALK_STOP;
    }
    return 0;
}

// The read ends for lack of memory (the standard library's containers threw): MALLOC_ERR,
// kept as the read's status unless one was set before.
int memory_failure()
{
    RestoreState &r = *current_restore;
    if (r.status == 0)
        r.status = mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    return r.status;
}

int restore_field(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc);

// Per field: parses the values. The walk takes no members (flags 0): each pointer-held
// member is made here, once its count is read and checked, or left null when the file
// gives it no values. Nothing thrown passes back into the walk.
int mda__RestoreFieldCB(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    try {
        return restore_field(entity, count, type, address, desc);
    } catch (...) {
        memory_failure();
        return MDA_WALK_STOP;
    }
}

int restore_field(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    RestoreState &r = *current_restore;
    switch (type) {
    case DDF_T_ENDENT:
    case DDF_T_SUBENT:
        return 0;
    case DDF_T_COUNT: {
        long k = 0;
        const long most = static_cast<long>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(r.in.size, 0) + 1));
        if (read_int(0, r.in.size >= 0 ? most : INT32_MAX, "count", &k))
            return MDA_WALK_STOP;
        ddf__Store<int32_t>(address, static_cast<int32_t>(k));
        return 0;
    }
    case DDF_T_STRUCT:
    case DDF_T_UNION: {
        if (count == 0 || address == nullptr) {
            // No elements yet: the count says how many the member gets.
            const bool held = (desc->flags & (DDF_PTRFIXED | DDF_VARIABLE)) != 0;
            int64_t k = 0;
            char *data = nullptr;
            if (open_member(entity, desc, held, desc->key, &k, &data))
                return MDA_WALK_STOP;
            if (data == nullptr) {
                r.stack.push_back({desc, 0});
                return 0;
            }
            if (desc->flags & DDF_UNSIZED) {
                // The walk counts again, finds the elements and goes on with the first
                // one without opening it again: a union's first tag is read here.
                r.stack.push_back({desc, static_cast<int32_t>(k)});
                return type == DDF_T_UNION ? read_tag(data) : 0;
            }
            // The walk has counted already and closes the field next: the elements
            // are read here.
            r.stack.push_back({desc, 0});
            return read_elements(entity, desc, data, k);
        }
        push_struct(desc);
        return type == DDF_T_UNION ? read_tag(static_cast<char *>(address)) : 0;
    }
    case DDF_T_ENDSTRUCT:
    case DDF_T_ENDUNION:
        return mda__CloseStructLevel(r.stack, "mda_RestoreModel", &r.status);
    default:
        break;
    }
    if (!ddf__IsValueType(type))
        return 0;
    const int32_t elem = ddf__ElemSize(desc);
    if (elem <= 0)
        return fail("a field of %s has no element size", r.type_name);
    char *data = static_cast<char *>(address);
    int64_t n = count;
    if ((desc->flags & (DDF_PTRFIXED | DDF_VARIABLE)) && (data == nullptr || count == 0)) {
        if (open_member(entity, desc, true, elem, &n, &data))
            return MDA_WALK_STOP;
        if (data == nullptr)
            return 0; // no values: the member stays null
    }
    return ddf__ForEachElement(desc, n, data, [&](char *at, int64_t) {
        return read_element(entity, type, at, desc) ? MDA_WALK_STOP : 0;
    });
}

// Byte-wise order of entity names.
int mda__CompareNames(const void *a, const void *b)
{
    return std::strcmp(static_cast<const TypeName *>(a)->name, static_cast<const TypeName *>(b)->name);
}

// The "BEGIN_MODEL model name version release" line. 0, or the status of the failure.
int read_header()
{
    RestoreState &r = *current_restore;
    Input &in = r.in;
    mda__RestoreSkipSpace();
    std::string word;
    read_token(word, 32);
    if (word != "BEGIN_MODEL")
        return fail("the file does not begin with a BEGIN_MODEL line"), r.status;
    long values[3] = {0, 0, 0};
    std::string name;
    for (int i = 0; i < 4; ++i) {
        skip_blanks();
        std::string token;
        const bool fits = read_token(token, i == 1 ? 127 : kMaxToken);
        if (token.empty())
            return fail("the BEGIN_MODEL line is incomplete"), r.status;
        if (i == 1) {
            name = token;
            continue;
        }
        errno = 0;
        char *end = nullptr;
        const long v = std::strtol(token.c_str(), &end, 10);
        if (!fits || end != token.c_str() + token.size() || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
            return fail("\"%s\" on the BEGIN_MODEL line is not a number", shown(token, kMaxToken).c_str()), r.status;
        values[i == 0 ? 0 : i - 1] = v;
    }
    // The rest of the line is not read.
    for (int c = in.peek(); c != EOF && c != '\n'; c = in.peek())
        in.get();

    const DDF *ddf = r.ddf;
    const std::string expected(ddf->name, strnlen(ddf->name, sizeof ddf->name));
    if (name != expected)
        return mpm_IssueMessage(0, MDA_INCORRECT_DBNAME, MPM_ERROR, r.path, expected.c_str(),
                                shown(name, 127).c_str());
    const int version = static_cast<int>(values[1]);
    const int release = static_cast<int>(values[2]);
    if (version != ddf->version)
        return mpm_IssueMessage(0, MDA_INCORRECT_DBVERSION, MPM_ERROR, r.path, static_cast<int>(ddf->version),
                                version);
    if (release > ddf->release)
        mpm_IssueMessage(0, MDA_NEWER_DBRELEASE, MPM_WARNING, r.path, static_cast<int>(ddf->release), release);
    else if (release < ddf->release)
        mpm_IssueMessage(0, MDA_OLDER_DBRELEASE, MPM_WARNING, r.path, static_cast<int>(ddf->release), release);
    return 0;
}

// One statement "#number = name(values);", the "#" under the cursor.
int read_statement(const std::vector<TypeName> &names, int64_t &gap_budget)
{
    RestoreState &r = *current_restore;
    Input &in = r.in;
    const int line = in.line;
    in.get(); // "#"
    std::string token;
    const bool fits = read_token(token, kMaxToken, true);
    errno = 0;
    char *end = nullptr;
    const long number = token.empty() ? 0 : std::strtol(token.c_str(), &end, 10);
    if (!fits || token.empty() || end != token.c_str() + token.size() || errno == ERANGE ||
        !std::isdigit(static_cast<unsigned char>(token[0])) || number < 1 || number > static_cast<long>(MDA_ENTITY_MASK))
        return fail("\"%s\" is not an entity number (1 to %ld)", shown(token, kMaxToken).c_str(),
                    static_cast<long>(MDA_ENTITY_MASK)),
               r.status;
    r.in_statement = true;
    r.number = static_cast<int32_t>(number);
    mda__RestoreSkipSpace();
    if (in.peek() != '=')
        return fail("%s where \"=\" is expected behind the number of entity %ld", shown_char(in.peek()).c_str(), number),
               r.status;
    in.get();
    mda__RestoreSkipSpace();
    std::string name;
    size_t name_length = 0;
    for (int c = in.peek(); c != EOF && !is_space(c) && c != '('; c = in.peek()) {
        in.get();
        if (name.size() < kMaxName)
            name += static_cast<char>(c);
        ++name_length;
    }
    if (name_length == 0)
        return fail("the statement of entity %ld names no type", number), r.status;
    const TypeName key{name.c_str(), 0};
    auto it = std::lower_bound(names.begin(), names.end(), key,
                               [](const TypeName &a, const TypeName &b) { return mda__CompareNames(&a, &b) < 0; });
    if (name_length > kMaxName || std::strlen(name.c_str()) != name.size() || it == names.end() || std::strcmp(it->name, name.c_str()) != 0) {
        std::string shown_name = shown(name, kShownName);
        if (name_length > kShownName && shown_name.size() == kShownName)
            shown_name += "...";
        char head[96];
        std::snprintf(head, sizeof head, "Line %d: the statement of entity %ld.\n", line, number);
        r.status = mpm_IssueMessage(MPM_OPTIONS, MDA_UNKNOWN_NAME, MPM_ERROR, MPM_TAG_TEXT, strdup(head),
                                    MPM_TAG_END, shown_name.c_str(), r.path);
        return r.status;
    }
    mda__RestoreSkipSpace();
    if (in.peek() != '(')
        return in.peek() == EOF ? (fail_end(), r.status)
                                : (fail("%s where \"(\" is expected behind the type of entity %ld",
                                        shown_char(in.peek()).c_str(), number),
                                   r.status);

    // The number: a new one is taken in order, skipped numbers are reserved; a number
    // below the next one must be one of those reserved.
    const auto seen = r.defined.find(static_cast<int32_t>(number));
    if (seen != r.defined.end())
        return fail("entity number %ld is defined twice (first at line %d)", number, seen->second), r.status;
    mda_Model *m = r.m;
    db_ptr handle = mda_MakePtr(r.model, static_cast<int32_t>(number));
    int flags = 0;
    if (number >= m->next_number) {
        const int64_t gap = number - m->next_number;
        if (gap > gap_budget)
            return fail("entity number %ld lies too far beyond the numbers before it", number), r.status;
        gap_budget -= gap;
        while (m->next_number < number)
            if (int rc = mda__ReserveNullPtr(r.model, m->next_number))
                return r.status = rc;
    } else {
        flags = MDA_USE_HANDLE;
    }
    r.defined.emplace(static_cast<int32_t>(number), line);
    void *record = nullptr;
    if (int rc = mda_NewEntity(flags, r.model, names[it - names.begin()].tf, &record, &handle))
        return r.status = rc == MDA_UNKNOWN_TYPE ? mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR) : rc;
    if (mda_PtrNumber(handle) != number)
        return r.status = mpm_IssueMessage(0, MDA_INTERNAL_ERR, MPM_FATAL, "mda_RestoreModel");
    r.record = record;
    r.handle = handle;
    r.locked = true;
    r.number = static_cast<int32_t>(number);
    r.type_name = it->name;
    r.first_value = true;
    r.sep_consumed = false;
    r.stack.clear();

    const int walked = mda_TraverseEntity(0, record, mda__RestoreFieldCB);
    if (r.status)
        return r.status;
    if (walked != 0)
        return fail("the values of entity %ld do not fit its type %s", number, it->name), r.status;
    if (!r.stack.empty())
        return r.status = mpm_IssueMessage(0, MDA_INTERNAL_ERR, MPM_FATAL, "mda_RestoreModel");
    // The statement ends with ");" (a type without values still has its "(").
    mda__RestoreSkipSpace();
    if (r.first_value) {
        if (in.peek() != '(')
            return in.peek() == EOF ? (fail_end(), r.status)
                                    : (fail("%s where \"(\" is expected", shown_char(in.peek()).c_str()), r.status);
        in.get();
        mda__RestoreSkipSpace();
    }
    int c = in.get();
    if (c != ')') {
        if (c == EOF)
            return fail_end(), r.status;
        if (c == ',')
            return fail("the statement of entity %ld has more values than %s has fields", number, it->name), r.status;
        return fail("%s where \")\" is expected", shown_char(c).c_str()), r.status;
    }
    mda__RestoreSkipSpace();
    c = in.get();
    if (c != ';')
        return c == EOF ? (fail_end(), r.status)
                        : (fail("%s where \";\" is expected behind the statement of entity %ld", shown_char(c).c_str(),
                                number),
                           r.status);
    r.locked = false;
    r.record = nullptr;
    r.in_statement = false;
    if (int rc = mda_Unlock(0, handle))
        return r.status = rc;
    // Whatever follows on the line is not read.
    for (c = in.peek(); c != EOF && c != '\n'; c = in.peek())
        in.get();
    return 0;
}

// Every reference names an entity of the file, of a type its field may hold.
int check_references()
{
    RestoreState &r = *current_restore;
    const DDF *ddf = r.ddf;
    for (const Reference &ref : r.references) {
        if (r.defined.find(ref.target) == r.defined.end())
            return fail_at(ref.line, "entity %ld references entity %ld, which the file does not define",
                           static_cast<long>(ref.from), static_cast<long>(ref.target)),
                   r.status;
        const Reference *d = &ref;
        if ((d->flags & DDF_REFANY) || d->target_count <= 0)
            continue;
        const TF tf = mda__Entry(r.m, ref.target)->tf;
        bool allowed = false;
        for (int i = 0; i < d->target_count && !allowed; ++i) {
            const int at = d->first_target + i;
            if (at < 0 || !ddf->ptr_data)
                break;
            const TF t = ddf->ptr_data[at];
            const bool type_ok = mda_TFType(t) == MDA_ANY || mda_TFType(t) == mda_TFType(tf);
            const bool form_ok = mda_TFForm(t) == MDA_ANY || mda_TFForm(t) == mda_TFForm(tf);
            allowed = type_ok && form_ok;
        }
        if (!allowed) {
            const int index = mda__EntityIndex(r.m, tf);
            const char *target_name = index >= 0 ? ddf->ent_names[index] : "?";
            const char *field = d->name_index >= 0 && d->name_index < ddf->num_fld_names ? ddf->fld_names[d->name_index]
                                                                                         : "?";
            return fail_at(ref.line, "entity %ld references entity %ld, a %s, which its field %s cannot hold",
                           static_cast<long>(ref.from), static_cast<long>(ref.target), target_name, field),
                   r.status;
        }
    }
    return 0;
}

// The model's numbering before the read, and the means to go back to it.
struct Snapshot {
    int32_t next_number = 0;
    int32_t free_head = 0;
    std::vector<mda_EntityEntry> entries;
};

// Deletes what the read created and puts the numbering back.
void roll_back(RestoreState &r, const Snapshot &before)
{
    mda_Model *m = r.m;
    if (r.locked)
        mda_Unlock(0, r.handle);
    r.locked = false;
    r.record = nullptr;
    for (const auto &[number, line] : r.defined) {
        const db_ptr h = mda_MakePtr(r.model, number);
        if (mda_IsValidPtr(h))
            mda_DeleteEntity(MDA_DELETE_WITH_PARENTS | MDA_DELETE_LEAVE_BACKPTRS, h);
        if (mda_BackPtr *parents = mda__ParentEntry(m, number))
            mda__ClearParentEntry(parents);
    }
    for (size_t i = 0; i < before.entries.size(); ++i)
        *mda__Entry(m, static_cast<int32_t>(i)) = before.entries[i];
    m->next_number = before.next_number;
    m->free_head = before.free_head;
}

} // namespace

int mda__RestoreRefuseEntity(db_ptr entity, const char *detail)
{
    RestoreState *r = current_restore;
    if (r == nullptr || mda_PtrModel(entity) != r->model)
        return 0;
    const auto seen = r->defined.find(mda_PtrNumber(entity));
    const int line = seen != r->defined.end() ? seen->second : r->in.line;
    fail_at(line, "entity %ld %s", static_cast<long>(mda_PtrNumber(entity)), detail);
    return r->status;
}

int mda_RestoreModel(int flags, const char *path, int /*reserved*/, int model)
{
    if (flags & MDA_SAVE_DISABLE)
        return 0;
    if (path == nullptr || *path == '\0')
        return mpm_IssueMessage(0, ZOX_BAD_FILENAME, MPM_ERROR);
    mda_Model *m = mda__ModelRec(model);
    if (!m || !m->in_use || !m->ddf)
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    if (m->before_restore_cb)
        if (int rc = m->before_restore_cb(0, model))
            return rc;
    // Empty: no live entity, and none deleted while still locked, whose number the read
    // would give away under its holders.
    bool empty = m->live_count == 0;
    for (int32_t n = 1; empty && n < m->next_number; ++n)
        empty = !mda__IsRetiredLocked(mda__Entry(m, n)->status);
    if (!empty)
        return mpm_IssueMessage(0, MDA_MODEL_NOT_EMPTY, MPM_ERROR, model);

    // The name table, in byte-wise order of the names.
    const DDF *ddf = m->ddf;
    std::vector<TypeName> names;
    try {
        names.reserve(static_cast<size_t>(std::max(0, static_cast<int>(ddf->num_types))));
        for (int i = 0; i < ddf->num_types; ++i)
            if (ddf->ent_names && ddf->ent_names[i])
                names.push_back({ddf->ent_names[i], ddf->typeforms[i]});
    } catch (...) {
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const TypeName &a, const TypeName &b) { return mda__CompareNames(&a, &b) < 0; });

    RestoreState state;
    state.path = path;
    state.model = model;
    state.m = m;
    state.ddf = ddf;
    errno = 0;
    state.in.file = std::fopen(path, "r");
    if (!state.in.file)
        return mpm_IssueMessage(0, MDA_OPEN_ERR, MPM_ERROR, path);
    struct stat info;
    if (fstat(fileno(state.in.file), &info) == 0 && S_ISREG(info.st_mode))
        state.in.size = info.st_size;

    RestoreState *outer = current_restore;
    current_restore = &state;
    const int previous = mda_CurrentModel;
    mda_SetCurrentModel(model);

    // Everything the read does up to its checks: a container that cannot grow ends it with
    // MALLOC_ERR, rolled back like any other failure.
    Snapshot before;
    bool reset = false;
    int status = 0;
    try {
        status = read_header();
        if (status == 0) {
            // Start numbering afresh, number 0 reserved again; the old numbering is kept
            // to go back to.
            before.next_number = m->next_number;
            before.free_head = m->free_head;
            before.entries.assign(static_cast<size_t>(m->next_number), mda_EntityEntry{});
            for (int32_t n = 0; n < m->next_number; ++n)
                before.entries[static_cast<size_t>(n)] = *mda__Entry(m, n);
            reset = true;
            m->free_head = 0;
            m->next_number = 0;
            status = mda__ReserveNullPtr(model, 0);
        }
        int64_t gap_budget = kGapAllowance + kGapPerByte * std::max<int64_t>(state.in.size, 0);
        bool ended = false;
        while (status == 0 && !ended) {
            mda__RestoreSkipSpace();
            const int c = state.in.peek();
            if (c == EOF) {
                status = (fail_end(), state.status);
            } else if (c == '#') {
                status = read_statement(names, gap_budget);
            } else {
                std::string word;
                read_token(word, 16);
                if (word == "END_MODEL") {
                    ended = true;
                } else {
                    // Any other line is a note.
                    for (int d = state.in.peek(); d != EOF && d != '\n'; d = state.in.peek())
                        state.in.get();
                }
            }
        }
        if (status == 0)
            status = check_references();
    } catch (...) {
        status = memory_failure();
    }
    if (status == 0 && m->keep_backptrs)
        status = mda_RebuildBackPtrs(0, model);
    if (status == 0 && m->after_restore_cb)
        status = m->after_restore_cb(0, model);
    if (status != 0 && reset)
        roll_back(state, before);

    std::fclose(state.in.file);
    current_restore = outer;
    if (mda__ModelRec(previous) || previous == 0)
        mda_SetCurrentModel(previous);
    return status;
}
