// fmt__Expand - expansion of the library's extended format: printf conversions,
// positional arguments %N$ and named extensions %<NAME>.
//
// The text is scanned once into a list of directives in text order and a tree of
// directives by argument position. The arguments are then consumed in ascending
// position order, one directive per position (a later directive with a position that
// is already taken is served by the first one; a position that no directive uses
// consumes nothing), and the output is assembled in text order.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fmt_private.h"
#include "olm.h"
#include "otm.h"
#include "zox.h"

namespace {

// One directive in text order. A null directive stands for "%%", a literal "%": it
// takes no argument and no position, so that it never collides with a positional
// directive.
struct Entry {
    const char *start; // the directive's "%"
    int32_t length;    // length of its source text
    fmt_Directive *directive;
};

constexpr int kEntriesPerBlock = 16;
constexpr char kConversions[] = "%cdeEfgGinopsuxX";
constexpr char kFlags[] = " #+-0";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits, saturating at INT32_MAX.
int32_t parse_number(const char **p)
{
    int32_t value = 0;
    for (; is_digit(**p); ++*p) {
        const int digit = **p - '0';
        value = value > (INT32_MAX - digit) / 10 ? INT32_MAX : value * 10 + digit;
    }
    return value;
}

// A directive as kept in the tree (its position, the tree's key, comes first), with
// the left alignment that a negative width from the arguments asks for.
struct Record {
    fmt_Directive d;
    bool left;
};

// A directive that names an extension points into the name, right behind its "<".
bool is_extension(const fmt_Directive *d) { return d->conversion[-1] == '<'; }

// The working list and tree of one expansion, freed on every path.
struct Work {
    olm_List *list = nullptr;
    otm_Tree *tree = nullptr;
    Work() = default;
    Work(const Work &) = delete;
    Work &operator=(const Work &) = delete;
    ~Work()
    {
        if (tree) {
            while (void *record = otm_Cycle(0, tree))
                std::free(static_cast<Record *>(record)->d.text);
            otm_Delete(0, tree);
        }
        if (list)
            olm_Delete(0, list);
    }
};

// Builds the printf format of a directive from its flags, width, precision, the given
// length modifier and the conversion character. Flags are written once each, widths
// and precisions are at most FMT_FIELD_MAX, so the format stays within 31 characters.
// Flags and precisions that have no meaning for the conversion (and whose effect the C
// language leaves undefined) are left out: "#" is kept for o x X and the floating
// conversions, "0" for the numeric ones, a precision for all but c and p.
void rebuild_format(const Record *r, const char *length, char conversion, char *out)
{
    const fmt_Directive *d = &r->d;
    const bool numeric = std::strchr("dioxXueEfgG", conversion) != nullptr;
    const bool alternate = std::strchr("oxXeEfgG", conversion) != nullptr;
    const bool precision = conversion != 'c' && conversion != 'p';
    char *o = out;
    *o++ = '%';
    for (const char *f = kFlags; *f; ++f) {
        if ((*f == '#' && !alternate) || (*f == '0' && !numeric))
            continue;
        if ((*f == '-' && r->left) || std::memchr(d->flags, *f, static_cast<size_t>(d->num_flags)))
            *o++ = *f;
    }
    if (d->width >= 0)
        o += std::snprintf(o, 12, "%d", d->width > FMT_FIELD_MAX ? FMT_FIELD_MAX : d->width);
    if (precision && d->precision >= 0)
        o += std::snprintf(o, 13, ".%d", d->precision > FMT_FIELD_MAX ? FMT_FIELD_MAX : d->precision);
    for (; *length; ++length)
        *o++ = *length;
    *o++ = conversion;
    *o = '\0';
}

// Converts a directive by the printf rules: the first character of the conversion
// (or of an unregistered extension's name) selects the argument; the rest of such a
// name follows the converted value as written (when the name starts with no
// conversion character, the text is empty).
int convert(Record *r, va_list *args)
{
    fmt_Directive *d = &r->d;
    const bool extension = is_extension(d);
    const char conversion = d->conversion_length > 0 ? d->conversion[0] : '\0';
    const char *rest = extension && d->conversion_length > 1 ? d->conversion + 1 : "";
    size_t rest_length = extension && d->conversion_length > 1 ? static_cast<size_t>(d->conversion_length - 1) : 0;

    char local[MPM_LINE_BUFFER_SIZE];
    char *buffer = (mpm_state && mpm_state->line) ? mpm_state->line : local;
    constexpr size_t size = MPM_LINE_BUFFER_SIZE;
    char format[40];
    int n = 0;         // characters of the converted value
    char *large = nullptr;
    buffer[0] = '\0';

    switch (conversion) {
    case 'c': {
        const int value = va_arg(*args, int);
        rebuild_format(r, "", 'c', format);
        n = std::snprintf(buffer, size, format, value);
        break;
    }
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        if (d->length == 'l') {
            const long value = va_arg(*args, long);
            rebuild_format(r, "l", conversion, format);
            n = std::snprintf(buffer, size, format, value);
        } else if (d->length == 'L') {
            const long long value = va_arg(*args, long long);
            rebuild_format(r, "ll", conversion, format);
            n = std::snprintf(buffer, size, format, value);
        } else {
            const int value = va_arg(*args, int);
            rebuild_format(r, d->length == 'h' ? "h" : "", conversion, format);
            n = std::snprintf(buffer, size, format, value);
        }
        break;
    case 'e': case 'E': case 'f': case 'g': case 'G':
        if (d->length == 'L') {
            const long double value = va_arg(*args, long double);
            rebuild_format(r, "L", conversion, format);
            n = std::snprintf(buffer, size, format, value);
        } else {
            const double value = va_arg(*args, double);
            rebuild_format(r, "", conversion, format);
            n = std::snprintf(buffer, size, format, value);
        }
        break;
    case 'p': {
        void *value = va_arg(*args, void *);
        rebuild_format(r, "", 'p', format);
        n = std::snprintf(buffer, size, format, value);
        break;
    }
    case 's': {
        const char *value = va_arg(*args, const char *);
        if (!value)
            value = "(null)";
        rebuild_format(r, "", 's', format);
        n = std::snprintf(buffer, size, format, value);
        if (n >= static_cast<int>(size)) {
            // A long string gets a buffer of its own.
            large = static_cast<char *>(std::malloc(static_cast<size_t>(n) + 1));
            if (!large) {
                fmt__NoMemory();
                return ZOX_EXC_MEMORY;
            }
            std::snprintf(large, static_cast<size_t>(n) + 1, format, value);
        }
        break;
    }
    case 'n':
        // Storing the character count through a pointer is refused: the directive
        // gives an empty text. Its pointer argument is taken all the same, so that
        // the arguments of the directives that follow stay in place.
        (void)va_arg(*args, void *);
        break;
    case '%':
        // Only an extension name can start with "%" here (a plain "%%" is literal).
        buffer[0] = '%';
        buffer[1] = '\0';
        n = 1;
        break;
    default:
        // A name that starts with no conversion character takes no argument and
        // gives an empty text.
        rest_length = 0;
        break;
    }

    if (n < 0) {
        n = 0; // a conversion the C library refused gives an empty text
        buffer[0] = '\0';
    }
    const char *value = large ? large : buffer;
    // Anything but a long string is cut to the line buffer.
    const size_t value_length = large ? static_cast<size_t>(n)
                                      : (static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1);
    char *text = static_cast<char *>(std::malloc(value_length + rest_length + 1));
    if (!text) {
        std::free(large);
        fmt__NoMemory();
        return ZOX_EXC_MEMORY;
    }
    std::memcpy(text, value, value_length);
    std::memcpy(text + value_length, rest, rest_length);
    text[value_length + rest_length] = '\0';
    std::free(large);
    std::free(d->text);
    d->text = text;
    return 0;
}

// The registered extension of a directive's name, or null.
const mpm_FormatExt *find_extension(const fmt_Directive *d)
{
    if (!mpm_state || !mpm_state->extensions || d->conversion_length > FMT_NAME_MAX)
        return nullptr;
    mpm_FormatExt key{};
    std::memcpy(key.name, d->conversion, static_cast<size_t>(d->conversion_length));
    return static_cast<const mpm_FormatExt *>(otm_Find(OTM_SILENT, mpm_state->extensions, &key));
}

// Scans the format into the working list and tree. False when memory ran out.
bool scan(const char *format, Work &work)
{
    int32_t next_position = 1;
    const char *p = format;
    while ((p = std::strchr(p, '%')) != nullptr) {
        const char *start = p;
        const char *q = p + 1;
        Record record{};
        fmt_Directive &d = record.d;
        bool explicit_position = false;
        if (is_digit(*q)) {
            const char *r = q;
            const int32_t number = parse_number(&r);
            if (*r == '$') {
                d.position = number;
                explicit_position = true;
                q = r + 1;
            }
        }
        d.flags = q;
        while (*q && std::strchr(kFlags, *q))
            ++q;
        d.num_flags = static_cast<int32_t>(q - d.flags);
        d.width = -1;
        if (*q == '*') {
            d.width = -2;
            ++q;
        } else if (is_digit(*q)) {
            d.width = parse_number(&q);
        }
        d.precision = -1;
        if (*q == '.') {
            ++q;
            if (*q == '*') {
                d.precision = -2;
                ++q;
            } else if (is_digit(*q)) {
                d.precision = parse_number(&q);
            }
        }
        if (*q == 'h' || *q == 'l' || *q == 'L')
            d.length = *q++;

        const char *end;
        bool literal_percent = false;
        if (*q == '<') {
            const char *close = std::strchr(q + 1, '>');
            if (!close)
                break; // the rest of the text stays as written
            d.conversion = q + 1;
            d.conversion_length = static_cast<int32_t>(close - (q + 1));
            end = close + 1;
        } else if (*q && std::strchr(kConversions, *q)) {
            d.conversion = q;
            d.conversion_length = 1;
            literal_percent = *q == '%';
            end = q + 1;
        } else {
            // Not a directive: the "%" and what follows stay as written.
            p = start + 1;
            continue;
        }

        Entry entry{start, static_cast<int32_t>(end - start), nullptr};
        if (!literal_percent) {
            if (!explicit_position)
                d.position = next_position++;
            auto *stored = static_cast<Record *>(otm_Insert(0, work.tree, &record));
            if (!stored)
                return false;
            entry.directive = &stored->d;
        }
        if (!olm_Insert(0, work.list, OLM_TAIL, &entry))
            return false;
        p = end;
    }
    return true;
}

// Converts every directive, in ascending position order. False when memory ran out.
bool convert_all(int flags, Work &work, va_list *args)
{
    bool ok = true;
    // The pass runs to its end in any case, so that the tree's cycling starts afresh.
    while (void *record = otm_Cycle(0, work.tree)) {
        if (!ok)
            continue;
        auto *r = static_cast<Record *>(record);
        fmt_Directive *d = &r->d;
        if (d->width == -2) {
            int width = va_arg(*args, int);
            if (width < 0) {
                // A negative width from the arguments means left alignment.
                r->left = true;
                width = width == INT_MIN ? INT_MAX : -width;
            }
            d->width = width;
        }
        if (d->precision == -2) {
            const int precision = va_arg(*args, int);
            d->precision = precision < 0 ? -1 : precision; // negative: none
        }
        const mpm_FormatExt *extension = is_extension(d) ? find_extension(d) : nullptr;
        int status;
        if (extension && extension->function)
            status = extension->function(flags, d, args);
        else
            status = convert(r, args);
        // Only running out of memory spoils the expansion; an extension's other
        // results leave its text as far as it got.
        if (status == ZOX_EXC_MEMORY)
            ok = false;
    }
    return ok;
}

// Literal text and the directives' texts, in text order.
char *assemble(const char *format, Work &work)
{
    size_t total = 0;
    const char *from = format;
    while (void *record = olm_Cycle(0, work.list)) {
        const auto *e = static_cast<const Entry *>(record);
        total += static_cast<size_t>(e->start - from);
        total += e->directive ? (e->directive->text ? std::strlen(e->directive->text) : 0) : 1;
        from = e->start + e->length;
    }
    total += std::strlen(from);

    char *out = static_cast<char *>(std::malloc(total + 1));
    if (!out) {
        fmt__NoMemory();
        return nullptr;
    }
    char *o = out;
    from = format;
    while (void *record = olm_Cycle(0, work.list)) {
        const auto *e = static_cast<const Entry *>(record);
        std::memcpy(o, from, static_cast<size_t>(e->start - from));
        o += e->start - from;
        if (!e->directive) {
            *o++ = '%';
        } else if (e->directive->text) {
            const size_t n = std::strlen(e->directive->text);
            std::memcpy(o, e->directive->text, n);
            o += n;
        }
        from = e->start + e->length;
    }
    const size_t n = std::strlen(from);
    std::memcpy(o, from, n + 1);
    return out;
}

} // namespace

char *fmt__Expand(int flags, const char *format, va_list *args)
{
    if (!format)
        format = "";
    if (!args || !std::strchr(format, '%'))
        return fmt__CopyText(format);

    Work work;
    work.list = olm_Create(0, sizeof(Entry), kEntriesPerBlock, nullptr);
    if (!work.list)
        return nullptr;
    // Directives by position, the leading int32 of the record.
    work.tree = otm_Create(0, sizeof(Record), mpm__CompareInt, 0);
    if (!work.tree)
        return nullptr;
    if (!scan(format, work) || !convert_all(flags, work, args))
        return nullptr;
    return assemble(format, work);
}
