// Tests of paging: memory chains of any shape written to the paging file and read back
// with every member pointer, link word and array row pointer at the new addresses;
// damaged paging data and unwritable files; and a long random run against a shadow copy.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "mda_test_support.h"

namespace {
using namespace mda_test;

// ---- the shape of a holder's memory, and a shadow of it ----

// One member slot: nothing, a list of plain blocks (each block starts with the pointer
// to the next one, then its payload), or a 2-D array of doubles, or a 3-D array of ints.
struct MemberShadow {
    // Selects which of the other fields count: list for kind 1; d0, d1 and doubles for kind 2; d0
    // to d2 and ints for kind 3. The rest stay empty.
    int kind = 0; // 0 none, 1 list, 2 2-D doubles, 3 3-D ints
    // One payload per block, in the order the next pointers give; the pointers themselves are not
    // recorded.
    std::vector<std::vector<uint8_t>> list;
    int d0 = 0, d1 = 0, d2 = 0;
    std::vector<double> doubles;
    std::vector<int32_t> ints;
    // An array counts as one block whatever its dimensions, since BuildMember gets it from a
    // single mda_AllocArray call; a list counts one block per payload.
    int Blocks() const { return kind == 1 ? static_cast<int>(list.size()) : (kind == 0 ? 0 : 1); }
};
// The expected content of one Holder, kept outside the library so that a record read back can be
// compared with it. A change to the record has to be made here as well, or Matches reports a
// difference.
struct Shadow {
    int32_t id = 0;
    db_ptr refs[4] = {};
    MemberShadow members[kSlots];
    int Blocks() const
    {
        // Starts at one for the block of the holder record itself.
        int n = 1;
        for (const MemberShadow &m : members)
            n += m.Blocks();
        return n;
    }
};

// A list block: the pointer to the next block, then the payload.
struct ListBlock {
    // Holds the link variable of the following block, so a list's links lie inside the chain and
    // can be rewritten when the chain is read back.
    void *next;
    // Stands for a payload of any length: the real length comes from the size given to
    // mda_AllocMem, not from the type.
    uint8_t payload[1];
};
// Taken from the payload's offset because sizeof would add tail padding: with 8-byte pointers this
// is 8, whereas sizeof(ListBlock) is 16.
constexpr int32_t kListHeader = static_cast<int32_t>(offsetof(ListBlock, payload));

using Rng = std::mt19937;
// Both ends are included, and lo must not exceed hi, so callers make sure a container is not empty
// before they pick an index from it.
int Pick(Rng &rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
std::vector<uint8_t> Bytes(Rng &rng, int n)
{
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (uint8_t &b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// Builds member k of the record to the shadow's description; 0 or the failing code.
int BuildMember(Holder *h, int k, const MemberShadow &s)
{
    // The variable that will point to the next block allocated: first the record's member slot,
    // then the next field of the block just built.
    void **var = &h->members[k];
    switch (s.kind) {
    case 1:
        for (const std::vector<uint8_t> &payload : s.list) {
            void *block = nullptr;
            // The allocation is told the address of the variable as well as the size; ChainIsWhole
            // later expects that same address as a block's link. Nothing here sets next in the
            // last block, yet Matches needs it to be null, so the null has to come from the
            // allocation.
            if (const int st = mda_AllocMem(0, h, kListHeader + static_cast<int32_t>(payload.size()), var))
                return st;
            block = *var;
            std::memcpy(static_cast<ListBlock *>(block)->payload, payload.data(), payload.size());
            var = &static_cast<ListBlock *>(block)->next;
        }
        return 0;
    case 2: {
        if (const int st = mda_AllocArray(0, h, sizeof(double), var, 2, s.d0, s.d1))
            return st;
        // Elements are written through the row pointers, as an ordinary user of the array would
        // do.
        auto a = static_cast<double **>(*var);
        for (int i = 0; i < s.d0; ++i)
            for (int j = 0; j < s.d1; ++j)
                a[i][j] = s.doubles[static_cast<size_t>(i * s.d1 + j)];
        return 0;
    }
    case 3: {
        if (const int st = mda_AllocArray(0, h, sizeof(int32_t), var, 3, s.d0, s.d1, s.d2))
            return st;
        auto a = static_cast<int32_t ***>(*var);
        for (int i = 0; i < s.d0; ++i)
            for (int j = 0; j < s.d1; ++j)
                for (int l = 0; l < s.d2; ++l)
                    a[i][j][l] = s.ints[static_cast<size_t>((i * s.d1 + j) * s.d2 + l)];
        return 0;
    }
    default:
        return 0;
    }
}

// Frees member k (the deepest list block first).
void FreeMember(Holder *h, int k, const MemberShadow &s)
{
    if (s.kind == 0)
        return;
    if (s.kind == 1) {
        // Addresses of the variables that point to the blocks, gathered before anything is freed,
        // because all but the first lie inside blocks of this same list.
        std::vector<void **> vars;
        void **var = &h->members[k];
        for (size_t i = 0; i < s.list.size(); ++i) {
            vars.push_back(var);
            var = &static_cast<ListBlock *>(*var)->next;
        }
        // Going backwards keeps block i - 1 alive while its next field, which is vars[i], is read
        // and then cleared. Front to back, the second step would read memory already freed.
        for (size_t i = vars.size(); i-- > 0;) {
            ASSERT_EQ(mda_FreeMemBlock(0, h, *vars[i]), 0);
            *vars[i] = nullptr;
        }
        return;
    }
    // The whole array goes with one call. The slot is then cleared because Matches reads a null
    // slot as kind 0.
    ASSERT_EQ(mda_FreeMemBlock(2, h, h->members[k]), 0);
    h->members[k] = nullptr;
}

// Draws a shape and its contents from the given generator alone, so a seed repeats the same
// members with the same standard library. One draw in four gives an empty member, which callers
// must accept.
MemberShadow RandomMember(Rng &rng, int max_list)
{
    MemberShadow s;
    s.kind = Pick(rng, 0, 3);
    if (s.kind == 1) {
        const int n = Pick(rng, 1, max_list);
        for (int i = 0; i < n; ++i)
            s.list.push_back(Bytes(rng, Pick(rng, 1, 200)));
    } else if (s.kind == 2) {
        s.d0 = Pick(rng, 1, 6);
        s.d1 = Pick(rng, 1, 7);
        for (int i = 0; i < s.d0 * s.d1; ++i)
            s.doubles.push_back(std::uniform_real_distribution<double>(-1e6, 1e6)(rng));
    } else if (s.kind == 3) {
        s.d0 = Pick(rng, 1, 3);
        s.d1 = Pick(rng, 1, 4);
        s.d2 = Pick(rng, 1, 5);
        for (int i = 0; i < s.d0 * s.d1 * s.d2; ++i)
            s.ints.push_back(static_cast<int32_t>(rng()));
    }
    return s;
}

// Whether every block's link word names a variable that holds the next block's user
// pointer, and the chain has the expected number of blocks.
::testing::AssertionResult ChainIsWhole(void *record, int blocks)
{
    // Counts blocks from the record onwards, so the record is block 1 and the result can be
    // compared with Shadow::Blocks().
    int n = 0;
    // The block header lies MDA_MBLOCK_SIZE bytes before the user memory, so record must be the
    // start of a chain, not a pointer into it.
    for (MBlock *b = reinterpret_cast<MBlock *>(static_cast<char *>(record) - MDA_MBLOCK_SIZE); b; b = b->next) {
        ++n;
        if (b->magic != MDA_MBLOCK_MAGIC)
            return ::testing::AssertionFailure() << "bad magic in block " << n;
        // A block's link belongs to its follower, not to itself: for a record with one list block
        // in slot 0, the record's block holds the address of members[0], and members[0] holds the
        // list block's user pointer.
        if (b->next && (!b->link || *b->link != mda_BlockUserPtr(b->next)))
            return ::testing::AssertionFailure() << "block " << n << " does not name its follower";
        if (!b->next && b->link)
            return ::testing::AssertionFailure() << "the last block has a link";
        // Exactly the first block must carry the flag: it has to be set when n is 1 and clear for
        // every later block.
        if ((n == 1) != ((b->flags & MDA_INDEPENDENT) != 0))
            return ::testing::AssertionFailure() << "independent flag of block " << n;
    }
    if (n != blocks)
        return ::testing::AssertionFailure() << n << " blocks, expected " << blocks;
    return ::testing::AssertionSuccess();
}

// Compares a locked holder with its shadow.
::testing::AssertionResult Matches(const Holder *h, const Shadow &s)
{
    if (h->id != s.id)
        return ::testing::AssertionFailure() << "id " << h->id << " expected " << s.id;
    for (int r = 0; r < 4; ++r)
        if (h->refs[r] != s.refs[r])
            return ::testing::AssertionFailure() << "ref " << r;
    for (int k = 0; k < kSlots; ++k) {
        const MemberShadow &m = s.members[k];
        const void *p = h->members[k];
        // Checked before the shape is looked at, so the array branches below may follow p without
        // a null test of their own.
        if ((p == nullptr) != (m.kind == 0))
            return ::testing::AssertionFailure() << "member " << k << " presence";
        if (m.kind == 1) {
            for (size_t i = 0; i < m.list.size(); ++i) {
                if (!p)
                    return ::testing::AssertionFailure() << "member " << k << " list ends at " << i;
                const auto *block = static_cast<const ListBlock *>(p);
                const MBlock *b = reinterpret_cast<const MBlock *>(static_cast<const char *>(p) - MDA_MBLOCK_SIZE);
                // The size is only a lower bound, as a block may be larger than its payload needs.
                // The test comes before memcmp so that a block cut short is reported instead of
                // being read past its end.
                if (b->size - MDA_MBLOCK_SIZE < kListHeader + static_cast<int32_t>(m.list[i].size()))
                    return ::testing::AssertionFailure() << "member " << k << " block " << i << " too small";
                if (std::memcmp(block->payload, m.list[i].data(), m.list[i].size()) != 0)
                    return ::testing::AssertionFailure() << "member " << k << " block " << i << " bytes";
                p = block->next;
            }
            // After the expected blocks p must be null; a stale or extra next pointer shows up
            // here.
            if (p)
                return ::testing::AssertionFailure() << "member " << k << " list too long";
        } else if (m.kind == 2) {
            auto a = static_cast<double *const *>(p);
            const auto *header = reinterpret_cast<const mda_ArrayHeader *>(
                reinterpret_cast<const char *>(p) - MDA_ARRAY_HEADER_SIZE);
            // The header stores its own address, so a copy of the array at a new place fails here
            // unless that field was updated too.
            if (header->self != header || header->dims[0] != m.d0 || header->dims[1] != m.d1)
                return ::testing::AssertionFailure() << "member " << k << " array header";
            for (int i = 0; i < m.d0; ++i)
                for (int j = 0; j < m.d1; ++j)
                    if (a[i][j] != m.doubles[static_cast<size_t>(i * m.d1 + j)])
                        return ::testing::AssertionFailure() << "member " << k << " a[" << i << "][" << j << "]";
        } else if (m.kind == 3) {
            // For 3-D arrays the header is not compared; both levels of pointers are checked by
            // reading every element through them.
            auto a = static_cast<int32_t *const *const *>(p);
            for (int i = 0; i < m.d0; ++i)
                for (int j = 0; j < m.d1; ++j)
                    for (int l = 0; l < m.d2; ++l)
                        if (a[i][j][l] != m.ints[static_cast<size_t>((i * m.d1 + j) * m.d2 + l)])
                            return ::testing::AssertionFailure() << "member " << k << " 3-D element";
        }
    }
    // The contents can match while the links between blocks are wrong, so the chain is checked as
    // well, against the block count of the whole shadow.
    return ChainIsWhole(const_cast<Holder *>(h), s.Blocks());
}

// A new holder record built to the shadow (not added).
Holder *NewHolder(int model, const Shadow &s)
{
    void *record = nullptr;
    if (mda_AllocEntityMem(0, model, kHolderTF, &record) != 0)
        return nullptr;
    auto *h = static_cast<Holder *>(record);
    h->id = s.id;
    std::memcpy(h->refs, s.refs, sizeof h->refs);
    // Slots are filled from last to first, so allocation order differs from slot order; Matches
    // finds members by slot and does not depend on it.
    for (int k = kSlots - 1; k >= 0; --k)
        if (BuildMember(h, k, s.members[k]) != 0) {
            // The record has not been added to the model, so it still belongs to this function and
            // is released here before the failure is reported as null.
            mda_FreeMem(0, record);
            return nullptr;
        }
    return h;
}

::testing::AssertionResult Verify(db_ptr handle, const Shadow &s)
{
    void *record = nullptr;
    if (const int st = mda_Lock(0, handle, &record))
        return ::testing::AssertionFailure() << "lock failed: " << std::hex << st;
    ::testing::AssertionResult result = Matches(static_cast<Holder *>(record), s);
    // A failing unlock is reported in place of the comparison's result.
    if (const int st = mda_Unlock(0, handle))
        return ::testing::AssertionFailure() << "unlock failed: " << std::hex << st;
    return result;
}

// Makes every cached, unlocked entity of the model leave memory (written first when
// modified), so that the next lock reads the paging file.
void Evict(int model)
{
    mda_Model *m = &mda_Models[model];
    for (int i = 0; i < m->cache_size; ++i) {
        // Slots with number 0 are skipped as empty, and locked entities stay because someone still
        // holds a pointer to their record.
        const int32_t number = m->cache[i].number;
        if (number == 0 || (*m->cache[i].status & MDA_RWLOCK))
            continue;
        mda_EntityEntry *entry = mda__Entry(m, number);
        if (entry->status & MDA_MODIFIED) {
            // A changed entity is handed to mda__WriteEntity, and nothing more is done here, so
            // its leaving the cache rests on that call.
            ASSERT_EQ(mda__WriteEntity(0, mda_MakePtr(model, number)), 0);
        } else {
            // An unmodified entity needs no write. Its memory is freed and mem cleared before the
            // slot is dropped, so the entry does not keep an address that is no longer valid.
            mda_FreeMem(0, entry->mem);
            entry->mem = nullptr;
            mda__DropCacheSlot(m, entry);
        }
    }
}

class MdaPaging : public Library {};

TEST_F(MdaPaging, FortyBlockChainComesBackIntact)
{
    // Four page buffers of 1024 bytes, so the chain built below does not fit in the buffers
    // together.
    const int model = Open(0, 4, 1024);
    ASSERT_NE(model, 0);
    Rng rng(7);
    Shadow s;
    s.id = 4040;
    s.refs[2] = mda_MakePtr(model, 12);
    s.members[0].kind = 1;
    // Payloads grow from 40 to 72 bytes, so the blocks of this list all differ in size and a
    // mix-up between neighbours cannot go unnoticed.
    for (int i = 0; i < 33; ++i)
        s.members[0].list.push_back(Bytes(rng, 40 + i));
    s.members[1] = {};
    s.members[1].kind = 3;
    s.members[1].d0 = 2;
    s.members[1].d1 = 3;
    s.members[1].d2 = 4;
    for (int i = 0; i < 24; ++i)
        s.members[1].ints.push_back(1000 + i);
    s.members[3].kind = 2;
    s.members[3].d0 = 5;
    s.members[3].d1 = 2;
    for (int i = 0; i < 10; ++i)
        s.members[3].doubles.push_back(i * 0.5);
    s.members[5].kind = 1;
    // Payloads of 3 bytes, shorter than a pointer, cover sizes that are not a multiple of the
    // alignment.
    for (int i = 0; i < 4; ++i)
        s.members[5].list.push_back(Bytes(rng, 3));
    // The record, 33 list blocks, one 3-D array, one 2-D array and 4 more list blocks: 1 + 33 + 1
    // + 1 + 4 = 40.
    ASSERT_EQ(s.Blocks(), 40);

    Holder *h = NewHolder(model, s);
    ASSERT_NE(h, nullptr);
    // Checked before the entity is added, so that a later mismatch points to the paging and not to
    // the building.
    ASSERT_TRUE(Matches(h, s));
    db_ptr handle = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(0, h, &handle), 0);
    // Pushed out of the cache by 33 others, then read back.
    for (int i = 0; i < 33; ++i)
        AddPoint(model, i);
    // Out of the cache and without memory: only then does the lock in Verify really read the
    // paging file.
    ASSERT_EQ(Status(handle) & MDA_INCACHE, 0u);
    ASSERT_EQ(Entry(handle)->mem, nullptr);
    EXPECT_TRUE(Verify(handle, s));
    // Modified and written again (the block is reused when large enough).
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, handle, &record), 0);
    // Only the id changes below, so the chain keeps its size and must be written to the same
    // place.
    const intptr_t offset = Entry(handle)->disk;
    static_cast<Holder *>(record)->id = 4041;
    s.id = 4041;
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, handle), 0);
    EXPECT_EQ(Entry(handle)->disk, offset);
    Evict(model);
    EXPECT_TRUE(Verify(handle, s));
}

