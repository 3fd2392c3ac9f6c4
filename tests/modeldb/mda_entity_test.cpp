// Tests of the entity life cycle: records, adding, locks and unlocks, the cache,
// deletion, reserved numbers, moving and origins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "mda_mem_private.h" // mda__HeapAlloc
#include "mda_test_support.h"

namespace {
using namespace mda_test;

// Gives each test an open model of its own. Tests of parent entries close it and open another one
// into model_ with parent tracking switched on.
class MdaEntity : public Library {
protected:
    void SetUp() override
    {
        Library::SetUp();
        model_ = Open();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use model_
        // without checking it.
        ASSERT_NE(model_, 0);
    }
    // The counters belong to the file of the model and keep growing, so tests save a value first
    // and compare the difference.
    int32_t Writes() const { return File(model_)->write_requests; }
    int32_t Reads() const { return File(model_)->read_requests; }
    int model_ = 0;
};

TEST_F(MdaEntity, AllocatedRecordHasItsHeaderAndNoNumber)
{
    void *record = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model_, kHolderTF, &record), 0);
    const auto *h = static_cast<const Holder *>(record);
    EXPECT_EQ(h->header.tf, kHolderTF);
    EXPECT_EQ(h->header.ddf_index, HolderIndex());
    // The record knows its model but has number 0 until it is added; self and origin both start as
    // this handle.
    EXPECT_EQ(h->header.self, mda_MakePtr(model_, 0));
    EXPECT_EQ(h->header.origin, mda_MakePtr(model_, 0));
    EXPECT_EQ(h->id, 0);
    for (void *member : h->members)
        EXPECT_EQ(member, nullptr);
    // A record that was never added belongs to the caller, who has to free it.
    mda_FreeMem(0, record);

    // A value other than null shows that the failing call itself clears the pointer.
    record = reinterpret_cast<void *>(1);
    EXPECT_EQ(mda_AllocEntityMem(0, model_, kMissingTF, &record), MDA_UNKNOWN_TYPE);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(mpm_LastCode(), 0) << "an unknown type is returned, not issued";
}

TEST_F(MdaEntity, AddWritesAtOnceAndKeepsTheCachedCopy)
{
    const int32_t writes = Writes();
    const db_ptr p = AddPoint(model_, 7.5);
    ASSERT_NE(p, MDA_NULL_PTR);
    EXPECT_EQ(Writes(), writes + 1);
    // The mask leaves out the cache index in the low bits, which may be any slot. Of the four
    // flags, only INCACHE may be set.
    EXPECT_EQ(Status(p) & (MDA_INCACHE | MDA_RWLOCK | MDA_MODIFIED | MDA_NEW), MDA_INCACHE);
    EXPECT_EQ(Entry(p)->tf, kPointTF);
    const int32_t reads = Reads();
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, p, &record), 0);
    EXPECT_EQ(Reads(), reads) << "the cached copy serves the lock";
    const auto *point = static_cast<const Point *>(record);
    EXPECT_EQ(point->xyz[0], 7.5);
    EXPECT_EQ(point->header.self, p);
    EXPECT_EQ(point->header.origin, p) << "made from nothing: its own origin";
    EXPECT_EQ(mda_Unlock(0, p), 0);
    EXPECT_EQ(Writes(), writes + 1) << "a clean unlock writes nothing";
}

TEST_F(MdaEntity, AddKeepingItLockedAndNew)
{
    void *record = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model_, kPointTF, &record), 0);
    // Number 77 does not exist in the model: an origin is stored as given and not looked up.
    mda_SetOrigPtr(1, record, mda_MakePtr(model_, 77));
    const int32_t writes = Writes();
    db_ptr p = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(MDA_ADD_KEEP_LOCKED, record, &p), 0);
    // Adding with the lock kept puts off the write until the unlock, so the caller can go on
    // filling the record through the same pointer.
    EXPECT_EQ(Writes(), writes);
    EXPECT_EQ(Status(p) & (MDA_NEW | MDA_MODIFIED | MDA_RWLOCK), MDA_NEW | MDA_MODIFIED | MDA_RWLOCK);
    EXPECT_EQ(Locks(p), 1u);
    EXPECT_EQ(static_cast<Point *>(record)->header.origin, mda_MakePtr(model_, 77)) << "an origin set before stays";
    static_cast<Point *>(record)->xyz[1] = 3.0;
    // No modified flag is passed. The entry was already marked new and modified, and that alone
    // makes the last unlock write it.
    EXPECT_EQ(mda_Unlock(0, p), 0);
    EXPECT_EQ(Writes(), writes + 1);
    EXPECT_EQ(Status(p) & (MDA_NEW | MDA_MODIFIED | MDA_RWLOCK), 0u);
    ASSERT_EQ(mda_Lock(0, p, &record), 0);
    EXPECT_EQ(static_cast<Point *>(record)->xyz[1], 3.0);
    mda_Unlock(0, p);
}

