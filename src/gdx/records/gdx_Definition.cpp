// gdx_Definition - the compiled-in data definition "gdx" and its constant tables, built
// at compile time from the record layouts of gdx_def_private.h.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "ddf.h"
#include "gdx_def_private.h"

namespace {

// Turns the raw record layouts into the tables of one constant DDF object. The counting functions
// run first because their results size the arrays in Built; build() then fills them type by type,
// and kGdx points into the finished arrays. Everything is evaluated by the compiler, so a throw
// that is reached stops the compilation instead of raising an exception at run time. The position
// of a type in gdx__RawTypes is its index in the per-type tables.
constexpr int kNumTypes = GDX_NUM_TYPES;

constexpr int count_layout_entries()
{
    int n = 0;
    for (const gdx__RawType &t : gdx__RawTypes)
        n += t.num_fields;
    return n;
}
constexpr int kNumLayout = count_layout_entries();
constexpr int kNumDescs = kNumLayout + kNumTypes; // every type closed by its endent

// The distinct field names in ascending byte order.
struct NameTable {
    // Sized for the case that no name repeats; only the first count entries are valid.
    std::array<const char *, kNumLayout> names{};
    int count = 0;
};
constexpr NameTable collect_names()
{
    NameTable t;
    for (const gdx__RawType &type : gdx__RawTypes)
        for (int i = 0; i < type.num_fields; ++i)
            if (type.fields[i].name != nullptr)
                t.names[t.count++] = type.fields[i].name;
    auto less = [](const char *a, const char *b) { return std::string_view(a) < std::string_view(b); };
    // Sorting brings equal names together, which std::unique needs in order to drop the repeats.
    std::sort(t.names.begin(), t.names.begin() + t.count, less);
    const auto end = std::unique(t.names.begin(), t.names.begin() + t.count, gdx__SameName);
    t.count = static_cast<int>(end - t.names.begin());
    return t;
}
constexpr NameTable kNameTable = collect_names();
constexpr int kNumNames = kNameTable.count;

constexpr int count_lets()
{
    int n = 0;
    for (const gdx__RawType &type : gdx__RawTypes)
        for (int i = 0; i < type.num_fields; ++i)
            n += type.fields[i].type == DDF_T_LET ? 2 : 0; // the instruction and its end
    return n;
}
constexpr int kNumLets = count_lets();

// These two target names stand for shared sets of types, so fields using them take no single
// target entry of their own.
constexpr bool is_set(const char *target)
{
    return gdx__SameName(target, "p_curves") || gdx__SameName(target, "p_surfs");
}

constexpr int count_targets()
{
    // Both sets are stored once, however many fields refer to them.
    int n = static_cast<int>(std::size(gdx_CurveTypes) + std::size(gdx_SurfTypes));
    for (const gdx__RawType &type : gdx__RawTypes)
        for (int i = 0; i < type.num_fields; ++i)
            if (type.fields[i].type == DDF_T_PTR && !is_set(type.fields[i].target))
                ++n;
    return n;
}
constexpr int kNumTargets = count_targets();

// The descriptors of all types lie in one array: those of type t begin at first[t] and number
// counts[t], the closing endent included.
struct Built {
    std::array<ddf_FieldDesc, kNumDescs> fields{};
    std::array<const char *, kNumNames> names{};
    std::array<ddf_LetInstr, kNumLets> lets{};
    std::array<TF, kNumTargets> targets{};
    std::array<int16_t, 2> set_counts{};
    std::array<int16_t, 2> set_indices{};
    std::array<TF, kNumTypes> typeforms{};
    std::array<uint16_t, kNumTypes> first{};
    std::array<uint16_t, kNumTypes> counts{};
    std::array<uint16_t, kNumTypes> sizes{};
    std::array<uint8_t, kNumTypes> info{};
};

constexpr int16_t name_index(const char *name)
{
    // The index is the position in the sorted table without repeats, so fields of different types
    // with the same name share it.
    for (int i = 0; i < kNumNames; ++i)
        if (gdx__SameName(kNameTable.names[i], name))
            return static_cast<int16_t>(i);
    throw "field name missing from the name table";
}

// The counting slot (from 1) of the count or let field of the type named count.
constexpr int16_t slot_of(const gdx__RawType &type, const char *count)
{
    if (const int slot = gdx__CountSlot(type, count))
        return static_cast<int16_t>(slot);
    throw "dimension names no count of its type";
}

constexpr ddf_DimTerm resolve(const gdx__RawType &type, const gdx__Term &t)
{
    if (t.count == nullptr)
        return {t.constant, 0, t.op};
    // A term based on a count stores the negated slot first and its constant second: slot 2 with
    // constant 1 gives -2, 1. Slots start at 1, so the negated number is never 0.
    return {static_cast<int16_t>(-slot_of(type, t.count)), t.constant, t.op};
}

constexpr int code_of(const char *type_name)
{
    if (const int code = gdx__TypeCodeOf(type_name); code >= 0)
        return code;
    throw "reference target names no entity type";
}

// Bytes between the end of layout entry i and the start of the field after it in the
// same record or element (its end for the last one), and for a close the element's
// tail padding.
constexpr int gap_after(const gdx__RawType &type, int i)
{
    const gdx__RawField *f = type.fields;
    if (f[i].kind == GDX__CLOSE) {
        int last = i - 1; // the element's last member
        if (f[last].kind == GDX__CLOSE)
            throw "nested struct arrays are not laid out";
        // Member offsets count from the start of the element. With an element size of 32 and a
        // last member at 16 of 8 bytes, the tail is 8.
        return static_cast<int>(f[i].elem_size) - static_cast<int>(f[last].offset + f[last].size);
    }
    // Record level unless inside an open..close run.
    int depth = 0;
    // Only entries before i are counted, so an open entry is itself still at record level.
    for (int k = 0; k < i; ++k)
        depth += f[k].kind == GDX__OPEN ? 1 : f[k].kind == GDX__CLOSE ? -1 : 0;
    const int end = static_cast<int>(f[i].offset + f[i].size);
    if (depth > 0) { // a member: its successor in the element, 0 for the last (the close holds the tail)
        if (f[i + 1].kind == GDX__CLOSE)
            return 0;
        if (f[i + 1].kind == GDX__OPEN)
            throw "nested struct arrays are not laid out";
        return static_cast<int>(f[i + 1].offset) - end;
    }
    int next = i + 1;
    // The entries up to the close describe the inside of the elements; the next field of the
    // record comes after them.
    if (f[i].kind == GDX__OPEN) { // behind its close
        while (f[next].kind != GDX__CLOSE)
            ++next;
        ++next;
    }
    // The last field gets the tail padding of the record, so the gaps add up to the full record
    // size.
    if (next >= type.num_fields)
        return static_cast<int>(type.size) - end;
    return static_cast<int>(f[next].offset) - end;
}

constexpr Built build()
{
    Built b;
    for (int i = 0; i < kNumNames; ++i)
        b.names[i] = kNameTable.names[i];

    // Targets: the single targets in field order, then the two sets.
    int nt = 0;
    // The order of this walk matters: the main loop below visits pointer fields in the same order
    // and numbers them with single, which must hit the same entries.
    for (const gdx__RawType &type : gdx__RawTypes)
        for (int i = 0; i < type.num_fields; ++i)
            if (type.fields[i].type == DDF_T_PTR && !is_set(type.fields[i].target))
                b.targets[nt++] = gdx_MakeTF(code_of(type.fields[i].target));
    b.set_indices[0] = static_cast<int16_t>(nt);
    b.set_counts[0] = static_cast<int16_t>(std::size(gdx_CurveTypes));
    for (int c : gdx_CurveTypes)
        b.targets[nt++] = gdx_MakeTF(c);
    b.set_indices[1] = static_cast<int16_t>(nt);
    b.set_counts[1] = static_cast<int16_t>(std::size(gdx_SurfTypes));
    for (int c : gdx_SurfTypes)
        b.targets[nt++] = gdx_MakeTF(c);

    int nd = 0, nl = 0, single = 0;
    for (int t = 0; t < kNumTypes; ++t) {
        const gdx__RawType &type = gdx__RawTypes[t];
        // The comparison is strict, so a duplicate code is refused as well.
        if (t > 0 && type.code <= gdx__RawTypes[t - 1].code)
            throw "type codes not ascending";
        if (type.size > UINT16_MAX)
            throw "record too large for the size table";
        // Descriptors hold only the gap behind each field, not an absolute offset, so the start of
        // the first field has to be fixed.
        if (type.fields[0].offset != sizeof(mda_EntityHeader))
            throw "first field not behind the entity header";
        b.typeforms[t] = gdx_MakeTF(type.code);
        b.first[t] = static_cast<uint16_t>(nd);
        b.counts[t] = static_cast<uint16_t>(type.num_fields + 1);
        b.sizes[t] = static_cast<uint16_t>(type.size);
        // Slots are numbered afresh in each type and must agree with the numbers that slot_of
        // returns.
        int16_t slot = 0;
        for (int i = 0; i < type.num_fields; ++i) {
            const gdx__RawField &f = type.fields[i];
            ddf_FieldDesc d{};
            d.name_index = f.name != nullptr ? name_index(f.name) : -1;
            d.desc_index = 0;
            d.let_index = -1;
            d.span = -1;
            d.type = f.type;
            d.field_number = static_cast<uint8_t>(i);
            d.flags = f.flags;
            const int gap = gap_after(type, i);
            // The gap is stored in one byte. A field ending at 24 before one that starts at 20
            // gives -4 and is refused.
            if (gap < 0 || gap > UINT8_MAX)
                throw "field overlaps the next one";
            d.offset = static_cast<uint8_t>(gap);
            if (f.kind != GDX__CLOSE) {
                d.ndims = f.ndims;
                for (int k = 0; k < f.ndims; ++k)
                    d.dims[k] = resolve(type, f.dims[k]);
            }
            switch (f.type) {
            case DDF_T_COUNT:
            case DDF_T_LET: {
                ++slot;
                // Fields whose dimensions or let program read this slot.
                int16_t refs = 0;
                // A field counts once however many of its terms use the slot: two arrays and one
                // let program reading it give 3. The first dimension of a count or let field is
                // left out.
                for (int k = 0; k < type.num_fields; ++k) {
                    const gdx__RawField &g = type.fields[k];
                    bool uses = g.let.count != nullptr && gdx__SameName(g.let.count, f.member);
                    for (int m = (g.type == DDF_T_COUNT || g.type == DDF_T_LET) ? 1 : 0; m < g.ndims; ++m)
                        uses = uses || (g.dims[m].count != nullptr && gdx__SameName(g.dims[m].count, f.member));
                    refs = static_cast<int16_t>(refs + (uses ? 1 : 0));
                }
                if (f.type == DDF_T_COUNT) {
                    d.key = refs;
                } else {
                    d.let_index = static_cast<int16_t>(nl);
                    // Each let takes two instructions, the operation and its end mark, so the
                    // second let of the definition starts at index 2. Source and destination are
                    // both negated slots.
                    b.lets[nl++] = {static_cast<int16_t>(-slot_of(type, f.let.count)), f.let.constant,
                                    static_cast<int8_t>(-slot), static_cast<uint8_t>(f.let.op)};
                    b.lets[nl++] = {0, 0, 0, static_cast<uint8_t>(DDF_OP_END)};
                }
                break;
            }
            case DDF_T_PTR:
                d.modifiers = DDF_REFTYPE;
                if (gdx__SameName(f.target, "p_curves")) {
                    d.target_count = b.set_counts[0];
                    d.first_target = b.set_indices[0];
                } else if (gdx__SameName(f.target, "p_surfs")) {
                    d.target_count = b.set_counts[1];
                    d.first_target = b.set_indices[1];
                } else {
                    d.target_count = 1;
                    // Set fields do not advance single, just as they were skipped when the single
                    // targets were stored.
                    d.first_target = static_cast<int16_t>(single++);
                }
                b.info[t] |= DDF_INFO_HAS_PTRS;
                break;
            case DDF_T_STRUCT: {
                d.key = static_cast<int16_t>(f.elem_size);
                int close = i + 1;
                while (type.fields[close].kind != GDX__CLOSE)
                    ++close;
                // The distance from the open entry to its close: an open at 3 with its close at 6
                // gives 3, two members lying between.
                d.span = static_cast<int16_t>(close - i);
                break;
            }
            default: break;
            }
            if ((f.flags & DDF_UNSIZED) != 0)
                b.info[t] |= DDF_INFO_HAS_UNSIZED;
            b.fields[nd++] = d;
        }
        // The closing descriptor has no name, and its field number is one past that of the last
        // field.
        ddf_FieldDesc end{};
        end.name_index = -1;
        end.let_index = -1;
        end.span = 0;
        end.key = -1;
        end.type = DDF_T_ENDENT;
        end.field_number = static_cast<uint8_t>(type.num_fields);
        b.fields[nd++] = end;
    }
    // The counting functions and this fill walk the types separately; the check catches any
    // disagreement, which would leave entries unfilled.
    if (nd != kNumDescs || nl != kNumLets || nt != kNumTargets)
        throw "tables not filled";
    return b;
}

constexpr Built kBuilt = build();

// These tie the computed sizes to the constants declared in the header, so a change of the layouts
// must be made in both places.
static_assert(kNumDescs == GDX__NUM_DESCRIPTORS);
static_assert(kNumNames == GDX__NUM_NAMES);
static_assert(kNumLets == GDX__NUM_LETS);
static_assert(kNumTargets == GDX__NUM_TARGETS);
// Ten single targets take entries 0 to 9, the eight curve types 10 to 17 and the twelve surface
// types 18 to 29.
static_assert(kBuilt.set_indices[0] == 10 && kBuilt.set_counts[0] == 8);
static_assert(kBuilt.set_indices[1] == 18 && kBuilt.set_counts[1] == 12);

// Names and titles come from the same GDX_TYPES list and so share its order, which has to match
// the order of the other per-type tables.
#define GDX__ENT_NAME(code, type, CODE, title) #type,
#define GDX__ENT_TITLE(code, type, CODE, title) title,
const char *const kEntNames[kNumTypes] = {GDX_TYPES(GDX__ENT_NAME)};
const char *const kEntTitles[kNumTypes] = {GDX_TYPES(GDX__ENT_TITLE)};
#undef GDX__ENT_NAME
#undef GDX__ENT_TITLE
constexpr uint32_t kEntUattrs[kNumTypes] = {};
const char *const kPtrNames[2] = {"p_curves", "p_surfs"};
const char *const kFldDescs[1] = {""};

// The initialisers go by position and must follow the member order of DDF. The pointers into
// kBuilt stay valid because both objects last for the whole program.
const DDF kGdx = {
    "gdx",
    3,
    0,
    0,
    nullptr,
    nullptr,
    2,
    kBuilt.targets.data(),
    kPtrNames,
    kBuilt.set_counts.data(),
    kBuilt.set_indices.data(),
    0,
    nullptr,
    kNumLets,
    kBuilt.lets.data(),
    kNumTypes,
    kBuilt.typeforms.data(),
    kNumNames,
    kBuilt.names.data(),
    1,
    kFldDescs,
    kBuilt.fields.data(),
    kBuilt.first.data(),
    kEntNames,
    kBuilt.counts.data(),
    kEntTitles,
    kEntUattrs,
    kBuilt.sizes.data(),
    kBuilt.info.data(),
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace

// Each call returns the same static object, which the caller must not free.
const DDF *gdx_Definition() { return &kGdx; }
