// Tests of the field walk over a small definition: callback sequences in definition
// order with counts and addresses, struct arrays, unions, subentities, stop and skip,
// member allocation, reallocation and freeing, nested walks, and refused counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ddf.h"
#include "ddf_private.h"
#include "ddf_test_support.h"
#include "ddf_testdef.h"
#include "mda.h"
#include "mda_mem.h"
#include "mpm.h"
#include "zox.h"

namespace {

using namespace ddf_test;

// Drives mda_TraverseEntity over records of the test definition and compares the callbacks it
// makes, in order, with hand-written lists. The Record callback appends one Event per call to the
// global events, and the other callbacks pass through Record after or before doing something of
// their own. The walk flags decide what happens to members: 0 only reports them, 1 allocates, 2
// frees the old ones and 4 reallocates with contents kept. After walks that change members, the
// block chain is checked as well, since it must agree with the pointers in the record.
struct Event {
    int32_t count;
    int type;
    const void *address;
    const ddf_FieldDesc *desc;
    bool operator==(const Event &) const = default;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print events when a
// comparison fails.
void PrintTo(const Event &e, std::ostream *os)
{
    *os << "{count " << e.count << ", type " << e.type << ", " << e.address << ", desc " << e.desc << "}";
}

// Shared by the callbacks below. A test that walks more than once clears it in between, or else
// the indices into it would refer to the earlier walk.
std::vector<Event> events;
int stop_at = -1; // answer MDA_WALK_STOP at this callback (0 the first)

int Record(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    events.push_back({count, type, address, desc});
    // The event was just appended, so its index is the size minus 1. With stop_at at -1 no index
    // matches and the walk runs to its end.
    return static_cast<int>(events.size()) - 1 == stop_at ? MDA_WALK_STOP : 0;
}

// The index counts through the descriptors of the whole definition, so F_LOOP + 2 is the third one
// of the loop. Plain numbers such as D(7) are used for the curve, whose descriptors open the
// table.
const ddf_FieldDesc *D(int index) { return &fields[index]; }

class WalkTest : public DefinitionRecords {
protected:
    void SetUp() override
    {
        DefinitionRecords::SetUp();
        // The event list and the stop position are globals that outlive a test, so they are reset
        // for each one.
        events.clear();
        stop_at = -1;
    }
};

// The chain from a record, and the rule that every link word names the variable that
// holds the next block.
size_t ChainLength(void *first)
{
    size_t n = 0;
    for (MBlock *b = mda__BlockOf(first); b != nullptr; b = b->next)
        ++n;
    return n;
}
void ExpectLinksConsistent(void *first)
{
    for (MBlock *b = mda__BlockOf(first); b != nullptr; b = b->next) {
        ASSERT_EQ(b->magic, MDA_MBLOCK_MAGIC);
        if (b->next != nullptr) {
            ASSERT_NE(b->link, nullptr);
            EXPECT_EQ(*b->link, mda_BlockUserPtr(b->next));
        } else {
            // The last block has no successor, so it must not keep the address of a variable whose
            // member has been freed.
            EXPECT_EQ(b->link, nullptr);
        }
    }
}

TEST_F(WalkTest, DefinitionMatchesTheRecordStructs)
{
    // Walking every type shows the walker stepping over each field exactly as the C++
    // record lays it out: scalar and inline fields at their offsetof.
    auto *m = New<TMesh>(I_MESH);
    ASSERT_EQ(mda_TraverseEntity(0, m, Record), 0);
    // Both counts are 0 in a fresh record, so the points member is reported with count 0 and a
    // null address. The names field counts its two strings, not their characters, and label is
    // given by the address of its pointer variable.
    const std::vector<Event> expected = {
        {1, DDF_T_COUNT, &m->nu, D(F_MESH + 0)},     {1, DDF_T_COUNT, &m->nv, D(F_MESH + 1)},
        {0, DDF_T_DOUBLE, nullptr, D(F_MESH + 2)},   {1, DDF_T_SHORT, &m->s, D(F_MESH + 3)},
        {1, DDF_T_FLOAT, &m->f, D(F_MESH + 4)},      {1, DDF_T_INT, &m->i, D(F_MESH + 5)},
        {1, DDF_T_LONG, &m->l, D(F_MESH + 6)},       {1, DDF_T_CHAR, &m->ch, D(F_MESH + 7)},
        {2, DDF_T_FSTRING, &m->names, D(F_MESH + 8)}, {1, DDF_T_VSTRING, &m->label, D(F_MESH + 9)},
        {0, DDF_T_ENDENT, nullptr, nullptr},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(WalkTest, CurveFieldsInDefinitionOrder)
{
    auto *c = New<TCurve>(I_CURVE);
    c->degree = 1;
    c->num_knots = 4;
    c->num_ctrl = 2;
    ASSERT_EQ(mda_AllocMem(0, c, 4 * sizeof(double), &c->knots), 0);
    // A control point takes four doubles, so num_ctrl = 2 needs 8 of them, and 8 is also the count
    // that the walk reports.
    ASSERT_EQ(mda_AllocMem(0, c, 8 * sizeof(double), &c->ctrl_pts), 0);
    ASSERT_EQ(mda_TraverseEntity(0, c, Record), 0);
    // The let (order) is recomputed, not reported.
    const std::vector<Event> expected = {
        {1, DDF_T_CHAR, &c->type, D(0)},        {1, DDF_T_COUNT, &c->degree, D(1)},
        {1, DDF_T_COUNT, &c->num_knots, D(3)},  {1, DDF_T_COUNT, &c->num_ctrl, D(4)},
        {1, DDF_T_CHAR, &c->planar, D(5)},      {1, DDF_T_CHAR, &c->closed, D(6)},
        {4, DDF_T_DOUBLE, c->knots, D(7)},      {8, DDF_T_DOUBLE, c->ctrl_pts, D(8)},
        {2, DDF_T_DOUBLE, &c->bounds, D(9)},    {3, DDF_T_DOUBLE, &c->normal, D(10)},
        {0, DDF_T_ENDENT, nullptr, nullptr},
    };
    EXPECT_EQ(events, expected);
    // Descriptor 2 is absent from the list above, yet its field has been stored: degree 1 + 1 = 2.
    EXPECT_EQ(c->order, 2);
}

TEST_F(WalkTest, StopEndsTheWalkWhereverItIsAnswered)
{
    auto *l = New<TLoop>(I_LOOP);
    l->num_edges = 2;
    ASSERT_EQ(mda_AllocMem(0, l, 2 * sizeof(TEdgeUse), &l->edges), 0);
    // The full walk has 1 + 1 + 2 * 4 + 1 + 2 * 4 + 1 = 20 callbacks.
    for (int at : {0, 3, 6, 12, 19}) {
        SCOPED_TRACE(at);
        events.clear();
        // Callback 0 is surf, 3 is the sense of the first edge, 6 opens the second edge, 12 is the
        // k of the first pair and 19 is the end of the entity. The stop thus falls outside
        // structs, inside a pointer-held array and inside an inline one.
        stop_at = at;
        EXPECT_EQ(mda_TraverseEntity(0, l, Record), MDA_WALK_STOP);
        EXPECT_EQ(static_cast<int>(events.size()), at + 1);
        // A walk stopped early must not add the closing callback, or its receiver would take the
        // record as complete.
        if (at < 19) {
            EXPECT_NE(events.back().type, DDF_T_ENDENT);
        }
    }
}

TEST_F(WalkTest, StructArraysOpenAndCloseEachElement)
{
    auto *l = New<TLoop>(I_LOOP);
    l->surf = mda_MakePtr(1, 5);
    l->num_edges = 3;
    ASSERT_EQ(mda_AllocMem(0, l, 3 * sizeof(TEdgeUse), &l->edges), 0);
    ASSERT_EQ(mda_TraverseEntity(0, l, Record), 0);
    std::vector<Event> expected = {{1, DDF_T_PTR, &l->surf, D(F_LOOP + 0)},
                                   {1, DDF_T_COUNT, &l->num_edges, D(F_LOOP + 1)}};
    // Each element is opened with count 1 and its own address, never with the array's count. Its
    // closing carries neither an address nor a descriptor.
    for (int i = 0; i < 3; ++i) {
        expected.push_back({1, DDF_T_STRUCT, &l->edges[i], D(F_LOOP + 2)});
        expected.push_back({1, DDF_T_CHAR, &l->edges[i].sense, D(F_LOOP + 3)});
        expected.push_back({1, DDF_T_PTR, &l->edges[i].edge, D(F_LOOP + 4)});
        expected.push_back({0, DDF_T_ENDSTRUCT, nullptr, nullptr});
    }
    // An inline array of plain numbers gets a single callback with its full count of 2, unlike the
    // struct array after it, which gets callbacks for each element.
    expected.push_back({2, DDF_T_DOUBLE, &l->weights, D(F_LOOP + 6)});
    for (int i = 0; i < 2; ++i) {
        expected.push_back({1, DDF_T_STRUCT, &l->pair[i], D(F_LOOP + 7)});
        expected.push_back({1, DDF_T_INT, &l->pair[i].k, D(F_LOOP + 8)});
        expected.push_back({1, DDF_T_DOUBLE, &l->pair[i].x, D(F_LOOP + 9)});
        expected.push_back({0, DDF_T_ENDSTRUCT, nullptr, nullptr});
    }
    expected.push_back({0, DDF_T_ENDENT, nullptr, nullptr});
    EXPECT_EQ(events, expected);
}

TEST_F(WalkTest, EmptyStructArrayGivesOnlyItsOpeningAndClosing)
{
    auto *l = New<TLoop>(I_LOOP);
    // Count 0 (no member), and count 2 with no member: both have no elements.
    for (int count : {0, 2}) {
        SCOPED_TRACE(count);
        events.clear();
        // A count of 2 with a null member is accepted as empty. A count is refused only against a
        // block that exists and is too small, as the tests of refused counts show.
        l->num_edges = count;
        ASSERT_EQ(mda_TraverseEntity(0, l, Record), 0);
        ASSERT_GE(events.size(), 5u);
        EXPECT_EQ(events[2], (Event{0, DDF_T_STRUCT, nullptr, D(F_LOOP + 2)}));
        // The closing of an empty array names its endstruct descriptor, 2 + 3 = 5, while the
        // closing of a real element has none. A callback can tell the two apart by this.
        EXPECT_EQ(events[3], (Event{0, DDF_T_ENDSTRUCT, nullptr, D(F_LOOP + 5)}));
        EXPECT_EQ(events[4], (Event{2, DDF_T_DOUBLE, &l->weights, D(F_LOOP + 6)}));
    }
}

TEST_F(WalkTest, PointerHeldArrayWithCountZeroIsReportedEmpty)
{
    auto *c = New<TCurve>(I_CURVE);
    c->num_ctrl = 3;
    ASSERT_EQ(mda_AllocMem(0, c, 12 * sizeof(double), &c->ctrl_pts), 0);
    ASSERT_EQ(mda_AllocMem(0, c, 4 * sizeof(double), &c->knots), 0); // count 0, member present
    ASSERT_EQ(mda_TraverseEntity(0, c, Record), 0);
    // Descriptor 2 gives no callback, so from there on event numbers run one behind descriptor
    // numbers: event 6 belongs to descriptor 7.
    EXPECT_EQ(events[6], (Event{0, DDF_T_DOUBLE, nullptr, D(7)}));
    EXPECT_EQ(events[7], (Event{12, DDF_T_DOUBLE, c->ctrl_pts, D(8)}));
    // With flags 0 the walk only reports, so the knots block stays in the chain although its count
    // is 0.
    EXPECT_EQ(ChainLength(c), 3u);

    // With member handling the pointer is cleared, and flag 2 frees the old member.
    events.clear();
    ASSERT_EQ(mda_TraverseEntity(1 | 2, c, Record), 0);
    EXPECT_EQ(c->knots, nullptr);
    // What remains is the record and the block of control points.
    EXPECT_EQ(ChainLength(c), 2u);
    ExpectLinksConsistent(c);
    EXPECT_EQ(events[6], (Event{0, DDF_T_DOUBLE, nullptr, D(7)}));
}

TEST_F(WalkTest, MembersAllocatedForTheCurrentCounts)
{
    auto *c = New<TCurve>(I_CURVE);
    c->degree = 2;
    c->num_knots = 6;
    c->num_ctrl = 3;
    ASSERT_EQ(mda_TraverseEntity(1, c, Record), 0);
    ASSERT_NE(c->knots, nullptr);
    ASSERT_NE(c->ctrl_pts, nullptr);
    int32_t bytes = 0;
    // Called with 1, mda__ArraySize gives the size in bytes: 6 knots of 8 bytes make 48, and 3
    // control points of 4 doubles make 96.
    mda__ArraySize(1, c->knots, &bytes);
    EXPECT_EQ(bytes, 6 * 8);
    mda__ArraySize(1, c->ctrl_pts, &bytes);
    EXPECT_EQ(bytes, 12 * 8);
    EXPECT_EQ(events[6], (Event{6, DDF_T_DOUBLE, c->knots, D(7)}));
    EXPECT_EQ(events[7], (Event{12, DDF_T_DOUBLE, c->ctrl_pts, D(8)}));
    EXPECT_EQ(c->order, 3);
    // Chained behind the record, each named by its field.
    EXPECT_EQ(ChainLength(c), 3u);
    ExpectLinksConsistent(c);
    // A new member goes directly behind the record. The knots were allocated first, so the control
    // points, allocated after them, are the ones the record's link names.
    EXPECT_EQ(mda__BlockOf(c)->link, reinterpret_cast<void **>(&c->ctrl_pts));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(c->ctrl_pts[i], 0.0);
}

TEST_F(WalkTest, ReallocatingMembersKeepsTheirContents)
{
    auto *c = New<TCurve>(I_CURVE);
    c->num_knots = 3;
    c->num_ctrl = 1;
    ASSERT_EQ(mda_TraverseEntity(1, c, nullptr), 0);
    for (int i = 0; i < 3; ++i)
        c->knots[i] = i + 0.5;
    c->num_knots = 5;
    c->num_ctrl = 0;
    // Flag 4 resizes to the new counts: knots grow from 3 to 5 with the added two zeroed, and
    // control points go away because their count is now 0.
    ASSERT_EQ(mda_TraverseEntity(4, c, nullptr), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c->knots[i], i + 0.5);
    EXPECT_EQ(c->knots[3], 0.0);
    EXPECT_EQ(c->knots[4], 0.0);
    EXPECT_EQ(c->ctrl_pts, nullptr);
    ExpectLinksConsistent(c);
    // Flags 1 | 2: fresh zeroed members in place of the old ones.
    ASSERT_EQ(mda_TraverseEntity(1 | 2, c, nullptr), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(c->knots[i], 0.0);
    EXPECT_EQ(ChainLength(c), 2u);
    ExpectLinksConsistent(c);
}

TEST_F(WalkTest, RowPointerMemberOfThreeDimensions)
{
    auto *m = New<TMesh>(I_MESH);
    m->nu = 2;
    m->nv = 3;
    ASSERT_EQ(mda_TraverseEntity(1, m, Record), 0);
    ASSERT_NE(m->points, nullptr);
    mda_ArrayHeader *h = mda__ArrayHeaderOf(m->points);
    EXPECT_EQ(h->ndims, 3);
    EXPECT_EQ(h->dims[0], 2);
    EXPECT_EQ(h->dims[1], 3);
    EXPECT_EQ(h->dims[2], 3);
    // The block holds a header and row pointers as well as the numbers, so the first double is
    // found through data_offset and not at m->points.
    double *data = reinterpret_cast<double *>(reinterpret_cast<char *>(h) + h->data_offset);
    // The walk reports the elements as one flat run of 2 * 3 * 3 = 18, starting at the data and
    // not at the row pointers.
    EXPECT_EQ(events[2], (Event{18, DDF_T_DOUBLE, data, D(F_MESH + 2)}));
    // Rows lie one after another: (1 * 3 + 2) * 3 + 2 = 17, the last of the 18 elements.
    EXPECT_EQ(&m->points[1][2][2], data + 17);
    // Growing keeps the elements by their indices.
    m->points[1][2][2] = 7.0;
    // With nv = 4 the element [1][2][2] moves from flat position 17 to (1 * 4 + 2) * 3 + 2 = 20.
    // Copying the old data as one run would leave the 7.0 in the wrong place.
    m->nv = 4;
    ASSERT_EQ(mda_TraverseEntity(4, m, nullptr), 0);
    EXPECT_EQ(m->points[1][2][2], 7.0);
    EXPECT_EQ(m->points[1][3][2], 0.0);
    ExpectLinksConsistent(m);
}

// Fills the shell's per-polygon counts as the walk meets them: the walk takes a count
// after its callback, so the members that depend on it follow the filled value.
const int32_t poly_sizes[] = {3, 1};
int FillPolyCounts(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    auto *s = static_cast<TShell *>(entity);
    // The count is the first field of a polygon, so its address is also that of the element, and
    // the distance from polys gives the element's index. This needs polys to be allocated before
    // its elements are walked.
    if (type == DDF_T_COUNT && desc->name_index == N_POLYS_N)
        *static_cast<int32_t *>(address) = poly_sizes[static_cast<TPoly *>(address) - s->polys];
    return Record(entity, count, type, address, desc);
}

TEST_F(WalkTest, StructElementsWithMembersOfTheirOwn)
{
    auto *s = New<TShell>(I_SHELL);
    s->num_polys = 2;
    ASSERT_EQ(mda_TraverseEntity(1, s, FillPolyCounts), 0);
    ASSERT_NE(s->polys, nullptr);
    EXPECT_EQ(s->polys[0].n, 3);
    EXPECT_EQ(s->polys[1].n, 1);
    int32_t bytes = 0;
    mda__ArraySize(1, s->polys[0].idx, &bytes);
    EXPECT_EQ(bytes, 3 * 4);
    mda__ArraySize(1, s->polys[1].idx, &bytes);
    EXPECT_EQ(bytes, 1 * 4);
    // The record, the polygon array and one index array for each of the two polygons make 4
    // blocks.
    EXPECT_EQ(ChainLength(s), 4u);
    ExpectLinksConsistent(s);

    // A plain walk reports the elements' members with their counts.
    events.clear();
    ASSERT_EQ(mda_TraverseEntity(0, s, Record), 0);
    const std::vector<Event> expected = {
        {1, DDF_T_COUNT, &s->num_polys, D(F_SHELL + 0)},
        {1, DDF_T_STRUCT, &s->polys[0], D(F_SHELL + 1)},
        {1, DDF_T_COUNT, &s->polys[0].n, D(F_SHELL + 2)},
        {3, DDF_T_LONG, s->polys[0].idx, D(F_SHELL + 3)},
        {0, DDF_T_ENDSTRUCT, nullptr, nullptr},
        {1, DDF_T_STRUCT, &s->polys[1], D(F_SHELL + 1)},
        {1, DDF_T_COUNT, &s->polys[1].n, D(F_SHELL + 2)},
        {1, DDF_T_LONG, s->polys[1].idx, D(F_SHELL + 3)},
        {0, DDF_T_ENDSTRUCT, nullptr, nullptr},
        {0, DDF_T_DOUBLE, nullptr, D(F_SHELL + 5)},
        {0, DDF_T_STRUCT, nullptr, D(F_SHELL + 6)},
        {0, DDF_T_ENDSTRUCT, nullptr, D(F_SHELL + 8)},
        {0, DDF_T_ENDENT, nullptr, nullptr},
    };
    EXPECT_EQ(events, expected);

    // Growing the struct array moves the elements; their members stay reachable.
    s->num_polys = 3;
    ASSERT_EQ(mda_TraverseEntity(4, s, nullptr), 0);
    EXPECT_EQ(s->polys[0].n, 3);
    // The added element is zeroed, so its count is 0 and it gets no index array of its own.
    EXPECT_EQ(s->polys[2].n, 0);
    EXPECT_EQ(s->polys[2].idx, nullptr);
    // The link words for the index arrays point at variables inside the polygon elements. When the
    // elements move, these words have to be redirected, or they would still point into the old
    // block.
    ExpectLinksConsistent(s);
}

TEST_F(WalkTest, UnsizedMembersAreCountedFromTheirBlocks)
{
    auto *s = New<TShell>(I_SHELL);
    ASSERT_EQ(mda_AllocMem(0, s, 12 * sizeof(double), &s->matrix), 0);
    ASSERT_EQ(mda_TraverseEntity(0, s, Record), 0);
    // No count field governs this member, so its count comes from the size of its block: 96 bytes
    // hold 12 doubles.
    EXPECT_EQ(events[3], (Event{12, DDF_T_DOUBLE, s->matrix, D(F_SHELL + 5)}));
    // Member handling leaves an UNSIZED member as it is.
    ASSERT_EQ(mda_TraverseEntity(1 | 2 | 4, s, nullptr), 0);
    EXPECT_NE(s->matrix, nullptr);
}

// At the empty opening of the UNSIZED struct array, make its member through the field
// address the walk publishes, as a reader of saved records does.
int MakeExtraAtOpening(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    // Testing for count 0 makes the allocation happen once; the later opening for element 1 has
    // count 1 and passes by.
    if (type == DDF_T_STRUCT && count == 0 && desc != nullptr && desc->name_index == N_EXTRA) {
        // The published address is that of the pointer variable in the record, so the allocation
        // fills s->extra and ties the new block to it.
        EXPECT_EQ(mda_AllocMem(0, entity, 2 * sizeof(TExtra), static_cast<void **>(ddf_CurFieldAddr)), 0);
    }
    return Record(entity, count, type, address, desc);
}

TEST_F(WalkTest, ElementsMadeAtTheEmptyOpeningAreWalked)
{
    auto *s = New<TShell>(I_SHELL);
    ASSERT_EQ(mda_TraverseEntity(0, s, MakeExtraAtOpening), 0);
    ASSERT_NE(s->extra, nullptr);
    // Nothing in the record says that there are two elements; the walk takes that from the block
    // made during the opening callback.
    const std::vector<Event> expected = {
        {1, DDF_T_COUNT, &s->num_polys, D(F_SHELL + 0)},
        {0, DDF_T_STRUCT, nullptr, D(F_SHELL + 1)},
        {0, DDF_T_ENDSTRUCT, nullptr, D(F_SHELL + 4)},
        {0, DDF_T_DOUBLE, nullptr, D(F_SHELL + 5)},
        {0, DDF_T_STRUCT, nullptr, D(F_SHELL + 6)}, // the opening made with count 0 stands for element 0
        {1, DDF_T_DOUBLE, &s->extra[0].v, D(F_SHELL + 7)},
        {0, DDF_T_ENDSTRUCT, nullptr, nullptr},
        {1, DDF_T_STRUCT, &s->extra[1], D(F_SHELL + 6)},
        {1, DDF_T_DOUBLE, &s->extra[1].v, D(F_SHELL + 7)},
        {0, DDF_T_ENDSTRUCT, nullptr, nullptr},
        {0, DDF_T_ENDENT, nullptr, nullptr},
    };
    EXPECT_EQ(events, expected);
}

TEST_F(WalkTest, GridOfCellsInARowPointerBlock)
{
    auto *g = New<TGrid>(I_GRID);
    g->nu = 2;
    g->nv = 2;
    ASSERT_EQ(mda_TraverseEntity(1, g, Record), 0);
    // This field is computed during the walk. It is one more than nu in both walks here: 3 for nu
    // = 2, and 4 after the growth to nu = 3.
    EXPECT_EQ(g->ncoef, 3);
    ASSERT_NE(g->cells, nullptr);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            ASSERT_NE(g->cells[i][j].coefs, nullptr);
            mda_ArrayHeader *h = mda__ArrayHeaderOf(g->cells[i][j].coefs);
            EXPECT_EQ(h->dims[0], 2);
            EXPECT_EQ(h->dims[1], 3);
            // The value tells the cell it was stored in, 10 for cell [1][0] for example, so a
            // mix-up of cells after the move would be noticed.
            g->cells[i][j].coefs[1][2] = 10 * i + j;
        }
    // The record, the block of cells and four coefficient arrays make 6. The added row brings two
    // more arrays, hence 8 at the end.
    EXPECT_EQ(ChainLength(g), 6u);
    ExpectLinksConsistent(g);
    // The four openings name the cells in row order.
    std::vector<const void *> opened;
    for (const Event &e : events)
        if (e.type == DDF_T_STRUCT)
            opened.push_back(e.address);
    EXPECT_EQ(opened, (std::vector<const void *>{&g->cells[0][0], &g->cells[0][1], &g->cells[1][0], &g->cells[1][1]}));

    // One more row: the cells move to a new array block, their members' variables with them.
    g->nu = 3;
    ASSERT_EQ(mda_TraverseEntity(4, g, nullptr), 0);
    EXPECT_EQ(g->ncoef, 4);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(g->cells[i][j].coefs[1][2], 10 * i + j);
    EXPECT_NE(g->cells[2][1].coefs, nullptr);
    ExpectLinksConsistent(g);
    EXPECT_EQ(ChainLength(g), 8u);
}

TEST_F(WalkTest, UnionWalksTheArmItsTagChooses)
{
    auto *u = New<TUnion>(I_UNION);
    struct Case {
        int16_t tag;
        int type;
        const void *arm;
        int arm_desc;
    };
    // Tags 1 and 2 choose the first and second arm. Tags 0 and 3 choose none, which is no error:
    // the union is opened and closed with nothing between.
    for (Case c : {Case{1, DDF_T_INT, &u->choice.u.i, F_UNION + 1}, Case{2, DDF_T_DOUBLE, &u->choice.u.d, F_UNION + 2},
                   Case{0, 0, nullptr, 0}, Case{3, 0, nullptr, 0}}) {
        SCOPED_TRACE(c.tag);
        events.clear();
        u->choice.tag = c.tag;
        ASSERT_EQ(mda_TraverseEntity(0, u, Record), 0);
        // The descriptor has the struct type with a union flag, but the callback receives a type
        // of its own for unions.
        std::vector<Event> expected = {{1, DDF_T_UNION, &u->choice, D(F_UNION)}};
        if (c.arm != nullptr)
            expected.push_back({1, c.type, c.arm, D(c.arm_desc)});
        expected.push_back({0, DDF_T_ENDUNION, nullptr, nullptr});
        // The field behind the union is found at the same address for each tag, so the walk steps
        // over the whole union and not just over the chosen arm.
        expected.push_back({1, DDF_T_DOUBLE, &u->after, D(F_UNION + 4)});
        expected.push_back({0, DDF_T_ENDENT, nullptr, nullptr});
        EXPECT_EQ(events, expected);
    }
}

// A union of two arms, an int and a struct of one double:
// [0] union (endstruct at 5), [1] int, [2] struct (endstruct at 4), [3] double, [4] and [5] endstruct.
TEST(UnionArm, TheTagPicksItsArmAndArmsThatOverrunTheUnionAreRefused)
{
    ddf_FieldDesc d[6] = {};
    d[0].type = DDF_T_STRUCT;
    d[0].flags = DDF_UNION;
    // A span is the distance to the closing descriptor: 0 + 5 = 5 for the union and 2 + 2 = 4 for
    // the struct arm.
    d[0].span = 5;
    d[1].type = DDF_T_INT;
    d[2].type = DDF_T_STRUCT;
    d[2].span = 2;
    d[3].type = DDF_T_DOUBLE;
    d[4].type = d[5].type = DDF_T_ENDSTRUCT;
    const ddf_FieldDesc *arm = d, *arm_end = d;
    ASSERT_EQ(ddf__UnionArm(d, d + 5, 1, &arm, &arm_end), 0);
    EXPECT_EQ(arm, d + 1);
    // The end is one past the arm's last descriptor: d + 2 for the int, and d + 5 for the struct
    // arm that runs from 2 to 4.
    EXPECT_EQ(arm_end, d + 2);
    ASSERT_EQ(ddf__UnionArm(d, d + 5, 2, &arm, &arm_end), 0);
    EXPECT_EQ(arm, d + 2);
    EXPECT_EQ(arm_end, d + 5);
    for (int tag : {0, 3, -1}) {
        SCOPED_TRACE(tag);
        // Both pointers are set to something other than null first, so the nulls below must come
        // from the call.
        arm = arm_end = d;
        ASSERT_EQ(ddf__UnionArm(d, d + 5, tag, &arm, &arm_end), 0);
        EXPECT_EQ(arm, nullptr);
        EXPECT_EQ(arm_end, nullptr);
    }
    // A struct arm without fields, and one whose endstruct lies behind the union's: the
    // arms before it are still found, it and the tags behind it are refused.
    for (int16_t span : {0, 4}) {
        SCOPED_TRACE(span);
        // Span 0 leaves no room for a closing descriptor, and span 4 puts it at 2 + 4 = 6, beyond
        // the union's own at 5.
        d[2].span = span;
        EXPECT_EQ(ddf__UnionArm(d, d + 5, 1, &arm, &arm_end), 0);
        EXPECT_EQ(arm, d + 1);
        EXPECT_EQ(ddf__UnionArm(d, d + 5, 2, &arm, &arm_end), -1);
        // Reaching a third arm means stepping over the second by its span, so a bad span there
        // spoils this tag too. The answer is -1, not the 0 with null pointers of a tag that simply
        // has no arm.
        EXPECT_EQ(ddf__UnionArm(d, d + 5, 3, &arm, &arm_end), -1);
    }
    // The arms start behind the tag and the gap the union keeps after it.
    d[0].let_index = -1;
    // The tag takes 2 bytes. A let_index of -1 stands for no gap and gives offset 2; a gap of 6
    // gives 2 + 6 = 8.
    EXPECT_EQ(ddf__UnionArmOffset(d), 2);
    d[0].let_index = 6;
    EXPECT_EQ(ddf__UnionArmOffset(d), 8);
}

int SkipSubentities(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    // The answer of Record is dropped, so stop_at has no effect in this callback.
    Record(entity, count, type, address, desc);
    return type == DDF_T_SUBENT ? MDA_WALK_SKIP : 0;
}

// Answers MDA_WALK_SKIP at every field: only a subent field takes it as "step over".
int SkipEverything(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    Record(entity, count, type, address, desc);
    return MDA_WALK_SKIP;
}

TEST_F(WalkTest, SubentityIsWalkedWithItsFormUnlessSkipped)
{
    auto *s = New<TSub>(I_SUB);
    ASSERT_EQ(mda_TraverseEntity(0, s, Record), 0);
    // The subentity closes with an end-of-entity callback of its own, so that type appears twice.
    // A callback must not take the first one for the end of the whole record.
    const std::vector<Event> walked = {
        {1, DDF_T_CHAR, &s->c, D(F_SUB)},           {1, DDF_T_SUBENT, &s->p, D(F_SUB + 1)},
        {1, DDF_T_DOUBLE, &s->p.x, D(F_POINT)},     {1, DDF_T_DOUBLE, &s->p.y, D(F_POINT + 1)},
        {0, DDF_T_ENDENT, nullptr, nullptr},        {1, DDF_T_DOUBLE, &s->z, D(F_SUB + 2)},
        {0, DDF_T_ENDENT, nullptr, nullptr},
    };
    EXPECT_EQ(events, walked);

    // Skipping leaves out the fields of the subentity together with its closing callback, and the
    // walk goes on with the field behind it.
    const std::vector<Event> skipped = {
        {1, DDF_T_CHAR, &s->c, D(F_SUB)},
        {1, DDF_T_SUBENT, &s->p, D(F_SUB + 1)},
        {1, DDF_T_DOUBLE, &s->z, D(F_SUB + 2)},
        {0, DDF_T_ENDENT, nullptr, nullptr},
    };
    for (mda_FieldCB cb : {SkipSubentities, SkipEverything}) {
        events.clear();
        ASSERT_EQ(mda_TraverseEntity(0, s, cb), 0);
        EXPECT_EQ(events, skipped);
    }
}

// From inside a walk of one curve, between its counts and the members that use them,
// walk another curve whose counts differ: the outer walk's counting slots come back.
TCurve *inner_curve = nullptr;
// Starts at -1 so that the outer test can tell an inner walk that succeeded from one that was
// never made.
int inner_result = -1;
int WalkInnerAtPlanar(void *entity, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    Record(entity, count, type, address, desc);
    if (inner_curve != nullptr && desc != nullptr && desc->name_index == N_PLANAR) {
        TCurve *inner = inner_curve;
        // Cleared before the inner walk starts, so that the inner walk is made only once.
        inner_curve = nullptr;
        const size_t before = events.size();
        // Walked without a callback, so the event list keeps only the outer walk's events.
        inner_result = mda_TraverseEntity(0, inner, nullptr);
        EXPECT_EQ(events.size(), before);
    }
    return 0;
}

TEST_F(WalkTest, NestedWalksKeepTheOuterCounts)
{
    auto *outer = New<TCurve>(I_CURVE);
    outer->degree = 1;
    outer->num_knots = 4;
    outer->num_ctrl = 2;
    ASSERT_EQ(mda_TraverseEntity(1, outer, nullptr), 0);
    auto *inner = New<TCurve>(I_CURVE);
    inner->degree = 5;
    inner->num_knots = 1;
    inner->num_ctrl = 1;
    ASSERT_EQ(mda_TraverseEntity(1, inner, nullptr), 0);

    events.clear();
    inner_curve = inner;
    ASSERT_EQ(mda_TraverseEntity(0, outer, WalkInnerAtPlanar), 0);
    EXPECT_EQ(inner_result, 0);
    EXPECT_EQ(inner->order, 6);
    ASSERT_EQ(events.size(), 11u);
    // The outer counts give 4 knots and 2 * 4 = 8 control-point doubles. Counts left over from the
    // inner curve would give 1 and 4.
    EXPECT_EQ(events[6], (Event{4, DDF_T_DOUBLE, outer->knots, D(7)}));
    EXPECT_EQ(events[7], (Event{8, DDF_T_DOUBLE, outer->ctrl_pts, D(8)}));
    EXPECT_EQ(outer->order, 2);
    EXPECT_EQ(ddf_CurDDF, &definition);
}

TEST_F(WalkTest, CountsBeyondTheirBlocksAreRefused)
{
    struct Case {
        const char *name;
        int32_t num_knots;
        int32_t num_ctrl;
        int flags;
        int events_before_refusal; // the fields reported before the refused one
    };
    // Members: 4 knots, 8 control-point doubles.
    for (Case c : {Case{"knots beyond the block", 5, 2, 0, 6}, Case{"control points beyond the block", 4, 3, 0, 7},
                   Case{"negative count", -1, 2, 0, 6}, Case{"negative count with members", -1, 2, 1, 6},
                   Case{"product overflows", 4, INT32_MAX / 2, 0, 7},
                   Case{"allocation beyond any block", 4, INT32_MAX / 4, 1, 7}}) {
        SCOPED_TRACE(c.name);
        events.clear();
        auto *cv = New<TCurve>(I_CURVE);
        ASSERT_EQ(mda_AllocMem(0, cv, 4 * sizeof(double), &cv->knots), 0);
        ASSERT_EQ(mda_AllocMem(0, cv, 8 * sizeof(double), &cv->ctrl_pts), 0);
        // Three control points need 12 doubles where 8 are stored. INT32_MAX / 2 times 4 does not
        // fit in 32 bits, while INT32_MAX / 4 times 4 still does and fails only as a size in
        // bytes.
        cv->num_knots = c.num_knots;
        cv->num_ctrl = c.num_ctrl;
        const int rc = mda_TraverseEntity(c.flags, cv, Record);
        EXPECT_NE(rc, 0);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        // The code may differ between the cases, so the test asks only that the walk returns the
        // same code that it reported.
        EXPECT_EQ(mpm_LastCode(), rc);
        EXPECT_EQ(static_cast<int>(events.size()), c.events_before_refusal);
        // A refusal in the middle of a walk must leave the chain intact, also with flag 1, where
        // members are being handled.
        ExpectLinksConsistent(cv);
    }
}

TEST_F(WalkTest, RefusedCountsInsideStructsAndArrays)
{
    auto *s = New<TShell>(I_SHELL);
    s->num_polys = 1;
    ASSERT_EQ(mda_AllocMem(0, s, sizeof(TPoly), &s->polys), 0);
    ASSERT_EQ(mda_AllocMem(0, s, 2 * sizeof(int32_t), &s->polys[0].idx), 0);
    s->polys[0].n = 3; // two stored
    EXPECT_EQ(mda_TraverseEntity(0, s, Record), DDF_INVALID_ARG);
    // The inner count is put right first, so the second refusal can only come from the number of
    // polygons.
    s->polys[0].n = 2;
    s->num_polys = 2; // one element stored
    EXPECT_EQ(mda_TraverseEntity(0, s, Record), DDF_INVALID_ARG);

    auto *m = New<TMesh>(I_MESH);
    m->nu = 2;
    m->nv = 2;
    ASSERT_EQ(mda_TraverseEntity(1, m, nullptr), 0);
    m->nv = 3; // 18 doubles claimed, 12 stored
    events.clear();
    EXPECT_EQ(mda_TraverseEntity(0, m, Record), DDF_INVALID_ARG);
    // Only nu and nv were reported; the refusal comes before the callback for the points.
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(WalkTest, RecordsTheWalkCannotPlace)
{
    EXPECT_EQ(mda_TraverseEntity(0, nullptr, Record), MDA_NULL_MEMPTR);
    auto *c = New<TCurve>(I_CURVE);
    c->hdr.tf = mda_MakeTF(99, 0);
    // With no usable index the type has to be looked up by its form, and form 99 is not in the
    // definition.
    c->hdr.ddf_index = -1;
    EXPECT_EQ(mda_TraverseEntity(0, c, Record), MDA_UNKNOWN_TYPE);
    // A stale definition index is corrected from the type form.
    c->hdr.tf = T_POINT;
    c->hdr.ddf_index = I_CURVE;
    EXPECT_EQ(mda_TraverseEntity(0, c, Record), 0);
    // The two coordinates and the end of the entity show that the record was walked as a point,
    // not as the curve its index named.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].desc, D(F_POINT));
    ddf_SetCurDDF(nullptr);
    EXPECT_EQ(mda_TraverseEntity(0, c, Record), MDA_NO_DDF);
    // Still the three events of the walk before: without a current definition no callback is made.
    EXPECT_TRUE(events.size() == 3u);
}

} // namespace
