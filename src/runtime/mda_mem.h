// mda_mem.h - memory blocks: the chained heap blocks (plain and 2 to 4 dimensional
// arrays) that every record of the library lives in, and the block-level services that
// the model database's paging, copy and field walk build on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>


// Status codes of the MDA catalog that the memory blocks raise (the model database
// registers the catalog's texts when it starts).
constexpr int32_t MDA_NULL_MEMPTR = 0x90003;
constexpr int32_t MDA_MALLOC_ERR = 0x90004;
constexpr int32_t MDA_INVALID_ARG = 0x90006;
constexpr int32_t MDA_ZERO_DIM = 0x90011;
constexpr int32_t MDA_ARRAY_MISMATCH = 0x90012;
constexpr int32_t MDA_NOT_IND_MBLOCK = 0x90025;
constexpr int32_t MDA_BAD_MBLOCK = 0x90026;

constexpr uint32_t MDA_MBLOCK_MAGIC = 0x4D424C4B;
constexpr uint8_t MDA_PLAIN_BLOCK = 1;
constexpr uint8_t MDA_ARRAY_BLOCK = 2;
constexpr uint8_t MDA_INDEPENDENT = 0x01; // MBlock flags: the block heads a chain of its own

// The header in front of every memory block's user data. Blocks chain behind an owner
// (the chain's first, independent block): a block added to an owner goes directly behind
// it, so a chain reads owner, newest, ..., oldest. A block's link names the one variable
// (somewhere in the chain, or a caller's variable) that holds the user pointer of the
// block after it; that is what lets a chain be moved and every member pointer rewritten.
// The header is 16-byte aligned, so user data keeps the heap's alignment.
struct alignas(16) MBlock {
    int32_t size;  // bytes of the whole block: user bytes rounded up to 4, plus the header
    void **link;   // variable holding the next block's user pointer; null in the last block
    int32_t work;  // scratch word of the paging code
    MBlock *next;  // next block of the chain; null in the last block
    uint32_t magic;
    uint8_t kind;  // MDA_PLAIN_BLOCK or MDA_ARRAY_BLOCK
    uint8_t flags; // MDA_INDEPENDENT
};

// Header of an array block (2 to 4 dimensions), directly behind the MBlock header and in
// front of the row-pointer tables. The array's user pointer is the level-0 table of d0
// pointers; each level's pointers continue where the previous one left off (an Iliffe
// vector), the last pointer level points into the element data, so a[i][j][k] works.
struct alignas(16) mda_ArrayHeader {
    mda_ArrayHeader *self; // address of this header
    uint8_t ndims;
    int32_t dims[4];       // extents d0..d3, outermost first
    int32_t elem_size;     // bytes per element
    int32_t num_row_ptrs;  // d0 + d0*d1 + ... + d0*...*d(n-2)
    int32_t data_offset;   // from this header to the first element, a multiple of 16
};

constexpr int32_t MDA_MBLOCK_SIZE = static_cast<int32_t>(sizeof(MBlock));
constexpr int32_t MDA_ARRAY_HEADER_SIZE = static_cast<int32_t>(sizeof(mda_ArrayHeader));
// Distance from the block header to the user pointer of an array block.
constexpr int32_t MDA_ARRAY_USER_OFFSET = MDA_MBLOCK_SIZE + MDA_ARRAY_HEADER_SIZE;
static_assert(MDA_MBLOCK_SIZE % 16 == 0 && MDA_ARRAY_HEADER_SIZE % 16 == 0);

// The user pointer of a block, by its kind.
inline void *mda_BlockUserPtr(MBlock *block)
{
    return reinterpret_cast<char *>(block) + (block->kind == MDA_ARRAY_BLOCK ? MDA_ARRAY_USER_OFFSET : MDA_MBLOCK_SIZE);
}

// All return 0 or a message code (issued). The flags of the allocating operations are
// accepted and ignored unless stated. An out variable given with an owner becomes the
// variable that the chain names for the new block: it must lie inside a block of the
// same chain (normally a pointer field of the record) for the chain to stay movable.

