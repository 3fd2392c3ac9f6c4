// Tests of the saved-model text on the "gdx" definition: a model holding every GDX record
// type, three times over, with random counts, random bit patterns in every number,
// random references of the types each field may hold, members left out and placement
// matrices present or not, is written and read back into another model; every record
// comes back with the same values bit for bit, the same numbers, reserved gaps where
// entities were deleted, and the same parent lists.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ddf.h"
#include "gdx_records.h"
#include "mda_savedmodel_support.h"

namespace {

using savedmodel::Flatten;
using savedmodel::NewestText;
using savedmodel::NumberState;
using savedmodel::ParentNumbers;

// Source of the random contents. The ddf must be set before the first reference is drawn, and made
// must hold only finished entities, since Ref picks its targets from it.
struct Filler {
    // The fixed seed makes a failure repeatable. All values come from this one sequence, so an
    // added or removed draw changes everything drawn after it.
    std::mt19937_64 rng{20261218};
    const DDF *ddf = nullptr;
    std::vector<std::pair<db_ptr, TF>> made;

    uint64_t Bits() { return rng(); }
    // Gives 0 to n - 1; n must be above 0, as the remainder by zero is undefined.
    int Below(int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); }
    // Half of the draws take one of the four special cases, the other half any finite bit pattern.
    double Real()
    {
        switch (Below(8)) {
        case 0: return 0.0;
        // Equal to 0.0 under ==, so a lost sign shows only when the bits are compared.
        case 1: return -0.0;
        // Eighths are exact in binary and short in decimal, for example 125 / 8 = 15.625.
        case 2: return static_cast<double>(Below(1000)) / 8;
        // The shift leaves 52 bits, the width of a double's fraction. The largest result, (2^52 -
        // 1) * 2^-1074, stays just below 2^-1022, the smallest normal number.
        case 3: return std::ldexp(static_cast<double>(Bits() >> 12), -1074); // subnormal or tiny
        default:
            // Draws again on an infinity or a NaN. Only one exponent pattern of 2048 gives these,
            // so the loop ends almost at once.
            for (;;) {
                const uint64_t b = Bits();
                double d;
                std::memcpy(&d, &b, sizeof d);
                if (std::isfinite(d))
                    return d;
            }
        }
    }
    // A handle of a made entity that the field may hold, or null.
    db_ptr Ref(const ddf_FieldDesc *desc)
    {
        // Only entities made earlier can be found, so no record references itself and the
        // references form no cycle.
        std::vector<db_ptr> fits;
        for (const auto &[h, tf] : made)
            for (int i = 0; i < desc->target_count; ++i)
                if (ddf->ptr_data[desc->first_target + i] == tf)
                    fits.push_back(h);
        // An empty list must return here, as Below could not take a size of 0. Otherwise one
        // reference in four is null.
        if (fits.empty() || Below(4) == 0)
            return MDA_NULL_PTR;
        return fits[static_cast<size_t>(Below(static_cast<int>(fits.size())))];
    }
    void Element(int type, char *at, const ddf_FieldDesc *desc)
    {
        switch (type) {
        case DDF_T_DOUBLE: {
            const double d = Real();
            std::memcpy(at, &d, sizeof d);
            break;
        }
        case DDF_T_CHAR: *at = static_cast<char>(Bits()); break;
        // Both types are written as four bytes, whatever the size of the platform's long.
        case DDF_T_INT:
        case DDF_T_LONG: {
            const int32_t v = static_cast<int32_t>(Bits());
            std::memcpy(at, &v, sizeof v);
            break;
        }
        case DDF_T_PTR: {
            const db_ptr h = Ref(desc);
            std::memcpy(at, &h, sizeof h);
            break;
        }
        // FillCB lets the whole range from DDF_T_SHORT to DDF_T_PTR through; a type without a case
        // here fails the test instead of staying unfilled unnoticed.
        default: ADD_FAILURE() << "type " << type << " is not in gdx";
        }
    }
};
// The traversal callback has no parameter for a context, so it reaches the Filler of the running
// test through this pointer, which must be set before the traversal.
Filler *filler = nullptr;

