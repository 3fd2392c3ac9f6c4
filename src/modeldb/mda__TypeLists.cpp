// mda__TypeLists - per-type doubly linked lists of a model's entities. Each entity number
// has a link record {next, previous} in a paged array; per type the first, cursor, last
// but one and last handles and the count.
#include <cstdlib>

#include "mda_private.h"
#include "mpm.h"

namespace {
// The page of the number is created on demand, so null means that this failed and not that the
// entity is unlisted. mda__TypeListAppend holds one returned pointer across a second call, so
// adding a page must not move existing elements.
mda_TypeLink *link_of(mda_TypeLists *lists, db_ptr handle)
{
    void *element = nullptr;
    if (mda__PagedArrayGet(lists->links, mda_PtrNumber(handle), &element))
        return nullptr;
    return static_cast<mda_TypeLink *>(element);
}
} // namespace

int mda__CreateTypeLists(int flags, int num_types, mda_TypeLists **lists)
{
    *lists = nullptr;
    if (num_types < 0)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    auto *l = static_cast<mda_TypeLists *>(std::calloc(1, sizeof(mda_TypeLists)));
    if (!l)
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    // With 0 types one element is still allocated, because calloc of nothing may return null and
    // would look like a failure below.
    const size_t n = num_types > 0 ? static_cast<size_t>(num_types) : 1;
    l->first = static_cast<db_ptr *>(std::calloc(n, sizeof(db_ptr)));
    l->cursor = static_cast<db_ptr *>(std::calloc(n, sizeof(db_ptr)));
    l->last_but_one = static_cast<db_ptr *>(std::calloc(n, sizeof(db_ptr)));
    l->last = static_cast<db_ptr *>(std::calloc(n, sizeof(db_ptr)));
    l->count = static_cast<int32_t *>(std::calloc(n, sizeof(int32_t)));
    l->num_types = num_types;
    l->flags = flags;
    // The record came zeroed from calloc, so mda__FreeTypeLists can take it half built: links is
    // still null and free ignores null arrays.
    if (!l->first || !l->cursor || !l->last_but_one || !l->last || !l->count) {
        mda__FreeTypeLists(l);
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    }
    if (const int status = mda__CreatePagedArray(MDA_PAGED_ZERO, sizeof(mda_TypeLink), &l->links)) {
        mda__FreeTypeLists(l);
        return status;
    }
    *lists = l;
    return 0;
}

// Adds p at the end. Appending A, B and C to an empty list gives the links A {B, 0}, B {C, A}, C
// {0, B}, with first and cursor A, last_but_one B and last C.
int mda__TypeListAppend(mda_TypeLists *lists, int t, db_ptr p)
{
    if (!lists || t < 0 || t >= lists->num_types || mda_PtrNumber(p) == 0)
        return mpm_IssueMessage(0, MDA_INVALID_ARG, MPM_ERROR);
    mda_TypeLink *link = link_of(lists, p);
    if (!link)
        return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
    // A member has a non-empty link, except the only member of a list, which is first.
    if (link->next != 0 || link->prev != 0 || lists->first[t] == p) {
        mpm_IssueMessage(MPM_PRINT_NOW, MDA_DUPLICATE_ENTLIST_ENTRY, MPM_ERROR, p, p);
        return MDA_DUPLICATE_ENTLIST_ENTRY;
    }
    const db_ptr old_last = lists->last[t];
    if (lists->count[t] == 0 || old_last == 0) {
        *link = {0, 0};
        lists->first[t] = p;
        lists->cursor[t] = p;
    } else {
        mda_TypeLink *last_link = link_of(lists, old_last);
        if (!last_link)
            return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
        *link = {0, old_last};
        *last_link = {p, lists->last_but_one[t]};
    }
    // The old last's link was rebuilt from last_but_one, so that may only be overwritten now.
    ++lists->count[t];
    lists->last_but_one[t] = old_last;
    lists->last[t] = p;
    return 0;
}

// Unlinks p without searching the list; a p that is not a member is no error. The lookup peeks, so
// asking about an unlisted number creates no page.
int mda__TypeListRemove(mda_TypeLists *lists, int t, db_ptr p)
{
    if (!lists || t < 0 || t >= lists->num_types || lists->count[t] == 0)
        return 0;
    auto *link = static_cast<mda_TypeLink *>(mda__PagedArrayPeek(lists->links, mda_PtrNumber(p)));
    // Not a member: its link is empty and it does not head the list.
    if (!link || (link->next == 0 && link->prev == 0 && lists->first[t] != p))
        return 0;
    const mda_TypeLink l = *link;
    // A cursor on p moves on to its successor, or to 0 when p was last.
    if (lists->cursor[t] == p)
        lists->cursor[t] = l.next;
    // Listed neighbours got their pages when they were appended, so link_of has none to create
    // here.
    if (l.prev != 0)
        link_of(lists, l.prev)->next = l.next;
    else
        lists->first[t] = l.next;
    if (l.next != 0) {
        link_of(lists, l.next)->prev = l.prev;
        // Removing B from A, B, C makes A the last but one; removing A from A, B leaves 0 there.
        if (lists->last_but_one[t] == p)
            lists->last_but_one[t] = l.prev;
    } else {
        lists->last[t] = l.prev;
        // Removing C from A, B, C makes B the last, and B's own prev, A, the last but one.
        lists->last_but_one[t] = l.prev != 0 ? link_of(lists, l.prev)->prev : 0;
    }
    *link = {0, 0};
    --lists->count[t];
    return 0;
}

int mda__FreeTypeLists(mda_TypeLists *lists)
{
    if (!lists)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    if (lists->links)
        mda__FreePagedArray(lists->links);
    std::free(lists->first);
    std::free(lists->cursor);
    std::free(lists->last_but_one);
    std::free(lists->last);
    std::free(lists->count);
    std::free(lists);
    return 0;
}
