// ugn_TempFileName.cpp - names for temporary files.
#include "ugn_private.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "mpm.h"
#include "olm.h"
#include "plt.h"

namespace {

// Holds the last name made in the system's temporary folder.
char system_name[UGN_NAME_BUFFER_SIZE];

// Keeps a heap copy of the name until shut-down.
void record_name(const char *name)
{
    // Recording is optional: without a list, or without memory for the copy, the caller still gets
    // its name.
    if (ugn_NameList == nullptr)
        return;
    char *copy = strdup(name);
    if (copy == nullptr)
        return;
    // Once inserted, the text belongs to the list and ugn_Terminate frees it; after a refused
    // insert it is still ours to free.
    if (olm_Insert(0, ugn_NameList, OLM_CURSOR, &copy) == nullptr)
        std::free(copy);
}

} // namespace

// The two branches write to separate static buffers, so a name from one is not overwritten by the
// other.
const char *ugn_TempFileName()
{
    char *folder = nullptr;
    ugn_GetEnv(0, "ZOLLIB_TMP", &folder);
    const char *name;
    if (folder != nullptr && folder[0] != '\0') {
        const size_t length = std::strlen(folder);
        const bool has_separator = folder[length - 1] == PLT_PATH_SEPARATOR;
        // Unsigned, so that the increment below wraps instead of overflowing a signed value.
        const uint32_t counter = static_cast<uint32_t>(ugn_NameCounter);
        char file[48];
        // Process id 0x1a2b and counter 0x105 give "t1a2b005.001".
        const int file_length = std::snprintf(file, sizeof file, "t%4.4x%03x.%03x", static_cast<unsigned>(ugn_GetPid()),
                                              counter & 0xFFu, counter >> 8);
        if (file_length < 0 || static_cast<size_t>(file_length) >= sizeof file)
            return nullptr;
        // Counts the separator, if one is added, and the final null: "/tmp" with a 12-character
        // file name needs 4 + 1 + 12 + 1 = 18 bytes.
        const size_t needed = length + (has_separator ? 0 : 1) + static_cast<size_t>(file_length) + 1;
        if (needed > sizeof ugn_NameBuffer) {
            mpm_IssueMessage(0, UGN_ENV_VAR_TOO_LONG, MPM_ERROR, "ZOLLIB_TMP");
            return nullptr;
        }
        char *p = ugn_NameBuffer;
        std::memcpy(p, folder, length);
        p += length;
        if (!has_separator)
            *p++ = PLT_PATH_SEPARATOR;
        std::memcpy(p, file, static_cast<size_t>(file_length) + 1);
        // Advanced only once the name is built, so a refused name uses up no number.
        ugn_NameCounter = static_cast<int32_t>(counter + 1);
        name = ugn_NameBuffer;
    } else {
        if (plt_SystemTempName(system_name, sizeof system_name) != 0)
            return nullptr;
        name = system_name;
    }
    record_name(name);
    return name;
}
