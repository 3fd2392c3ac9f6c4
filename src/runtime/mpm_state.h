// mpm_state.h - the process-wide message state, shared by the message system and the
// formatter. Not part of the public interface.
#pragma once

#include <cstdint>
#include <cstdio>
#include "mpm.h"

struct olm_List;
struct otm_Tree;
struct dof_File;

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
