// Tests of the approximation workspaces: opening with the default settings, nesting and
// popping, the setters and their refusals, and shortage of memory while opening.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "eam.h"
#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mpm.h"
#include "olm.h"
#include "zox.h"

namespace {

// Checks how the stack of approximation workspaces is opened, popped and configured, by reading
// the fields of the structures directly after each call. The fixture starts the libraries and
// fills one list descriptor, which the openings take as an argument. Tests reach the current
// workspace through the global stack pointer and follow the previous links to those beneath. The
// allocation hook is a second piece of shared global state: tests swap in an allocator that runs
// out after a set number of blocks, and it must be back to malloc before ordinary work resumes.
class ApproxWorkspace : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(gdx_Init(0), 0);
        ASSERT_EQ(gdx__ApproxListSpec(0, &desc_), 0);
    }
    void TearDown() override
    {
        // The hook is reset first because a failed ASSERT leaves a test at once, possibly with the
        // failing allocator still installed.
        gdx__HeapAlloc = std::malloc;
        // Each call pops one workspace, so the loop ends when the stack pointer becomes null. This
        // comes before gdx_Terminate, while the library is still up.
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
        // Repeats until the tolerances pointer is null, so a test that starts the library more
        // than once would still be wound down completely.
        while (gdx_Tolerances)
            gdx_Terminate(0);
        zox_Terminate(0);
    }
    // With no arguments this stacks a new workspace; the two -1 values ask for the default
    // capacity and growth, 5000 and 2500.
    int Open(int flags = GDX_APPROX_NESTED, int capacity = -1, int growth = -1)
    {
        return gdx_NewApproxWorkspace(flags, capacity, growth, 0, &desc_);
    }
    static gdx_ApproxWorkspace *Top() { return gdx_ApproxWorkspaceStack; }
    // Counts by walking the previous links down from the top, so it also checks that the chain
    // ends in null.
    static int Depth()
    {
        int n = 0;
        for (gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack; ws; ws = ws->previous)
            ++n;
        return n;
    }
    eam_Desc desc_{};
};

int g_allowed = 0;
// The counter is tested before it is lowered: with g_allowed at 2, two calls succeed and the third
// returns null. Later calls fail too, because the counter goes on below zero. Set g_allowed before
// installing this function.
void *FailingAlloc(std::size_t bytes)
{
    if (g_allowed-- <= 0)
        return nullptr;
    return std::malloc(bytes);
}

TEST_F(ApproxWorkspace, ListDescriptor)
{
    EXPECT_EQ(desc_.id, 0);
    // Four bytes matches the int32_t through which the initial element is read below.
    EXPECT_EQ(desc_.element_size, 4);
    ASSERT_NE(desc_.callback, nullptr);
    EXPECT_EQ(desc_.callback(), 0);
    ASSERT_NE(desc_.initial, nullptr);
    EXPECT_EQ(*static_cast<const int32_t *>(desc_.initial), 0);
    EXPECT_EQ(gdx__ApproxListSpec(0, nullptr), GDX_BADDATA);
}

