// dof_private.h - internals of the block files.
#pragma once

#include <cstdint>
#include "dof.h"

// Marks in bytes 10..13 of a block header: the block is in use, or was freed.
constexpr uint32_t DOF__MARK_IN_USE = 0x4B4C4244; // "DBLK"
constexpr uint32_t DOF__MARK_FREE = 0x45455246;   // "FREE"
// Names tried when a generated temporary name is taken already.
constexpr int DOF__TEMP_ATTEMPTS = 1000;

// Counters and the tick wrap instead of overflowing.
inline void dof__Count(int32_t &counter) { counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u); }

// The path for messages.
inline const char *dof__Path(const dof_File *file) { return file != nullptr && file->path != nullptr ? file->path : ""; }

// dof_Transfer without counting a request.
int dof__Transfer(int write, dof_File *file, int size, int32_t offset, void *buffer);
// The buffer holding page p, read or created as needed.
int dof__GetPage(dof_File *file, int32_t page, dof_PageBuffer **buffer);
// Writes a buffer's page to the file and clears its dirty mark.
int dof__WritePage(dof_File *file, dof_PageBuffer *buffer);
// Writes a header (with the mark) at header_offset.
int dof__WriteHeader(dof_File *file, int32_t header_offset, const dof_BlockHeader *header, uint32_t mark);
// Reads the header of the block whose data starts at offset and checks that it is a
// block in use of this file; BAD_OFFSET otherwise.
int dof__ReadHeader(dof_File *file, int32_t offset, dof_BlockHeader *header);
// Takes a block of size bytes from free entry `entry` of list; *offset gets its data offset.
int dof__TakeFree(dof_File *file, dof_FreeList *list, int32_t entry, int32_t size, int32_t *offset);
// Prints the statistics tables to standard output.
void dof__PrintStats(const dof_File *file);