TEST_F(MdaEntity, NewEntityForms)
{
    void *record = nullptr;
    db_ptr p = MDA_NULL_PTR;
    // The call returns the record locked and already numbered, so the caller fills it in and ends
    // with an unlock, which stores it.
    ASSERT_EQ(mda_NewEntity(0, model_, kPointTF, &record, &p), 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(static_cast<Point *>(record)->header.self, p);
    EXPECT_EQ(static_cast<Point *>(record)->header.origin, p);
    EXPECT_EQ(Status(p) & (MDA_NEW | MDA_MODIFIED | MDA_RWLOCK | MDA_INCACHE),
              MDA_NEW | MDA_MODIFIED | MDA_RWLOCK | MDA_INCACHE);
    EXPECT_EQ(Locks(p), 1u);
    static_cast<Point *>(record)->xyz[0] = 4.0;
    EXPECT_EQ(mda_Unlock(0, p), 0);
    EXPECT_EQ(PointX(p), 4.0);

    // Flag 1: written at once, nothing kept.
    db_ptr q = MDA_NULL_PTR;
    ASSERT_EQ(mda_NewEntity(MDA_NEW_WRITE, model_, kPointTF, &record, &q), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(Status(q) & (MDA_RWLOCK | MDA_INCACHE | MDA_MODIFIED), 0u);
    EXPECT_EQ(Locks(q), 0u);
    // Nobody filled this record before it was written, so its coordinates read back as zero.
    EXPECT_EQ(PointX(q), 0.0);

    // Flag 2: no cache entry.
    db_ptr r = MDA_NULL_PTR;
    ASSERT_EQ(mda_NewEntity(MDA_NEW_NO_CACHE, model_, kPointTF, &record, &r), 0);
    EXPECT_EQ(Status(r) & MDA_INCACHE, 0u);
    // The record is locked even though it has no cache entry, so the unlock is still needed.
    mda_Unlock(0, r);

    // A handle that is not reserved cannot be taken.
    db_ptr taken = p;
    EXPECT_EQ(mda_NewEntity(MDA_USE_HANDLE, model_, kPointTF, &record, &taken), MDA_PTR_ALREADY_CREATED);
    // Number 5000 was never handed out. It gets the same refusal as the live handle above, since
    // neither is reserved.
    db_ptr beyond = mda_MakePtr(model_, 5000);
    EXPECT_EQ(mda_NewEntity(MDA_USE_HANDLE, model_, kPointTF, &record, &beyond), MDA_PTR_ALREADY_CREATED);
    EXPECT_EQ(mda_NewEntity(0, model_, kMissingTF, &record, &r), MDA_UNKNOWN_TYPE);
    // The three live entities are p, q and r; the refused calls must not have raised the count.
    EXPECT_EQ(mda_Models[model_].live_count, 3);
}

TEST_F(MdaEntity, NestedLocksAndTheLastUnlockWrites)
{
    const db_ptr p = AddPoint(model_, 1.0);
    void *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(mda_Lock(0, p, &a), 0);
    ASSERT_EQ(mda_Lock(0, p, &b), 0);
    ASSERT_EQ(mda_Lock(0, p, &c), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, c) << "the memory stays in place while locked";
    // The change is made through the first pointer, and the last unlock writes it, because the
    // three locks share one record.
    static_cast<Point *>(a)->xyz[0] = 2.0;
    const int32_t writes = Writes();
    // The first two unlocks just lower the count from 3 to 1 and touch neither the file nor the
    // lock flag.
    EXPECT_EQ(mda_Unlock(0, p), 0);
    EXPECT_EQ(mda_Unlock(0, p), 0);
    EXPECT_TRUE(Status(p) & MDA_RWLOCK);
    EXPECT_EQ(Locks(p), 1u);
    EXPECT_EQ(Writes(), writes);
    EXPECT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, p), 0);
    EXPECT_EQ(Writes(), writes + 1);
    EXPECT_EQ(Status(p) & (MDA_RWLOCK | MDA_MODIFIED), 0u);
    EXPECT_EQ(Locks(p), 0u);
    // Dropped from the cache, the entity comes back from the paging file.
    mda__DropCacheSlot(&mda_Models[model_], Entry(p));
    mda_FreeMem(0, Entry(p)->mem);
    Entry(p)->mem = nullptr;
    EXPECT_EQ(PointX(p), 2.0);
}

TEST_F(MdaEntity, DiscardAtTheLastUnlockRestoresThePagedCopy)
{
    const db_ptr p = AddPoint(model_, 1.0);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, p, &record), 0);
    static_cast<Point *>(record)->xyz[0] = 99.0;
    // When both flags are given, discarding wins over modified: the changed record is dropped and
    // not written.
    EXPECT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED | MDA_UNLOCK_INVALID, p), 0);
    EXPECT_EQ(Status(p) & (MDA_INCACHE | MDA_INVALID | MDA_MODIFIED), 0u);
    EXPECT_EQ(Entry(p)->mem, nullptr);
    const int32_t reads = Reads();
    EXPECT_EQ(PointX(p), 1.0);
    // Exactly one read shows that the value came from the file and not from memory that was still
    // cached.
    EXPECT_EQ(Reads(), reads + 1);
}

