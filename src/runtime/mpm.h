// mpm.h - the message system: status codes, severities, issuing, counting, the pending
// list and the printed form of messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include "zox.h"

// 0 is success; otherwise (module id << 16) | message number (numbers count from 1).
using mpm_MsgCode = int32_t;

constexpr int32_t MPM_MODULE_ID = 1;

// Severities: the first five messages of the MPM catalog.
constexpr mpm_MsgCode MPM_INFO = 0x10001;
constexpr mpm_MsgCode MPM_STATUS = 0x10002;
constexpr mpm_MsgCode MPM_WARNING = 0x10003;
constexpr mpm_MsgCode MPM_ERROR = 0x10004;
constexpr mpm_MsgCode MPM_FATAL = 0x10005;
// The rest of the MPM catalog.
constexpr mpm_MsgCode MPM__STARS = 0x10006;
constexpr mpm_MsgCode MPM__DEBUG = 0x10007;
constexpr mpm_MsgCode MPM__INVALIDMESSAGE = 0x10008;
constexpr mpm_MsgCode MPM__UNKNOWN = 0x10009;
constexpr mpm_MsgCode MPM_OPENERROR = 0x1000A;
constexpr mpm_MsgCode MPM_CLOSEERROR = 0x1000B;
constexpr mpm_MsgCode MPM_DOFERROR = 0x1000C;
constexpr mpm_MsgCode MPM__NOERR = 0x1000D;

// Builds a code from a module id and a message number.
constexpr mpm_MsgCode mpm_Code(int module, int number) { return (module << 16) | number; }

// Issue flags.
constexpr int MPM_FLUSH_OLDEST = 0x1;
constexpr int MPM_FLUSH_NEWEST = 0x2;
constexpr int MPM_FLUSH_ALL = 0x4;
constexpr int MPM_NO_HEADER = 0x10;
constexpr int MPM_NO_NEWLINE = 0x20;
constexpr int MPM_DISCARD_AFTER = 0x40;
constexpr int MPM_PRINT_NOW = 0x80;
constexpr int MPM_UNFORMATTED = 0x100;
constexpr int MPM_NEG_TEXT_INDEX = 0x200;
constexpr int MPM_NO_STREAM = 0x400;
constexpr int MPM_NO_LOG = 0x800;
constexpr int MPM_OPTIONS = 0x1000;
constexpr int MPM_NO_COUNT = 0x2000;
constexpr int MPM_WRITE_OFFSETS = 0x10000000;
constexpr int MPM_KEEP_PENDING = 0x20000000;
constexpr int MPM_EXPAND_PLAIN = 0x40000000;

// Option tags (with MPM_OPTIONS) placed in front of the format arguments.
constexpr int MPM_TAG_END = 1;       // the format arguments follow
constexpr int MPM_TAG_ARGS = 2;      // operand va_list *: the format arguments are read from it
constexpr int MPM_TAG_TEXT = 4;      // operand char * (malloc'ed, taken over): extra text
constexpr int MPM_TAG_SOURCE = 8;    // operands const char *, int: source position
constexpr int MPM_TAG_STREAM = 16;   // operand FILE *: stream to print to (null: stderr)

// Pending message: text is owned by the node (header and body, formatted).
struct mpm_PendingMsg {
    int32_t severity;
    mpm_MsgCode code;
    char *text;
    int32_t counted; // MPM_COUNTED_* bits: what the issue raised, undone by a discard
};
constexpr int32_t MPM_COUNTED_RECORD = 0x1; // the code's count record
constexpr int32_t MPM_COUNTED_TOTAL = 0x2;  // the severity's total

// Count record, one per code ever counted.
struct mpm_MsgCount {
    mpm_MsgCode code;
    int32_t limit; // -1: none
    int32_t issued;
    int32_t reported;
};

using mpm_Handler = void (*)(int32_t key, mpm_MsgCode code);
struct mpm_HandlerEntry {
    int32_t key;
    mpm_Handler handler;
};

constexpr int MPM_NAME_MAX = 67;
struct mpm_NameEntry {
    mpm_MsgCode code;
    char name[MPM_NAME_MAX + 1];
};

// The message system's own catalog (module 1).
extern const zox_MsgCatalog mpm_Catalog;

mpm_MsgCode mpm_IssueMessage(int flags, mpm_MsgCode code, mpm_MsgCode severity, ...);
mpm_MsgCode mpm_PrintMessage(int flags, mpm_MsgCode code, mpm_MsgCode severity, ...);
int mpm_FlushPending(int flags);
int mpm_DiscardPending(int flags);
int mpm_ResetPending(int flags);
const char *mpm_MessageName(mpm_MsgCode code);
int mpm_Init(int flags);
int mpm_Terminate(int flags);

// The last issued message's code and severity; both 0 after a flush or discard.
mpm_MsgCode mpm_LastCode();
mpm_MsgCode mpm_LastSeverity();
// Number of messages on the pending list.
int mpm_PendingCount();
