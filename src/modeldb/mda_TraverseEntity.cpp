// mda_TraverseEntity - walk an entity record's fields in definition order.
#include <cstdint>
#include <cstring>

#include "ddf_private.h"
#include "mda_private.h"
#include "mpm.h"

namespace {

constexpr int kMemberFlags = 1 | 2 | 4;

struct Walk {
    int flags;
    void *entity;
    mda_FieldCB callback;
    const DDF *ddf;
};

int refuse() { return mpm_IssueMessage(0, DDF_INVALID_ARG, MPM_ERROR); }

int call(const Walk &w, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    return w.callback != nullptr ? w.callback(w.entity, count, type, address, desc) : 0;
}

bool fits(const char *address, int64_t bytes, const char *end) { return bytes >= 0 && bytes <= end - address; }

int walk_list(const Walk &w, const ddf_FieldDesc *d, const ddf_FieldDesc *end, char *address, char *region_end,
              bool top);

// The member of a pointer-held field at field: members handled as the walk's flags ask,
// then checked against the count. Gives the count and the first element (null with 0).
int member_field(const Walk &w, const ddf_FieldDesc *d, char *field, int32_t elem, int32_t count, int32_t *n_out,
                 char **data_out)
{
    const bool variable = (d->flags & DDF_VARIABLE) != 0;
    const int32_t kind = variable ? MDA_ARRAY_BLOCK : MDA_PLAIN_BLOCK;
    void **var = reinterpret_cast<void **>(field);
    void *member = ddf__Load<void *>(field);
    *n_out = 0;
    *data_out = nullptr;

    if ((w.flags & kMemberFlags) != 0 && (d->flags & DDF_UNSIZED) == 0) {
        // A member that the field stops pointing to is freed, with flag 2 or without: left
        // in the chain, it would keep a link word naming a variable that no longer holds it.
        if (count < 1) {
            if (member != nullptr) {
                if (int rc = mda_FreeMemBlock(variable ? 2 : 0, w.entity, member))
                    return rc;
            }
            ddf__Store<void *>(field, nullptr);
            member = nullptr;
        } else {
            // Arrays of fstrings are rows of single bytes.
            const int32_t alloc_elem = d->type == DDF_T_FSTRING ? 1 : elem;
            int32_t extents[4] = {0, 0, 0, 0};
            int ndims = 0;
            if (variable && ddf__FieldDims(d, member, extents, &ndims))
                return refuse();
            const int64_t bytes = static_cast<int64_t>(count) * elem;
            if (!variable && bytes > INT32_MAX)
                return mpm_IssueMessage(0, MDA_MALLOC_ERR, MPM_ERROR);
            int rc = 0;
            if ((w.flags & 4) != 0 && member != nullptr) {
                rc = variable ? mda__ReallocArrayBlock(0, w.entity, member, alloc_elem, ndims, extents, var)
                              : mda_ReallocMem(0, w.entity, member, static_cast<int32_t>(bytes), var);
            } else {
                if (member != nullptr) {
                    if ((rc = mda_FreeMemBlock(variable ? 2 : 0, w.entity, member)) != 0)
                        return rc;
                    ddf__Store<void *>(field, nullptr);
                }
                rc = variable ? mda__AllocArrayBlock(0, w.entity, alloc_elem, ndims, extents, var)
                              : mda_AllocMem(0, w.entity, static_cast<int32_t>(bytes), var);
            }
            if (rc != 0)
                return rc;
            member = ddf__Load<void *>(field);
        }
    }
    if (member == nullptr || count == 0)
        return 0; // no elements: count 0 and no address
    int32_t have = 0;
    if (int rc = mda__ArraySize(kind, member, &have))
        return rc;
    if (static_cast<int64_t>(count) * elem > have)
        return refuse(); // the record claims more than its member holds
    *n_out = count;
    *data_out = variable ? mda__ArrayData(mda__ArrayHeaderOf(member)) : static_cast<char *>(member);
    return 0;
}

// One element of a union: its tag picks the arm (1 the first descriptor after the union
// descriptor, 0 none), walked behind the tag.
int walk_union_arm(const Walk &w, const ddf_FieldDesc *u, const ddf_FieldDesc *endstruct, char *element, int32_t size)
{
    const ddf_FieldDesc *arm = nullptr, *arm_end = nullptr;
    if (ddf__UnionArm(u, endstruct, ddf__Load<int16_t>(element), &arm, &arm_end))
        return refuse();
    if (arm == nullptr)
        return 0;
    char *at = element + ddf__UnionArmOffset(u);
    if (!fits(at, 0, element + size))
        return refuse();
    return walk_list(w, arm, arm_end, at, element + size, false);
}

// A struct or union field at address; its descriptors run from d to its endstruct.
int walk_struct(const Walk &w, const ddf_FieldDesc *d, const ddf_FieldDesc *end, char **address, char *region_end)
{
    if (d->span < 1 || d + d->span >= end || d[d->span].type != DDF_T_ENDSTRUCT || d->key <= 0)
        return refuse();
    const ddf_FieldDesc *endstruct = d + d->span;
    const bool is_union = (d->flags & DDF_UNION) != 0;
    const int open_type = is_union ? DDF_T_UNION : DDF_T_STRUCT;
    const int close_type = is_union ? DDF_T_ENDUNION : DDF_T_ENDSTRUCT;
    const int32_t size = d->key;
    const bool held = (d->flags & (DDF_PTRFIXED | DDF_VARIABLE)) != 0;
    char *field = *address;
    const int64_t stored = held ? static_cast<int64_t>(sizeof(void *)) : 0; // inline: n * size, below
    if (held && !fits(field, stored, region_end))
        return refuse();

    auto count_now = [&]() -> int32_t {
        if (held)
            ddf_CurFieldAddr = field;
        return (d->flags & DDF_ARRAY) != 0 ? ddf__FieldCount(d, field) : 1;
    };
    int32_t n = count_now();
    if (n < 0)
        return refuse();
    bool opened_empty = false;
    char *data = field;
    if (n == 0) {
        if (call(w, 0, open_type, nullptr, d) == MDA_WALK_STOP)
            return MDA_WALK_STOP;
        opened_empty = true;
        // The callback may have made the elements (an UNSIZED member through ddf_CurFieldAddr).
        if ((n = count_now()) < 0)
            return refuse();
    }
    if (held) {
        if (int rc = member_field(w, d, field, size, n, &n, &data))
            return rc;
    } else if (!fits(field, static_cast<int64_t>(n) * size, region_end)) {
        return refuse();
    }
    if (n == 0) {
        if (!opened_empty && call(w, 0, open_type, nullptr, d) == MDA_WALK_STOP)
            return MDA_WALK_STOP;
        if (call(w, 0, close_type, nullptr, endstruct) == MDA_WALK_STOP)
            return MDA_WALK_STOP;
    } else {
        for (int32_t i = 0; i < n; ++i) {
            char *element = data + static_cast<int64_t>(i) * size;
            if (!(i == 0 && opened_empty) && call(w, 1, open_type, element, d) == MDA_WALK_STOP)
                return MDA_WALK_STOP;
            const int rc = is_union ? walk_union_arm(w, d, endstruct, element, size)
                                    : walk_list(w, d + 1, endstruct, element, element + size, false);
            if (rc != 0)
                return rc;
            if (call(w, 0, close_type, nullptr, nullptr) == MDA_WALK_STOP)
                return MDA_WALK_STOP;
        }
    }
    *address = field + (held ? stored : static_cast<int64_t>(n) * size) + d->offset + endstruct->first_target;
    return 0;
}

// Walks the descriptors [d, end) over the storage from address; region_end bounds the
// storage (the record, or one struct element). At top level an endent (or derived) ends
// the walk; inside a struct the list ends at its endstruct.
int walk_list(const Walk &w, const ddf_FieldDesc *d, const ddf_FieldDesc *end, char *address, char *region_end,
              bool top)
{
    for (; d < end; ++d) {
        const int type = d->type;
        switch (type) {
        case DDF_T_SHORT:
        case DDF_T_INT:
        case DDF_T_LONG:
        case DDF_T_FLOAT:
        case DDF_T_DOUBLE:
        case DDF_T_CHAR:
        case DDF_T_FSTRING:
        case DDF_T_VSTRING:
        case DDF_T_PTR: {
            const int32_t elem = ddf__ElemSize(d);
            if (elem <= 0)
                return refuse();
            if ((d->flags & DDF_ARRAY) != 0 && (d->flags & (DDF_PTRFIXED | DDF_VARIABLE)) != 0) {
                if (!fits(address, sizeof(void *), region_end))
                    return refuse();
                ddf_CurFieldAddr = address;
                const int32_t count = ddf__FieldCount(d, address);
                if (count < 0)
                    return refuse();
                int32_t n = 0;
                char *data = nullptr;
                if (int rc = member_field(w, d, address, elem, count, &n, &data))
                    return rc;
                if (call(w, n, type, data, d) == MDA_WALK_STOP)
                    return MDA_WALK_STOP;
                address += sizeof(void *) + d->offset;
            } else {
                const int32_t n = (d->flags & DDF_ARRAY) != 0 || type == DDF_T_FSTRING ? ddf__FieldCount(d, address) : 1;
                if (n < 0 || !fits(address, static_cast<int64_t>(n) * elem, region_end))
                    return refuse();
                if (call(w, n, type, address, d) == MDA_WALK_STOP)
                    return MDA_WALK_STOP;
                address += static_cast<int64_t>(n) * elem + d->offset;
            }
            break;
        }
        case DDF_T_COUNT: {
            if (!fits(address, 4, region_end))
                return refuse();
            if (call(w, 1, type, address, d) == MDA_WALK_STOP)
                return MDA_WALK_STOP;
            // Read after the callback, which may have filled it.
            const int16_t a = d->ndims >= 1 ? d->dims[0].a : 0;
            if (a < 0) {
                if (-a >= DDF_MAX_SLOTS)
                    return refuse();
                ddf_CountSlots[-a] = ddf__Load<int32_t>(address);
            }
            address += 4 + d->offset;
            break;
        }
        case DDF_T_LET: {
            if (!fits(address, 4, region_end) || d->let_index < 0 || d->let_index >= w.ddf->num_opcodes)
                return refuse();
            const ddf_LetInstr *program = w.ddf->opcodes;
            if (ddf__RunLet(program + d->let_index, program + w.ddf->num_opcodes, address))
                return refuse();
            const int16_t a = d->ndims >= 1 ? d->dims[0].a : 0;
            if (a < 0 && -a < DDF_MAX_SLOTS)
                ddf_CountSlots[-a] = ddf__Load<int32_t>(address);
            address += 4 + d->offset;
            break;
        }
        case DDF_T_STRUCT: {
            if (int rc = walk_struct(w, d, end, &address, region_end))
                return rc;
            d += d->span; // its endstruct
            break;
        }
        case DDF_T_SUBENT: {
            if (d->span < 0 || !fits(address, d->span, region_end))
                return refuse();
            const int rc = call(w, 1, type, address, d);
            if (rc == MDA_WALK_STOP)
                return MDA_WALK_STOP;
            if (rc != MDA_WALK_SKIP) {
                const DDF *f = w.ddf;
                if (d->key < 0 || d->key >= f->num_subents)
                    return refuse();
                const int index = f->subent_tfis[d->key];
                if (index < 0 || index >= f->num_types)
                    return refuse();
                const ddf_FieldDesc *first = f->fld_data + f->fld_indices[index];
                if (int sub = walk_list(w, first, first + f->ent_fldcnts[index], address, address + d->span, true))
                    return sub;
            }
            address += d->offset + d->span;
            break;
        }
        case DDF_T_UNION:
        case DDF_T_ENDUNION:
        case DDF_T_METHOD:
            break; // no storage, no callback
        case DDF_T_DERIVED:
        case DDF_T_ENDENT:
            if (!top)
                return refuse();
            if (call(w, 0, DDF_T_ENDENT, nullptr, nullptr) == MDA_WALK_STOP)
                return MDA_WALK_STOP;
            return 0;
        default: // none, a stray endstruct, an unknown code
            return refuse();
        }
    }
    return top ? refuse() : 0; // a type without its endent
}

// The walk's process-wide state, saved for the walk and restored on every way out.
struct SavedState {
    const DDF *ddf = ddf_CurDDF;
    void *field = ddf_CurFieldAddr;
    int32_t slots[DDF_MAX_SLOTS];
    SavedState() { std::memcpy(slots, ddf_CountSlots, sizeof slots); }
    ~SavedState()
    {
        std::memcpy(ddf_CountSlots, slots, sizeof slots);
        ddf_CurFieldAddr = field;
        ddf_SetCurDDF(ddf);
    }
    SavedState(const SavedState &) = delete;
    SavedState &operator=(const SavedState &) = delete;
};

} // namespace

