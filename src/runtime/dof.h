// dof.h - block files: a file of variable-sized blocks behind a small set of page
// buffers, with a free list sorted by offset that merges neighbours. The message
// system reads its message file through one; the model database keeps each model's
// paging file in one.
#pragma once

#include <cstdint>

struct zox_MsgCatalog;
extern const zox_MsgCatalog dof_Catalog;

constexpr int32_t DOF_MODULE_ID = 18;

// DOF catalog (module 18); every message is issued with severity ERROR.
constexpr int32_t DOF_MALLOC_ERR = 0x120001;
constexpr int32_t DOF_REALLOC_ERR = 0x120002;
constexpr int32_t DOF_OPEN_ERR = 0x120003;
constexpr int32_t DOF_READ_ERR = 0x120004;
constexpr int32_t DOF_WRITE_ERR = 0x120005;
constexpr int32_t DOF_CLOSE_ERR = 0x120006;
constexpr int32_t DOF_SEEK_ERR = 0x120007;
constexpr int32_t DOF_BAD_SIZE = 0x120008;
constexpr int32_t DOF_BAD_OFFSET = 0x120009;
constexpr int32_t DOF_BAD_SLOT = 0x12000A;

// Open flags.
constexpr int DOF_FREE_SPACE = 0x01; // blocks carry headers; freed space is reused
constexpr int DOF_TEMPORARY = 0x02;  // generated temporary name, removed at close
constexpr int DOF_EXISTING = 0x04;   // open an existing file
constexpr int DOF_READ_ONLY = 0x08;
constexpr int DOF_STATISTICS = 0x10; // print statistics at close

constexpr int DOF_DEFAULT_BUFFERS = 16;
constexpr int DOF_DEFAULT_PAGE_SIZE = 4096;
// Bytes of the header in front of every block of a file with free-space management.
constexpr int32_t DOF_HEADER_SIZE = 16;
// A free block is split when it exceeds the request by more than this.
constexpr int32_t DOF_SPLIT_SURPLUS = 144;
// Entry slots a free list starts with and grows by.
constexpr int32_t DOF_ENTRY_CHUNK = 32;

// Header of a block, as stored (little-endian) in the 16 bytes in front of its data.
struct dof_BlockHeader {
    int32_t requested;  // bytes asked for when the block was allocated
    int32_t capacity;   // data bytes the block owns
    int16_t list_index; // the free list it returns to (the overflow list: list count)
    uint8_t reserved[6];
};

// One free block: offset of its header, its data bytes, the next entry (-1: none).
struct dof_FreeEntry {
    int32_t offset;
    int32_t capacity;
    int32_t next;
};

struct dof_FreeList {
    int32_t class_size;     // the list takes requests smaller than this
    int32_t capacity;       // entry slots
    int32_t head;           // first entry in the list, -1 when empty
    int32_t unused;         // first unused slot, chained through next; -1: none
    dof_FreeEntry *entries;
    int32_t allocations;
    int32_t frees;
    float requested;        // total bytes requested
    int32_t count;          // entries in the list
};

struct dof_PageBuffer {
    int32_t dirty;     // 1 when the page was written to
    int32_t priority;
    int32_t last_use;  // tick of the last access
    int32_t page;      // -1 while empty
    char *data;        // page-size bytes
};

struct dof_File {
    int32_t descriptor;
    int32_t open_flags;
    int32_t tick;         // page-buffer accesses
    int32_t position;     // file offset after the last physical transfer
    int32_t pages;        // pages the file holds
    int32_t end;          // next unallocated offset
    int32_t list_count;   // size-class lists (1)
    int32_t buffer_count;
    int32_t page_size;
    dof_FreeList *lists;  // the size-class lists followed by the overflow list
    dof_FreeList *overflow;
    dof_PageBuffer *buffers;
    char *path;
    int32_t read_requests, write_requests;
    int32_t physical_writes, physical_reads;
    int32_t page_requests, page_hits;
};

int dof_Register(int flags);
// Opens a block file; a buffer count or page size of 0 or less means the default.
int dof_Open(int flags, const char *path, int buffer_count, int page_size, dof_File **file);
int dof_Close(int flags, dof_File *file);
// The offset of a new block's data.
int dof_AllocBlock(dof_File *file, int size, int32_t *offset);
int dof_FreeBlock(dof_File *file, int32_t offset);
// The size requested when the block was allocated.
int dof_BlockSize(dof_File *file, int32_t offset, int32_t *size);
// Reads (write 0) or writes (write 1) size bytes at offset through the page buffers.
int dof_Transfer(int write, dof_File *file, int size, int32_t offset, void *buffer);
