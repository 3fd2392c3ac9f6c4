// Tests of the GDX module's life cycle: reference-counted start and stop, the tolerance
// record and its defaults, the derivative workspaces, the catalogs of GDX and its
// sub-modules, the approximation options in the mapping-parameter table, and the report
// of approximation workspaces left open at the stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "eam.h"
#include "gcc.h"
#include "gcr.h"
#include "gdb.h"
#include "gdx.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "gmp.h"
#include "map.h"
#include "map_private.h"
#include "mpm.h"
#include "mpm_test_support.h"
#include "otm.h"
#include "zox.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The library core started for one test; GDX is started and stopped by the test.
class GdxLife : public testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override { ASSERT_EQ(zox_Init(0), 0); }
    // Leaves the process as the next test expects it, even when an ASSERT ended the test half way.
    // GDX is stopped before the core it was started on.
    void TearDown() override
    {
        // The hook is a global, so a test that ended while FailingAlloc was installed would
        // otherwise hand the failing allocator to the tests after it.
        gdx__HeapAlloc = std::malloc;
        // One stop undoes one start, so a test that left a use count of 2 needs two passes. The
        // loop ends because the last stop sets the record pointer to null.
        while (gdx_Tolerances)
            gdx_Terminate(0);
        zox_Terminate(0);
    }
};

// An allocator that fails from its n-th call on (counting from 0).
int g_allowed = 0;
// Stands in for malloc through gdx__HeapAlloc. With g_allowed at 2 the first two calls deliver
// real blocks and the third returns null. The counter is shared and runs down, so it has to be set
// again before each start under test.
void *FailingAlloc(std::size_t bytes)
{
    // The decrement also happens on a refused call. The counter therefore goes below zero and
    // every later call fails too, until g_allowed is set anew.
    if (g_allowed-- <= 0)
        return nullptr;
    return std::malloc(bytes);
}

// "1 NAME, 2 NAME, ..." into number -> name.
std::map<int, std::string> ParseNames(const char *list)
{
    // A map rather than a vector, because the numbers need not start at 1 or be dense: the GMP
    // list begins at 11 and has no 85.
    std::map<int, std::string> names;
    std::istringstream in(list);
    std::string item;
    // Splits at commas, then at white space, so the blank after a comma does no harm, but a name
    // may hold neither a comma nor a blank. The item " 8 SINGULAREQS" gives names[8] =
    // "SINGULAREQS". A number listed twice would keep its last name.
    while (std::getline(in, item, ',')) {
        std::istringstream words(item);
        int n = 0;
        std::string name;
        words >> n >> name;
        names[n] = name;
    }
    return names;
}

// Message numbers count from 1 and the names array from 0. Nothing checks the range, so the
// module's catalog must be registered, which means after gdx_Init, and number must lie in 1 to
// count.
const zox_MsgName &NameEntry(int module, int number)
{
    return zox_CatalogRegistry[module].names[number - 1];
}
// Goes through the entry's text_index instead of the message number, so the texts need not be
// stored in the order of the names. The text comes back raw, with its leading marker character.
std::string Text(int module, int number)
{
    return zox_CatalogRegistry[module].texts[NameEntry(module, number).text_index];
}

// ---- tolerances ----

struct TolDefault {
    // Serves only to label a failed comparison; the match with the record is by position.
    const char *name;
    double value;
};
// In field order.
const TolDefault kTolerances[] = {
    {"ZERO_TOL", 1e-13},          {"MODEL_SPACE_PNT_TOL", 1e-3}, {"PARM_SPACE_PNT_TOL", 1e-8},
    {"ISO_PARM_TOL", 1e-8},       {"CONVERGE_TOL", 1e-12},       {"KNOT_TOL", 1e-10},
    {"INTERSECT_TOL", 1e-12},     {"PARALLEL_LINES_TOL", 1e-7},  {"ANGLE_TOL", 1e-7},
    {"PNT_PROJ_TOL", 1e-10},      {"COLLINEAR_TOL", 1e-7},       {"COPLANAR_TOL", 1e-8},
    {"NORMAL_MAG_TOL", 1e-6},     {"SINGULAR_TOL", 1e-10},       {"TANGENT_TOL", 1e-4},
    {"CURVATURE_TOL", 1e-4},      {"DERIVATIVE_TOL", 1e-3},
};

// Copies the first 17 doubles of the record, which works only while the tolerances lie at its
// start, one after the other with nothing between them. GDX must be started, since the pointer is
// not checked here.
std::vector<double> RecordDoubles()
{
    std::vector<double> values(17);
    std::memcpy(values.data(), gdx_Tolerances, 17 * sizeof(double));
    return values;
}

// Compares by position against kTolerances, so the order of that table is part of the test. Exact
// equality is right here, because the values are stored constants and not results of arithmetic.
TEST_F(GdxLife, StartWritesTheSeventeenDefaultsInFieldOrder)
{
    ASSERT_EQ(gdx_Init(0), 0);
    ASSERT_NE(gdx_Tolerances, nullptr);
    const std::vector<double> values = RecordDoubles();
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(values[i], kTolerances[i].value) << kTolerances[i].name;
    // The loop sees only positions. These two lines tie the member names to places in the record,
    // namely the second double and the seventeenth.
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    EXPECT_EQ(gdx_Tolerances->DERIVATIVE_TOL, 1e-3);
    EXPECT_EQ(gdx_Tolerances->use_count, 1);
    EXPECT_EQ(gdx_Started, 1);
}

// Overwrites the record through a plain double pointer and lets the reset repair it, without a
// stop and a new start in between.
TEST_F(GdxLife, ResettingRestoresEveryDefault)
{
    ASSERT_EQ(gdx_Init(0), 0);
    double *d = reinterpret_cast<double *>(gdx_Tolerances);
    // Gives the fields 42 to 58. None of these is a default, so a field the reset skipped would
    // show up, and its value would tell which one it was.
    for (int i = 0; i < 17; ++i)
        d[i] = 42.0 + i;
    gdx__SetDefaultTolerances();
    const std::vector<double> values = RecordDoubles();
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(values[i], kTolerances[i].value) << kTolerances[i].name;
    EXPECT_EQ(gdx_Tolerances->use_count, 1) << "the use count is no tolerance";
}

// ---- reference counting ----

TEST_F(GdxLife, StopWithoutStartChangesNothing)
{
    // The flag outlives a stop, so an earlier test in the same process may have left it at 1.
    // Comparing with the value found here, not with 0, keeps the test independent of the order of
    // the tests.
    const int started = gdx_Started;
    EXPECT_EQ(gdx_Terminate(0), 0);
    EXPECT_EQ(gdx_Tolerances, nullptr);
    EXPECT_EQ(gdx_DerivWorkA, nullptr);
    EXPECT_EQ(gdx_Started, started);
    // The surplus stop must not queue a message either.
    EXPECT_EQ(mpm_PendingCount(), 0);
}