TEST_F(MdaEntity, DiscardNeverLosesTheOnlyCopy)
{
    // Added locked, the record has never been written: discarding it would leave a
    // valid handle without data.
    void *record = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model_, kPointTF, &record), 0);
    static_cast<Point *>(record)->xyz[0] = 12.0;
    db_ptr p = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(MDA_ADD_KEEP_LOCKED, record, &p), 0);
    // The discard flag is overruled here: the record is kept with 12.0, because no stored copy
    // exists to fall back on.
    EXPECT_EQ(mda_Unlock(MDA_UNLOCK_INVALID, p), 0);
    EXPECT_EQ(PointX(p), 12.0);

    db_ptr q = MDA_NULL_PTR;
    // The same rule holds for an entity made in place, which is also unwritten until its first
    // unlock.
    ASSERT_EQ(mda_NewEntity(0, model_, kPointTF, &record, &q), 0);
    static_cast<Point *>(record)->xyz[0] = 13.0;
    EXPECT_EQ(mda_Unlock(MDA_UNLOCK_INVALID, q), 0);
    EXPECT_EQ(PointX(q), 13.0);
}

TEST_F(MdaEntity, UnlockWithoutALockOnlyMarks)
{
    const db_ptr p = AddPoint(model_, 1.0);
    const int32_t writes = Writes();
    EXPECT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, p), 0);
    // The entity is marked as modified, but the count stays at 0 and does not wrap below it. The
    // write is left for later.
    EXPECT_EQ(Status(p) & (MDA_MODIFIED | MDA_RWLOCK), MDA_MODIFIED);
    EXPECT_EQ(Locks(p), 0u);
    EXPECT_EQ(Writes(), writes);
    EXPECT_EQ(mda_Unlock(0, MDA_NULL_PTR), MDA_INVALID_PTR);
    // Number 900 was never handed out, so there is no entry that could be marked.
    EXPECT_EQ(mda_Unlock(0, mda_MakePtr(model_, 900)), MDA_INVALID_PTR);
}

TEST_F(MdaEntity, ModifiedCachedEntityIsWrittenWhenEvicted)
{
    const db_ptr p = AddPoint(model_, 1.0);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, p, &record), 0);
    static_cast<Point *>(record)->xyz[0] = 2.0;
    ASSERT_EQ(mda_Unlock(0, p), 0);
    ASSERT_TRUE(Status(p) & MDA_INCACHE) << "the changed copy stays cached";
    // Marked modified after the last unlock: written when it leaves the cache.
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, p), 0);
    const int32_t writes = Writes();
    // Adding as many points as there are cache entries pushes p out of its slot.
    for (int i = 0; i < MDA_CACHE_ENTRIES; ++i)
        AddPoint(model_, 100.0 + i);
    ASSERT_EQ(Status(p) & (MDA_INCACHE | MDA_MODIFIED), 0u);
    // Each new point is written once when added, and p once when it is evicted: 32 + 1 = 33
    // writes.
    EXPECT_EQ(Writes(), writes + MDA_CACHE_ENTRIES + 1);
    EXPECT_EQ(PointX(p), 2.0);
}

TEST_F(MdaEntity, LockCountCannotWrap)
{
    const db_ptr p = AddPoint(model_, 1.0);
    void *record = nullptr;
    // 255 is the highest count that fits the lock field of the status word; one more would carry
    // into the bits above it.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(mda_Lock(0, p, &record), 0) << i;
    EXPECT_EQ(Locks(p), 255u);
    EXPECT_EQ(mda_Lock(0, p, &record), MDA_TOO_MANY_LOCKS);
    // The refused lock hands out no pointer and takes no count, so the caller has nothing to
    // unlock.
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_EQ(Locks(p), 255u);
    EXPECT_EQ(Status(p) & 0xFF000000u, 0u) << "nothing carried past the count";
    EXPECT_EQ(mda_IsValidPtr(p), 1);
    // Exactly 255 unlocks bring the count back to 0, which shows that the refused attempt was not
    // counted.
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(mda_Unlock(0, p), 0);
    EXPECT_EQ(Status(p) & MDA_RWLOCK, 0u);
    EXPECT_EQ(PointX(p), 1.0);
}

TEST_F(MdaEntity, ForcedUnlockWhileOthersHoldItIsRefused)
{
    const db_ptr p = AddPoint(model_, 1.0);
    void *a = nullptr, *b = nullptr;
    ASSERT_EQ(mda_Lock(0, p, &a), 0);
    ASSERT_EQ(mda_Lock(0, p, &b), 0);
    // Forcing would free memory that a second holder still reads, so it is refused and the count
    // stays at 2.
    EXPECT_EQ(mda_Unlock(MDA_UNLOCK_FORCE, p), MDA_TOO_MANY_LOCKS);
    EXPECT_EQ(Locks(p), 2u);
    EXPECT_EQ(static_cast<Point *>(b)->xyz[0], 1.0) << "the memory is still there";
    EXPECT_EQ(mda_Unlock(0, p), 0);
    EXPECT_EQ(mda_Unlock(MDA_UNLOCK_FORCE, p), 0) << "the last lock may be forced";
    EXPECT_EQ(Locks(p), 0u);
}

