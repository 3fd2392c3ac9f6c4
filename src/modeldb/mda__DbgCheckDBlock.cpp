// mda__DbgCheckDBlock - consistency check of an entity's paging-file copy: the blocks of
// the chain as written (see mda__BuildChainImage), their sizes, the block indices in
// their work fields and the indices held by their link variables.
#include <cstddef>
#include <vector>

#include "dof.h"
#include "mda_dbg_private.h"

namespace {
constexpr int32_t kLargeBlock = 100000; // bytes: a block beyond this is suspicious
}

int mda__DbgCheckDBlock(int /*flags*/, db_ptr handle)
{
    if (handle == MDA_NULL_PTR || mda_PtrNumber(handle) == 0)
        return 0;
    mda_Model *m = nullptr;
    const mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry || !mda_IsValidPtr(handle))
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);
    if (mda__IsMemoryModel(m) || entry->disk == -1 || !m->paging_file)
        return 0;

    const auto base = static_cast<int32_t>(entry->disk);
    int32_t size = 0;
    if (const int status = dof_BlockSize(m->paging_file, base, &size))
        return status;
    std::vector<char> image;
    try {
        image.resize(size > 0 ? static_cast<size_t>(size) : 1);
    } catch (...) {
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
    if (const int status = dof_Transfer(0, m->paging_file, size, base, image.data()))
        return status;
    const char *data = image.data();
    auto bad_block = [&](int value) { return mda__DbgReport(MDA_DBG_BADBLOCKNUM, MPM_ERROR, value, handle); };

    // The blocks, following the next offsets from the first to the one marked last.
    struct Block {
        int64_t at;
        int32_t size;
    };
    std::vector<Block> blocks;
    for (int64_t at = 0;;) {
        const int index = static_cast<int>(blocks.size());
        if (size - at < MDA_MBLOCK_SIZE)
            return bad_block(index);
        const char *h = data + at;
        const int32_t block_size = mda__GetInt(h + offsetof(MBlock, size));
        if (block_size > kLargeBlock)
            mda__DbgReport(MDA_DBG_BIGDBLOCK, MPM_WARNING, static_cast<long>(block_size), handle);
        if (block_size < MDA_MBLOCK_SIZE || block_size > size - at)
            return bad_block(index);
        blocks.push_back({at, block_size});
        const intptr_t next = mda__GetWord(h + offsetof(MBlock, next));
        if (next == -1)
            break;
        const int64_t next_at = static_cast<int64_t>(next) - base;
        if (next_at < at + block_size || next_at >= size)
            return bad_block(index + 1);
        at = next_at;
    }

    const int count = static_cast<int>(blocks.size());
    for (int i = 0; i < count; ++i) {
        const char *h = data + blocks[i].at;
        const int32_t work = mda__GetInt(h + offsetof(MBlock, work));
        if (work == -1) {
            // Only the last block has no link variable.
            if (i != count - 1)
                return bad_block(work);
            continue;
        }
        if (work < 0 || work >= count)
            return bad_block(work);
        // The link variable: at the stored offset inside the block that holds it.
        const intptr_t offset = mda__GetWord(h + offsetof(MBlock, link));
        if (offset < MDA_MBLOCK_SIZE || offset > blocks[work].size - static_cast<intptr_t>(sizeof(void *)))
            return bad_block(work);
        const intptr_t stored = mda__GetWord(data + blocks[work].at + offset);
        // It must name the block that follows.
        if (stored != i + 1)
            return mda__DbgReport(MDA_DBG_BADPTRNUM, MPM_ERROR, static_cast<int>(stored), handle);
    }
    return 0;
}
