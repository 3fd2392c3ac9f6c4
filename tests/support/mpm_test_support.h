// mpm_test_support.h - helpers for tests of the message system: a small catalog of
// test messages, and reading back the count records and handlers of the message state.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "mpm.h"
#include "mpm_state.h"
#include "otm.h"
#include "zox.h"

namespace mpm_test {

constexpr int16_t TST_ID = 200;
constexpr mpm_MsgCode TST_PLAIN = 0xC80001;
constexpr mpm_MsgCode TST_ARGS = 0xC80002;
constexpr mpm_MsgCode TST_NOEOL = 0xC80003;
constexpr mpm_MsgCode TST_MALLOC_ERR = 0xC80004;
constexpr mpm_MsgCode TST_STRING = 0xC80005;
constexpr mpm_MsgCode TST_MEMKIND = 0xC80006;
constexpr mpm_MsgCode TST_NEGINDEX = 0xC80007;
constexpr mpm_MsgCode TST_FILEKIND = 0xC80008;
constexpr mpm_MsgCode TST_EXTENDED = 0xC80009;

inline const char *const tst_texts[] = {
    " Plain message.\n",
    " Value %d and %s.\n",
    " No newline at the end",
    " Error allocating memory.\n",
    " %s",
    " Memory kind.\n",
    " unused",
    " File kind.\n",
    " Handle %<PTR>.\n",
};
inline const zox_MsgName tst_names[] = {
    {"PLAIN", 1, 0},   {"ARGS", 1, 1},    {"NOEOL", 1, 2},     {"MALLOC_ERR", 1, 3},
    {"STRING", 1, 4},  {"MEMKIND", 2, 5}, {"NEGINDEX", 1, -2}, {"FILEKIND", 3, 7},
    {"EXTENDED", 1, 8},
};
inline const zox_MsgCatalog tst_catalog = {TST_ID, 9, "TST", tst_texts, tst_names};

// The count record of a code, or null.
inline mpm_MsgCount *CountRecord(mpm_MsgCode code)
{
    if (!mpm_state || !mpm_state->counts)
        return nullptr;
    return static_cast<mpm_MsgCount *>(otm_Find(OTM_SILENT, mpm_state->counts, &code));
}

// Handler calls, in order, recorded by RecordingHandler.
struct HandlerCall {
    int32_t key;
    mpm_MsgCode code;
    bool operator==(const HandlerCall &) const = default;
};
inline std::vector<HandlerCall> handler_calls;
inline void RecordingHandler(int32_t key, mpm_MsgCode code)
{
    handler_calls.push_back({key, code});
}
inline void AddHandler(int32_t key)
{
    const mpm_HandlerEntry entry = {key, RecordingHandler};
    otm_Insert(0, mpm_state->handlers, &entry);
}

// The heap text (the option tag 4 takes it over).
inline char *HeapText(const char *text)
{
    const size_t n = std::char_traits<char>::length(text) + 1;
    char *copy = static_cast<char *>(std::malloc(n));
    std::memcpy(copy, text, n);
    return copy;
}

} // namespace mpm_test
