// gdx__CheckDefinition - compare a data definition with the "gdx" entity records.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "ddf.h"
#include "gdx_def_private.h"
#include "mda.h"
#include "mpm.h"

namespace {

// Arrays held through a pointer take this many bytes in the record whatever their length, so the
// position sums use it for them.
constexpr int32_t kPointerSize = static_cast<int32_t>(sizeof(void *));

// Joins type, field and reason into one bounded string, leaving out the dot when field is null, as
// in "gdx__CheckDefinition (gdx: name count)". The checks return its result directly, so the first
// disagreement ends the run.
int fail(const char *type, const char *field, const char *what)
{
    char where[200];
    std::snprintf(where, sizeof where, "gdx__CheckDefinition (%s%s%s: %s)", type, field != nullptr ? "." : "",
                  field != nullptr ? field : "", what);
    return mpm_IssueMessage(0, MDA_INTERNAL_ERR, MPM_FATAL, where);
}

bool term_is(const ddf_DimTerm &d, int a, int b, int op) { return d.a == a && d.b == b && d.op == op; }

// Compares a descriptor's dimension with the layout's term by turning the count's name into its
// slot. Constants are stored as they are, and counts as the negated slot. A constant 3 must appear
// as a = 3, b = 0; the type's second count plus 1 must appear as a = -2, b = 1 with the adding
// operation. A name that matches no count gives slot 0 and fails.
bool term_matches(const gdx__RawType &type, const ddf_DimTerm &d, const gdx__Term &t)
{
    if (t.count == nullptr)
        return term_is(d, t.constant, 0, t.op);
    const int slot = gdx__CountSlot(type, t.count);
    return slot > 0 && term_is(d, -slot, t.constant, t.op);
}

// Reference fields with a single target type, in field order; their targets lead the
// target table.
int count_single_targets()
{
    // The result is also the index where p_curves starts in the target table, so this test has to
    // pick out the same fields as the single-target branch of check_field.
    int n = 0;
    for (const gdx__RawType &type : gdx__RawTypes)
        for (int i = 0; i < type.num_fields; ++i)
            if (type.fields[i].type == DDF_T_PTR && !gdx__SameName(type.fields[i].target, "p_curves") &&
                !gdx__SameName(type.fields[i].target, "p_surfs"))
                ++n;
    return n;
}

// Holds one pass over a definition. The pointer is only borrowed, and singles carries over from
// one type to the next, so an object serves for one run with the types taken in order.
struct Checker {
    const DDF *ddf;
    mutable int singles = 0; // single-target reference fields met so far

    // The bytes a field takes in its record or element, as the field walk lays it out;
    // -1 when the descriptor does not describe a size.
    int32_t stored_size(const ddf_FieldDesc &d) const
    {
        if ((d.flags & (DDF_PTRFIXED | DDF_VARIABLE)) != 0)
            return kPointerSize;
        // The range test comes before the lookup because the type is used as an index into
        // ddf_FieldTypes. A struct reaching this point is not held through a pointer and has no
        // size of its own here.
        if (d.type >= DDF_NUM_FIELD_TYPES || d.type == DDF_T_STRUCT)
            return -1;
        const int32_t elem = ddf_FieldTypes[d.type].size;
        if ((d.flags & DDF_FIXED) != 0) {
            // An array stored in place needs one constant dimension, since a negative term stands
            // for a count slot whose value is unknown here. Three doubles give 3 * 8 = 24 bytes.
            if (d.ndims != 1 || d.dims[0].op != DDF_OP_VALUE || d.dims[0].a < 0)
                return -1;
            return d.dims[0].a * elem;
        }
        return elem;
    }

