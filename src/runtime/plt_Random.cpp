// plt_Random.cpp - bytes from the operating system's random source.
#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include "plt.h"

// Fills the buffer from getrandom and, where that stops short, reads only the bytes still lacking
// from /dev/urandom; the result is 0 or an errno value, and a size of 0 succeeds without a system
// call.
int plt_RandomBytes(void *buffer, size_t size)
{
    auto *out = static_cast<unsigned char *>(buffer);
    size_t done = 0;
    while (done < size) {
        // A call may give fewer bytes than asked: of 300, a first 256 leaves 44 for the next turn.
        const ssize_t n = getrandom(out + done, size - done, 0);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (done == size)
        return 0;
    // Without getrandom (an old kernel, a filter): the device.
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno ? errno : EIO;
    int rc = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else {
            // Taken before close, which may change errno; a read of 0 bytes sets no errno, so it
            // becomes EIO.
            rc = n < 0 ? errno : EIO;
            break;
        }
    }
    ::close(fd);
    return rc;
}
