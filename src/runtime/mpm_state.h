// mpm_state.h - the process-wide message state, shared by the message system and the
// formatter. Not part of the public interface.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include "mpm.h"

struct olm_List;
struct otm_Tree;
struct dof_File;
struct fmt_Directive;

constexpr int MPM_LINE_BUFFER_SIZE = 8194;

struct mpm_State {
    olm_List *pending;       // mpm_PendingMsg, newest at the head
    otm_Tree *counts;        // mpm_MsgCount by code
    int32_t totals[5];       // issues per severity INFO..FATAL
    int32_t limits[5];       // per severity, -1 none
    int32_t default_limit;   // for new count records, -1
    otm_Tree *handlers;      // mpm_HandlerEntry by key
    otm_Tree *names;         // mpm_NameEntry by code
    otm_Tree *extensions;    // mpm_FormatExt by name (filled by the formatter)
    mpm_MsgCode last_code;
    int32_t last_severity;
    const char *source_file; // position of the last option tag 8
    int32_t source_line;
    char *line;              // MPM_LINE_BUFFER_SIZE bytes
    int32_t width, left_margin, right_margin;
    int (*output)(const char *line, FILE *stream);
    FILE *log_file;
    dof_File *message_file;
    int32_t message_offsets[256];
};

// Null while the message system is not started.
extern mpm_State *mpm_state;

// One registered format extension (a record of the extension tree, keyed by name).
struct mpm_FormatExt {
    char name[32]; // at most 31 characters
    int (*function)(int flags, fmt_Directive *directive, va_list *args);
};

// Expands the heap text *text (its first character is the format marker) in place:
// the old text is freed and *text replaced by the expansion, which carries no marker.
// The argument list is advanced past the arguments used.
int mpm__FormatArgs(int flags, char **text, va_list *args);

// Calls the handler registered under key (an exception kind or a severity), if any.
int mpm__CallHandler(int flags, int32_t key, mpm_MsgCode code);

// A heap copy of the catalog text of a valid code, marker included (0, or a code when
// the code is invalid or the copy cannot be made; *text is then null).
int mpm__GetText(int flags, mpm_MsgCode code, char **text);

// Appends the body of a message to the heap text *text (null: starts a new text): the
// catalog text expanded with the arguments, or with MPM_UNFORMATTED taken as it stands
// without its marker (args may then be null); for an invalid code the INVALID MESSAGE
// text.
int mpm__FormatBody(int flags, mpm_MsgCode code, char **text, va_list *args);
