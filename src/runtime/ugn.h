// ugn.h - general utilities: byte utilities, environment aliases, process id and
// temporary file names.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t UGN_MODULE_ID = 10;

// ---- byte utilities ----

// Copies |size| bytes from source to destination; the ranges may overlap in either
// direction. A negative size names the copy that runs last byte first (the one for a
// destination above an overlapping source); both signs give the same result.
void ugn_MemMove(int size, const void *source, void *destination);
// Sets size bytes to the byte value; a size of 0 or less writes nothing.
void ugn_MemSet(int size, int byte, void *destination);
// Zeroes size bytes; a size of 0 or less writes nothing.
void ugn_MemZero(int size, void *destination);
// Stores the 32-bit value count times (destination needs no alignment); a count of 0 or
// less writes nothing. Returns 0.
int ugn_MemSetWords(int count, int32_t value, void *destination);

// ---- environment, process id, temporary names ----

struct zox_MsgCatalog;
extern const zox_MsgCatalog ugn_Catalog;

// UGN catalog (module 10). The option-parser and number-reader messages belong to
// tools outside the library; they are registered but never issued here.
constexpr int32_t UGN_MALLOC_ERR = 0xA0001;
constexpr int32_t UGN_ENV_VAR_TOO_LONG = 0xA0002;
constexpr int32_t UGN_ENVALIAS_ERR = 0xA0003;
constexpr int32_t UGN_OPTS_REPEATED_OPTION = 0xA0004;
constexpr int32_t UGN_OPTS_VALUE_MISSING = 0xA0005;
constexpr int32_t UGN_OPTS_ILLEGAL_TYPE = 0xA0006;
constexpr int32_t UGN_OPTS_UNKNOWN_OPTION = 0xA0007;
constexpr int32_t UGN_OPTS_INVALID_TF = 0xA0008;
constexpr int32_t UGN_OPTS_INVALID_NAME = 0xA0009;
constexpr int32_t UGN_OPTS_INVALID_TYPE = 0xA000A;
constexpr int32_t UGN_OPTS_INVALID_GROUP = 0xA000B;
constexpr int32_t UGN_OPTS_CONFLICT = 0xA000C;
constexpr int32_t UGN_OPTS_REQUIRED_IN_GROUP = 0xA000D;
constexpr int32_t UGN_OPTS_REQUIRED_NOT_FOUND = 0xA000E;
constexpr int32_t UGN_MAXEXP_ERR = 0xA000F;
constexpr int32_t UGN_MINEXP_ERR = 0xA0010;
constexpr int32_t UGN_BAD_FLOAT = 0xA0011;

// Size of the buffer that holds the last temporary name made in the ZOLLIB_TMP folder.
constexpr int UGN_NAME_BUFFER_SIZE = 1024;
constexpr int UGN_ALIAS_NAME_SIZE = 64;

// One entry of the environment-alias table, ordered by name.
struct ugn_EnvAlias {
    char name[UGN_ALIAS_NAME_SIZE];  // a variable name
    char alias[UGN_ALIAS_NAME_SIZE]; // another variable to use instead, or empty
    char *value;                     // heap text used in place of the environment's, or null
};

int ugn_Init(int flags);
int ugn_Terminate(int flags);
// *value gets the variable's value through the alias table, or null when not set.
int ugn_GetEnv(int flags, const char *name, char **value);
// A new temporary file name: in the ZOLLIB_TMP folder "t", the process id in at least
// four hexadecimal digits, three of the counter's low byte, ".", the counter shifted
// right by 8 in at least three, then eight random characters of 0-9 and a-v;
// otherwise a name in the system's temporary folder. The text is valid until the next
// call; null (UGN ENV_VAR_TOO_LONG issued) when the ZOLLIB_TMP folder does not fit the
// name buffer, and null without a message when the system has no random bytes.
const char *ugn_TempFileName();
int ugn_GetPid();
