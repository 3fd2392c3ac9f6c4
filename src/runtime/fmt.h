// fmt.h - the library formatter: printf conversions, positional arguments %N$ and the
// named extensions %<NAME> that convert the library's own values (handles, type forms,
// dates, elapsed times, message summaries; each module registers those of its own
// values), with printing helpers.
//
// Rules of the extended format worth knowing:
// - Arguments are consumed in ascending position order, each position once: a second
//   directive with a position already taken shows the first one's text; a position
//   that no directive uses consumes nothing.
// - "%%" is a literal "%": it takes no argument and no position.
// - "%n" is refused: it gives an empty text and stores nothing, but takes its pointer
//   argument, so that the directives after it keep their arguments.
// - Without a length modifier c d i o u x X take an int, with "l" a long (with "L" a
//   long long); p takes a pointer; s a text (null shows as "(null)").
// - Widths and precisions are cut to FMT_FIELD_MAX; a converted directive other than
//   "s" is cut to the line buffer; a long "s" text gets a buffer of its own.
// - An unregistered extension name is converted by its first character as if that were
//   the conversion, the rest of the name following as written; a name that starts with
//   no conversion character takes nothing and gives nothing. A "<" without its ">"
//   ends the scan; the rest stays as written.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "mpm_state.h" // mpm_FormatExt, the record of a registered extension

struct zox_MsgCatalog;

constexpr int32_t FMT_MODULE_ID = 13;

// The catalog: pieces from which the extensions build their texts (never issued).
constexpr int32_t FMT_CURDATE = 0xD0001;
constexpr int32_t FMT_CURTIME = 0xD0002;
constexpr int32_t FMT_ERRORTOTAL = 0xD0003;
constexpr int32_t FMT_ERRORISSUE = 0xD0004;
constexpr int32_t FMT_ERRORTERM = 0xD0005;
constexpr int32_t FMT_NOERROR = 0xD0006;
constexpr int32_t FMT_ERRORSUMMARY = 0xD0007;
constexpr int32_t FMT_ELAPSEDTIME = 0xD0008;
constexpr int32_t FMT_TF = 0xD0009;
constexpr int32_t FMT_PTR = 0xD000A;
constexpr int32_t FMT_TEST = 0xD000B;
constexpr int32_t FMT_PTR2 = 0xD000C;
constexpr int32_t FMT_DTF = 0xD000D;
constexpr int32_t FMT_ENTITYHEADER = 0xD000E;
constexpr int32_t FMT_ENTITYCOUNT = 0xD000F;
constexpr int32_t FMT_ENTITYTOTAL = 0xD0010;
constexpr int32_t FMT_NOMODEL = 0xD0011;
constexpr int32_t FMT_IGES_ORIG = 0xD0012;
constexpr int32_t FMT_DXFI_ORIG = 0xD0013;
constexpr int32_t FMT_STEP_ORIG = 0xD0014;
constexpr int32_t FMT_VDAF_ORIG = 0xD0015;
constexpr int32_t FMT_MDA_ORIG = 0xD0016;

extern const zox_MsgCatalog fmt_Catalog;

// Longest extension name.
constexpr int FMT_NAME_MAX = 31;
// Widest field width or precision of one directive; larger ones are cut to it, so that
// no converted directive other than "s" needs more than the line buffer.
constexpr int32_t FMT_FIELD_MAX = MPM_LINE_BUFFER_SIZE - 2;

// One parsed directive of an extended format; extensions receive it.
struct fmt_Directive {
    int32_t position;          // 1-based argument position
    const char *flags;         // first flag character
    int32_t num_flags;         // number of flag characters
    int32_t width;             // -1 none, -2 from the arguments (the value once read)
    int32_t precision;         // -1 none, -2 from the arguments (the value once read)
    char length;               // 'h', 'l', 'L' or 0
    const char *conversion;    // the conversion character, or the extension's name
    int32_t conversion_length; // 1, or the length of the name
    char *text;                // heap: the converted text, filled during expansion
};

// Signature of an extension: takes its arguments from *args and appends its text to
// directive->text (a heap text, null at first). Returns 0, or ZOX_EXC_MEMORY when
// memory ran out, which makes the whole expansion fail; other results are ignored.
using fmt_ExtFunction = int (*)(int flags, fmt_Directive *directive, va_list *args);

// One entry of an extension table: the name written between "%<" and ">" (at most
// FMT_NAME_MAX characters) and its function.
struct fmt_Extension {
    const char *name;
    fmt_ExtFunction function;
};

// Registers the extensions of a table in the message state's extension tree, each under
// its name, so the message system must be started first; without it nothing is
// registered. Modules register the extensions of their own values when they start.
// Returns 0.
int fmt_RegisterExtensions(int flags, const fmt_Extension *table, int count);

// Appends the formatter's catalog text of code, expanded with the arguments that
// follow, to the directive's text: how an extension builds its text. 0, or
// ZOX_EXC_MEMORY (the memory handler has then been called).
int fmt__Append(fmt_Directive *directive, int32_t code, ...);

// Expands format (no marker) with the arguments; a new heap text that the caller frees.
char *fmt_Format(int flags, const char *format, va_list *args);
// fmt_Format, then the result is written to stream. Returns 0.
int fmt_Print(FILE *stream, const char *format, ...);
// fmt_Print to standard output. Returns 0.
int fmt_PrintStdout(const char *format, ...);
// Registers the catalog and the extensions of the runtime's values (dates, times,
// elapsed times, the message summary); the model database registers those of handles,
// type forms and entities when it starts. Returns 0.
int fmt_Init(int flags);
