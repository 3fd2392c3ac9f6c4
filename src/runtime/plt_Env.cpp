// plt_Env.cpp - environment, process id and system temporary names.
#include "plt.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

char *plt_GetEnv(const char *name)
{
    if (name == nullptr)
        return nullptr;
    return std::getenv(name);
}

int plt_GetPid()
{
    return static_cast<int>(::getpid());
}

int plt_SystemTempName(char *buffer, size_t size)
{
#ifdef P_tmpdir
    const char *folder = P_tmpdir;
#else
    const char *folder = "/tmp";
#endif
    // The candidate need not be unpredictable (the file is created exclusively), only
    // unlikely to clash: mix the process id, the clock and a sequence number.
    static uint64_t sequence = 0;
    uint64_t x = (static_cast<uint64_t>(plt_GetPid()) << 32) ^ static_cast<uint64_t>(std::time(nullptr)) ^
                 (static_cast<uint64_t>(std::clock()) << 16) ^ (++sequence * 0x9E3779B97F4A7C15ull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuv";
    char tail[7];
    for (int i = 0; i < 6; ++i) {
        tail[i] = digits[x & 31];
        x >>= 5;
    }
    tail[6] = '\0';
    int n = std::snprintf(buffer, size, "%s%czol%s", folder, PLT_PATH_SEPARATOR, tail);
    if (n < 0 || static_cast<size_t>(n) >= size)
        return -1;
    return 0;
}