    int check_header() const
    {
        if (ddf == nullptr)
            return fail("gdx", nullptr, "no definition");
        // The terminator is looked for within the array first, so the name comparison cannot read
        // past its end.
        if (std::memchr(ddf->name, '\0', sizeof ddf->name) == nullptr || !gdx__SameName(ddf->name, "gdx"))
            return fail("gdx", nullptr, "name");
        if (ddf->version != 3 || ddf->release != 0)
            return fail("gdx", nullptr, "version");
        // The later checks index these tables without testing them again, so a null one has to be
        // caught here.
        if (ddf->typeforms == nullptr || ddf->fld_names == nullptr || ddf->fld_descs == nullptr ||
            ddf->fld_data == nullptr || ddf->fld_indices == nullptr || ddf->ent_names == nullptr ||
            ddf->ent_fldcnts == nullptr || ddf->ent_descs == nullptr || ddf->ent_uattrs == nullptr ||
            ddf->ent_sizes == nullptr || ddf->ent_info == nullptr || ddf->ptr_data == nullptr ||
            ddf->ptr_names == nullptr || ddf->ptr_counts == nullptr || ddf->ptr_indices == nullptr ||
            ddf->opcodes == nullptr)
            return fail("gdx", nullptr, "missing table");
        // Equality matters because run loops to GDX_NUM_TYPES and indexes the per-type tables with
        // that counter.
        if (ddf->num_types != GDX_NUM_TYPES)
            return fail("gdx", nullptr, "type count");
        if (ddf->num_fld_descs < 1 || ddf->num_opcodes < 1)
            return fail("gdx", nullptr, "table count");
        return 0;
    }

    // Field names: the distinct names of the records, in ascending byte order.
    int check_names() const
    {
        std::vector<std::string_view> names;
        for (const gdx__RawType &type : gdx__RawTypes)
            for (int i = 0; i < type.num_fields; ++i)
                if (type.fields[i].name != nullptr)
                    names.emplace_back(type.fields[i].name);
        // Sorting brings equal names together, which std::unique needs because it drops adjacent
        // repeats only.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        // Only the count is compared here. Strict ascending order below rules out repeats, and
        // check_type finds every field's name in the table; together these show that the table
        // holds exactly the records' names.
        if (ddf->num_fld_names != static_cast<int32_t>(names.size()))
            return fail("gdx", nullptr, "name count");
        for (int32_t i = 0; i < ddf->num_fld_names; ++i) {
            const char *name = ddf->fld_names[i];
            if (name == nullptr || (i > 0 && std::strcmp(ddf->fld_names[i - 1], name) >= 0))
                return fail("gdx", name, "name order");
        }
        return 0;
    }

    // The pointer-target sets p_curves and p_surfs.
    int check_sets() const
    {
        if (ddf->num_ptr_sets != 2)
            return fail("gdx", nullptr, "pointer-set count");
        const char *set_names[2] = {"p_curves", "p_surfs"};
        const int *codes[2] = {gdx_CurveTypes, gdx_SurfTypes};
        const int sizes[2] = {static_cast<int>(std::size(gdx_CurveTypes)), static_cast<int>(std::size(gdx_SurfTypes))};
        // The target table is laid out as single targets, then curves, then surfaces. With 12
        // single targets and 8 curve types, the sets start at 12 and 20.
        const int starts[2] = {count_single_targets(), count_single_targets() + sizes[0]};
        for (int s = 0; s < 2; ++s) {
            if (!gdx__SameName(ddf->ptr_names[s], set_names[s]) || ddf->ptr_counts[s] != sizes[s] ||
                ddf->ptr_indices[s] != starts[s])
                return fail("gdx", set_names[s], "pointer set");
            for (int k = 0; k < sizes[s]; ++k)
                if (ddf->ptr_data[ddf->ptr_indices[s] + k] != gdx_MakeTF(codes[s][k]))
                    return fail("gdx", set_names[s], "pointer set member");
        }
        return 0;
    }