TEST_F(ApproxWorkspace, OpeningGivesTheDefaults)
{
    ASSERT_EQ(Open(), 0);
    const gdx_ApproxWorkspace *ws = Top();
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->previous, nullptr);
    EXPECT_EQ(ws->method, 2);
    EXPECT_EQ(ws->tolerance, 0.001);
    // Exact comparison works because the expected value is the same double product, not a rounded
    // decimal such as 1e-6.
    EXPECT_EQ(ws->tolerance_sq, 0.001 * 0.001);
    EXPECT_EQ(ws->point_type, 0);
    EXPECT_EQ(ws->capacity, 5000);
    EXPECT_EQ(ws->growth, 2500);
    EXPECT_EQ(ws->num_points, 0);
    EXPECT_NE(ws->points, nullptr);
    EXPECT_EQ(ws->parms, nullptr);
    EXPECT_EQ(ws->num_chains, 0);
    EXPECT_NE(ws->chain_ends, nullptr);
    // Half the point capacity: 5000 / 2.
    EXPECT_EQ(ws->chain_capacity, 2500);
    EXPECT_EQ(ws->num_pairs, 0);
    // Pairs and strips start with no storage at all, unlike points and chain ends, which are
    // allocated by the opening.
    EXPECT_EQ(ws->pair_capacity, 0);
    EXPECT_EQ(ws->pairs, nullptr);
    EXPECT_EQ(ws->num_strips, 0);
    EXPECT_EQ(ws->strip_ends, nullptr);
    EXPECT_EQ(ws->num_mesh_groups, 0);
    EXPECT_EQ(ws->mesh_group_capacity, 1);
    // One mesh group slot exists from the start, holding a null block and kind 0, so index 0 is
    // readable while the group count is still 0.
    ASSERT_NE(ws->mesh_group_blocks, nullptr);
    EXPECT_EQ(ws->mesh_group_blocks[0], nullptr);
    EXPECT_EQ(ws->mesh_group_kinds[0], 0);
    EXPECT_EQ(ws->aux_flag, 1);
    EXPECT_EQ(ws->u_mesh_curves, 5);
    EXPECT_EQ(ws->v_mesh_curves, 5);
    EXPECT_EQ(ws->chain_start, 0);
    EXPECT_EQ(ws->max_deviation, 0.0);
    EXPECT_EQ(ws->u_closed, 0);
    EXPECT_EQ(ws->v_closed, 0);

    const gdx_ApproxSettings *s = ws->settings;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->capacity, 5000);
    EXPECT_EQ(s->growth, 2500);
    EXPECT_EQ(s->method, 2);
    EXPECT_EQ(s->num_u_points, 100);
    EXPECT_EQ(s->num_v_points, 100);
    EXPECT_EQ(s->tolerance, 0.001);
    EXPECT_EQ(s->u_mesh_curves, 5);
    EXPECT_EQ(s->v_mesh_curves, 5);
    EXPECT_EQ(s->mesh_flag, 0);
    EXPECT_EQ(s->u_pnts_per_seg, 10);
    EXPECT_EQ(s->v_pnts_per_seg, 10);
    EXPECT_EQ(s->edge_curve_flag, 1);
    EXPECT_EQ(s->warnings, 1);
    EXPECT_EQ(s->point_filter, 1);
    ASSERT_NE(s->list, nullptr);
    EXPECT_EQ(s->list->count, 1) << "the list starts with the initial element";
    // The value comes from the descriptor's initial element, which ListDescriptor checks to be 0.
    EXPECT_EQ(*static_cast<const int32_t *>(olm_NodeData(s->list->head)), 0);

    // The arrays hold what their capacities say (the address sanitizer checks).
    Top()->points[4999][2] = 1.0;
    // Index 2499 is the last of the 2500 chain ends, as 4999 is the last of the 5000 points.
    Top()->chain_ends[2499] = 1;
    // A successful opening leaves no message queued.
    EXPECT_EQ(mpm_PendingCount(), 0);
}

struct SizeCase {
    int capacity;
    int growth;
    int want_capacity;
    int want_growth;
};

// The two arguments are judged separately: zero or a negative value selects that argument's own
// default. The default growth is a fixed 2500 and does not follow the capacity, so (100, 0) gives
// 100 and 2500, and (-5, 300) gives 5000 and 300.
TEST_F(ApproxWorkspace, CapacityAndGrowthArguments)
{
    const SizeCase cases[] = {
        {0, 0, 5000, 2500},  {-1, -1, 5000, 2500}, {100, 0, 100, 2500}, {100, 7, 100, 7},
        {-5, 300, 5000, 300}, {500, 300, 500, 300}, {2000, 500, 2000, 500}, {1, -3, 1, 2500},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.capacity) + ", " + std::to_string(c.growth));
        ASSERT_EQ(Open(GDX_APPROX_NESTED, c.capacity, c.growth), 0);
        EXPECT_EQ(Top()->capacity, c.want_capacity);
        EXPECT_EQ(Top()->growth, c.want_growth);
        Top()->points[c.want_capacity - 1][0] = 1.0;
        Top()->chain_ends[Top()->chain_capacity - 1] = 1;
        // Matters for the capacity of 1, where an integer half would be 0 and leave no room for a
        // chain end.
        EXPECT_GE(Top()->chain_capacity, 1);
        gdx_FreeApproxWorkspace();
        EXPECT_EQ(Top(), nullptr);
    }
}

