// mda_DbgPrintEntry - dump of an entity's table entry.
#include <cstdio>
#include <cstring>

#include "mda_dbg_private.h"

// Prints the entry without locking the entity, so the lock count shown is the one its holders
// left. Deleted and reserved entries are printed too; only a handle that has no entry is reported
// as invalid.
int mda_DbgPrintEntry(int /*flags*/, db_ptr handle)
{
    if (handle == MDA_NULL_PTR)
        return 0;
    mda_Model *m = nullptr;
    const mda_EntityEntry *entry = mda__HandleEntry(handle, &m);
    if (!entry)
        return mpm_IssueMessage(0, MDA_INVALID_PTR, MPM_ERROR);

    // In a memory model the disk field holds an address, elsewhere a place in the paging file with
    // -1 for none, so the kind of model is tested first.
    char disk[48];
    if (mda__IsMemoryModel(m))
        std::snprintf(disk, sizeof disk, "Memory:%#lx", static_cast<unsigned long>(entry->disk));
    else if (entry->disk == -1)
        std::snprintf(disk, sizeof disk, "Not written");
    else
        std::snprintf(disk, sizeof disk, "%#lx", static_cast<unsigned long>(entry->disk));

    char status[96] = "";
    if (entry->status & MDA_DELETED) {
        // DELETED hides the other bits, though an entity deleted under its holders also keeps
        // RWLOCK and a lock count.
        std::snprintf(status, sizeof status, "DELETED");
    } else {
        static constexpr struct {
            uint32_t bit;
            const char *text;
        } bits[] = {{MDA_INCACHE, "INCACHE  "}, {MDA_RWLOCK, "RWLOCK  "},   {MDA_MODIFIED, "MODIFIED  "},
                    {MDA_RESERVED, "RESERVED  "}, {MDA_INVALID, "INVALID  "}, {MDA_NEW, "NEW  "}};
        // With all six bits set the names take 51 characters, well within the buffer.
        for (const auto &b : bits)
            if (entry->status & b.bit)
                std::strncat(status, b.text, sizeof status - std::strlen(status) - 1);
    }
    std::fprintf(mda__DbgOut(),
                 "#%d:%ld\n   TF:          %d:%d\n   Mloc:        0x%p\n   Dloc:        %s\n   Status:      %s\n"
                 "   Cache Entry: %ld\n   Lock Count:  %ld\n\n",
                 mda_PtrModel(handle), static_cast<long>(mda_PtrNumber(handle)), mda_TFType(entry->tf),
                 mda_TFForm(entry->tf), entry->mem, disk, status,
                 static_cast<long>(entry->status & MDA_CACHE_INDEX_MASK), static_cast<long>(mda_LockCount(entry->status)));
    return 0;
}
