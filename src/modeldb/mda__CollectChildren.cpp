// mda__CollectChildren - the handles in the pointer fields of a record.
#include <cstring>
#include <new>

#include "ddf.h"
#include "mda_backptr_private.h"
#include "mpm.h"

namespace {
// Gathers the non-null handles in a record's pointer fields by passing mda_TraverseEntity a
// callback that appends to the caller's vector. The callback gets no context argument, so it finds
// its target through the file-level collect pointer, which is set only around the walk. Duplicates
// are kept.
struct Collect {
    std::vector<db_ptr> *children;
    bool out_of_memory;
};
Collect *collect = nullptr; // the collection in progress, for the callback

int collect_cb(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc * /*desc*/)
{
    if (type != DDF_T_PTR || count <= 0 || !address || !collect)
        return 0;
    const auto *elements = static_cast<const char *>(address);
    try {
        for (int32_t i = 0; i < count; ++i) {
            db_ptr child;
            std::memcpy(&child, elements + static_cast<size_t>(i) * sizeof(db_ptr), sizeof child);
            if (child != MDA_NULL_PTR)
                collect->children->push_back(child);
        }
    } catch (const std::bad_alloc &) {
        // The exception stops here instead of unwinding through the traversal; the flag makes
        // mda__CollectChildren return MDA_MALLOC_ERR's result.
        collect->out_of_memory = true;
        return MDA_WALK_STOP;
    }
    return 0;
}
} // namespace

int mda__CollectChildren(void *record, std::vector<db_ptr> &children)
{
    children.clear();
    Collect here{&children, false};
    Collect *outer = collect;
    // The previous target is restored after the walk, so collections can nest.
    collect = &here;
    const int walk = mda_TraverseEntity(0, record, collect_cb);
    collect = outer;
    if (here.out_of_memory)
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    return walk;
}