TEST_F(ApproxWorkspace, NestedOpeningsPopInReverseOrder)
{
    // Mirrors the stack: the back of the vector is the workspace expected on top.
    std::vector<gdx_ApproxWorkspace *> opened;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(Open(), 0);
        // Checked before the new workspace is pushed to the vector, so back() is still the former
        // top.
        EXPECT_EQ(Top()->previous, opened.empty() ? nullptr : opened.back());
        opened.push_back(Top());
        EXPECT_EQ(Depth(), i + 1);
    }
    // A nested workspace starts from the defaults, whatever the one below holds.
    ASSERT_EQ(gdx_SetApproxTolerance(0.5), 0);
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(Top()->tolerance, 0.001);
    gdx_FreeApproxWorkspace();
    EXPECT_EQ(Top()->tolerance, 0.5) << "the workspace below is untouched";

    while (!opened.empty()) {
        EXPECT_EQ(Top(), opened.back());
        gdx_FreeApproxWorkspace();
        opened.pop_back();
        EXPECT_EQ(Top(), opened.empty() ? nullptr : opened.back());
    }
    EXPECT_EQ(Top(), nullptr) << "popping the bottom workspace empties the stack";
    gdx_FreeApproxWorkspace(); // nothing to pop
    EXPECT_EQ(Top(), nullptr);
    // Neither the pops nor the extra call on the empty stack issued a message.
    EXPECT_EQ(mpm_PendingCount(), 0);
}

TEST_F(ApproxWorkspace, OpeningWithoutTheNestedFlagReplacesTheCurrentWorkspace)
{
    ASSERT_EQ(Open(), 0);
    gdx_ApproxWorkspace *bottom = Top();
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(Depth(), 2);
    // Without the nested flag the top is popped and the new workspace takes its place: two become
    // one, then two again.
    ASSERT_EQ(Open(0), 0);
    EXPECT_EQ(Depth(), 2) << "the current one was popped first";
    // The check looks at the workspace beneath, since the allocator may reuse the freed top's
    // address and comparing the old and new tops would prove nothing.
    EXPECT_EQ(Top()->previous, bottom);
    ASSERT_EQ(Open(0), 0);
    ASSERT_EQ(Open(0), 0);
    EXPECT_EQ(Depth(), 2);
    // On an empty stack there is nothing to pop.
    gdx_FreeApproxWorkspace();
    gdx_FreeApproxWorkspace();
    ASSERT_EQ(Open(0), 0);
    EXPECT_EQ(Depth(), 1);
}

TEST_F(ApproxWorkspace, ARefusedDescriptorOpensNothing)
{
    ASSERT_EQ(Open(), 0);
    gdx_ApproxWorkspace *top = Top();
    // A copy keeps the fixture's descriptor intact; only the element size differs, so the refusal
    // must come from that field.
    eam_Desc bad = desc_;
    bad.element_size = 0;
    EXPECT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &bad), EAM_INVALIDSIZE);
    EXPECT_EQ(Top(), top);
    EXPECT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, nullptr), EAM_NULLPOINTER);
    EXPECT_EQ(Top(), top);
    EXPECT_EQ(Depth(), 1);
}