// Follows the use count through start, start, stop, stop, that is 1, 2, 1, 0. The addresses saved
// after the first start show that neither the second start nor the first stop replaces or releases
// a block.
TEST_F(GdxLife, OnlyTheLastStopFreesRecordAndWorkspaces)
{
    ASSERT_EQ(gdx_Init(0), 0);
    gdx_TolRecord *record = gdx_Tolerances;
    auto *a = gdx_DerivWorkA;
    auto *b = gdx_DerivWorkB;
    auto *c = gdx_DerivWorkC;
    auto *o = gdx_OffsetDerivWork;
    ASSERT_EQ(gdx_Init(0), 0);
    EXPECT_EQ(gdx_Tolerances, record) << "a second start only counts";
    EXPECT_EQ(gdx_DerivWorkA, a);
    EXPECT_EQ(gdx_Tolerances->use_count, 2);

    gdx_Tolerances->KNOT_TOL = 0.5; // survives a start that only counts
    EXPECT_EQ(gdx_Terminate(0), 0);
    // An assertion and not an expectation, because the next lines read through the pointer.
    ASSERT_EQ(gdx_Tolerances, record);
    EXPECT_EQ(gdx_Tolerances->use_count, 1);
    EXPECT_EQ(gdx_Tolerances->KNOT_TOL, 0.5);
    EXPECT_EQ(gdx_DerivWorkA, a);
    EXPECT_EQ(gdx_DerivWorkB, b);
    EXPECT_EQ(gdx_DerivWorkC, c);
    EXPECT_EQ(gdx_OffsetDerivWork, o);

    // This stop takes the count from 1 to 0, and all five pointers must become null with it. A
    // pointer left set would look like a running GDX to code that tests it, as TearDown does.
    EXPECT_EQ(gdx_Terminate(0), 0);
    EXPECT_EQ(gdx_Tolerances, nullptr);
    EXPECT_EQ(gdx_DerivWorkA, nullptr);
    EXPECT_EQ(gdx_DerivWorkB, nullptr);
    EXPECT_EQ(gdx_DerivWorkC, nullptr);
    EXPECT_EQ(gdx_OffsetDerivWork, nullptr);
    EXPECT_EQ(gdx_Started, 1) << "the started flag is never cleared";
    EXPECT_EQ(gdx_Terminate(0), 0) << "a stop too many is harmless";
}

// Changes one tolerance and one option before the last stop. The two live differently: the record
// is released and allocated again, while gmp_Options is still there after the stop, so its default
// has to be written over the old value.
TEST_F(GdxLife, StartAfterTheLastStopBeginsAfresh)
{
    ASSERT_EQ(gdx_Init(0), 0);
    gdx_Tolerances->MODEL_SPACE_PNT_TOL = 7.0;
    // Any value other than the default 0.001 would do. It must be gone after the second start.
    gmp_Options.TOLER = 9.0;
    ASSERT_EQ(gdx_Terminate(0), 0);
    ASSERT_EQ(gdx_Tolerances, nullptr);

    ASSERT_EQ(gdx_Init(0), 0);
    ASSERT_NE(gdx_Tolerances, nullptr);
    EXPECT_NE(gdx_DerivWorkA, nullptr);
    EXPECT_EQ(gdx_Tolerances->use_count, 1);
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
    EXPECT_EQ(gmp_Options.TOLER, 0.001) << "the options are set to their defaults again";
    // The options stayed in the mapping table; defining them again refuses nothing.
    EXPECT_EQ(mpm_PendingCount(), 0);
    // Together with the empty queue this shows that the second start met its own entries in the
    // table without raising a message.
    EXPECT_EQ(mpm_LastSeverity(), 0);
    ASSERT_NE(map_ParameterTable, nullptr);
    // The core kept running, so the table is still the one filled by the first start. The count
    // must be the number of options and not twice that.
    EXPECT_EQ(map_ParameterTable->count, GMP_NUM_OPTIONS);
}

// The opposite case to the test before: here the core goes down as well and the mapping table is a
// new one. gdx_Started stays 1 throughout, so a start that relied on that flag to skip the
// definitions would leave the new table empty.
TEST_F(GdxLife, RestartOfTheCoreDefinesTheOptionsInTheNewTable)
{
    ASSERT_EQ(gdx_Init(0), 0);
    ASSERT_EQ(gdx_Terminate(0), 0);
    zox_Terminate(0);
    ASSERT_EQ(zox_Init(0), 0);
    // Proves that the options really are gone, without which the last check would say nothing
    // about the second start.
    ASSERT_EQ(map_ParameterTable->count, 0);
    ASSERT_EQ(gdx_Init(0), 0);
    EXPECT_EQ(map_ParameterTable->count, GMP_NUM_OPTIONS);
}

// ---- derivative workspaces ----

TEST_F(GdxLife, DerivativeWorkspacesHoldAFullOrderThirtyTable)
{
    ASSERT_EQ(gdx_Init(0), 0);
    // Entry (i, j) of a surface derivative table lies at i + 31 j; order 30 in both
    // directions reaches (30, 30). The address sanitizer catches a shorter block.
    const int last = 30 + 31 * 30;
    // The index is 30 + 930 = 960, so a block needs 961 entries, which is 31 times 31.
    EXPECT_EQ(last + 1, 961);
    // Each workspace is an array of triples, so work[last] is one entry with three doubles.
    // Writing all three reaches the very end of the last entry.
    for (double(*work)[3] : {gdx_DerivWorkA, gdx_DerivWorkB}) {
        ASSERT_NE(work, nullptr);
        for (int k = 0; k < 3; ++k)
            work[last][k] = 1.0 + k;
        EXPECT_EQ(work[last][2], 3.0);
        // Computed as 0 + 31 * 30 = 930. The entries 930 to 960 form the last row.
        work[930][0] = 5.0; // (0, 30), the first entry of the last row
        EXPECT_EQ(work[930][0], 5.0);
    }
    ASSERT_NE(gdx_DerivWorkC, nullptr);
    // Touches the third double of entry 89, so this block has to hold at least 90 triples. The
    // offset workspace is probed in the same way at entry 59 for 60 triples.
    gdx_DerivWorkC[89][2] = 1.0;
    ASSERT_NE(gdx_OffsetDerivWork, nullptr);
    gdx_OffsetDerivWork[59][2] = 1.0;
    EXPECT_EQ(gdx_DerivWorkC[89][2] + gdx_OffsetDerivWork[59][2], 2.0);
    // A and B have the same size and take the same writes in the loop, so sharing one block would
    // go unnoticed there.
    EXPECT_NE(gdx_DerivWorkA, gdx_DerivWorkB) << "two workspaces, not one";
}

