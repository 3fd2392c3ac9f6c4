// plt.h - the platform layer: the few operating-system services the runtime needs.
// File access for block files (exclusive creation, positioned reads and writes that
// finish short transfers, close, remove), environment lookup, process id, temporary
// names in the system folder, random bytes, and the processor and calendar clocks.
//
// Functions that can fail return 0 or the errno value of the failure; none of them
// prints or issues a message: the callers report through their own catalogs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// Separator between a folder and a file name.
constexpr char PLT_PATH_SEPARATOR = '/';

// Modes of plt_OpenFile.
constexpr int PLT_OPEN_CREATE = 1;    // read-write; created when missing, truncated (0666 less umask)
constexpr int PLT_OPEN_READWRITE = 2; // read-write; the file must exist
constexpr int PLT_OPEN_READONLY = 3;  // read-only; the file must exist

// Creates a new file exclusively, read-write with mode 0600. An existing file or link
// of that name is never opened: the result is then EEXIST.
int plt_CreateFile(const char *path, int *descriptor);
// Opens a file by one of the PLT_OPEN_ modes.
int plt_OpenFile(const char *path, int mode, int *descriptor);
// Reads up to size bytes at offset, retrying interrupted and short reads; *done gets
// the bytes read, fewer than size only when the end of the file was reached.
int plt_ReadAt(int descriptor, void *buffer, size_t size, int64_t offset, size_t *done);
// Writes size bytes at offset, retrying interrupted and short writes; a write that
// makes no progress fails with ENOSPC.
int plt_WriteAt(int descriptor, const void *buffer, size_t size, int64_t offset);
// The size of an open file in bytes.
int plt_FileSize(int descriptor, int64_t *size);
int plt_CloseFile(int descriptor);
int plt_RemoveFile(const char *path);

// The value of an environment variable, or null when it is not set.
char *plt_GetEnv(const char *name);
// The id of this process.
int plt_GetPid();
// Writes a fresh name for a temporary file in the system's temporary folder into
// buffer; returns 0, or -1 when buffer is too small. The name is only a candidate:
// create it with plt_CreateFile and take another one on EEXIST.
int plt_SystemTempName(char *buffer, size_t size);

// Fills buffer with size bytes from the operating system's random source (getrandom,
// else /dev/urandom).
int plt_RandomBytes(void *buffer, size_t size);

// Processor time used by the process, in clock ticks.
std::clock_t plt_ProcessClock();
// Seconds of processor time since the tick count start.
double plt_ProcessSeconds(std::clock_t start);
// The calendar time in seconds.
std::time_t plt_CalendarTime();