TEST_F(MdaEntity, InvalidHandlesAreRefused)
{
    const db_ptr p = AddPoint(model_, 1.0);
    ASSERT_EQ(mda_DeleteEntity(0, p), 0);
    // In order: null, a deleted entity, number 0 of an open model, a number never handed out, and
    // a model that is not open.
    const db_ptr handles[] = {MDA_NULL_PTR, p, mda_MakePtr(model_, 0), mda_MakePtr(model_, 100), mda_MakePtr(9, 1)};
    for (db_ptr h : handles) {
        // Starting from a value other than null shows that a refused lock clears the pointer.
        void *record = reinterpret_cast<void *>(1);
        EXPECT_EQ(mda_Lock(0, h, &record), MDA_INVALID_PTR) << std::hex << h;
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(mda_Unlock(0, h), MDA_INVALID_PTR);
        EXPECT_EQ(mda_DeleteEntity(0, h), MDA_INVALID_PTR);
    }
}

TEST_F(MdaEntity, ThirtyTwoLockedCachedEntitiesLeaveNoEntryForAThirtyThird)
{
    std::vector<db_ptr> locked;
    for (int i = 0; i < MDA_CACHE_ENTRIES; ++i) {
        void *record = nullptr;
        db_ptr h = MDA_NULL_PTR;
        // These entities are deliberately left locked, because a locked entity cannot be evicted
        // and the cache fills up for good.
        ASSERT_EQ(mda_NewEntity(0, model_, kPointTF, &record, &h), 0);
        static_cast<Point *>(record)->xyz[0] = i;
        locked.push_back(h);
    }
    for (db_ptr h : locked)
        EXPECT_TRUE(Status(h) & MDA_INCACHE);
    void *record = nullptr;
    db_ptr extra = MDA_NULL_PTR;
    // With the cache full the call still succeeds: the entity gets its memory and lock but no
    // slot.
    ASSERT_EQ(mda_NewEntity(0, model_, kPointTF, &record, &extra), 0);
    EXPECT_EQ(Status(extra) & MDA_INCACHE, 0u) << "no entry: every one is locked";
    EXPECT_EQ(mpm_LastCode(), 0) << "CACHE_FULL is not issued";
    for (db_ptr h : locked)
        EXPECT_TRUE(Status(h) & MDA_INCACHE) << "nothing was evicted";

    // One unlocked entity: the next request takes its entry.
    ASSERT_EQ(mda_Unlock(0, locked[5]), 0);
    EXPECT_TRUE(Status(locked[5]) & MDA_INCACHE);
    // The search for a slot has one candidate, the entry of locked[5], because the other 31 are
    // still locked.
    db_ptr next = AddPoint(model_, 100.0);
    EXPECT_TRUE(Status(next) & MDA_INCACHE);
    EXPECT_EQ(Status(locked[5]) & MDA_INCACHE, 0u);
    EXPECT_EQ(Entry(locked[5])->mem, nullptr);
    EXPECT_EQ(PointX(locked[5]), 5.0) << "written before it left the cache";
    for (db_ptr h : locked)
        mda_Unlock(0, h);
    mda_Unlock(0, extra);
}

TEST_F(MdaEntity, CacheEntriesPointAtTheirEntities)
{
    std::vector<db_ptr> all;
    // A hundred points go through 32 slots, so most slots have been taken over several times and a
    // link left behind by an eviction would show.
    for (int i = 0; i < 100; ++i)
        all.push_back(AddPoint(model_, i));
    const mda_Model *m = &mda_Models[model_];
    int occupied = 0;
    for (int i = 0; i < m->cache_size; ++i) {
        const mda_CacheEntry &slot = m->cache[i];
        // A free slot has number 0, and its status pointer refers to the shared empty status
        // instead of being null.
        if (slot.number == 0) {
            EXPECT_EQ(slot.status, &mda_EmptyStatus);
            continue;
        }
        ++occupied;
        const mda_EntityEntry *entry = mda__Entry(m, slot.number);
        // The link runs both ways: the slot points at the status of its entity, and the low bits
        // of that status give the index of the slot. Code that moves or evicts an entity must
        // change both.
        EXPECT_EQ(slot.status, &entry->status);
        EXPECT_TRUE(entry->status & MDA_INCACHE);
        EXPECT_EQ(entry->status & MDA_CACHE_INDEX_MASK, static_cast<uint32_t>(i));
    }
    EXPECT_EQ(occupied, MDA_CACHE_ENTRIES);
    int cached = 0;
    // The same 32 must come out when counting from the side of the entities, so no evicted one
    // still carries the flag.
    for (db_ptr h : all)
        cached += (Status(h) & MDA_INCACHE) ? 1 : 0;
    EXPECT_EQ(cached, MDA_CACHE_ENTRIES);
    // Reading all points brings back the 68 evicted ones from the file.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(PointX(all[i]), i);
}

TEST_F(MdaEntity, WriteLockTakesTheEntityOutOfTheCache)
{
    const db_ptr p = AddPoint(model_, 1.0);
    ASSERT_TRUE(Status(p) & MDA_INCACHE);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, p, &record), 0);
    // The entity counts as modified from the moment of the lock, whether or not the caller changes
    // anything.
    EXPECT_EQ(Status(p) & (MDA_INCACHE | MDA_MODIFIED | MDA_RWLOCK), MDA_MODIFIED | MDA_RWLOCK);
    static_cast<Point *>(record)->xyz[0] = 5.0;
    const int32_t writes = Writes();
    // A plain unlock is enough to write it, because the lock has already marked it.
    EXPECT_EQ(mda_Unlock(0, p), 0);
    EXPECT_EQ(Writes(), writes + 1);
    // Being outside the cache, the record is freed after the write, so the next lock reads it
    // again.
    EXPECT_EQ(Entry(p)->mem, nullptr);
    EXPECT_EQ(PointX(p), 5.0);
}