TEST_F(GdxLife, ShortageOfMemoryAtStartKeepsNothing)
{
    // Five blocks: A, B, C, the offset workspace and the record. Failing each of them in
    // turn leaves GDX stopped with nothing allocated (the leak checker sees the rest).
    for (int fail_at = 0; fail_at < 5; ++fail_at) {
        // Adds the number of the failing call to every message of this pass, since the checks
        // below are the same for all five.
        SCOPED_TRACE(fail_at);
        // Each failed start queues one message. Emptying the queue first is what lets the check
        // below ask for exactly 1 in every pass.
        mpm_DiscardPending(0);
        // With fail_at = 2 the first two requests succeed and the third fails, so the start has
        // two blocks to give back. With 0 it fails before it owns anything.
        g_allowed = fail_at;
        gdx__HeapAlloc = FailingAlloc;
        EXPECT_EQ(gdx_Init(0), GDX_NOMEMORY);
        // Put back before the checks, so that nothing after the start under test runs with the
        // failing allocator.
        gdx__HeapAlloc = std::malloc;
        EXPECT_EQ(mpm_LastCode(), GDX_NOMEMORY);
        EXPECT_EQ(mpm_LastSeverity(), MPM_FATAL);
        EXPECT_EQ(mpm_PendingCount(), 1) << "queued, not printed";
        EXPECT_EQ(gdx_Tolerances, nullptr);
        EXPECT_EQ(gdx_DerivWorkA, nullptr);
        EXPECT_EQ(gdx_DerivWorkB, nullptr);
        EXPECT_EQ(gdx_DerivWorkC, nullptr);
        EXPECT_EQ(gdx_OffsetDerivWork, nullptr);
        // A stop after a failed start finds nothing to release and still returns 0, so a caller
        // may pair the calls without looking at the result of the start.
        EXPECT_EQ(gdx_Terminate(0), 0);
    }
    // Drops the message of the fifth pass. The start that follows must then count from 1, which
    // shows that the failed ones left no use behind.
    mpm_DiscardPending(0);
    ASSERT_EQ(gdx_Init(0), 0);
    EXPECT_EQ(gdx_Tolerances->use_count, 1);
}

// ---- catalogs ----

const char kGdxNames[] =
    "1 NOMEMORY, 2 NOCONVERGE, 3 PARMOUTOFRANGE, 4 MAXDEGEXCEEDED, 5 DEGNURBCURVE, 6 NOREALLOC, 7 NORAT, 8 "
    "SINGULAREQS, 9 BADDATA, 10 DISCONTINUOUS, 11 UDISCONTINUOUS, 12 VDISCONTINUOUS, 13 DEGEN_PARM, 14 "
    "INVALIDNURBCONIC, 15 UISODISCONTINUOUS, 16 VISODISCONTINUOUS, 17 NOTCORRECTED, 18 NOPLANE, 19 INVALIDMODEL, "
    "20 BADEDGEINTER, 21 APPROXNOTFREED, 22 COINPNTS, 23 NOTMAKEG1, 24 BADSUBPARMS, 25 NOAPPROXDATA, 26 "
    "INVALIDPNTTYPE, 27 INVALIDAPPXMESH, 28 INVALIDTOLERANCE, 29 INVALIDAPPROXMETHOD, 30 INVALIDNUMPTS, 31 "
    "ENTITYNOTCURVE, 32 NURBNOTARC, 33 NURBNOTPOLYLINE, 34 NURBNOTCOMPOSITE, 35 DISCONTCOMP, 36 TOOMANYPNTS, 37 "
    "OFFSETISPNT, 38 NOCURVE, 39 ENTITYNOTSURFACE, 40 CURVENOTONSURF, 41 UNBOUNDEDPLANE, 42 ZEROAREASURFACE, 43 "
    "MISSINGBNDRY, 44 BADBNDRY, 45 INVALIDENTITYTYPE, 46 ENTITYNOTSUPPORTED, 47 INVALIDDEGREE, 48 NURBNOTPLANE, 49 "
    "NURBNOTCYLINDER, 50 NURBNOTCONE, 51 NURBNOTSPHERE, 52 NURBNOTTORUS, 53 NURBNOTREVOLVE, 54 NURBNOTRULED, 55 "
    "NURBNOTEXTRUDED, 56 MISSINGMODELCRV, 57 NOCOMPOSITE, 58 TOOMANYPARMCRV, 59 BAD_MODEL_SENSE, 60 "
    "BAD_PARAM_SENSE, 61 BAD_MODEL_PARAM_SENSE, 62 UNBOUNDEDCONE, 63 UNBOUNDEDCYLINDER, 64 BAD_FIT_DEGREE, 65 "
    "LIST_ERR, 66 NOT_ANAL_SURF, 67 DEGEN_SURFACE, 68 DEGEN_CURVE, 69 INVALID_PARM_RANGE, 70 NON_USEABLE_SURFACE, "
    "71 APPROX_SELF_INTERSECT, 72 BADDATA2, 73 LINAPPROXNODATA, 74 NEG_DET_MATRIX, 75 EC_MISSING_MOD_CURVE, 76 "
    "EC_MISSING_PARM, 77 CURVE_POINT_ON_REV_AXIS, 78 MODEL_LOOP_NOT_CONT, 79 PARM_LOOP_NOT_CONT, 80 "
    "EC_NEED_MODEL_TO_GEN_PARM, 81 EC_NEED_PARM_TO_GEN_MODEL, 82 EC_SURF_NOT_FOUND_GEN_PARM, 83 "
    "EC_SURF_NOT_FOUND_DEL_PARM, 84 EDGE_NOT_IN_LOOP, 85 UNCLOSED_LOOP, 86 NUMBER_OUTER_LOOPS, 87 PROJ_PARM_VALUE, "
    "88 SELF_INT_GENERTRIX, 89 INVALID_EDGE, 90 INVALID_EULER, 91 INVALID_USE_COUNT, 92 INVALID_USE_DIRECTION, 93 "
    "FACE_BAD_SURF_RANGE, 94 FACENOTBOUND, 95 UNABLETOSYNC_PARM, 96 INVALID_INDEX, 97 INVALID_OPTION";

