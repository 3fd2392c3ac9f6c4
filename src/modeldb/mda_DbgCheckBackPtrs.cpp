// mda_DbgCheckBackPtrs - compares the parents recorded in the back-reference tables
// with those that the entities' pointer fields give: every table is set aside, all are
// rebuilt, the two are compared entity by entity, and the recorded tables come back.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "mda_backptr_private.h"
#include "mda_dbg_private.h"
#include "olm.h"
#include "mpm.h"

namespace {

// The parents kept for number in a table, in recording order.
void parents_in(const mda_PagedArray *table, int32_t number, std::vector<db_ptr> &out)
{
    out.clear();
    if (!table)
        return;
    const auto *entry = static_cast<const mda_BackPtr *>(mda__PagedArrayPeek(table, number));
    if (!entry)
        return;
    if (entry->kind == 1) {
        out.push_back(static_cast<db_ptr>(entry->value));
    } else if (entry->kind == 2 && entry->value) {
        const auto *list = reinterpret_cast<const olm_List *>(entry->value);
        for (olm_Node *node = list->head; node; node = node->next)
            out.push_back(*static_cast<const db_ptr *>(olm_NodeData(node)));
    }
}

// The members of a that b lacks, counting repeated members (a parent that references a
// child twice is recorded twice), in a's order.
std::vector<db_ptr> missing_from(const std::vector<db_ptr> &a, std::vector<db_ptr> b)
{
    std::vector<db_ptr> out;
    for (const db_ptr p : a) {
        const auto it = std::find(b.begin(), b.end(), p);
        if (it == b.end())
            out.push_back(p);
        else
            b.erase(it);
    }
    return out;
}

struct Saved {
    mda_PagedArray *table = nullptr;
    char keep = 0;
};

} // namespace

namespace {

int check_backptrs(int flags, int model)
{
    const bool all = (flags & MDA_DBG_ALL_MODELS) != 0;
    if (!all && model == 0)
        return 0;
    if (!all && !mda__DbgOpenModel(model))
        return mda__DbgReport(MDA_INVALID_MODEL, MPM_ERROR);

    // The models checked: those that keep a table.
    bool checked[MDA_MAX_MODELS + 1] = {};
    bool any = false;
    for (int number = 1; number <= MDA_MAX_MODELS; ++number) {
        const mda_Model *m = mda__DbgOpenModel(number);
        checked[number] = m && m->backptrs && (all || number == model);
        any = any || checked[number];
    }
    FILE *out = mda__DbgOut();
    if (!any) {
        std::fputs("No backpointer information in model.\n", out);
        return 0;
    }

    // Every open model's table goes aside, so that the rebuild sees references between
    // models too; whatever happens, the recorded tables come back.
    Saved saved[MDA_MAX_MODELS + 1];
    for (int number = 1; number <= MDA_MAX_MODELS; ++number) {
        if (mda_Model *m = mda__DbgOpenModel(number)) {
            saved[number] = {m->backptrs, m->keep_backptrs};
            m->backptrs = nullptr;
        }
    }
    struct Restore {
        Saved *saved;
        ~Restore()
        {
            for (int number = 1; number <= MDA_MAX_MODELS; ++number) {
                if (mda_Model *m = mda__DbgOpenModel(number)) {
                    mda__FreeBackPtrs(0, number);
                    m->backptrs = saved[number].table;
                    m->keep_backptrs = saved[number].keep;
                }
            }
        }
    } restore{saved};

    if (const int status = mda_RebuildBackPtrs(MDA_ALL_MODELS, 0))
        return status;

    bool differs = false;
    std::vector<db_ptr> recorded, rebuilt;
    for (int number = 1; number <= MDA_MAX_MODELS; ++number) {
        if (!checked[number])
            continue;
        const mda_Model *m = mda__ModelRec(number);
        for (int32_t n = 1; n < m->next_number; ++n) {
            if (!mda__DbgIsLive(m, n))
                continue;
            parents_in(saved[number].table, n, recorded);
            parents_in(m->backptrs, n, rebuilt);
            const std::vector<db_ptr> not_added = missing_from(rebuilt, recorded);
            const std::vector<db_ptr> not_deleted = missing_from(recorded, rebuilt);
            if (not_added.empty() && not_deleted.empty())
                continue;
            differs = true;
            std::fprintf(out, "Inconsistencies in references to #%d:%ld:\n", number, static_cast<long>(n));
            for (const db_ptr p : not_added)
                std::fprintf(out, "   mda_Add/ModifyPtr was not called from parent #%d:%ld.\n", mda_PtrModel(p),
                             static_cast<long>(mda_PtrNumber(p)));
            for (const db_ptr p : not_deleted)
                std::fprintf(out, "   mda_Delete/ModifyPtr was not called from parent #%d:%ld.\n", mda_PtrModel(p),
                             static_cast<long>(mda_PtrNumber(p)));
        }
    }
    return differs ? MDA_BAD_BACKPTRS : 0;
}

} // namespace

int mda_DbgCheckBackPtrs(int flags, int model)
{
    // No exception leaves: a parent list that cannot grow ends the call with MALLOC_ERR.
    try {
        return check_backptrs(flags, model);
    } catch (...) {
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
}
