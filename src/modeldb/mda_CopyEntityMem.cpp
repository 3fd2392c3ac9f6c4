// mda_CopyEntityMem - copies a record's memory chain. Every block is copied with its
// kind and flags; the link words, which name the variables that hold the next block's
// user pointer, are moved with the block that holds the variable, each variable then
// names the copied block, and the row pointers of array blocks follow their array
// header. The copy is a record of the target model without a number.
#include <cstdlib>
#include <cstring>

#include "mda_private.h"
#include "mpm.h"

namespace {
// One copied block: the source block, its copy, and where the source's bytes lay.
struct Moved {
    MBlock *source;
    MBlock *copy;
    uintptr_t start; // the source block's header address
    uintptr_t end;   // one past its last byte
};
constexpr int32_t kTableStep = 32;

// The copies made so far are freed.
void free_copies(Moved *table, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        mda__FreeBlock(table[i].copy);
}
} // namespace

int mda_CopyEntityMem(int /*flags*/, int model, const void *record, void **copy)
{
    if (!copy)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    *copy = nullptr;
    if (!mda__ModelRec(model))
        return mpm_IssueMessage(0, MDA_INVALID_MODEL, MPM_ERROR);
    MBlock *first = nullptr;
    if (const int status = mda__CheckBlock(record, &first))
        return status;
    if (first->kind != MDA_PLAIN_BLOCK ||
        mda__UserBytes(first) < static_cast<int32_t>(sizeof(mda_EntityHeader)))
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    const db_ptr source_self = static_cast<const mda_EntityHeader *>(record)->self;

    Moved fixed[kTableStep];
    Moved *table = fixed;
    int32_t capacity = kTableStep, count = 0;
    auto fail = [&](int status) {
        free_copies(table, count);
        if (table != fixed)
            std::free(table);
        return status;
    };

    // 1. The blocks, in chain order, each behind the previous copy.
    for (MBlock *b = first; b; b = b->next) {
        const int32_t minimum = b->kind == MDA_ARRAY_BLOCK ? MDA_ARRAY_USER_OFFSET : MDA_MBLOCK_SIZE;
        if (b->magic != MDA_MBLOCK_MAGIC || b->size < minimum ||
            (b->kind != MDA_PLAIN_BLOCK && b->kind != MDA_ARRAY_BLOCK))
            return fail(mpm_IssueMessage(0, MDA_BAD_MBLOCK, MPM_ERROR, static_cast<void *>(b)));
        if (count == capacity) {
            const size_t bytes = static_cast<size_t>(capacity + kTableStep) * sizeof(Moved);
            Moved *grown = nullptr;
            if (table == fixed) {
                grown = static_cast<Moved *>(std::malloc(bytes));
                if (!grown)
                    return fail(mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR));
                std::memcpy(grown, fixed, sizeof fixed);
            } else {
                grown = static_cast<Moved *>(std::realloc(table, bytes));
                if (!grown)
                    return fail(mpm_IssueMessage(0, MDA_REALLOC_ERR, MPM_ERROR));
            }
            table = grown;
            capacity += kTableStep;
        }
        MBlock *c = nullptr;
        if (const int status = mda__AllocBlock(0, mda__UserBytes(b), &c))
            return fail(status);
        c->kind = b->kind;
        c->flags = b->flags;
        if (count == 0)
            c->flags |= MDA_INDEPENDENT; // the copy heads a chain of its own
        c->link = b->link; // moved below
        std::memcpy(reinterpret_cast<char *>(c) + MDA_MBLOCK_SIZE, reinterpret_cast<const char *>(b) + MDA_MBLOCK_SIZE,
                    static_cast<size_t>(mda__UserBytes(b)));
        if (count > 0)
            table[count - 1].copy->next = c;
        const uintptr_t start = reinterpret_cast<uintptr_t>(b);
        table[count++] = {b, c, start, start + static_cast<uintptr_t>(b->size)};
    }

    // The block whose user area holds a variable: the first block first, then the others
    // from the last backwards; -1 when none does.
    auto holder = [&](const void *variable) -> int32_t {
        const uintptr_t address = reinterpret_cast<uintptr_t>(variable);
        auto inside = [&](int32_t j) {
            return address >= table[j].start + MDA_MBLOCK_SIZE && address + sizeof(void *) <= table[j].end;
        };
        if (inside(0))
            return 0;
        for (int32_t j = count - 1; j > 0; --j)
            if (inside(j))
                return j;
        return -1;
    };

    // 2. The link words and the variables they name.
    for (int32_t i = 0; i + 1 < count; ++i) {
        void **variable = table[i].source->link;
        const int32_t j = variable ? holder(variable) : -1;
        // A variable outside the chain (or one that does not lead to the next block) cannot
        // be carried over into the copy.
        if (j < 0 || *variable != mda_BlockUserPtr(table[i + 1].source))
            return fail(mpm_IssueMessage(0, MDA_DBG_BADMEMREF, MPM_ERROR, source_self));
        const uintptr_t offset = reinterpret_cast<uintptr_t>(variable) - table[j].start;
        auto **moved = reinterpret_cast<void **>(reinterpret_cast<char *>(table[j].copy) + offset);
        table[i].copy->link = moved;
        *moved = mda_BlockUserPtr(table[i + 1].copy);
    }
    table[count - 1].copy->link = nullptr;
    table[count - 1].copy->next = nullptr;

    // 3. Row pointers follow their array header.
    for (int32_t i = 0; i < count; ++i) {
        MBlock *c = table[i].copy;
        if (c->kind != MDA_ARRAY_BLOCK)
            continue;
        auto *array = reinterpret_cast<mda_ArrayHeader *>(reinterpret_cast<char *>(c) + MDA_MBLOCK_SIZE);
        const int64_t rows = array->num_row_ptrs;
        if (rows < 0 || MDA_ARRAY_USER_OFFSET + rows * static_cast<int64_t>(sizeof(void *)) > c->size)
            return fail(mpm_IssueMessage(0, MDA_BAD_MBLOCK, MPM_ERROR, static_cast<void *>(table[i].source)));
        const uintptr_t shift = reinterpret_cast<uintptr_t>(array) - reinterpret_cast<uintptr_t>(array->self);
        auto *row = reinterpret_cast<uintptr_t *>(reinterpret_cast<char *>(c) + MDA_ARRAY_USER_OFFSET);
        for (int64_t r = 0; r < rows; ++r)
            row[r] += shift;
        array->self = array;
    }

    // 4. The header: no number yet, the source's origin.
    void *user = mda_BlockUserPtr(table[0].copy);
    auto *header = static_cast<mda_EntityHeader *>(user);
    header->self = mda_MakePtr(model, 0);
    header->origin = static_cast<const mda_EntityHeader *>(record)->origin;
    if (table != fixed)
        std::free(table);
    *copy = user;
    return 0;
}