// The adjacent literals join into one string, so a line may end between a number and its name. The
// blank before the closing quote is what keeps the two apart.
const char kGcrNames[] =
    "1 INVALID_MODEL, 2 INVALID_PTR, 3 NULL_MEMPTR, 4 INVALID_ARG, 5 ARC_RADIUS, 6 ARC_START_ANGLE, 7 "
    "ARC_END_ANGLE, 8 ARC_ANGLE_DIFF, 9 CBS_OPEN_CEC, 10 COMP_CURVE_NUM_CURVES, 11 CONE_RADIUS, 12 "
    "CONE_SIDE_ANGLE, 13 CONE_U_REF_VECTOR, 14 CYLINDER_RADIUS, 15 CYLINDER_U_REF_VECTOR, 16 ELLIPSE_RADIUS_1, 17 "
    "ELLIPSE_RADIUS_2, 18 ELLIPSE_T0, 19 ELLIPSE_T1, 20 HYPER_SEMI_AXIS, 21 HYPER_SEMI_IMAG_AXIS, 22 HYPER_T0, 23 "
    "HYPER_T1, 24 NURB_CTRL_PNTS, 25 NURB_DEGREE, 26 NURB_U_CTRL_PNTS, 27 NURB_V_CTRL_PNTS, 28 NURB_U_DEGREE, 29 "
    "NURB_V_DEGREE, 30 NURB_WEIGHT_ZERO, 31 OFF_CURVE_BOUNDS, 32 OFF_CURVE_TAN_CONT, 33 OFF_SURF_CONT, 34 PARA_T1, "
    "35 PLANE_U_REF_VECTOR, 36 REV_SURF_END_ANGLE, 37 REV_SURF_ANGLE_DIFF, 38 SPHERE_RADIUS, 39 "
    "SPHERE_U_REF_VECTOR, 40 SPLINE_DEGREE, 41 SPLINE_NUM_OF_SEGS, 42 SPLINE_SURF_U_DEGREE, 43 "
    "SPLINE_SURF_V_DEGREE, 44 SPLINE_SURF_NUM_U_SEGS, 45 SPLINE_SURF_NUM_V_SEGS, 46 TORUS_MIN_RADIUS, 47 "
    "TORUS_MAJ_RADIUS, 48 TORUS_U_REF_VECTOR, 49 TRIM_CURVE_PARM, 50 TRIM_CURVE_OPEN_SENSE, 51 TRIM_SURF_U_PARMS, "
    "52 TRIM_SURF_V_PARMS, 53 TRIM_SURF_U_OPEN_SENSE, 54 TRIM_SURF_V_OPEN_SENSE, 55 POLY_NUM_OF_PNTS, 56 "
    "EDGE_CURVE_NEED_PARMS, 57 EDGE_CURVE_SURF_PTRS, 58 EDGE_CURVE_MOD_PREF, 59 FACE_NUM_OF_LOOPS, 60 "
    "LOOP_NUM_OF_EDGES, 61 SHELL_NUM_OF_FACES, 62 SOLID_NUM_OF_SHELLS, 63 MODIFIED_KNOTS, 64 "
    "RECT_MESH_NUM_U_POINTS, 65 RECT_MESH_NUM_V_POINTS, 66 POLY_SHELL_NUM_POINTS, 67 POLY_SHELL_NUM_POLYGONS";

// Begins at 11 and leaves out 85, because the numbers 1 to 10 and 85 are real messages and not
// option names. CatalogTextsAsStored covers those eleven.
const char kGmpNames[] =
    "11 TOLER, 12 DEGREE, 13 U_DEGREE, 14 V_DEGREE, 15 METHOD, 16 PNTS_PER_SEG, 17 NUM_OF_PNTS, 18 U_MESH_CURVES, 19 "
    "V_MESH_CURVES, 20 UV_DATA, 21 UNNORM, 22 WARNINGS, 23 TOLERANCE, 24 NUM_OF_POINTS, 25 NUM_OF_POINTS_OR_LINEAR, "
    "26 NUM_OF_POINTS_PER_SEG, 27 MAX_ITERS, 28 USE_BASE_DEG, 29 TOREV, 30 MAPCURVE, 31 MAKEPLANAR, 32 REVERSEU, 33 "
    "REVERSEV, 34 ZERO_TOL, 35 MODEL_SPACE_PNT_TOL, 36 PARM_SPACE_PNT_TOL, 37 ISO_PARM_TOL, 38 CONVERGE_TOL, 39 "
    "KNOT_TOL, 40 INTERSECT_TOL, 41 PARALLEL_LINES_TOL, 42 ANGLE_TOL, 43 PNT_PROJ_TOL, 44 COLLINEAR_TOL, 45 "
    "COPLANAR_TOL, 46 NORMAL_MAG_TOL, 47 SINGULAR_TOL, 48 TANGENT_TOL, 49 CURVATURE_TOL, 50 DERIVATIVE_TOL, 51 "
    "REMDUPEDGE, 52 CHKSENSE, 53 NEWPARMCRV, 54 NEWMODELCRV, 55 USEUDEG, 56 OPENCLOSED, 57 SPLITDISC, 58 G0_TOL, "
    "59 G1_TOL, 60 G2_TOL, 61 NORM_DERV_TOL, 62 CONT_DEG, 63 KEEPRAT, 64 MAX_CONTROL_POINTS, 65 KEEPLINEAR, 66 "
    "REDUCE_ALG, 67 REMOVE_DEGEN, 68 ORDER_SENSE, 69 CC_ADD_SEGS, 70 ADD_MISS_MODELCRV, 71 ADD_MISS_PARMCRV, 72 "
    "MODEL_PARM_AGREE, 73 MODEL_ORDER_SENSE, 74 SPLIT_PARM_CC, 75 INNER_OUTER_LOOPS, 76 REMOVE_IMPLICIT, 77 "
    "CBS_FIX_ALL, 78 ADD_MISS_VERTICES, 79 REBOUND_SURF, 80 SOLID_IMPROVE_ALL, 81 PARM_CURVE_CC, 82 MODEL_CURVE_CC, "
    "83 EXACT, 84 APPROX, 86 KEEPNORMAL";

// The count is also the highest message number of the catalog, as numbering starts at 1 without
// gaps in the names array.
struct CatalogCase {
    int module;
    const char *tag;
    int count;
};

// The module number is the index into the registry, and the catalog repeats it as its id. Checking
// both would expose a catalog entered in the wrong slot.
TEST_F(GdxLife, StartRegistersTheFiveCatalogs)
{
    ASSERT_EQ(gdx_Init(0), 0);
    const CatalogCase cases[] = {{14, "GDX", 97}, {20, "GMP", 86}, {21, "GCR", 67}, {22, "GCC", 23}, {23, "GDB", 1}};
    for (const CatalogCase &c : cases) {
        SCOPED_TRACE(c.tag);
        const zox_MsgCatalog &cat = zox_CatalogRegistry[c.module];
        EXPECT_EQ(cat.id, c.module);
        EXPECT_EQ(cat.count, c.count);
        // Stops the test at a slot whose tag is not set, before the contents of the two strings
        // are compared.
        ASSERT_NE(cat.tag, nullptr);
        EXPECT_STREQ(cat.tag, c.tag);
    }
}