// The walk itself, over the descriptors [first, end) at field; region_end bounds the
// record's storage.
int ddf__WalkFields(int flags, void *entity, void *field, const ddf_FieldDesc *first, const ddf_FieldDesc *end,
                    char *region_end, mda_FieldCB callback)
{
    const Walk w{flags, entity, callback, ddf_CurDDF};
    return walk_list(w, first, end, static_cast<char *>(field), region_end, true);
}

int mda_TraverseEntity(int flags, void *entity, mda_FieldCB callback)
{
    if (entity == nullptr)
        return mpm_IssueMessage(0, MDA_NULL_MEMPTR, MPM_ERROR);
    const auto *header = static_cast<const mda_EntityHeader *>(entity);
    // The definition of the record's model; a record outside any open model is walked
    // with the current definition.
    const mda_Model *model = mda__ModelRec(mda_PtrModel(header->self));
    const DDF *ddf = model != nullptr && model->ddf != nullptr ? model->ddf : ddf_CurDDF;
    if (ddf == nullptr)
        return mpm_IssueMessage(0, MDA_NO_DDF, MPM_ERROR);

    SavedState saved;
    ddf_SetCurDDF(ddf);
    std::memset(ddf_CountSlots, 0, sizeof ddf_CountSlots);
    ddf_CurFieldAddr = nullptr;

    const int index = mda__RecordTypeIndex(ddf, header);
    if (index < 0)
        return MDA_UNKNOWN_TYPE;
    const ddf_FieldDesc *first = ddf->fld_data + ddf->fld_indices[index];
    char *record = static_cast<char *>(entity);
    return ddf__WalkFields(flags, entity, record + sizeof(mda_EntityHeader), first, first + ddf->ent_fldcnts[index],
                           record + ddf->ent_sizes[index], callback);
}