TEST_F(ApproxWorkspace, ShortageOfMemoryWhileOpeningLeavesTheStackAsItWas)
{
    ASSERT_EQ(Open(), 0);
    gdx_ApproxWorkspace *below = Top();
    // The module's own blocks of an opening: settings, workspace, points, chain ends and
    // the three strip-group arrays. Failing each in turn opens nothing and leaks nothing.
    for (int fail_at = 0; fail_at < 7; ++fail_at) {
        SCOPED_TRACE(fail_at);
        // Drops the messages of the previous round so they do not pile up.
        mpm_DiscardPending(0);
        g_allowed = fail_at;
        gdx__HeapAlloc = FailingAlloc;
        EXPECT_EQ(Open(), GDX_NOMEMORY);
        gdx__HeapAlloc = std::malloc;
        EXPECT_EQ(mpm_LastCode(), GDX_NOMEMORY);
        EXPECT_EQ(mpm_LastSeverity(), MPM_FATAL);
        EXPECT_EQ(Top(), below);
        EXPECT_EQ(Depth(), 1);
    }
    // Together with the loop this fixes the number exactly: six blocks were too few in the last
    // round, and an eighth request would fail here.
    g_allowed = 7;
    gdx__HeapAlloc = FailingAlloc;
    EXPECT_EQ(Open(), 0) << "seven blocks are all an opening takes";
    gdx__HeapAlloc = std::malloc;
    EXPECT_EQ(Depth(), 2);
}

// ---- setters ----

using Setter = std::function<int()>;

// Wrapping each call in a Setter with no arguments lets setters with different parameters share
// one table.
struct NoWorkspaceCase {
    const char *name;
    Setter call;
};

TEST_F(ApproxWorkspace, EverySetterNeedsAnOpenWorkspace)
{
    // The arguments are ordinary in-range values, so the refusal can only come from the empty
    // stack.
    const NoWorkspaceCase cases[] = {
        {"method", [] { return gdx_SetApproxMethod(2); }},
        {"tolerance", [] { return gdx_SetApproxTolerance(0.01); }},
        {"num_pnts", [] { return gdx_SetApproxNumPnts(10); }},
        {"pnts_per_seg", [] { return gdx_SetApproxPntsPerSeg(10); }},
        {"mesh", [] { return gdx_SetApproxMesh(3, 3); }},
        {"mesh_flag", [] { return gdx_SetApproxMeshFlag(1); }},
        {"warnings", [] { return gdx_SetApproxWarnings(0); }},
        {"point_type", [] { return gdx_SetApproxPointType(2); }},
        {"aux_flag", [] { return gdx_SetApproxAuxFlag(0); }},
    };
    for (const NoWorkspaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        mpm_DiscardPending(0);
        EXPECT_EQ(c.call(), GDX_NOAPPROXDATA);
        EXPECT_EQ(mpm_LastCode(), GDX_NOAPPROXDATA);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
    }
}

// A snapshot of what the setters may change.
struct State {
    // u_mesh and v_mesh hold the workspace's own curve counts, while mesh_u and mesh_v below hold
    // those of its settings. The two pairs are separate, and a setter may change one without the
    // other.
    int method, point_type, aux_flag, u_mesh, v_mesh;
    double tolerance, tolerance_sq;
    int num_u, num_v, per_seg_u, per_seg_v, mesh_u, mesh_v, mesh_flag, warnings;
    bool has_parms;
    // The doubles are compared with ==, so a NaN stored by a setter would make the snapshots
    // differ, which is what the refusal test wants.
    bool operator==(const State &) const = default;
};
// Needs an open workspace, since the top is dereferenced unchecked. The values are matched to the
// members of State by position, and many neighbours are plain ints, so a swapped pair would still
// compile; keep both orders in step.
State Snapshot()
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const gdx_ApproxSettings *s = ws->settings;
    return {ws->method,        ws->point_type,    ws->aux_flag,      ws->u_mesh_curves, ws->v_mesh_curves,
            ws->tolerance,     ws->tolerance_sq,  s->num_u_points,   s->num_v_points,   s->u_pnts_per_seg,
            s->v_pnts_per_seg, s->u_mesh_curves,  s->v_mesh_curves,  s->mesh_flag,      s->warnings,
            ws->parms != nullptr};
}