    // One field (not a struct opening or closing) against its layout entry.
    int check_field(const gdx__RawType &type, const gdx__RawField &f, const ddf_FieldDesc &d) const
    {
        const char *t = type.name;
        if (d.modifiers != (f.type == DDF_T_PTR ? DDF_REFTYPE : 0u))
            return fail(t, f.name, "modifiers");
        // Equal counts are required before the loop, which reads both dimension lists up to the
        // layout's count.
        if (d.ndims != f.ndims)
            return fail(t, f.name, "dimensions");
        for (int k = 0; k < f.ndims; ++k)
            if (!term_matches(type, d.dims[k], f.dims[k]))
                return fail(t, f.name, "dimension term");
        // Every default is zero (a count's key is its number of referencing fields).
        if (f.type != DDF_T_COUNT && d.key != 0)
            return fail(t, f.name, "default key");
        if (f.type == DDF_T_LET) {
            // A let program takes two instructions, the operation and its end mark, so the index
            // after let_index must also lie inside the opcode table.
            if (d.let_index < 0 || d.let_index + 1 >= ddf->num_opcodes)
                return fail(t, f.name, "let program");
            const ddf_LetInstr &in = ddf->opcodes[d.let_index];
            const int operand = gdx__CountSlot(type, f.let.count);
            const int own = gdx__CountSlot(type, f.member);
            // Operand and destination are negated slots, as in dimension terms. A let in slot 3
            // computed as slot 1 plus 1 needs a = -1, b = 1 and dest = -3.
            if (operand == 0 || in.a != -operand || in.b != f.let.constant || in.dest != -own || in.op != f.let.op ||
                ddf->opcodes[d.let_index + 1].op != DDF_OP_END)
                return fail(t, f.name, "let program");
        } else if (d.let_index != -1) {
            return fail(t, f.name, "let index");
        }
        if (f.type == DDF_T_PTR) {
            const char *target = f.target;
            if (gdx__SameName(target, "p_curves") || gdx__SameName(target, "p_surfs")) {
                const int s = gdx__SameName(target, "p_curves") ? 0 : 1;
                if (d.target_count != ddf->ptr_counts[s] || d.first_target != ddf->ptr_indices[s])
                    return fail(t, f.name, "reference target");
            } else {
                // The single targets lead the table, one entry per field, in field order.
                const int code = gdx__TypeCodeOf(target);
                // The counter advances once per single-target field, so two fields with the same
                // target still need an entry each. Matching first_target against it also settles
                // the index before ptr_data is read.
                if (d.target_count != 1 || d.first_target != singles++ || code < 0 ||
                    ddf->ptr_data[d.first_target] != gdx_MakeTF(code))
                    return fail(t, f.name, "reference target");
            }
        }
        return 0;
    }