TEST_F(MdaEntity, DeletedNumberIsReused)
{
    const db_ptr a = AddPoint(model_, 1), b = AddPoint(model_, 2), c = AddPoint(model_, 3);
    (void)a;
    (void)c;
    ASSERT_EQ(mda_DeleteEntity(0, b), 0);
    EXPECT_TRUE(Status(b) & MDA_DELETED);
    // The deleted number becomes the head of the free list, and the next add takes it from there
    // instead of using a new number.
    EXPECT_EQ(mda_Models[model_].free_head, mda_PtrNumber(b));
    const db_ptr d = AddPoint(model_, 4);
    EXPECT_EQ(d, b);
    EXPECT_EQ(PointX(d), 4.0);
    // Zero means an empty free list; it cannot be confused with an entity, since numbering starts
    // at 1.
    EXPECT_EQ(mda_Models[model_].free_head, 0);
}

TEST_F(MdaEntity, UnlockThenDelete)
{
    const db_ptr p = AddPoint(model_, 1);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, p, &record), 0);
    // One call gives up the lock and deletes the entity, so no second call with the handle is
    // needed.
    EXPECT_EQ(mda_Unlock(MDA_UNLOCK_DELETE, p), 0);
    EXPECT_EQ(mda_IsValidPtr(p), 0);
    EXPECT_EQ(mda_Models[model_].live_count, 0);
}

TEST_F(MdaEntity, DeletingALockedEntityKeepsItsMemoryForTheHolder)
{
    const db_ptr p = AddPoint(model_, 6.0);
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, p, &record), 0);
    // The entity is gone at once for everyone else: the handle is invalid and the live count
    // drops, while the memory waits for the holder.
    ASSERT_EQ(mda_DeleteEntity(0, p), 0);
    EXPECT_EQ(mda_IsValidPtr(p), 0);
    EXPECT_EQ(mda_Models[model_].live_count, 0);
    void *again = nullptr;
    EXPECT_EQ(mda_Lock(0, p, &again), MDA_INVALID_PTR) << "no new lock on a deleted entity";
    // The holder still reads its record (AddressSanitizer would catch a freed one).
    EXPECT_EQ(static_cast<Point *>(record)->xyz[0], 6.0);
    // The number is not reused while the memory is held.
    const db_ptr q = AddPoint(model_, 7.0);
    // If p were reused now, the new entity would share a table entry with the record still held.
    EXPECT_NE(q, p);
    EXPECT_EQ(static_cast<Point *>(record)->xyz[0], 6.0);
    // The holder's unlock releases the memory and frees the number.
    EXPECT_EQ(mda_Unlock(0, p), 0);
    // The status is compared whole: lock flag, lock count and cache bits must all be cleared.
    EXPECT_EQ(Status(p), MDA_DELETED);
    EXPECT_EQ(AddPoint(model_, 8.0), p);
    EXPECT_EQ(PointX(p), 8.0);
}

TEST_F(MdaEntity, DeleteKeepingTheMemoryHandsItToTheCaller)
{
    void *record = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model_, kPointTF, &record), 0);
    static_cast<Point *>(record)->xyz[0] = 9.0;
    db_ptr p = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(MDA_ADD_KEEP_LOCKED, record, &p), 0);
    // The entity is still locked and was never written. Deleting it this way drops the lock along
    // with the entry, and the record passes to the caller.
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_KEEP_MEMORY, p), 0);
    EXPECT_EQ(mpm_LastCode(), 0) << "no paging-file block to free, and none freed";
    EXPECT_EQ(mda_IsValidPtr(p), 0);
    EXPECT_EQ(Status(p), MDA_DELETED);
    EXPECT_EQ(static_cast<Point *>(record)->xyz[0], 9.0);
    EXPECT_EQ(mda_FreeMem(0, record), 0) << "the caller frees it";
}