TEST_F(MdaPaging, MemoryModelCopiesTheSameChains)
{
    const int model = Open(MDA_OPEN_MEMORY_MODEL);
    Rng rng(11);
    Shadow s;
    s.id = 1;
    for (int k = 0; k < kSlots; ++k)
        s.members[k] = RandomMember(rng, 6);
    Holder *h = NewHolder(model, s);
    ASSERT_NE(h, nullptr);
    db_ptr handle = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(0, h, &handle), 0);
    EXPECT_TRUE(Verify(handle, s));
    // In a memory model the disk field holds the address of the kept chain instead of a file
    // offset. Verify looked at the chain handed out by the lock; this looks at the stored one.
    EXPECT_TRUE(Matches(reinterpret_cast<Holder *>(Entry(handle)->disk), s)) << "the kept chain itself";
}

TEST_F(MdaPaging, LinkVariableOutsideTheChainIsNotWritten)
{
    const int model = Open();
    void *record = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model, kHolderTF, &record), 0);
    // The link variable is on the stack, so no block of the chain contains it and the reference
    // cannot be expressed as a place within the chain.
    void *outside = nullptr; // a caller's variable, not part of the chain
    ASSERT_EQ(mda_AllocMem(0, record, 32, &outside), 0);
    db_ptr handle = MDA_NULL_PTR;
    EXPECT_EQ(mda_AddEntity(0, record, &handle), MDA_DBG_BADMEMREF);
    EXPECT_EQ(handle, MDA_NULL_PTR);
    EXPECT_EQ(mda_Models[model].live_count, 0);
    // Number 0 in self shows that the refused record was not left with an entity number.
    EXPECT_EQ(static_cast<Holder *>(record)->header.self, mda_MakePtr(model, 0)) << "still the caller's";
    EXPECT_EQ(mda_Models[model].type_lists->count[HolderIndex()], 0);
    // A failed add leaves ownership with the caller, who must still free the record.
    EXPECT_EQ(mda_FreeMem(0, record), 0);
    // The number was given back.
    EXPECT_EQ(mda_PtrNumber(AddPoint(model, 1.0)), 1);
}

