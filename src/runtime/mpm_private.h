// mpm_private.h - internals of the message system.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "mpm.h"
#include "mpm_state.h"
#include "zox.h"

// Exception kinds: the handler keys of the core messages of those names.
constexpr int32_t MPM_EXC_NONE = ZOX_EXC_NONE;
constexpr int32_t MPM_EXC_MEMORY = ZOX_EXC_MEMORY;
constexpr int32_t MPM_EXC_FILEIO = ZOX_EXC_FILEIO;
constexpr int32_t MPM_EXC_MAXERROR = ZOX_EXC_MAXERROR;

// Nesting of the message system's own use of its lists and trees. A message issued by
// a list or tree while the message system is using one (say, out of memory while a
// count record is made) is only recorded as the last code and severity: queuing or
// counting it would use the failing container again, without end.
inline int mpm__busy = 0;
struct mpm__BusyGuard {
    mpm__BusyGuard() { ++mpm__busy; }
    ~mpm__BusyGuard() { --mpm__busy; }
    mpm__BusyGuard(const mpm__BusyGuard &) = delete;
    mpm__BusyGuard &operator=(const mpm__BusyGuard &) = delete;
};

// What the option tags of one issue or print carry.
struct mpm__Options {
    char *extra;        // heap, owned: the extra texts, concatenated
    FILE *stream;       // tag 16; null: standard error
    bool has_source;    // tag 8 seen
    const char *source_file;
    int32_t source_line;
    va_list *args;      // the format arguments: the caller's list, or the one of tag 2
};

// The catalog of a valid code, and its message number; null for an invalid code.
const zox_MsgCatalog *mpm__SplitCode(mpm_MsgCode code, int *number);
void mpm__SetLast(mpm_MsgCode code, mpm_MsgCode severity);
// Counts an issue; returns 1 when the message passes, 0 when a limit suppresses it.
// *counted gets the MPM_COUNTED_* bits of what was raised.
int mpm__CountMessage(mpm_MsgCode code, mpm_MsgCode severity, int32_t *counted);
// Reads the option tags (with MPM_OPTIONS) from *args into *options.
int mpm__ParseOptions(int flags, va_list *args, mpm__Options *options);
// Appends the header line of a message with this code and severity to *text.
int mpm__FormatHeader(int flags, mpm_MsgCode code, mpm_MsgCode severity, char **text);
// Appends a copy of piece to the heap text *text (null: starts a new text).
int mpm__AppendMessage(char **text, const char *piece);
// Header (unless MPM_NO_HEADER), extra text (taken over) and body of one message.
char *mpm__BuildText(int flags, mpm_MsgCode code, mpm_MsgCode severity, char *extra, va_list *args);
// Writes text in lines wrapped at blanks to stream (and to the log file); frees text.
int mpm__WrapOutput(int flags, FILE *stream, char *text);
// Calls the exception-kind handler of a valid code, then the severity handler.
void mpm__CallHandlers(mpm_MsgCode code, mpm_MsgCode severity);
int mpm_CloseLogFile(int flags);
int mpm_CloseMessageFile(int flags);