// The method and tolerance are the starting state, because whether a tolerance is accepted depends
// on the method and the reverse.
struct RefusalCase {
    const char *name;
    int method; // the workspace's method before the call
    double tolerance;
    Setter call;
    int code;
};

TEST_F(ApproxWorkspace, RefusedValuesLeaveTheWorkspaceUnchanged)
{
    // NaN compares false with everything, so a range check written only as "too small" would let
    // it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The literal 2.220446e-16 lies just under 2^-52, which is about 2.22044605e-16. The two
    // method 2 cases with a tiny tolerance start from method 3, so a 2 stored despite the refusal
    // would show in the snapshot. Method 3 accepts a tolerance of 0 but still refuses negative
    // values and NaN.
    const RefusalCase cases[] = {
        {"method 4", 2, 0.001, [] { return gdx_SetApproxMethod(4); }, GDX_INVALIDAPPROXMETHOD},
        {"method -1", 2, 0.001, [] { return gdx_SetApproxMethod(-1); }, GDX_INVALIDAPPROXMETHOD},
        {"tolerance method, tolerance 0", 3, 0.0, [] { return gdx_SetApproxMethod(2); }, GDX_INVALIDTOLERANCE},
        {"tolerance method, tolerance 2^-52", 3, 2.220446e-16, [] { return gdx_SetApproxMethod(2); },
         GDX_INVALIDTOLERANCE},
        {"tolerance 0, method 2", 2, 0.001, [] { return gdx_SetApproxTolerance(0.0); }, GDX_INVALIDTOLERANCE},
        {"tolerance 0, method 0", 0, 0.001, [] { return gdx_SetApproxTolerance(0.0); }, GDX_INVALIDTOLERANCE},
        {"tolerance 2^-52, method 1", 1, 0.001, [] { return gdx_SetApproxTolerance(2.220446e-16); },
         GDX_INVALIDTOLERANCE},
        {"tolerance -1, method 2", 2, 0.001, [] { return gdx_SetApproxTolerance(-1.0); }, GDX_INVALIDTOLERANCE},
        {"tolerance -1, method 3", 3, 0.001, [] { return gdx_SetApproxTolerance(-1.0); }, GDX_INVALIDTOLERANCE},
        {"tolerance NaN, method 2", 2, 0.001, [nan] { return gdx_SetApproxTolerance(nan); }, GDX_INVALIDTOLERANCE},
        {"tolerance NaN, method 3", 3, 0.001, [nan] { return gdx_SetApproxTolerance(nan); }, GDX_INVALIDTOLERANCE},
        {"tolerance inf", 2, 0.001, [inf] { return gdx_SetApproxTolerance(inf); }, GDX_INVALIDTOLERANCE},
        {"num pnts 1", 2, 0.001, [] { return gdx_SetApproxNumPnts(1); }, GDX_INVALIDNUMPTS},
        {"num pnts 0", 2, 0.001, [] { return gdx_SetApproxNumPnts(0); }, GDX_INVALIDNUMPTS},
        {"num pnts -7", 0, 0.001, [] { return gdx_SetApproxNumPnts(-7); }, GDX_INVALIDNUMPTS},
        {"pnts per seg 1", 3, 0.001, [] { return gdx_SetApproxPntsPerSeg(1); }, GDX_INVALIDNUMPTS},
        {"pnts per seg 0", 3, 0.001, [] { return gdx_SetApproxPntsPerSeg(0); }, GDX_INVALIDNUMPTS},
        {"mesh 1 x 5", 2, 0.001, [] { return gdx_SetApproxMesh(1, 5); }, GDX_INVALIDAPPXMESH},
        {"mesh 5 x 1", 2, 0.001, [] { return gdx_SetApproxMesh(5, 1); }, GDX_INVALIDAPPXMESH},
        {"mesh 0 x 0", 2, 0.001, [] { return gdx_SetApproxMesh(0, 0); }, GDX_INVALIDAPPXMESH},
        {"point type 1", 2, 0.001, [] { return gdx_SetApproxPointType(1); }, GDX_INVALIDPNTTYPE},
        {"point type 3", 2, 0.001, [] { return gdx_SetApproxPointType(3); }, GDX_INVALIDPNTTYPE},
        {"point type -1", 2, 0.001, [] { return gdx_SetApproxPointType(-1); }, GDX_INVALIDPNTTYPE},
    };
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Open(), 0);
        // The fields are written directly, so the starting state does not depend on the setters
        // under test.
        Top()->method = c.method;
        Top()->tolerance = c.tolerance;
        // Keeps the square in step with the tolerance, as the setter does.
        Top()->tolerance_sq = c.tolerance * c.tolerance;
        // Taken after the fields are prepared, so a difference can only come from the call.
        const State before = Snapshot();
        mpm_DiscardPending(0);
        EXPECT_EQ(c.call(), c.code);
        EXPECT_EQ(mpm_LastCode(), c.code);
        EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
        EXPECT_TRUE(Snapshot() == before);
        gdx_FreeApproxWorkspace();
    }
}

