// Tests of the formatter's extensions on real entities: handles, type forms and
// data-definition types of stored entities, the entity table of the current model, and
// the description of where an entity came from.
#include <cstdarg>
#include <cstdlib>
#include <string>

#include "fmt.h"
#include "mda_graph_support.h"

namespace {

using namespace mda_graph;

// Hands its arguments to fmt_Format as a pointer to a va_list and copies the returned buffer into
// a string before freeing it, so a test never owns raw memory. A null result becomes "<null>",
// because building a std::string from a null pointer is undefined.
std::string Fmt(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = fmt_Format(0, format, &args);
    va_end(args);
    std::string result = text ? text : "<null>";
    std::free(text);
    return result;
}

class FmtEntities : public Library {
protected:
    void SetUp() override
    {
        Library::SetUp();
        model_ = Open(true);
        // The expected texts below spell out model number 1, as in "#1:2", so a different number
        // has to stop the test here.
        ASSERT_EQ(model_, 1);
    }
    int model_ = 0;
};

TEST_F(FmtEntities, HandlesAndTypeFormsOfStoredEntities)
{
    const db_ptr leaf = AddLeaf(model_, 1);
    const db_ptr pair = AddPair(model_, 2, leaf, MDA_NULL_PTR);
    const db_ptr bag = AddBag(model_, 3, {leaf, pair}, {});
    const int second = Open(true);
    ASSERT_EQ(second, 2);
    const db_ptr other = AddLeaf(second, 4);
    struct Case {
        db_ptr handle;
        const char *expected;
    };
    // The hexadecimal form is the model number times 0x8000000 plus the entity number: entity 3 of
    // model 1 gives 0x8000003, and entity 1 of model 2 gives 0x10000001. Entity numbers start
    // again at 1 in the second model.
    const Case cases[] = {
        {leaf, "#1:1 0x8000001 1:0 tst:1:0"},
        {pair, "#1:2 0x8000002 2:0 tst:2:0"},
        {bag, "#1:3 0x8000003 3:0 tst:3:0"},
        {other, "#2:1 0x10000001 1:0 tst:1:0"},
    };
    for (const Case &k : cases) {
        const DTF dtf{graph_ddf.name, mda_GetEntityTF(k.handle)};
        EXPECT_EQ(Fmt("%<PTR> %<PTR2> %<TF> %<DTF>", k.handle, k.handle, mda_GetEntityTF(k.handle), &dtf),
                  k.expected);
    }
    // A deleted entity's handle still prints; its type form is the no-type value.
    ASSERT_EQ(mda_DeleteEntity(0, other), 0);
    EXPECT_EQ(Fmt("%<PTR> %<TF>", other, mda_GetEntityTF(other)), "#2:1 16000:16000");
}

// The lines of the entity table.
const std::string kHeader = " Name" + std::string(68, ' ') + "Count\n" + std::string(78, '-') + "\n";
// One space, the name padded to 69 columns, three spaces and the count right-aligned in 5 give 78
// columns, the width of the dashed rule. The name may have at most 69 characters and the count at
// most 5, since the subtractions are unsigned and would wrap.
std::string CountLine(const std::string &name, const std::string &count)
{
    return " " + name + std::string(69 - name.size(), ' ') + "   " + std::string(5 - count.size(), ' ') + count + "\n";
}
// 62 spaces, 11 columns of "Total" with its padding and 5 for the number again make 78.
std::string TotalLines(const std::string &total)
{
    return std::string(78, '-') + "\n" + std::string(62, ' ') + "Total      " + std::string(5 - total.size(), ' ') +
           total + "\n";
}

TEST_F(FmtEntities, ModelListCountsTheLiveEntitiesOfTheCurrentModel)
{
    const db_ptr a = AddLeaf(model_, 1);
    AddLeaf(model_, 2);
    const db_ptr pair = AddPair(model_, 3, a, MDA_NULL_PTR);
    EXPECT_EQ(Fmt("%<ModelList>"), kHeader + CountLine("tst_leaf", "2") + CountLine("tst_pair", "1") + TotalLines("3"));

    ASSERT_EQ(mda_DeleteEntity(0, pair), 0);
    // Twelve bags make the count two digits wide, which exercises the right alignment. With the
    // two leaves the total is 14, and the deleted pair loses its line.
    for (int i = 0; i < 12; ++i)
        AddBag(model_, 10 + i, {a}, {});
    EXPECT_EQ(Fmt("%<ModelList>|%d", 7), kHeader + CountLine("tst_leaf", "2") + CountLine("tst_bag", "12") +
                                             TotalLines("14") + "|7")
        << "in type order; a type without live entities is left out; no argument taken";

    // An open model without entities still gets the header and a zero total; only the absence of a
    // current model gives the message instead.
    const int empty = Open(true);
    ASSERT_EQ(mda_SetCurrentModel(empty), 0);
    EXPECT_EQ(Fmt("%<ModelList>"), kHeader + TotalLines("0"));
    ASSERT_EQ(mda_SetCurrentModel(0), 0);
    EXPECT_EQ(Fmt("%<ModelList>"), "No model active.\n");
    // The model has to be current again before it is closed, otherwise the last check would only
    // see the 0 set above.
    ASSERT_EQ(mda_SetCurrentModel(model_), 0);
    ASSERT_EQ(mda_CloseModel(0, model_), 0);
    EXPECT_EQ(Fmt("%<ModelList>"), "No model active.\n") << "closing the current model leaves none";
}

TEST_F(FmtEntities, OrigDescOfAnEntityAndOfItsCopies)
{
    const db_ptr leaf = AddLeaf(model_, 1);
    const db_ptr pair = AddPair(model_, 2, leaf, MDA_NULL_PTR);
    EXPECT_EQ(Fmt("%<OrigDesc>", leaf), "MDA tst_leaf model:entity #1:1");

    // A copy, stored, and a copy of the copy: both name the first pair.
    auto copy_of = [](db_ptr source, int model) {
        void *record = nullptr, *copy = nullptr;
        // The record pointer is used only between lock and unlock, so the copy is made before the
        // unlock. The checks are EXPECT because ASSERT returns without a value and cannot be used
        // in a lambda that returns a handle.
        EXPECT_EQ(mda_Lock(0, source, &record), 0);
        EXPECT_EQ(mda_CopyEntity(0, model, nullptr, record, &copy), 0);
        mda_Unlock(0, source);
        db_ptr handle = MDA_NULL_PTR;
        EXPECT_EQ(mda_AddEntity(MDA_ADD_BACKPTRS, copy, &handle), 0);
        return handle;
    };
    const db_ptr copy = copy_of(pair, model_);
    ASSERT_NE(copy, MDA_NULL_PTR);
    ASSERT_NE(copy, pair);
    // The trailing %d must still find its 5, which shows that the directive takes exactly one
    // argument.
    EXPECT_EQ(Fmt("[%<OrigDesc>] %d", copy, 5), "[MDA tst_pair model:entity #1:2] 5");
    EXPECT_EQ(Fmt("%<OrigDesc>", copy_of(copy, model_)), "MDA tst_pair model:entity #1:2");

    // Into another model, described from whatever model is current, which stays so.
    const int second = Open(true);
    const db_ptr there = copy_of(pair, second);
    EXPECT_EQ(mda_PtrModel(there), second);
    // The current model is in turn the copy's own, none at all, and the one holding the origin.
    for (const int current : {second, 0, model_}) {
        ASSERT_EQ(mda_SetCurrentModel(current), 0);
        EXPECT_EQ(Fmt("%<OrigDesc>", there), "MDA tst_pair model:entity #1:2") << current;
        EXPECT_EQ(mda_CurrentModel, current);
    }
}

TEST_F(FmtEntities, OrigDescAddsNothingWithoutAnEntityOrAnOrigin)
{
    const db_ptr leaf = AddLeaf(model_, 1);
    void *record = nullptr, *copy = nullptr;
    ASSERT_EQ(mda_Lock(0, leaf, &record), 0);
    ASSERT_EQ(mda_CopyEntity(0, model_, nullptr, record, &copy), 0);
    ASSERT_EQ(mda_Unlock(0, leaf), 0);
    db_ptr copied = MDA_NULL_PTR;
    ASSERT_EQ(mda_AddEntity(0, copy, &copied), 0);
    // The copy is stored before its origin is deleted, so it is a valid entity whose origin can no
    // longer be found.
    ASSERT_EQ(mda_DeleteEntity(0, leaf), 0);

    // Pending messages are dropped first, so the code checked at the end can only come from the
    // formatting calls.
    mpm_DiscardPending(0);
    // In order: a copy whose origin is gone, the null handle, a deleted entity, a number never
    // given out in an open model, and a model that is not open.
    const db_ptr cases[] = {copied, MDA_NULL_PTR, leaf, mda_MakePtr(model_, 77), mda_MakePtr(9, 1)};
    for (const db_ptr handle : cases)
        EXPECT_EQ(Fmt("<%<OrigDesc>>", handle), "<>") << std::hex << handle;
    EXPECT_EQ(mpm_LastCode(), 0) << "the formatter issues no messages";
}

// Models translated from other formats, known by their definition names.
TEST_F(FmtEntities, OrigDescByTheDefinitionOfTheOriginsModel)
{
    // "igesx" begins like a known name but must get the plain MDA description, so a matching
    // prefix is not enough.
    static const DDF iges = MakeDefinition("iges"), dxfi = MakeDefinition("dxfi"), vdaf = MakeDefinition("vdaf"),
                     cc1 = MakeDefinition("AUTOMOTIVE_DESIGN_CC1"), cc2 = MakeDefinition("AUTOMOTIVE_DESIGN_CC2"),
                     ccd = MakeDefinition("CONFIG_CONTROL_DESIGN"), other = MakeDefinition("igesx");
    struct Case {
        const DDF *ddf;
        const char *leaf;  // the description of a leaf with id 42
        const char *label; // of a label with the text "H1F"
    };
    const Case cases[] = {
        {&iges, "IGES 1:0 Test leaf DE#42", "IGES 4:0 Test label DE#4600136"},
        {&dxfi, "DXF Test leaf handle:*", "DXF Test label handle:H1F"},
        {&vdaf, "VDAFS Test leaf name:*", "VDAFS Test label name:H1F"},
        {&cc1, "STEP tst_leaf PFID #42", "STEP tst_label PFID #4600136"},
        {&cc2, "STEP tst_leaf PFID #42", "STEP tst_label PFID #4600136"},
        {&ccd, "STEP tst_leaf PFID #42", "STEP tst_label PFID #4600136"},
        {&other, "MDA tst_leaf model:entity #2:1", "MDA tst_label model:entity #2:2"},
    };
    for (const Case &k : cases) {
        const int model = Open(false, k.ddf);
        // Each round closes its model at the end, so the number 2 is free again; the "#2:1" and
        // "#2:2" of the last case depend on it.
        ASSERT_EQ(model, 2) << k.ddf->name;
        const db_ptr leaf = AddLeaf(model, 42);
        Label *label = nullptr;
        ASSERT_EQ(mda_AllocEntityMem(0, model, kLabelTF, reinterpret_cast<void **>(&label)), 0);
        // The four bytes include the terminator. In little-endian order 48 31 46 00 give
        // 0x00463148, the number expected where the first field is printed as an integer.
        std::memcpy(label->text, "H1F", 4); // 0x463148 read as an int: 4600136
        const db_ptr labelled = Store(label, 0);
        // The leaf's first field is its id; its text is the id's bytes, here "*".
        EXPECT_EQ(Fmt("%<OrigDesc>", leaf), k.leaf) << k.ddf->name;
        EXPECT_EQ(Fmt("%<OrigDesc>", labelled), k.label) << k.ddf->name;
        ASSERT_EQ(mda_CloseModel(0, model), 0);
    }
}

} // namespace