TEST_F(MdaEntity, ReservedNumberTakesANewRecord)
{
    const db_ptr p = AddPoint(model_, 1.0);
    const db_ptr live = AddPoint(model_, 2.0);
    // Reserving deletes the entity but sets its number aside for a later add that asks for it by
    // handle.
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_RESERVE, p), 0);
    EXPECT_EQ(Status(p), MDA_RESERVED);
    EXPECT_EQ(mda_IsValidPtr(p), 0);
    EXPECT_NE(AddPoint(model_, 3.0), p) << "a reserved number is not on the free list";

    void *record = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model_, kPointTF, &record), 0);
    static_cast<Point *>(record)->xyz[0] = 4.0;
    // h is input as well as output: with this flag it names the number to take, and it must come
    // back unchanged.
    db_ptr h = p;
    ASSERT_EQ(mda_AddEntity(MDA_USE_HANDLE, record, &h), 0);
    EXPECT_EQ(h, p);
    EXPECT_EQ(PointX(p), 4.0);

    ASSERT_EQ(mda_AllocEntityMem(0, model_, kPointTF, &record), 0);
    h = live;
    // A live number is refused and its entity stays as it was, as the read of 2.0 confirms.
    EXPECT_EQ(mda_AddEntity(MDA_USE_HANDLE, record, &h), MDA_PTR_ALREADY_CREATED);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_EQ(PointX(live), 2.0);
    h = mda_MakePtr(model_, 3000); // never handed out
    EXPECT_EQ(mda_AddEntity(MDA_USE_HANDLE, record, &h), MDA_PTR_ALREADY_CREATED);
    EXPECT_EQ(static_cast<Point *>(record)->header.self, mda_MakePtr(model_, 0)) << "the record is still the caller's";
    // After the two refusals the record still has number 0 and belongs to the test, which frees
    // it.
    mda_FreeMem(0, record);
}

TEST_F(MdaEntity, AddingAStoredRecordAgainIsRefused)
{
    void *record = nullptr;
    ASSERT_EQ(mda_AllocEntityMem(0, model_, kPointTF, &record), 0);
    db_ptr p = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(MDA_ADD_KEEP_LOCKED, record, &p), 0);
    db_ptr q = MDA_NULL_PTR;
    // The record already carries the handle from the first add. Storing it again would give two
    // entries the same memory, so q stays null and the live count 1.
    EXPECT_EQ(mda_AddEntity(0, record, &q), MDA_PTR_ALREADY_CREATED);
    EXPECT_EQ(q, MDA_NULL_PTR);
    EXPECT_EQ(mda_Models[model_].live_count, 1);
    mda_Unlock(0, p);
}

TEST_F(MdaEntity, ParentsBlockDeletion)
{
    mda_CloseModel(0, model_);
    // The last argument switches on the table of parent entries; the check on backptrs confirms
    // it.
    model_ = Open(0, 16, 4096, 1);
    ASSERT_NE(model_, 0);
    mda_Model *m = &mda_Models[model_];
    ASSERT_NE(m->backptrs, nullptr);
    const db_ptr child = AddPoint(model_, 1.0), parent = AddPoint(model_, 2.0);
    // The parent is entered in the table by hand, without storing a real reference, so the test
    // depends on nothing but the table.
    const mda_BackPtr recorded = {static_cast<intptr_t>(parent), 1};
    ASSERT_EQ(mda__PagedArrayPut(m->backptrs, mda_PtrNumber(child), &recorded), 0);
    // A copy of the entry from before, to show that the refused deletion changed neither the
    // status nor the place on disk.
    const mda_EntityEntry before = *Entry(child);

    EXPECT_EQ(mda_DeleteEntity(0, child), MDA_HAS_PARENTS);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    EXPECT_EQ(mda_IsValidPtr(child), 1);
    EXPECT_EQ(Entry(child)->status, before.status);
    EXPECT_EQ(Entry(child)->disk, before.disk);
    // The pointer refers to the table entry itself and not to a copy, so the check after the
    // forced deletion sees the emptied kind through it.
    const auto *entry = static_cast<mda_BackPtr *>(mda__PagedArrayPeek(m->backptrs, mda_PtrNumber(child)));
    EXPECT_EQ(entry->kind, 1);
    EXPECT_EQ(entry->value, static_cast<intptr_t>(parent));
    EXPECT_EQ(PointX(child), 1.0);

    EXPECT_EQ(mda_DeleteEntity(MDA_DELETE_WITH_PARENTS, child), 0);
    EXPECT_EQ(entry->kind, 0) << "its parent entry is emptied";
}

TEST_F(MdaEntity, ReusedNumberStartsWithoutParents)
{
    mda_CloseModel(0, model_);
    model_ = Open(0, 16, 4096, 1);
    mda_Model *m = &mda_Models[model_];
    const db_ptr child = AddPoint(model_, 1.0), parent = AddPoint(model_, 2.0);
    const mda_BackPtr recorded = {static_cast<intptr_t>(parent), 1};
    ASSERT_EQ(mda__PagedArrayPut(m->backptrs, mda_PtrNumber(child), &recorded), 0);
    // Deleted keeping its parent entry, the number goes to the free list.
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_WITH_PARENTS | MDA_DELETE_KEEP_PARENT_ENTRY, child), 0);
    const db_ptr fresh = AddPoint(model_, 3.0);
    ASSERT_EQ(fresh, child);
    // No parent flag is given, so this succeeds only if the reused number had its parent entry
    // emptied.
    EXPECT_EQ(mda_DeleteEntity(0, fresh), 0) << "the new entity does not inherit the old parents";
}