TEST_F(ApproxWorkspace, AcceptedValues)
{
    ASSERT_EQ(Open(), 0);
    gdx_ApproxWorkspace *ws = Top();

    // Every method with a usable tolerance.
    for (int method : {0, 1, 3, 2}) {
        EXPECT_EQ(gdx_SetApproxMethod(method), 0);
        EXPECT_EQ(ws->method, method);
    }
    EXPECT_EQ(gdx_SetApproxTolerance(0.25), 0);
    EXPECT_EQ(ws->tolerance, 0.25);
    // 0.25 and its square are exact in binary, so equality is a fair test.
    EXPECT_EQ(ws->tolerance_sq, 0.0625);
    EXPECT_EQ(gdx_SetApproxTolerance(3e-16), 0) << "just above 2^-52";
    EXPECT_EQ(ws->tolerance, 3e-16);

    // Points per segment needs no tolerance.
    ASSERT_EQ(gdx_SetApproxMethod(3), 0);
    // The switch to method 3 must come first, since the refusal table shows 0 turned down under
    // methods 0 and 2.
    EXPECT_EQ(gdx_SetApproxTolerance(0.0), 0);
    EXPECT_EQ(ws->tolerance, 0.0);
    EXPECT_EQ(ws->tolerance_sq, 0.0);
    EXPECT_EQ(gdx_SetApproxMethod(1), 0) << "only the tolerance method needs one";
    // The tolerance of 0 survived the switch to method 1, so method 2 is now refused and the
    // method stays at 1.
    EXPECT_EQ(gdx_SetApproxMethod(2), GDX_INVALIDTOLERANCE);
    EXPECT_EQ(ws->method, 1);

    // Two is the smallest count accepted; the refusal table has 1 turned down.
    EXPECT_EQ(gdx_SetApproxNumPnts(2), 0);
    EXPECT_EQ(ws->settings->num_u_points, 2);
    EXPECT_EQ(ws->settings->num_v_points, 2);
    EXPECT_EQ(gdx_SetApproxPntsPerSeg(7), 0);
    EXPECT_EQ(ws->settings->u_pnts_per_seg, 7);
    EXPECT_EQ(ws->settings->v_pnts_per_seg, 7);

    EXPECT_EQ(gdx_SetApproxMesh(3, 4), 0);
    EXPECT_EQ(ws->settings->u_mesh_curves, 3);
    EXPECT_EQ(ws->settings->v_mesh_curves, 4);
    EXPECT_EQ(ws->u_mesh_curves, 5) << "the workspace's own counts are not touched";
    EXPECT_EQ(ws->v_mesh_curves, 5);

    EXPECT_EQ(gdx_SetApproxMeshFlag(1), 0);
    EXPECT_EQ(ws->settings->mesh_flag, 1);
    EXPECT_EQ(gdx_SetApproxWarnings(0), 0);
    EXPECT_EQ(ws->settings->warnings, 0);
    EXPECT_EQ(gdx_SetApproxAuxFlag(0), 0);
    EXPECT_EQ(ws->aux_flag, 0);
    // Counts over the whole test, so an unexpected message from any accepted call above would
    // raise it.
    EXPECT_EQ(mpm_PendingCount(), 1) << "only the refused method was reported";
}