// Works on one field per call: a count gets a small number, an unsized member gets a block or
// none, and other members are filled element by element and sometimes taken away again.
int FillCB(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    Filler &f = *filler;
    if (type == DDF_T_COUNT) {
        // Counts run from 0 to 3, so empty members occur as well.
        const int32_t n = f.Below(4);
        std::memcpy(address, &n, sizeof n);
        return 0;
    }
    if (type < DDF_T_SHORT || type > DDF_T_PTR)
        return 0;
    // True where the field holds only a pointer and the elements lie in a block of their own; only
    // such a member can be taken away below.
    const bool held = (desc->flags & (DDF_PTRFIXED | DDF_VARIABLE)) != 0;
    if (desc->flags & DDF_UNSIZED) {
        // A placement matrix, or none.
        if (f.Below(2) == 0) {
            // The field itself holds the new block, so that the chain names it.
            auto **field = static_cast<double **>(ddf_CurFieldAddr);
            EXPECT_EQ(mda_AllocMem(0, entity, 12 * sizeof(double), field), 0);
            // The EXPECT above does not stop the function, so the loop tests the pointer itself.
            for (int i = 0; *field && i < 12; ++i)
                (*field)[i] = f.Real();
        }
        return 0;
    }
    // The step between elements comes from the type table and has to agree with the number of
    // bytes Element writes for the type.
    const int32_t elem = ddf_FieldTypes[type].size;
    for (int32_t i = 0; address && i < count; ++i)
        f.Element(type, static_cast<char *>(address) + static_cast<size_t>(i) * elem, desc);
    if (held && address && f.Below(6) == 0) {
        // A member that its count names but that is not there.
        void *member = nullptr;
        std::memcpy(&member, ddf_CurFieldAddr, sizeof member);
        EXPECT_EQ(mda_FreeMemBlock((desc->flags & DDF_VARIABLE) ? 2 : 0, entity, member), 0);
        member = nullptr;
        // Without the null the record would keep a pointer to the freed block. The count stays, so
        // a record may say 3 elements and have none, a state the text must carry too.
        std::memcpy(ddf_CurFieldAddr, &member, sizeof member);
    }
    return 0;
}

struct Kind {
    const char *name;
    int open_flags;
};
void PrintTo(const Kind &kind, std::ostream *os) { *os << kind.name; }

class GdxSavedModel : public savedmodel::Library, public testing::WithParamInterface<Kind> {};