    // Walks the type's descriptors beside its layout entries, summing sizes and gaps to rebuild
    // each offset. The parameter first is the index where this type's descriptors must begin.
    int check_type(int t, int32_t first) const
    {
        const gdx__RawType &type = gdx__RawTypes[t];
        const char *tn = type.name;
        if (ddf->typeforms[t] != gdx_MakeTF(type.code) || (t > 0 && ddf->typeforms[t] <= ddf->typeforms[t - 1]))
            return fail(tn, nullptr, "type form");
        if (!gdx__SameName(ddf->ent_names[t], type.name) || !gdx__SameName(ddf->ent_descs[t], type.title))
            return fail(tn, nullptr, "name or title");
        if (ddf->ent_uattrs[t] != 0)
            return fail(tn, nullptr, "user attributes");
        if (ddf->ent_sizes[t] != type.size)
            return fail(tn, nullptr, "record size");
        // The extra descriptor is the closing endent, which has no layout entry.
        if (ddf->fld_indices[t] != first || ddf->ent_fldcnts[t] != type.num_fields + 1)
            return fail(tn, nullptr, "descriptor range");

        const ddf_FieldDesc *descs = ddf->fld_data + first;
        uint8_t info = 0;
        // Fields start after the entity header. A descriptor's offset is the gap that follows its
        // field, not its position: a char at 16 followed by a double at 24 needs a gap of 7, as 16
        // + 1 + 7 = 24.
        int32_t pos = static_cast<int32_t>(sizeof(mda_EntityHeader)); // in the record
        int32_t epos = 0;                                             // in the element
        int open = -1;                                                // the struct being walked
        for (int i = 0; i < type.num_fields; ++i) {
            const gdx__RawField &f = type.fields[i];
            const ddf_FieldDesc &d = descs[i];
            const char *fname = f.name != nullptr ? f.name : "endstruct";
            if (d.type != f.type || d.field_number != i || d.flags != f.flags)
                return fail(tn, fname, "type, number or flags");
            if (f.name != nullptr ? d.name_index < 0 || d.name_index >= ddf->num_fld_names ||
                                        !gdx__SameName(ddf->fld_names[d.name_index], f.name)
                                  : d.name_index != -1)
                return fail(tn, fname, "name");
            // The description is only checked to be in range; its text is not compared.
            if (d.desc_index < 0 || d.desc_index >= ddf->num_fld_descs)
                return fail(tn, fname, "description");
            if (f.type == DDF_T_PTR)
                info |= DDF_INFO_HAS_PTRS;
            if ((f.flags & DDF_UNSIZED) != 0)
                info |= DDF_INFO_HAS_UNSIZED;

            if (f.kind == GDX__CLOSE) {
                if (open < 0 || d.ndims != 0 || d.first_target != 0 || epos + d.offset != descs[open].key)
                    return fail(tn, type.fields[open].name, "element size");
                // The record position stood still while the members were walked. The record itself
                // holds just a pointer for the whole array, followed by the opening's gap.
                pos += kPointerSize + descs[open].offset;
                open = -1;
                continue;
            }
            // Members advance the element position and other fields the record position; the
            // reference lets the code below serve both.
            int32_t &at = open >= 0 ? epos : pos;
            if (at != static_cast<int32_t>(f.offset))
                return fail(tn, fname, "offset");
            if (f.kind == GDX__OPEN) {
                int close = i + 1;
                while (close < type.num_fields && type.fields[close].kind != GDX__CLOSE)
                    ++close;
                // The span is the distance from the opening to its closing: an opening at 3 with
                // two members closes at 6 and needs span 3. The key holds the element size, which
                // the closing uses to verify the members' total.
                if (open >= 0 || d.key != static_cast<int32_t>(f.elem_size) || d.span != close - i ||
                    (d.flags & (DDF_PTRFIXED | DDF_VARIABLE)) == 0)
                    return fail(tn, fname, "struct");
                if (d.ndims != f.ndims || d.modifiers != 0 || d.let_index != -1)
                    return fail(tn, fname, "dimensions");
                for (int k = 0; k < f.ndims; ++k)
                    if (!term_matches(type, d.dims[k], f.dims[k]))
                        return fail(tn, fname, "dimension term");
                open = i;
                epos = 0;
                continue;
            }
            if (d.span != -1)
                return fail(tn, fname, "span");
            if (int rc = check_field(type, f, d))
                return rc;
            const int32_t stored = stored_size(d);
            if (stored != static_cast<int32_t>(f.size))
                return fail(tn, fname, "size");
            // Inside an element the last member's tail belongs to the closing.
            at += stored + d.offset;
        }
        const ddf_FieldDesc &end = descs[type.num_fields];
        if (end.type != DDF_T_ENDENT || end.name_index != -1 || end.field_number != type.num_fields ||
            end.span != 0 || end.key != -1 || end.ndims != 0)
            return fail(tn, nullptr, "endent");
        // The last field's gap must cover the record's trailing padding, so the sum ends exactly
        // at sizeof the record.
        if (open >= 0 || pos != static_cast<int32_t>(type.size))
            return fail(tn, nullptr, "record size");
        // The expected bits were gathered from the layout entries, struct members included, so a
        // reference inside an element also marks the type.
        if (ddf->ent_info[t] != info)
            return fail(tn, nullptr, "info byte");
        return 0;
    }

    // The order matters: the header check clears the tables for reading, and the set check
    // confirms the counts and starts that check_field then relies on.
    int run() const
    {
        if (int rc = check_header())
            return rc;
        if (int rc = check_names())
            return rc;
        if (int rc = check_sets())
            return rc;
        int32_t first = 0;
        for (int t = 0; t < GDX_NUM_TYPES; ++t) {
            if (int rc = check_type(t, first))
                return rc;
            // Each type takes its layout entries plus one endent, so types with 5 and 3 entries
            // put the following starts at 6 and 10.
            first += gdx__RawTypes[t].num_fields + 1;
        }
        return 0;
    }
};

} // namespace

// A fresh Checker for each call starts the single-target counter at zero, so repeated calls do not
// affect each other.
int gdx__CheckDefinition(const DDF *ddf) { return Checker{ddf}.run(); }