TEST_F(ApproxWorkspace, PointTypeTwoAllocatesTheParameterArrayOnce)
{
    ASSERT_EQ(Open(GDX_APPROX_NESTED, 300, 100), 0);
    gdx_ApproxWorkspace *ws = Top();
    ASSERT_EQ(ws->parms, nullptr);
    ASSERT_EQ(gdx_SetApproxPointType(2), 0);
    EXPECT_EQ(ws->point_type, 2);
    ASSERT_NE(ws->parms, nullptr);
    // Kept to show that later switches neither free nor replace the array.
    double(*parms)[2] = ws->parms;
    parms[299][1] = 0.5; // capacity entries
    EXPECT_EQ(gdx_SetApproxPointType(0), 0);
    EXPECT_EQ(ws->point_type, 0);
    EXPECT_EQ(ws->parms, parms) << "the array stays for a later switch back";
    EXPECT_EQ(gdx_SetApproxPointType(2), 0);
    EXPECT_EQ(ws->parms, parms);
    // The value written before the switch to type 0 is still there, so switching back does not
    // clear the array.
    EXPECT_EQ(ws->parms[299][1], 0.5);
}

TEST_F(ApproxWorkspace, ShortageOfMemoryForTheParameterArrayKeepsTheWorkspaceOpen)
{
    ASSERT_EQ(Open(), 0);
    // Zero makes the very first request fail, and the parameter array is what this call has to
    // allocate.
    g_allowed = 0;
    gdx__HeapAlloc = FailingAlloc;
    EXPECT_EQ(gdx_SetApproxPointType(2), GDX_NOMEMORY);
    gdx__HeapAlloc = std::malloc;
    EXPECT_EQ(mpm_LastSeverity(), MPM_FATAL);
    ASSERT_NE(Top(), nullptr);
    // The type stays 0 along with the null array, so type 2 is not left recorded without its
    // storage.
    EXPECT_EQ(Top()->point_type, 0);
    EXPECT_EQ(Top()->parms, nullptr);
    // The same call succeeds once memory is available, so the failure left nothing behind that
    // blocks a retry.
    EXPECT_EQ(gdx_SetApproxPointType(2), 0);
}

TEST_F(ApproxWorkspace, SettersWorkOnTheCurrentWorkspaceOnly)
{
    ASSERT_EQ(Open(), 0);
    // The pointer stays usable because a nested opening leaves the workspace beneath in place.
    gdx_ApproxWorkspace *below = Top();
    ASSERT_EQ(Open(), 0);
    // The values differ from the defaults of 0.001 and 100, so a write that reached the lower
    // workspace would be noticed.
    ASSERT_EQ(gdx_SetApproxTolerance(0.125), 0);
    ASSERT_EQ(gdx_SetApproxNumPnts(9), 0);
    ASSERT_EQ(gdx_SetApproxPointType(2), 0);
    EXPECT_EQ(below->tolerance, 0.001);
    EXPECT_EQ(below->settings->num_u_points, 100);
    EXPECT_EQ(below->point_type, 0);
    EXPECT_EQ(below->parms, nullptr);
    EXPECT_NE(below->settings, Top()->settings) << "each workspace owns its settings";
}

} // namespace