TEST_P(GdxSavedModel, EveryRecordTypeComesBackBitForBit)
{
    const DDF *ddf = gdx_Definition();
    const int model = Open(ddf, 1, GetParam().open_flags);
    // The loops run over the definition's own count; this ties it to the constant of the header,
    // so that no record type is left out.
    ASSERT_EQ(ddf->num_types, GDX_NUM_TYPES);
    Filler f;
    f.ddf = ddf;
    filler = &f;
    // In the first round a field can reference only types made before its own; in the later rounds
    // entities of every type exist.
    for (int round = 0; round < 3; ++round) {
        for (int t = 0; t < ddf->num_types; ++t) {
            void *record = nullptr;
            db_ptr h = 0;
            ASSERT_EQ(mda_NewEntity(0, model, ddf->typeforms[t], &record, &h), 0);
            ASSERT_EQ(mda_TraverseEntity(1, record, FillCB), 0) << ddf->ent_names[t];
            ASSERT_EQ(mda_Unlock(MDA_UNLOCK_MODIFIED, h), 0);
            f.made.push_back({h, ddf->typeforms[t]});
        }
    }
    filler = nullptr;
    // FillCB copied the handles straight into the records, so the parent lists are derived from
    // them here. The choice of entities to delete and the comparison at the end both read these
    // lists.
    ASSERT_EQ(mda_RebuildBackPtrs(0, model), 0);
    // Some entities nothing references go: their numbers are skipped in the file.
    int deleted = 0;
    // Tries the entities at index 5, 12, 19 and so on and stops after six deletions.
    for (size_t i = 5; i < f.made.size() && deleted < 6; i += 7)
        if (ParentNumbers(f.made[i].first).empty() && mda_DeleteEntity(0, f.made[i].first) == 0)
            ++deleted;
    // With too few gaps the check of the reserved numbers would prove little.
    ASSERT_GT(deleted, 2);

    const std::string path = Path("gdx.txt");
    ASSERT_EQ(mda_SaveModel(0, path.c_str(), 0, model), 0) << NewestText();
    // The first model stays open, so this one gets another number and the handles in the file have
    // to be translated.
    const int other = Open(ddf, 1, GetParam().open_flags);
    ASSERT_EQ(mda_RestoreModel(0, path.c_str(), 0, other), 0) << NewestText();

    // Numbers deleted behind the last live entity leave no trace in the file. If the last live
    // number were 60, the restored model would go on with 61, whatever next_number the source had.
    int32_t last_live = 0;
    for (int32_t n = 1; n < mda_Models[model].next_number; ++n)
        if (NumberState(model, n) == "live")
            last_live = n;
    EXPECT_EQ(mda_Models[other].next_number, last_live + 1);
    EXPECT_EQ(mda_Models[other].live_count, mda_Models[model].live_count);
    for (int32_t n = 1; n <= last_live; ++n) {
        const db_ptr a = mda_MakePtr(model, n), b = mda_MakePtr(other, n);
        if (NumberState(model, n) != "live") {
            EXPECT_EQ(NumberState(other, n), "reserved") << n;
            continue;
        }
        ASSERT_EQ(NumberState(other, n), "live") << n;
        EXPECT_EQ(mda_GetEntityTF(b), mda_GetEntityTF(a)) << n;
        EXPECT_EQ(Flatten(b), Flatten(a)) << "entity " << n;
        EXPECT_EQ(ParentNumbers(b), ParentNumbers(a)) << "entity " << n;
    }
    // Handles in the restored records name the target model.
    for (int32_t n = 1; n <= last_live; ++n) {
        if (NumberState(other, n) != "live")
            continue;
        std::vector<db_ptr> children;
        void *record = nullptr;
        ASSERT_EQ(mda_Lock(0, mda_MakePtr(other, n), &record), 0);
        // A lambda passed as a plain function pointer cannot capture, but it can use a static. It
        // is set anew for each entity because children is a new vector each time.
        static std::vector<db_ptr> *out;
        out = &children;
        mda_TraverseEntity(0, record, [](void *, int32_t count, int type, void *address, const ddf_FieldDesc *) {
            for (int32_t i = 0; type == DDF_T_PTR && address && i < count; ++i) {
                db_ptr h;
                std::memcpy(&h, static_cast<char *>(address) + i * sizeof h, sizeof h);
                out->push_back(h);
            }
            return 0;
        });
        mda_Unlock(0, mda_MakePtr(other, n));
        for (db_ptr h : children) {
            if (h != MDA_NULL_PTR) {
                EXPECT_EQ(mda_PtrModel(h), other);
            }
        }
    }
    // The restored model writes the same statements.
    const std::string again = Path("again.txt");
    ASSERT_EQ(mda_SaveModel(0, again.c_str(), 0, other), 0);
    std::string first = savedmodel::ReadFile(path), second = savedmodel::ReadFile(again);
    const std::string from = std::to_string(model) + ":", to = std::to_string(other) + ":";
    // Replaces the model number only where a value begins: with model 1, the "1:" inside "11:5"
    // follows a digit and stays. Stepping on by the length of the new text keeps a replacement
    // from being matched again.
    for (size_t at = 0; (at = first.find(from, at)) != std::string::npos; at += to.size())
        if (at == 0 || first[at - 1] == ',' || first[at - 1] == '(' || first[at - 1] == ' ')
            first.replace(at, from.size(), to);
    first.replace(0, first.find('\n'), "BEGIN_MODEL " + std::to_string(other) + " gdx 3 0");
    // Searched from the end, as the closing line is the last place the word can stand.
    first.replace(first.rfind("END_MODEL"), std::string::npos, "END_MODEL " + std::to_string(other) + "\n");
    // Comparing the text also covers its form, such as line breaks and the spelling of numbers,
    // which the comparison of records cannot see.
    EXPECT_EQ(second, first);
}

// Runs the same test on both kinds of model; the flags apply to the source and to the target
// alike.
INSTANTIATE_TEST_SUITE_P(Models, GdxSavedModel,
                         testing::Values(Kind{"PagingFile", 0}, Kind{"MemoryModel", MDA_OPEN_MEMORY_MODEL}),
                         [](const testing::TestParamInfo<Kind> &info) { return std::string(info.param.name); });

} // namespace