// Checks each name twice, once in the stored table and once through the message module, which puts
// the tag in front: module 14, number 1 gives "GDX_NOMEMORY". The constants of the headers follow
// at the end.
TEST_F(GdxLife, CatalogNamesAndCodes)
{
    ASSERT_EQ(gdx_Init(0), 0);
    struct NameList {
        int module;
        const char *tag;
        const char *list;
    };
    // Only the three long catalogs are compared by list. Names of GCC and GDB are sampled in
    // CatalogTextsAsStored.
    const NameList lists[] = {{14, "GDX", kGdxNames}, {21, "GCR", kGcrNames}, {20, "GMP", kGmpNames}};
    for (const NameList &l : lists) {
        for (const auto &[n, name] : ParseNames(l.list)) {
            SCOPED_TRACE(std::string(l.tag) + " " + name);
            EXPECT_STREQ(NameEntry(l.module, n).name, name.c_str());
            EXPECT_EQ(mpm_MessageName(mpm_Code(l.module, n)), std::string(l.tag) + "_" + name);
        }
    }
    // Codes of the headers against the numbering.
    EXPECT_EQ(GDX_NOMEMORY, 0xE0001);
    // A code holds the module in the bits above the low 16 and the number in the low 16. Here 0xE
    // is module 14 and 0x15 is number 21, the place of APPROXNOTFREED in the list.
    EXPECT_EQ(GDX_APPROXNOTFREED, 0xE0015);
    EXPECT_EQ(GDX_NOAPPROXDATA, 0xE0019);
    EXPECT_EQ(GDX_INVALIDTOLERANCE, 0xE001C);
    EXPECT_EQ(GDX_INVALIDAPPROXMETHOD, 0xE001D);
    EXPECT_EQ(GDX_INVALIDNUMPTS, 0xE001E);
    EXPECT_EQ(GDX_BAD_FIT_DEGREE, 0xE0040);
    EXPECT_EQ(GDX_NEG_DET_MATRIX, 0xE004A);
    EXPECT_EQ(GDX_INVALID_OPTION, 0xE0061);
    EXPECT_EQ(GCR_INVALID_MODEL, 0x150001);
    EXPECT_EQ(GCR_MODIFIED_KNOTS, 0x15003F);
    EXPECT_EQ(GCR_POLY_SHELL_NUM_POLYGONS, 0x150043);
    // 0x14 is module 20 and 0x55 is 85, the number the option list skips.
    EXPECT_EQ(GMP_INVALID_TF, 0x140055);
    EXPECT_EQ(GMP_KEEPNORMAL, 0x140056);
    EXPECT_EQ(GCC_CCO_INTERNAL_DISCONT, 0x160017);
    EXPECT_EQ(GDB_NOMEMORY, 0x170001);
}

// One expected catalog entry. In the table that uses it, kind is 2 for the four memory failures,
// in GDX, GMP and GDB, and 1 for everything else.
struct TextCase {
    int module;
    int number;
    const char *name;
    int kind;
    // Includes the first character, a blank or a plus sign, which marks the format and is not part
    // of the wording.
    const char *text;
};