// Rewrites bytes of an entity's paging-file block.
void Patch(int model, db_ptr handle, int32_t at, const void *bytes, int32_t n)
{
    dof_File *file = mda_Models[model].paging_file;
    // In a paged model disk is the offset of the entity's first block, header included; at counts
    // from there.
    const int32_t offset = static_cast<int32_t>(mda__HandleEntry(handle)->disk);
    std::vector<char> buffer(static_cast<size_t>(n));
    std::memcpy(buffer.data(), bytes, static_cast<size_t>(n));
    ASSERT_EQ(dof_Transfer(1, file, n, offset + at, buffer.data()), 0);
}

TEST_F(MdaPaging, DamagedPagingDataFailsTheLockCleanly)
{
    const int model = Open();
    Shadow s;
    s.id = 5;
    s.members[0].kind = 1;
    // Two list blocks behind the record, three blocks in all.
    s.members[0].list = {{1, 2, 3}, {4, 5, 6}};
    struct Case {
        const char *what;
        int32_t at;  // where in the first block
        // Wide enough for a pointer-sized field; it is narrowed below for the 32-bit ones.
        intptr_t value;
        int32_t expected;
    };
    // Each case damages one field. As a holding block, 9 lies beyond the chain's three blocks. The
    // link variable is members[0], whose offset is counted from the record, so the header size is
    // added to reach it in the file.
    const Case cases[] = {
        {"magic", static_cast<int32_t>(offsetof(MBlock, magic)), 0x12345678, MDA_DBG_BADBLOCKNUM},
        {"size", static_cast<int32_t>(offsetof(MBlock, size)), 1 << 30, MDA_DBG_BADBLOCKNUM},
        {"holding block", static_cast<int32_t>(offsetof(MBlock, work)), 9, MDA_DBG_BADBLOCKNUM},
        {"link variable", static_cast<int32_t>(offsetof(Holder, members)) + MDA_MBLOCK_SIZE, 7, MDA_DBG_BADPTRNUM},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new entity for each case, so that damage from one does not reach the next.
        Holder *h = NewHolder(model, s);
        ASSERT_NE(h, nullptr);
        db_ptr handle = MDA_NULL_PTR;
        ASSERT_EQ(mda_AddEntity(0, h, &handle), 0);
        // The entity must be out of memory before the patch, otherwise the lock would return the
        // intact cached record.
        Evict(model);
        // The number of bytes written must equal the field's width: a pointer-sized write to a
        // 32-bit field would damage its neighbour too, and the case would no longer test one
        // field.
        if (c.at == static_cast<int32_t>(offsetof(MBlock, work)) || c.at == static_cast<int32_t>(offsetof(MBlock, size))) {
            const int32_t v = static_cast<int32_t>(c.value);
            Patch(model, handle, c.at, &v, sizeof v);
        } else if (c.at == static_cast<int32_t>(offsetof(MBlock, magic))) {
            const uint32_t v = static_cast<uint32_t>(c.value);
            Patch(model, handle, c.at, &v, sizeof v);
        } else {
            Patch(model, handle, c.at, &c.value, sizeof c.value);
        }
        // Starts as a non-null value, so the null expected below proves that the failing lock
        // cleared it.
        void *record = reinterpret_cast<void *>(1);
        EXPECT_EQ(mda_Lock(0, handle, &record), c.expected);
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(Status(handle) & (MDA_RWLOCK | MDA_INCACHE), 0u) << "left on disk and unlocked";
        EXPECT_EQ(Locks(handle), 0u);
        EXPECT_EQ(mda_IsValidPtr(handle), 1);
        // Deletion has to work even though the stored chain cannot be read.
        EXPECT_EQ(mda_DeleteEntity(0, handle), 0);
    }
}

