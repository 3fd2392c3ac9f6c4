// plt_File.cpp - file access of the platform layer.
#include "plt.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Wraps the POSIX file calls so that the outcome comes back as 0 or an errno value. Opens and
// transfers repeat a call that a signal interrupted. Transfers carry their own offset, so the
// descriptor's file position is neither used nor moved.
int plt_CreateFile(const char *path, int *descriptor)
{
    if (path == nullptr || descriptor == nullptr)
        return EINVAL;
    int fd;
    do {
        fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    *descriptor = fd;
    return 0;
}

int plt_OpenFile(const char *path, int mode, int *descriptor)
{
    if (path == nullptr || descriptor == nullptr)
        return EINVAL;
    int oflags;
    switch (mode) {
    case PLT_OPEN_CREATE: oflags = O_RDWR | O_CREAT | O_TRUNC; break;
    case PLT_OPEN_READWRITE: oflags = O_RDWR; break;
    case PLT_OPEN_READONLY: oflags = O_RDONLY; break;
    default: return EINVAL;
    }
    int fd;
    do {
        // The 0666 is passed in every mode, but open uses it only with O_CREAT.
        fd = ::open(path, oflags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno;
    *descriptor = fd;
    return 0;
}

int plt_ReadAt(int descriptor, void *buffer, size_t size, int64_t offset, size_t *done)
{
    size_t total = 0;
    // Cleared before anything can fail, so an error reports 0 bytes even when earlier rounds had
    // already filled part of the buffer.
    if (done != nullptr)
        *done = 0;
    if (offset < 0)
        return EINVAL;
    char *p = static_cast<char *>(buffer);
    while (total < size) {
        // Each round asks for the remainder: if 60 of 100 bytes arrive, the next call reads 40 at
        // offset + 60.
        ssize_t n = ::pread(descriptor, p + total, size - total, static_cast<off_t>(offset + static_cast<int64_t>(total)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            break; // end of file
        total += static_cast<size_t>(n);
    }
    if (done != nullptr)
        *done = total;
    return 0;
}

// A size of 0 succeeds without a system call. After an error, bytes written by earlier rounds stay
// in the file and their number is not reported.
int plt_WriteAt(int descriptor, const void *buffer, size_t size, int64_t offset)
{
    if (offset < 0)
        return EINVAL;
    const char *p = static_cast<const char *>(buffer);
    size_t total = 0;
    while (total < size) {
        ssize_t n = ::pwrite(descriptor, p + total, size - total, static_cast<off_t>(offset + static_cast<int64_t>(total)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // Without this exit a write that returns 0 would repeat forever, because total would not
        // grow.
        if (n == 0)
            return ENOSPC;
        total += static_cast<size_t>(n);
    }
    return 0;
}

int plt_FileSize(int descriptor, int64_t *size)
{
    struct stat st;
    if (::fstat(descriptor, &st) != 0)
        return errno;
    *size = static_cast<int64_t>(st.st_size);
    return 0;
}

int plt_CloseFile(int descriptor)
{
    // Not retried on EINTR: on Linux the descriptor is released either way.
    if (::close(descriptor) != 0)
        return errno;
    return 0;
}

int plt_RemoveFile(const char *path)
{
    if (path == nullptr)
        return EINVAL;
    // Removes only the name; on POSIX systems a descriptor still open on the file keeps its data
    // usable until it is closed.
    if (::unlink(path) != 0)
        return errno;
    return 0;
}