// Compares the stored form, before arguments are filled in, so %d, %s and %<PTR> stand as they
// are. Odd blanks and missing line ends are part of the expected text and must not be tidied up
// here.
TEST_F(GdxLife, CatalogTextsAsStored)
{
    ASSERT_EQ(gdx_Init(0), 0);
    const TextCase cases[] = {
        {14, 1, "NOMEMORY", 2, " No more memory available\n"},
        {14, 2, "NOCONVERGE", 1, " The approximation does not converge within the requested tolerance\n"},
        {14, 3, "PARMOUTOFRANGE", 1, " The parameter value is out of range\n"},
        {14, 4, "MAXDEGEXCEEDED", 1, " The maximum degree of %d exceeded for degree elevation\n"},
        {14, 5, "DEGNURBCURVE", 1, " The NURBS curve data is degenerative and can not be processed\n"},
        {14, 9, "BADDATA", 1, " Bad data specified for the current operation.\n"},
        {14, 10, "DISCONTINUOUS", 1,
         " A geometric discontinuity has been encountered between spans %d and %d.\nA linear segment will be created "
         "at the discontinuity for approximation.\n"},
        {14, 13, "DEGEN_PARM", 1, " The parametric range is degenerative.\n"},
        {14, 19, "INVALIDMODEL", 1, " The model for GDX entity creation is not a GDX model.\n"},
        {14, 21, "APPROXNOTFREED", 1, " All of the approximation workspaces were not freed.\n"},
        {14, 24, "BADSUBPARMS", 1,
         "+The parameters given to extract a sub curve or surface are bad.\nThe end parameter(s) must be greater than "
         "the start parameter(s) for \nextraction of a sub curve or surface and they must be within the \nparametric "
         "range of the curve or surface being extracted from. \nThe sub entity cannot be extracted from entity "
         "%<PTR>\n"},
        {14, 25, "NOAPPROXDATA", 1,
         " A request for approximation data information was made and no approximation data exists.\n"},
        {14, 31, "ENTITYNOTCURVE", 1, " The GDX entity to process is not a GDX curve entity.\n"},
        {14, 39, "ENTITYNOTSURFACE", 1, " The GDX entity to process is not a GDX surface entity.\n"},
        {14, 45, "INVALIDENTITYTYPE", 1, " The type of GDX entity used for this operation is invalid.\n"},
        {14, 46, "ENTITYNOTSUPPORTED", 1, " GDX entity is not currently supported for this operation.\n"},
        {14, 53, "NURBNOTREVOLVE", 1, " The GDX NURB entity to process is not the revolved form.\n"},
        {14, 64, "BAD_FIT_DEGREE", 1,
         " A degree of %d was specified to fit a GDX NURB Curve.  The degree of a GDX NURB Curve must satisfy the "
         "following:  0 < degree < %d.\n"},
        {14, 69, "INVALID_PARM_RANGE", 1, "+The parameter range for entity %<PTR> is invalid.\n"},
        {14, 72, "BADDATA2", 1, "+Invalid data was specified for this operation. Entity was %<PTR>\n"},
        {14, 74, "NEG_DET_MATRIX", 1,
         " Transformation of this entity can not be done with a transformation matrix that has a negative "
         "determinant. \n"},
        // The setters' refusals.
        {14, 26, "INVALIDPNTTYPE", 1, " The requested approximation point type is not valid.\n"},
        {14, 27, "INVALIDAPPXMESH", 1, " The requested surface mesh must be greater than 1 X 1.\n"},
        {14, 28, "INVALIDTOLERANCE", 1, " The requested approximation tolerance must be greater than 0.0.\n"},
        {14, 29, "INVALIDAPPROXMETHOD", 1, " The requested approximation method is not valid.\n"},
        {14, 30, "INVALIDNUMPTS", 1, " The requested number of approximation points must be greater than 1.\n"},
        // GMP: real messages and option names.
        {20, 1, "NULL_MEMPTR", 1, " Unexpected NULL memory pointer.\n"},
        {20, 2, "MALLOC_ERR", 2, " Error allocating memory.\n"},
        {20, 3, "REALLOC_ERR", 2, " Error reallocating memory.\n"},
        {20, 4, "INVALID_ARG", 1, " Invalid argument.\n"},
        {20, 5, "INVALID_OPTIONS", 1, " Invalid combination of options.\n"},
        {20, 6, "INVALID_PARAMETER", 1, " Invalid value (%s) found for parameter %s in mapping \"%s\".\n"},
        {20, 7, "INTERNAL_ERR", 1, " An internal error occurred in function %s.\n"},
        {20, 8, "WARN_MAX_CTRL", 1,
         "+The value specified by the GMP_MAX_CONTROL_POINTS parameters is less than or equal to the degree of the "
         "GDX_NURB_CURVE %<PTR> (%<PTR2>).\n"},
        {20, 9, "NO_REDUCE", 1,
         "+The specified curve or surface %<PTR> could not be data reduced, subject to the specified deviation "
         "tolerance.\n"},
        {20, 10, "OPEN_MODEL_LOOP", 1, " Loop formed with model curves is open \n"},
        {20, 85, "INVALID_TF", 1, " The %s type form is invalid.  This was detected doing the following:\n%s\n"},
        {20, 15, "METHOD", 1, " "},
        {20, 86, "KEEPNORMAL", 1, " "},
        // GCR, as the creators issue them.
        {21, 1, "INVALID_MODEL", 1, " Invalid model number specified.\n"},
        {21, 30, "NURB_WEIGHT_ZERO", 1, " A nurbs control point weight value is invalid, it's less than or equal to 0.0 \n"},
        {21, 57, "EDGE_CURVE_SURF_PTRS", 1,
         " The number of GDX surface database pointers specified for the creation of a gcr_EdgeCurve is invalid.  The "
         "number must be > 0 "},
        // GCC and GDB.
        {22, 1, "INVALID_OPTION", 1, " Invalid option.\n"},
        {22, 10, "COUNT_NOT_MATCH", 1, " The counts don't match.\n"},
        {22, 20, "EMPTY_CCO_CC", 1, " All CCO_CELL's in a CC's CCO are empty.\n"},
        {22, 23, "CCO_INTERNAL_DISCONT", 1, " Found a Parm loop which is neither closed loop nor seam crossing.\n"},
        {23, 1, "NOMEMORY", 2, " No more memory available\n"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(std::string(zox_CatalogRegistry[c.module].tag) + " " + c.name);
        EXPECT_STREQ(NameEntry(c.module, c.number).name, c.name);
        EXPECT_EQ(NameEntry(c.module, c.number).kind, c.kind);
        EXPECT_EQ(Text(c.module, c.number), c.text);
    }
}

// Covers every number of all five catalogs, where the test before quotes a selection.
TEST_F(GdxLife, EveryTextHasAFormatMarkerAndGmpNamesAreBlank)
{
    ASSERT_EQ(gdx_Init(0), 0);
    for (int module : {14, 20, 21, 22, 23}) {
        const zox_MsgCatalog &cat = zox_CatalogRegistry[module];
        for (int n = 1; n <= cat.count; ++n) {
            const std::string text = Text(module, n);
            SCOPED_TRACE(mpm_MessageName(mpm_Code(module, n)));
            // Ends the test at an empty text, since the marker checks below need a first
            // character.
            ASSERT_FALSE(text.empty());
            EXPECT_TRUE(text[0] == ' ' || text[0] == '+');
            // Plain texts have no extension directives.
            if (text[0] == ' ') {
                // The rule is tested in one direction only: a text with a %< directive must start
                // with a plus sign, but a text with a plus sign need not contain one.
                EXPECT_EQ(text.find("%<"), std::string::npos);
            }
        }
    }
    // An option name has no wording, so its text is the marker alone. Number 85 is skipped because
    // it is a real message with a text of its own.
    for (int n = 11; n <= 86; ++n) {
        if (n != 85) {
            EXPECT_EQ(Text(20, n), " ") << n;
        }
    }
    // The GCC texts: every one of them is quoted.
    const char *const gcc_texts[] = {
        " Invalid option.\n", " No memory.\n", " Invalid CCO_LIST index number.\n", " Empty CCO found.\n",
        " Empty GDX face found.\n", " Empty GDX loop found.\n", " Empty GDX CEC found.\n", " Empty GDX CC found.\n",
        " Bad GDX Composite Curve data found.\n", " The counts don't match.\n", " The edge sense is not set.\n",
        " The edge use sense is not set.\n", " The GDX CC sense is not set.\n", " The GDX CEC sense is not set.\n",
        " No parm curve found on a specific surface in an edge curve.\n", " The parm curve in an edge curve is NULL.\n",
        " The model curve in an edge curve is NULL.\n", " Unexpected curve approximation.\n",
        " No parent was found for a CCO.\n", " All CCO_CELL's in a CC's CCO are empty.\n",
        " A loop of curves are on an axis.\n", " Parm curves are out of surface bounds.\n",
        " Found a Parm loop which is neither closed loop nor seam crossing.\n"};
    // The array is indexed from 0, so message n is entry n - 1. The bound 23 is the catalog count
    // checked in StartRegistersTheFiveCatalogs and must change together with the array.
    for (int n = 1; n <= 23; ++n) {
        EXPECT_EQ(Text(22, n), gcc_texts[n - 1]) << n;
        EXPECT_EQ(NameEntry(22, n).kind, 1) << n;
    }
}

// Follows one message from the code to the printed line. The stored text begins with a blank
// marker that must not appear in the output, and %d takes the argument 30.
TEST_F(GdxLife, IssuedMessagesPrintTheirCatalogText)
{
    ASSERT_EQ(gdx_Init(0), 0);
    CaptureStderr();
    mpm_PrintMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, 30);
    // The heading is built from the severity and the message name. The text brings one line end of
    // its own, and a second one makes the empty line after the message.
    EXPECT_EQ(GetCapturedStderr(),
              "*** Error (GDX_MAXDEGEXCEEDED) ***\nThe maximum degree of 30 exceeded for degree elevation\n\n");
}