// Makes the paging file's descriptor refuse writes until restored.
class ReadOnlyFile {
public:
    // Keeps a duplicate of the real descriptor, then puts a read-only /dev/null under the same
    // number. The dof_File is untouched and goes on using that number, but its writes fail.
    explicit ReadOnlyFile(dof_File *file) : fd_(file->descriptor), saved_(dup(file->descriptor))
    {
        const int null_fd = open("/dev/null", O_RDONLY);
        dup2(null_fd, fd_);
        // The copy made by dup2 keeps /dev/null open under fd_, so this extra descriptor can go.
        close(null_fd);
    }
    ~ReadOnlyFile() { Restore(); }
    void Restore()
    {
        // Makes a second call harmless: the destructor calls Restore as well, and by then saved_
        // may already be closed.
        if (saved_ < 0)
            return;
        dup2(saved_, fd_);
        close(saved_);
        saved_ = -1;
    }

private:
    int fd_;
    int saved_;
};

TEST_F(MdaPaging, FailedWriteAtTheLastUnlockKeepsTheLockAndTheData)
{
    const int model = Open(0, 1, 512); // one small page buffer: writes reach the file
    Shadow s;
    s.id = 8;
    s.members[0].kind = 1;
    // 3000 bytes cannot fit in the single 512-byte buffer, so the write has to reach the
    // descriptor while it is blocked.
    s.members[0].list = {std::vector<uint8_t>(3000, 0x11)};
    Holder *h = NewHolder(model, s);
    ASSERT_NE(h, nullptr);
    db_ptr handle = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(0, h, &handle), 0);
    void *record = nullptr;
    // Taking the lock for writing is what marks the entity modified; the unlocks below pass no
    // flag and still have to write.
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, handle, &record), 0);
    auto *locked = static_cast<Holder *>(record);
    locked->id = 9;
    std::memset(static_cast<ListBlock *>(locked->members[0])->payload, 0x22, 3000);
    s.id = 9;
    s.members[0].list[0].assign(3000, 0x22);
    {
        // Lives until the end of this block, where its destructor restores the descriptor so that
        // the second unlock can succeed.
        ReadOnlyFile guard(mda_Models[model].paging_file);
        const int status = mda_Unlock(0, handle);
        EXPECT_NE(status, 0);
        EXPECT_EQ(status, mpm_LastCode());
        EXPECT_EQ(Locks(handle), 1u) << "the lock is kept";
        EXPECT_EQ(Status(handle) & (MDA_RWLOCK | MDA_MODIFIED), MDA_RWLOCK | MDA_MODIFIED);
        // The record stays at its address, so pointers obtained by the lock remain usable after
        // the failed unlock.
        EXPECT_EQ(Entry(handle)->mem, record);
        EXPECT_TRUE(Matches(locked, s));
    }
    mpm_DiscardPending(0);
    // The lock was kept, so the same unlock is simply repeated, without locking again.
    ASSERT_EQ(mda_Unlock(0, handle), 0);
    Evict(model);
    for (int i = 0; i < 40; ++i)
        AddPoint(model, i); // other traffic through the buffer
    EXPECT_TRUE(Verify(handle, s));
}