TEST_F(MdaEntity, MoveOntoAReservedNumber)
{
    const db_ptr old_entity = AddPoint(model_, 1.0);
    const db_ptr moving = AddPoint(model_, 2.0);
    // The number must be reserved before the move: a live or merely deleted target would not do.
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_RESERVE | MDA_DELETE_KEEP_PARENT_ENTRY | MDA_DELETE_WITH_PARENTS,
                               old_entity),
              0);
    ASSERT_EQ(mda_MoveEntity(0, moving, old_entity), 0);
    EXPECT_EQ(mda_IsValidPtr(old_entity), 1);
    EXPECT_EQ(mda_IsValidPtr(moving), 0);
    EXPECT_TRUE(Status(moving) & MDA_DELETED);
    // The number left behind is free for reuse, so it heads the free list.
    EXPECT_EQ(mda_Models[model_].free_head, mda_PtrNumber(moving));
    void *record = nullptr;
    ASSERT_EQ(mda_Lock(0, old_entity, &record), 0);
    const auto *point = static_cast<const Point *>(record);
    EXPECT_EQ(point->xyz[0], 2.0);
    EXPECT_EQ(point->header.self, old_entity);
    EXPECT_EQ(point->header.origin, old_entity) << "an origin equal to the old handle follows";
    mda_Unlock(0, old_entity);
    const mda_TypeLists *lists = mda_Models[model_].type_lists;
    // One point is left, and the list of its type must start at the new handle; a list still
    // naming the old one would lead to a deleted entry.
    EXPECT_EQ(lists->count[PointIndex()], 1);
    EXPECT_EQ(lists->first[PointIndex()], old_entity);
    EXPECT_EQ(mda_Models[model_].live_count, 1);
    // Cached, its cache entry follows it.
    if (Status(old_entity) & MDA_INCACHE) {
        // The slot must carry the new number and point at the status word of the new entry,
        // because the old entry now belongs to a deleted number.
        const mda_CacheEntry &slot = mda_Models[model_].cache[Status(old_entity) & MDA_CACHE_INDEX_MASK];
        EXPECT_EQ(slot.number, mda_PtrNumber(old_entity));
        EXPECT_EQ(slot.status, &Entry(old_entity)->status);
    }
    // Only a reserved number can be moved onto.
    const db_ptr other = AddPoint(model_, 3.0);
    // The target became a live entity through the first move, so moving onto it again is refused.
    EXPECT_EQ(mda_MoveEntity(0, other, old_entity), MDA_INVALID_PTR);
}

TEST_F(MdaEntity, OriginHandles)
{
    const db_ptr p = AddPoint(model_, 1.0);
    const db_ptr o = mda_MakePtr(model_, 55);
    db_ptr origin = MDA_NULL_PTR;
    EXPECT_EQ(mda_GetOrigPtr(0, p, &origin), 0);
    EXPECT_EQ(origin, p);
    EXPECT_EQ(mda_SetEntityOrigPtr(0, p, o), 0) << "origin still equal to self: set";
    EXPECT_EQ(mda_GetOrigPtr(0, p, &origin), 0);
    EXPECT_EQ(origin, o);
    // The call returns 0 even though it changes nothing, so a caller cannot tell from the status
    // whether the origin was set.
    EXPECT_EQ(mda_SetEntityOrigPtr(0, p, mda_MakePtr(model_, 66)), 0) << "origin already set: kept";
    EXPECT_EQ(mda_GetOrigPtr(0, p, &origin), 0);
    EXPECT_EQ(origin, o);
    EXPECT_EQ(mda_SetEntityOrigPtr(1, p, mda_MakePtr(model_, 66)), 0) << "flag 1: always";
    EXPECT_EQ(mda_GetOrigPtr(0, p, &origin), 0);
    EXPECT_EQ(origin, mda_MakePtr(model_, 66));
    EXPECT_EQ(mda_GetOrigPtr(0, MDA_NULL_PTR, &origin), MDA_INVALID_PTR);
    // On failure the output is cleared, so the origin read before does not remain in it.
    EXPECT_EQ(origin, MDA_NULL_PTR);
}

// Allocations after the first `allow` ones fail.
int heap_allow = 0;
void *FailingAlloc(std::size_t bytes)
{
    // The counter goes down with each call: with 2, two allocations succeed and later ones fail;
    // with 0, the first one already fails.
    if (heap_allow-- > 0)
        return std::malloc(bytes);
    return nullptr;
}

TEST_F(MdaEntity, FailedReadLeavesTheEntityOnDiskAndUnlocked)
{
    const db_ptr p = AddPoint(model_, 3.0);
    // Out of the cache and without memory, the entity has to be read by the next lock, and that
    // read needs an allocation.
    mda__DropCacheSlot(&mda_Models[model_], Entry(p));
    mda_FreeMem(0, Entry(p)->mem);
    Entry(p)->mem = nullptr;
    const uint32_t before = Status(p);
    heap_allow = 0;
    mda__HeapAlloc = FailingAlloc;
    void *record = reinterpret_cast<void *>(1);
    const int status = mda_Lock(0, p, &record);
    // The allocator is put back before the checks, because PointX below locks the entity again and
    // needs memory.
    mda__HeapAlloc = std::malloc;
    EXPECT_EQ(status, MDA_MALLOC_ERR);
    EXPECT_EQ(record, nullptr);
    // The failed lock must leave no lock count or cache flag behind, so the status is compared
    // whole.
    EXPECT_EQ(Status(p), before);
    EXPECT_EQ(Entry(p)->mem, nullptr);
    EXPECT_EQ(PointX(p), 3.0);
}