// ---- approximation options ----

struct OptionCase {
    // The name without its GMP prefix, as it stands in the catalog. GmpCode turns it into the key
    // of the mapping table.
    const char *name;
    // In the table below 0 marks an int, 1 a double, 2 a message code and 3 a boolean. The type
    // decides whether value or choice is the expected default.
    int type;
    double value;          // int, boolean and double options
    const char *choice;    // message-code options: the name of the choice
};

// Holds 69 of the 75 option names. The other six are TOLERANCE, NUM_OF_POINTS,
// NUM_OF_POINTS_OR_LINEAR, NUM_OF_POINTS_PER_SEG, EXACT and APPROX; of these, TOLERANCE and EXACT
// appear here as choices. The last 17 rows carry the names and defaults of kTolerances, so a
// changed default has to be entered in both tables.
const OptionCase kOptions[] = {
    {"METHOD", 2, 0, "TOLERANCE"},   {"TOLER", 1, 0.001, nullptr},      {"PNTS_PER_SEG", 0, 10, nullptr},
    {"NUM_OF_PNTS", 0, 100, nullptr}, {"U_MESH_CURVES", 0, 5, nullptr},  {"V_MESH_CURVES", 0, 5, nullptr},
    {"UV_DATA", 3, 0, nullptr},       {"WARNINGS", 3, 0, nullptr},       {"MAX_ITERS", 0, 10, nullptr},
    {"UNNORM", 3, 0, nullptr},        {"U_DEGREE", 0, 3, nullptr},       {"V_DEGREE", 0, 3, nullptr},
    {"DEGREE", 0, 3, nullptr},        {"TOREV", 3, 0, nullptr},          {"MAPCURVE", 3, 0, nullptr},
    {"MAKEPLANAR", 3, 0, nullptr},    {"USE_BASE_DEG", 3, 0, nullptr},   {"REMDUPEDGE", 3, 0, nullptr},
    {"CHKSENSE", 3, 0, nullptr},      {"KEEPNORMAL", 3, 0, nullptr},     {"NEWPARMCRV", 3, 0, nullptr},
    {"NEWMODELCRV", 3, 0, nullptr},   {"USEUDEG", 3, 0, nullptr},        {"OPENCLOSED", 3, 0, nullptr},
    {"SPLITDISC", 3, 0, nullptr},     {"G0_TOL", 1, 0.001, nullptr},     {"G1_TOL", 1, 0.0001, nullptr},
    {"G2_TOL", 1, 0.0001, nullptr},   {"NORM_DERV_TOL", 1, 0.001, nullptr}, {"CONT_DEG", 0, 1, nullptr},
    {"KEEPRAT", 3, 0, nullptr},       {"KEEPLINEAR", 3, 0, nullptr},     {"MAX_CONTROL_POINTS", 0, 100, nullptr},
    {"REDUCE_ALG", 2, 0, "EXACT"},    {"REVERSEU", 3, 0, nullptr},       {"REVERSEV", 3, 0, nullptr},
    {"REMOVE_DEGEN", 3, 0, nullptr},  {"ORDER_SENSE", 3, 0, nullptr},    {"CC_ADD_SEGS", 3, 0, nullptr},
    {"ADD_MISS_MODELCRV", 3, 0, nullptr}, {"ADD_MISS_PARMCRV", 3, 0, nullptr}, {"MODEL_PARM_AGREE", 3, 0, nullptr},
    {"MODEL_ORDER_SENSE", 3, 0, nullptr}, {"SPLIT_PARM_CC", 3, 0, nullptr}, {"INNER_OUTER_LOOPS", 3, 0, nullptr},
    {"REMOVE_IMPLICIT", 3, 0, nullptr}, {"CBS_FIX_ALL", 3, 0, nullptr},  {"ADD_MISS_VERTICES", 3, 0, nullptr},
    {"REBOUND_SURF", 3, 0, nullptr},  {"SOLID_IMPROVE_ALL", 3, 0, nullptr}, {"PARM_CURVE_CC", 3, 0, nullptr},
    {"MODEL_CURVE_CC", 3, 0, nullptr}, {"ZERO_TOL", 1, 1e-13, nullptr},  {"MODEL_SPACE_PNT_TOL", 1, 1e-3, nullptr},
    {"PARM_SPACE_PNT_TOL", 1, 1e-8, nullptr}, {"ISO_PARM_TOL", 1, 1e-8, nullptr}, {"CONVERGE_TOL", 1, 1e-12, nullptr},
    {"KNOT_TOL", 1, 1e-10, nullptr},  {"INTERSECT_TOL", 1, 1e-12, nullptr}, {"PARALLEL_LINES_TOL", 1, 1e-7, nullptr},
    {"ANGLE_TOL", 1, 1e-7, nullptr},  {"PNT_PROJ_TOL", 1, 1e-10, nullptr}, {"COLLINEAR_TOL", 1, 1e-7, nullptr},
    {"COPLANAR_TOL", 1, 1e-8, nullptr}, {"NORMAL_MAG_TOL", 1, 1e-6, nullptr}, {"SINGULAR_TOL", 1, 1e-10, nullptr},
    {"TANGENT_TOL", 1, 1e-4, nullptr}, {"CURVATURE_TOL", 1, 1e-4, nullptr}, {"DERIVATIVE_TOL", 1, 1e-3, nullptr},
};

// The GMP code whose message name is the given one, or 0.
int32_t GmpCode(const std::string &name)
{
    // Searches the registered catalog, so it works only after gdx_Init. "METHOD" is number 15 and
    // gives 0x14000F.
    const zox_MsgCatalog &cat = zox_CatalogRegistry[GMP_MODULE_ID];
    for (int n = 1; n <= cat.count; ++n)
        if (name == cat.names[n - 1].name)
            return mpm_Code(GMP_MODULE_ID, n);
    // Cannot be mistaken for a code, since a real one has the module number in its upper bits.
    return 0;
}

