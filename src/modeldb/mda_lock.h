// mda_lock.h - the guard of an entity lock: the entity is unlocked on every path, and an
// unlock that fails is reported the same way everywhere.
#pragma once

#include <cstddef>
#include <cstring>

#include "mda.h"
#include "mpm.h"
#include "zox.h"

// Issues the core clean-up message ZOX_CLEANUP_ERR (ERROR) naming a source file and a
// line; returns its code. The source-file name is the base name of file without its
// extension, which is the name of the public function the file defines.
inline int mda_CleanupError(const char *file, int line)
{
    const char *base = std::strrchr(file, '/');
    base = base ? base + 1 : file;
    const char *dot = std::strchr(base, '.');
    std::size_t length = dot ? static_cast<std::size_t>(dot - base) : std::strlen(base);
    char name[128];
    if (length >= sizeof name)
        length = sizeof name - 1;
    std::memcpy(name, base, length);
    name[length] = '\0';
    return mpm_IssueMessage(0, ZOX_CLEANUP_ERR, MPM_ERROR, name, line);
}

// Holds at most one lock of one entity:
//     mda_LockGuard lock;
//     if (int status = lock.Lock(0, handle, &record))
//         return status;
//     ...
//     return lock.Release(status);
// Release unlocks and returns the status, or ZOX_CLEANUP_ERR in its place when the unlock
// fails, naming the file and line of the Release. A guard still holding its lock when it
// goes out of scope (an early return) unlocks with flag 0 and reports a failure the same
// way, naming the line of the Lock; the status of that path is then returned unchanged.
class mda_LockGuard {
public:
    mda_LockGuard() = default;
    mda_LockGuard(const mda_LockGuard &) = delete;
    mda_LockGuard &operator=(const mda_LockGuard &) = delete;
    ~mda_LockGuard()
    {
        if (held_ && mda_Unlock(0, handle_) != 0)
            mda_CleanupError(file_, line_);
    }

    // mda_Lock(flags, handle, record); 0 or the lock's code (nothing held then). A guard
    // that holds a lock already is released first, as by Release(0).
    int Lock(int flags, db_ptr handle, void **record, const char *file = __builtin_FILE(),
             int line = __builtin_LINE())
    {
        if (held_)
            if (int status = Release(0, 0, file_, line_))
                return status;
        if (int status = mda_Lock(flags, handle, record))
            return status;
        held_ = true;
        handle_ = handle;
        file_ = file;
        line_ = line;
        return 0;
    }
    // mda_Unlock(flags, handle) when a lock is held; status, or ZOX_CLEANUP_ERR in its place
    // when the unlock fails, naming the file and line of the call (or the source name and
    // line given). Nothing is held afterwards.
    int Release(int status, int flags = 0, const char *file = __builtin_FILE(), int line = __builtin_LINE())
    {
        if (!held_)
            return status;
        held_ = false;
        return mda_Unlock(flags, handle_) != 0 ? mda_CleanupError(file, line) : status;
    }
    bool Held() const { return held_; }

private:
    bool held_ = false;
    db_ptr handle_ = MDA_NULL_PTR;
    const char *file_ = "";
    int line_ = 0;
};