TEST_F(MdaEntity, ClosingFreesLockedEntitiesOutsideTheCache)
{
    // Taken for writing, an entity leaves the cache but keeps its memory; more locked
    // entities than cache entries leave some without one. Closing frees them all
    // (AddressSanitizer reports a leak otherwise).
    void *record = nullptr;
    const db_ptr p = AddPoint(model_, 1.0);
    // This one is outside the cache because it is held for writing, so a close that freed just the
    // cached records would miss it.
    ASSERT_EQ(mda_Lock(MDA_LOCK_WRITE, p, &record), 0);
    ASSERT_EQ(Status(p) & MDA_INCACHE, 0u);
    // 35 locked entities for 32 slots leave three with memory but no slot.
    for (int i = 0; i < MDA_CACHE_ENTRIES + 3; ++i) {
        db_ptr h = MDA_NULL_PTR;
        ASSERT_EQ(mda_NewEntity(0, model_, kPointTF, &record, &h), 0);
    }
    const db_ptr q = AddPoint(model_, 2.0);
    ASSERT_EQ(mda_Lock(0, q, &record), 0);
    // This memory belongs to a deleted entity that waits for an unlock that never comes, so the
    // close must look at deleted entries too.
    ASSERT_EQ(mda_DeleteEntity(0, q), 0); // deleted while locked, never unlocked
    EXPECT_EQ(mda_CloseModel(0, model_), 0);
    // Closing also removes the paging file, which leaves the folder empty.
    EXPECT_TRUE(folder_.Files().empty());
}

TEST_F(MdaEntity, MovingAnEntityThatHasParentsIsRefused)
{
    mda_CloseModel(0, model_);
    model_ = Open(0, 16, 4096, 1);
    mda_Model *m = &mda_Models[model_];
    const db_ptr reserved = AddPoint(model_, 1.0);
    const db_ptr moving = AddPoint(model_, 2.0), parent = AddPoint(model_, 3.0);
    ASSERT_EQ(mda_DeleteEntity(MDA_DELETE_RESERVE, reserved), 0);
    const mda_BackPtr recorded = {static_cast<intptr_t>(parent), 1};
    ASSERT_EQ(mda__PagedArrayPut(m->backptrs, mda_PtrNumber(moving), &recorded), 0);
    // Parents hold the old handle of the entity, and a move would leave them pointing at a deleted
    // number.
    EXPECT_EQ(mda_MoveEntity(0, moving, reserved), MDA_HAS_PARENTS);
    EXPECT_EQ(mda_IsValidPtr(moving), 1);
    // The refused move must not use up the reserved number.
    EXPECT_EQ(Status(reserved), MDA_RESERVED);
    EXPECT_EQ(PointX(moving), 2.0);
}

// ---- memory models ----

class MdaMemoryModel : public Library {};

TEST_F(MdaMemoryModel, EntitiesKeepTheirChainsInTheTable)
{
    const int model = Open(MDA_OPEN_MEMORY_MODEL);
    const db_ptr p = AddPoint(model, 1.0);
    // Without a cache, an unlocked entity has no working copy: mem is null, and the disk word
    // holds the address of the stored chain.
    EXPECT_EQ(Status(p) & MDA_INCACHE, 0u);
    EXPECT_EQ(Entry(p)->mem, nullptr);
    EXPECT_NE(Entry(p)->disk, 0) << "the chain is kept in the disk word";
    void *a = nullptr;
    ASSERT_EQ(mda_Lock(0, p, &a), 0);
    EXPECT_NE(a, reinterpret_cast<void *>(Entry(p)->disk)) << "a lock works on a copy";
    EXPECT_EQ(static_cast<Point *>(a)->header.self, p);
    static_cast<Point *>(a)->xyz[0] = 2.0;
    // Discarding frees the copy and leaves the stored chain alone, which is why 1.0 is read back.
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_INVALID, p), 0);
    EXPECT_EQ(PointX(p), 1.0) << "discarded";
    ASSERT_EQ(mda_Lock(0, p, &a), 0);
    static_cast<Point *>(a)->xyz[0] = 3.0;
    // With the modified flag the contents of the copy become the stored state, which the next lock
    // shows.
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, p), 0);
    EXPECT_EQ(PointX(p), 3.0);

    // Locked at close, never written, deleted: nothing leaks (AddressSanitizer).
    void *record = nullptr;
    db_ptr q = MDA_NULL_PTR;
    ASSERT_EQ(mda_NewEntity(0, model, kPointTF, &record, &q), 0);
    // The entity has never been stored, so the discard flag is overruled here as it is in a paged
    // model.
    ASSERT_EQ(mda_Unlock(MDA_UNLOCK_INVALID, q), 0);
    EXPECT_EQ(PointX(q), 0.0) << "the only copy is kept";
    // This lock is deliberately left open, so that the close meets a stored chain and a working
    // copy of the same entity.
    ASSERT_EQ(mda_Lock(0, p, &a), 0);
    const db_ptr r = AddPoint(model, 4.0);
    ASSERT_EQ(mda_DeleteEntity(0, r), 0);
    EXPECT_EQ(mda_CloseModel(0, model), 0);
}

} // namespace