// Looks up every option by its code and reads the default through the address stored in the table.
// The equal counts on both sides mean that the mapping table holds no option beyond those listed.
TEST_F(GdxLife, TheSixtyNineOptionsAreInTheMappingTable)
{
    ASSERT_EQ(std::size(kOptions), 69u);
    ASSERT_EQ(gdx_Init(0), 0);
    ASSERT_NE(map_ParameterTable, nullptr);
    EXPECT_EQ(map_ParameterTable->count, 69);
    std::vector<const void *> addresses;
    for (const OptionCase &o : kOptions) {
        SCOPED_TRACE(o.name);
        // The lookup takes the address of the key, hence a variable. A result of 0 would mean a
        // name in kOptions that the catalog does not know.
        int32_t key = GmpCode(o.name);
        ASSERT_NE(key, 0);
        const auto *p = static_cast<const map_Parameter *>(otm_Find(OTM_SILENT, map_ParameterTable, &key));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->type, o.type);
        ASSERT_NE(p->address, nullptr);
        addresses.push_back(p->address);
        // The stored address has no type, so the expected type selects how to read it. Reading a
        // double as an int32_t would compare half a number.
        switch (o.type) {
        case MAP_TYPE_DOUBLE:
            EXPECT_EQ(*static_cast<const double *>(p->address), o.value);
            break;
        case MAP_TYPE_MSGCODE:
            // Such an option holds the code of another catalog name. For METHOD that is TOLERANCE,
            // number 23, so the variable contains 0x140017.
            EXPECT_EQ(*static_cast<const int32_t *>(p->address), GmpCode(o.choice));
            break;
        default:
            // Ints and booleans are both stored as int32_t. Their expected values are whole
            // numbers, so the cast from double loses nothing.
            EXPECT_EQ(*static_cast<const int32_t *>(p->address), static_cast<int32_t>(o.value));
        }
    }
    // Sorting brings equal addresses next to each other, where adjacent_find can see them. Two
    // options sharing a variable could otherwise pass unnoticed whenever their defaults agree, as
    // most of the booleans' do.
    std::sort(addresses.begin(), addresses.end());
    EXPECT_EQ(std::adjacent_find(addresses.begin(), addresses.end()), addresses.end()) << "a variable of its own each";
    EXPECT_EQ(mpm_PendingCount(), 0) << "no definition was refused";
}

// Writes three options directly in gmp_Options and expects the dump to show the new values, which
// ties the addresses in the table to the members of that structure. The other three options
// checked keep their defaults.
TEST_F(GdxLife, TheParameterDumpReadsTheOptionValues)
{
    ASSERT_EQ(gdx_Init(0), 0);
    // All three differ from the defaults, which are 100, EXACT and false.
    gmp_Options.NUM_OF_PNTS = 250;
    gmp_Options.REDUCE_ALG = GMP_APPROX;
    gmp_Options.KEEPRAT = 1;
    testing::internal::CaptureStdout();
    map_DbgDumpParameters(0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The blank at the end of the pattern closes the value, so 2500 would not pass for 250.
    EXPECT_NE(out.find("GMP_NUM_OF_PNTS = 250 "), std::string::npos) << out;
    EXPECT_NE(out.find("GMP_REDUCE_ALG = GMP_APPROX "), std::string::npos);
    // A message-code option is printed by the name of its choice, not by its number.
    EXPECT_NE(out.find("GMP_METHOD = GMP_TOLERANCE "), std::string::npos);
    EXPECT_NE(out.find("GMP_KEEPRAT = true "), std::string::npos);
    EXPECT_NE(out.find("GMP_UV_DATA = false "), std::string::npos);
    EXPECT_NE(out.find("GMP_TOLER = 0.001 "), std::string::npos);
}

// ---- workspaces left open at the stop ----

TEST_F(GdxLife, WorkspacesLeftOpenAreReportedOnceAndPoppedAtTheLastStop)
{
    // Two starts, so that the first stop below only counts down and the second one is the last.
    ASSERT_EQ(gdx_Init(0), 0);
    ASSERT_EQ(gdx_Init(0), 0);
    eam_Desc desc;
    ASSERT_EQ(gdx__ApproxListSpec(0, &desc), 0);
    // Three workspaces are left open on purpose, to show that the report comes once per stop and
    // not once per workspace.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc), 0);
    ASSERT_EQ(gdx_SetApproxPointType(GDX_POINTS_AND_PARMS), 0);

    CaptureStderr();
    EXPECT_EQ(gdx_Terminate(0), 0);
    EXPECT_EQ(GetCapturedStderr(), "") << "only the last stop reports";
    // The stop that only counted must leave the open workspaces to the remaining user.
    EXPECT_NE(gdx_ApproxWorkspaceStack, nullptr);

    // A message queued before the stop is printed with the report, not dropped.
    mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // Reading the captured text ended the first capture, so the last stop needs one of its own.
    CaptureStderr();
    EXPECT_EQ(gdx_Terminate(0), 0);
    const std::string err = GetCapturedStderr();
    const std::string report =
        "*** Warning (GDX_APPROXNOTFREED) ***\nAll of the approximation workspaces were not freed.\n\n";
    // Has to come before the next check: with no report at all, find and rfind would both return
    // npos and compare equal.
    ASSERT_NE(err.find(report), std::string::npos) << err;
    EXPECT_EQ(err.find(report), err.rfind(report)) << "reported once";
    EXPECT_NE(err.find("*** Error (GDX_BADDATA) ***\nBad data specified for the current operation.\n"), std::string::npos);
    EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
    // Both messages were printed by the stop, so nothing may be waiting any more.
    EXPECT_EQ(mpm_PendingCount(), 0);
    ASSERT_NE(mpm_test::CountRecord(GDX_APPROXNOTFREED), nullptr);
    // The message module counts the issues itself, which confirms the single report independently
    // of the printed text.
    EXPECT_EQ(mpm_test::CountRecord(GDX_APPROXNOTFREED)->issued, 1);
}

// The counterpart of the test before, with the only workspace popped before the stop.
TEST_F(GdxLife, NothingIsReportedWhenEveryWorkspaceWasPopped)
{
    ASSERT_EQ(gdx_Init(0), 0);
    eam_Desc desc;
    gdx__ApproxListSpec(0, &desc);
    ASSERT_EQ(gdx_NewApproxWorkspace(GDX_APPROX_NESTED, -1, -1, 0, &desc), 0);
    gdx_FreeApproxWorkspace();
    CaptureStderr();
    EXPECT_EQ(gdx_Terminate(0), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
    // There is no record at all for a code that was not issued. This also needs the counts to
    // begin empty with each start of the core, because another test in the same process issues
    // this code.
    EXPECT_EQ(mpm_test::CountRecord(GDX_APPROXNOTFREED), nullptr);
}

// The stack pointer is a global that outlasts a single test, so a start must not find workspaces
// from an earlier use.
TEST_F(GdxLife, StartEmptiesTheWorkspaceStack)
{
    ASSERT_EQ(gdx_Init(0), 0);
    EXPECT_EQ(gdx_ApproxWorkspaceStack, nullptr);
}

} // namespace