// ---- the random run ----

struct RunConfig {
    const char *name;
    int flags;
    int page_buffers;
    int block_size;
    int steps;
    int sweep_every; // steps between checks of every entity
    unsigned seed;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const RunConfig &config, std::ostream *os) { *os << config.name; }

class MdaRandomRun : public Library, public testing::WithParamInterface<RunConfig> {};

TEST_P(MdaRandomRun, EveryEntityMatchesItsShadow)
{
    const RunConfig config = GetParam();
    const int model = Open(config.flags, config.page_buffers, config.block_size);
    ASSERT_NE(model, 0);
    Rng rng(config.seed);
    std::map<db_ptr, Shadow> shadows;   // every live holder
    // Discarding and deleting skip the entities listed here, because another lock shares their
    // record.
    std::map<db_ptr, int> held;         // locks held across steps (entity -> count)
    std::map<db_ptr, Holder *> records; // the record of a held entity
    int32_t next_id = 1;
    int created = 0, deleted = 0;

    // Needs at least one live holder. The main loop ensures it: with no shadows it forces op 0,
    // which creates one.
    auto random_live = [&]() -> db_ptr {
        auto it = shadows.begin();
        std::advance(it, Pick(rng, 0, static_cast<int>(shadows.size()) - 1));
        return it->first;
    };
    auto verify_all = [&]() {
        for (const auto &[handle, shadow] : shadows)
            ASSERT_TRUE(Verify(handle, shadow)) << "entity " << mda_PtrNumber(handle);
        std::set<db_ptr> walked;
        // The walk takes a callback that captures nothing, so the set is reached through a static
        // pointer, set anew on every call.
        static std::set<db_ptr> *sink;
        sink = &walked;
        mda_ForEachEntity(0, model, [](db_ptr p) {
            sink->insert(p);
            return 0;
        });
        std::set<db_ptr> expected;
        for (const auto &[handle, shadow] : shadows)
            expected.insert(handle);
        // Comparing sets finds both entities the walk missed and ones that should be gone. The
        // counters are checked separately because a set would hide an entity visited twice.
        ASSERT_EQ(walked, expected);
        ASSERT_EQ(mda_Models[model].live_count, static_cast<int32_t>(shadows.size()));
        ASSERT_EQ(mda_Models[model].type_lists->count[HolderIndex()], static_cast<int32_t>(shadows.size()));
    };
    // A random change to a locked holder, made to the shadow as well.
    auto modify = [&](Holder *h, Shadow &s) {
        const int what = Pick(rng, 0, 5);
        const int k = Pick(rng, 0, kSlots - 1);
        MemberShadow &m = s.members[k];
        switch (what) {
        case 0:
            // The same value goes to the record and the shadow in one statement.
            h->id = s.id = next_id++;
            // Arbitrary numbers, not handles of real entities; the run only compares them. k % 4
            // brings the slot index into the range of refs.
            h->refs[k % 4] = s.refs[k % 4] = static_cast<db_ptr>(rng());
            break;
        case 1: // replace a member by one of another shape
            // Does nothing for an empty slot, so this case can also turn an empty member into a
            // filled one, or leave it empty.
            FreeMember(h, k, m);
            m = RandomMember(rng, 8);
            ASSERT_EQ(BuildMember(h, k, m), 0);
            break;
        case 2: // change bytes in place
            if (m.kind == 1) {
                const int i = Pick(rng, 0, static_cast<int>(m.list.size()) - 1);
                void *p = h->members[k];
                for (int j = 0; j < i; ++j)
                    p = static_cast<ListBlock *>(p)->next;
                // New bytes of the same length, so they fit the existing block and no pointer
                // changes.
                m.list[static_cast<size_t>(i)] = Bytes(rng, static_cast<int>(m.list[static_cast<size_t>(i)].size()));
                std::memcpy(static_cast<ListBlock *>(p)->payload, m.list[static_cast<size_t>(i)].data(),
                            m.list[static_cast<size_t>(i)].size());
            } else if (m.kind == 2) {
                const int i = Pick(rng, 0, m.d0 - 1), j = Pick(rng, 0, m.d1 - 1);
                const double v = std::uniform_real_distribution<double>(-1, 1)(rng);
                static_cast<double **>(h->members[k])[i][j] = v;
                m.doubles[static_cast<size_t>(i * m.d1 + j)] = v;
            }
            break;
        case 3: // resize a list block in the middle of the chain
            if (m.kind == 1) {
                const int i = Pick(rng, 0, static_cast<int>(m.list.size()) - 1);
                void **var = &h->members[k];
                // Stops at the variable that points to block i. It lies in the record or in block
                // i - 1, so it stays valid when block i itself moves.
                for (int j = 0; j < i; ++j)
                    var = &static_cast<ListBlock *>(*var)->next;
                std::vector<uint8_t> &payload = m.list[static_cast<size_t>(i)];
                const int n = Pick(rng, 1, 300);
                void *moved = nullptr;
                ASSERT_EQ(mda_ReallocMem(0, h, *var, kListHeader + n, &moved), 0);
                *var = moved;
                // The old bytes that must survive: growing from 100 to 250 keeps 100 and adds 150
                // new ones; shrinking from 100 to 40 keeps 40 and adds none.
                const size_t kept = std::min(payload.size(), static_cast<size_t>(n));
                payload.resize(static_cast<size_t>(n));
                std::vector<uint8_t> fresh = Bytes(rng, n - static_cast<int>(kept));
                std::copy(fresh.begin(), fresh.end(), payload.begin() + static_cast<long>(kept));
                if (!fresh.empty())
                    std::memcpy(static_cast<ListBlock *>(moved)->payload + kept, fresh.data(), fresh.size());
            }
            break;
        case 4: // drop a member
            FreeMember(h, k, m);
            m = MemberShadow{};
            break;
        default: // add a member where there is none
            if (m.kind == 0) {
                // May draw kind 0 again, in which case BuildMember has nothing to do.
                m = RandomMember(rng, 8);
                ASSERT_EQ(BuildMember(h, k, m), 0);
            }
            break;
        }
    };

    for (int step = 0; step < config.steps; ++step) {
        // Out of 20 values, 5 create, 5 change, 2 discard, 4 delete, 2 take a lock, 1 releases one
        // and 1 only verifies. Creation outweighs deletion, so the population grows until the
        // limit of 250, where the create values fall through to the change branch.
        const int op = shadows.empty() ? 0 : Pick(rng, 0, 19);
        db_ptr touched = MDA_NULL_PTR;
        if (op <= 4 && shadows.size() < 250) {
            // Create, written at once or kept locked.
            Shadow s;
            s.id = next_id++;
            for (int k = 0; k < kSlots; ++k)
                s.members[k] = Pick(rng, 0, 2) == 0 ? RandomMember(rng, 8) : MemberShadow{};
            Holder *h = NewHolder(model, s);
            ASSERT_NE(h, nullptr);
            const bool keep = Pick(rng, 0, 3) == 0;
            db_ptr handle = MDA_NULL_PTR;
            ASSERT_EQ(mda_AddEntity(keep ? MDA_ADD_KEEP_LOCKED : 0, h, &handle), 0);
            // A number may be used again after a deletion, but it must not belong to a live
            // entity.
            ASSERT_EQ(shadows.count(handle), 0u);
            shadows[handle] = s;
            ++created;
            if (keep) {
                held[handle] = 1;
                // With MDA_ADD_KEEP_LOCKED the record passed in stays the entity's locked record,
                // so h can be used in later steps.
                records[handle] = h;
            }
            touched = handle;
        } else if (op <= 9) {
            // Lock, change, and unlock as modified (or take it for writing).
            const db_ptr handle = random_live();
            void *record = nullptr;
            const bool write_lock = Pick(rng, 0, 1) == 0;
            ASSERT_EQ(mda_Lock(write_lock ? MDA_LOCK_WRITE : 0, handle, &record), 0);
            // Checked before the change, so that earlier damage is not blamed on this step.
            ASSERT_TRUE(Matches(static_cast<Holder *>(record), shadows[handle]));
            if (held.count(handle)) {
                ASSERT_EQ(record, records[handle]) << "a held entity does not move";
            }
            const int changes = Pick(rng, 1, 3);
            for (int c = 0; c < changes; ++c)
                modify(static_cast<Holder *>(record), shadows[handle]);
            ASSERT_EQ(mda_Unlock(write_lock ? 0 : MDA_UNLOCK_MODIFIED, handle), 0);
            touched = handle;
        } else if (op <= 11) {
            // Change and discard: unless someone else holds it, the change is gone.
            const db_ptr handle = random_live();
            // With another lock outstanding the record is shared and the change would stay visible
            // to that holder, so the old shadow would no longer match.
            if (held.count(handle) == 0) {
                void *record = nullptr;
                ASSERT_EQ(mda_Lock(0, handle, &record), 0);
                // modify needs a shadow to know the member shapes, so it works on a copy; the real
                // shadow keeps the state expected after the discard.
                Shadow scratch = shadows[handle];
                modify(static_cast<Holder *>(record), scratch);
                ASSERT_EQ(mda_Unlock(MDA_UNLOCK_INVALID, handle), 0);
                touched = handle;
            }
        } else if (op <= 15) {
            // Delete an entity nobody holds.
            const db_ptr handle = random_live();
            if (held.count(handle) == 0) {
                ASSERT_EQ(mda_DeleteEntity(0, handle), 0);
                ASSERT_EQ(mda_IsValidPtr(handle), 0);
                shadows.erase(handle);
                ++deleted;
            }
        } else if (op <= 17 && held.size() < 40) {
            // Hold a lock across steps (more held entities than cache entries).
            const db_ptr handle = random_live();
            void *record = nullptr;
            ASSERT_EQ(mda_Lock(0, handle, &record), 0);
            if (held.count(handle)) {
                ASSERT_EQ(record, records[handle]);
            }
            // A new entry starts at 0, so the first lock makes it 1; further locks on the same
            // entity add up and must be released one by one.
            ++held[handle];
            records[handle] = static_cast<Holder *>(record);
            touched = handle;
        } else if (op == 18 && !held.empty()) {
            // Release a held lock, sometimes after a change.
            auto it = held.begin();
            std::advance(it, Pick(rng, 0, static_cast<int>(held.size()) - 1));
            const db_ptr handle = it->first;
            int flags = 0;
            if (Pick(rng, 0, 1) == 0) {
                // Uses the pointer stored when the lock was taken, perhaps many steps ago, which
                // also tests that the record has not moved.
                modify(records[handle], shadows[handle]);
                flags = MDA_UNLOCK_MODIFIED;
            }
            ASSERT_EQ(mda_Unlock(flags, handle), 0);
            // Only the last release removes the entity from both maps; while the count is above 0
            // the pointer in records remains in use.
            if (--it->second == 0) {
                held.erase(it);
                records.erase(handle);
            }
            touched = handle;
        } else {
            touched = random_live();
        }
        if (touched != MDA_NULL_PTR && shadows.count(touched)) {
            ASSERT_TRUE(Verify(touched, shadows[touched])) << "step " << step;
        }
        // True on the last step of every group: with sweep_every = 10 at steps 9, 19 and so on,
        // with 1 at every step.
        if (step % config.sweep_every == config.sweep_every - 1) {
            SCOPED_TRACE(step);
            verify_all();
            // A failed ASSERT in a lambda or helper leaves only that function, so the run has to
            // be stopped here.
            if (HasFatalFailure())
                return;
        }
    }
    EXPECT_GT(created, 1000) << "the run must go through thousands of entities";
    EXPECT_GT(deleted, 700) << "the run must exercise the free list";
    // Release everything, then check every entity once more from the paging file.
    for (auto &[handle, count] : held)
        for (; count > 0; --count)
            ASSERT_EQ(mda_Unlock(0, handle), 0);
    // Evict passes over locked entities, so all locks have to be released before it for the final
    // check to reach every entity.
    held.clear();
    Evict(model);
    verify_all();
    // Everything deleted: nothing left behind.
    for (const auto &[handle, shadow] : shadows)
        ASSERT_EQ(mda_DeleteEntity(0, handle), 0);
    EXPECT_EQ(mda_Models[model].live_count, 0);
    EXPECT_EQ(mda_CloseModel(0, model), 0);
    // Closing the model must also have removed its files from the test folder.
    EXPECT_TRUE(folder_.Files().empty());
}

// The same run with two small page buffers, with larger ones and with a memory model, each under
// its own seed and with a full check after every step. The last argument names the test instances
// after the configuration.
INSTANTIATE_TEST_SUITE_P(Models, MdaRandomRun,
                         testing::Values(RunConfig{"TinyPageBuffers", 0, 2, 512, 6000, 1, 1},
                                         RunConfig{"DefaultPageBuffers", 0, 16, 4096, 6000, 1, 2},
                                         RunConfig{"MemoryModel", MDA_OPEN_MEMORY_MODEL, 16, 4096, 6000, 1, 3}),
                         [](const testing::TestParamInfo<RunConfig> &info) { return std::string(info.param.name); });

} // namespace