// Plain zeroed block of size user bytes; behind the owner's block, or independent when
// owner is null. *mem is null on failure, and the owner's chain is unchanged.
int mda_AllocMem(int flags, void *owner, int32_t size, void **mem);
// A copy of the string (terminator included) in a new block of the owner's chain.
int mda_AllocString(int flags, void *owner, const char *string, char **mem);
// Frees the block and every block behind it in its chain.
int mda_FreeMem(int flags, void *mem);
// Removes one block from the owner's chain and frees it (flag 1: unlink only; the block
// is then independent and alone). Flag 2 marks an array block (array blocks are also
// recognised without it). A block not found behind the owner is left alone, result 0.
// Without an owner the block alone is freed, whatever follows it.
int mda_FreeMemBlock(int flags, void *owner, void *mem);
// Adds an independent block that has no followers (flag 1: an array block) to the
// owner's chain, naming var as the variable that holds it; *var = mem.
int mda_AddMemory(int flags, void *owner, void *mem, void **var);
// Replaces a plain block by one of the new size, min(old, new) bytes kept; with an owner
// the new block takes the old one's place in the owner's chain, without one (or when
// the block is the owner) it takes over the old block's followers. Link words that lay
// inside the old block are moved with it. On failure the old block is still in place.
int mda_ReallocMem(int flags, void *owner, void *mem, int32_t size, void **new_mem);
// Array block of ndims (2 to 4) extents given as trailing int arguments.
int mda_AllocArray(int flags, void *owner, int32_t elem_size, void **array, int ndims, ...);
// New shape for an array block: elements whose indices lie in both the old and the new
// extents keep their indices, the rest is zero (flag 1: nothing is kept). The number of
// dimensions and the element size must be those of the old array. On failure the old
// array is still in place.
int mda_ReallocArray(int flags, void *owner, void *array, int32_t elem_size, void **new_array, int ndims, ...);

// Typed forms of the allocating calls, for out variables that are typed pointers.
template <class T>
    requires(!std::is_void_v<T>)
int mda_AllocMem(int flags, void *owner, int32_t size, T **mem)
{
    return mda_AllocMem(flags, owner, size, reinterpret_cast<void **>(mem));
}
template <class T>
    requires(!std::is_void_v<T>)
int mda_ReallocMem(int flags, void *owner, void *mem, int32_t size, T **new_mem)
{
    return mda_ReallocMem(flags, owner, mem, size, reinterpret_cast<void **>(new_mem));
}
template <class T>
    requires(!std::is_void_v<T>)
int mda_AddMemory(int flags, void *owner, void *mem, T **var)
{
    return mda_AddMemory(flags, owner, mem, reinterpret_cast<void **>(var));
}
template <class T, class... D>
    requires(!std::is_void_v<T>)
int mda_AllocArray(int flags, void *owner, int32_t elem_size, T **array, int ndims, D... dims)
{
    return mda_AllocArray(flags, owner, elem_size, reinterpret_cast<void **>(array), ndims, static_cast<int>(dims)...);
}
template <class T, class... D>
    requires(!std::is_void_v<T>)
int mda_ReallocArray(int flags, void *owner, void *array, int32_t elem_size, T **new_array, int ndims, D... dims)
{
    return mda_ReallocArray(flags, owner, array, elem_size, reinterpret_cast<void **>(new_array), ndims,
                            static_cast<int>(dims)...);
}

// ---- block-level services ----

// For the paging, copy and field-walk code of the model database, which handles block
// headers and array shapes itself; no other code needs them.

// The header of a block from its user pointer, plain or array block; null when the
// pointer is null or the header is not a block's. Issues nothing.
MBlock *mda__BlockOf(const void *user);
// As mda__BlockOf, issuing NULL_MEMPTR for a null pointer and BAD_MBLOCK (with the
// header address) for a pointer without a block header.
int mda__CheckBlock(const void *user, MBlock **block);
// User bytes of a block (its size less the header, rounding included).
inline int32_t mda__UserBytes(const MBlock *block) { return block->size - MDA_MBLOCK_SIZE; }
// A zeroed heap block of size user bytes (rounded up to 4) with size and magic set;
// kind, flags and links are left to the caller. MALLOC_ERR when the heap refuses or the
// size cannot be represented; INVALID_ARG for a negative size.
int mda__AllocBlock(int flags, int32_t size, MBlock **block);
// Returns one block to the heap (its followers are not touched).
void mda__FreeBlock(MBlock *block);
// Array block of ndims (2 to 4) extents, chained like mda_AllocMem. ZERO_DIM when an
// extent is 0 or fewer than two dimensions are given; INVALID_ARG for a negative extent
// or element size, or more than 4 dimensions.
int mda__AllocArrayBlock(int flags, void *owner, int32_t elem_size, int ndims, const int32_t *extents,
                         void **array);
// New shape for an array block (see mda_ReallocArray). ARRAY_MISMATCH when ndims or the
// element size differ from the old array's.
int mda__ReallocArrayBlock(int flags, void *owner, void *array, int32_t elem_size, int ndims,
                           const int32_t *extents, void **new_array);
// Kind 1: the user bytes of a plain block; any other kind: the element bytes of an array
// block (rounding included). 0 for a null pointer. A block of the other kind, or no
// block at all, gives 0 and a code (INVALID_ARG, BAD_MBLOCK).
int mda__ArraySize(int kind, const void *user, int32_t *size);
// The array header of an array block's user pointer.
inline mda_ArrayHeader *mda__ArrayHeaderOf(const void *array)
{
    return reinterpret_cast<mda_ArrayHeader *>(const_cast<char *>(static_cast<const char *>(array)) -
                                               MDA_ARRAY_HEADER_SIZE);
}
// First element of an array block.
inline char *mda__ArrayData(mda_ArrayHeader *header) { return reinterpret_cast<char *>(header) + header->data_offset; }
