// host_tessellate_test - the tessellation request: its status table, the refused arrays, the surface and trimming curves it builds, and the triangles of a polygon shell.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "gcr.h"
#include "gdx_approx.h"
#include "mda_lock.h"
#include "scratch_folder.h"
#include "zolqa_host_support.h"
#include "zolqa_private.h"

namespace {

using zolqa_test::BilinearSquare;
using zolqa_test::InputArray;
using zolqa_test::Pack;
using zolqa_test::RecordingHost;
using zolqa_test::ScratchFolder;
using zolqa_test::TrimCurve;
using zolqa_test::TrimLine;
using zolqa_test::TrimmedSurface;

using Requests = std::vector<std::pair<int, int>>;

// A started interface object with a recording host.
class Tessellation : public testing::Test {
protected:
    // The host is set before init so that init's trace line has somewhere to go. Each ASSERT stops
    // the set-up at the first failure, because the steps after it use the object or the model that
    // the failed step should have given.
    void SetUp() override
    {
        CZolQa *object = nullptr;
        ASSERT_EQ(get_zolqa_interface(1, &object), 0);
        z_ = static_cast<CZolQaImpl *>(object);
        z_->setHost(&host_);
        ASSERT_EQ(z_->init(), 0);
        // init has already traced "In CZolQa::init" to the host. Dropping that line lets the tests
        // count exactly what tessellate itself prints, such as the single message per refused
        // request.
        host_.lines.clear();
    }
    // A test may have called terminate itself. On an object that is not started, a further
    // terminate only traces, so calling it here is harmless. release comes last because z_ is not
    // to be used after it.
    void TearDown() override
    {
        z_->terminate();
        z_->release();
    }
    // The number of live entities in the object's model, read while the model is open. Tests use
    // zero as the sign that a request, refused or served, has taken away the surface, curves and
    // loops it built on the way.
    int Entities() const
    {
        mda_ModelInfo info;
        EXPECT_EQ(mda_GetModelInfo(z_->model, &info), 0);
        return info.live_count;
    }
    // Results gather in list_ and count_, which tessellate extends rather than resets: new
    // triangles go in front of list_ and are added to count_. A test that wants the result of one
    // call alone must first set list_ to null and count_ to 0.
    int Tessellate(InputArray &input, int reverse = 0)
    {
        return z_->tessellate(input.Variant(), reverse, &list_, &count_);
    }

    // Declared first, so the folder exists before SetUp starts the library, which keeps its paging
    // file there, and is destroyed only after TearDown has stopped it. Moving it below the other
    // members would change the order of destruction.
    ScratchFolder tmp_{"zolqa-tess"};
    RecordingHost host_;
    CZolQaImpl *z_ = nullptr;
    zolqa_Triangle *list_ = nullptr;
    int count_ = 0;
};

// ---- statuses ----

TEST_F(Tessellation, BeforeInitTheRequestIsRefusedWithoutTouchingAnything)
{
    // terminate sets the model back to -1, the state that tessellate answers with ZOLQA_NO_MODEL.
    // The host is still set, so the refusal cannot come from a missing host.
    z_->terminate();
    host_.lines.clear();
    InputArray input = Pack(BilinearSquare());
    EXPECT_EQ(Tessellate(input), ZOLQA_NO_MODEL);
    EXPECT_TRUE(host_.requests.empty());
    EXPECT_EQ(input.array.cLocks, 0u);
}

TEST_F(Tessellation, MissingArgumentsAreRefusedAndNothingStaysLocked)
{
    InputArray input = Pack(BilinearSquare());
    EXPECT_EQ(z_->tessellate(nullptr, 0, &list_, &count_), ZOLQA_BAD_INPUT);
    VARIANT *v = input.Variant();
    EXPECT_EQ(z_->tessellate(v, 0, nullptr, &count_), ZOLQA_BAD_INPUT);
    EXPECT_EQ(z_->tessellate(v, 0, &list_, nullptr), ZOLQA_BAD_INPUT);
    // A variant of the right kind but without an array. Variant() is called again before the next
    // step, so that the case of missing data starts from a variant that has its array.
    v->parray = nullptr;
    EXPECT_EQ(z_->tessellate(v, 0, &list_, &count_), ZOLQA_BAD_INPUT);
    v = input.Variant();
    input.array.pvData = nullptr; // no data: not accessed, so not released either
    EXPECT_EQ(z_->tessellate(v, 0, &list_, &count_), ZOLQA_BAD_INPUT);
    EXPECT_EQ(input.array.cLocks, 0u);
    EXPECT_TRUE(host_.requests.empty());
    // Five refused calls, one printed line for each: no variant, no list pointer, no count
    // pointer, no array and no data.
    EXPECT_EQ(host_.lines.size(), 5u);
    EXPECT_EQ(list_, nullptr);
    EXPECT_EQ(count_, 0);
}

TEST_F(Tessellation, RefusedHostBlocksGiveNoMemoryAfterTheRequestsInOrder)
{
    // The two blocks that a request for the bilinear square asks of the host before any triangle.
    // {2, 4} is the loop counts, one loop plus one spare entry of 4 bytes each; {4, 24} is one
    // 24-byte descriptor for each of the four trimming curves.
    const Requests expected = {{2, 4}, {4, 24}};
    for (std::size_t k = 1; k <= 2; ++k) {
        host_.requests.clear();
        // The host refuses its k-th request, counted from the clear above. The refused request is
        // recorded too, so k = 1 expects only {2, 4} and k = 2 expects both pairs. Nothing may be
        // asked for after the refusal.
        host_.fail_at = k;
        InputArray input = Pack(BilinearSquare());
        EXPECT_EQ(Tessellate(input), ZOLQA_NO_MEMORY) << k;
        EXPECT_EQ(host_.requests, Requests(expected.begin(), expected.begin() + static_cast<long>(k))) << k;
        EXPECT_EQ(input.array.cLocks, 0u) << k;
        EXPECT_EQ(Entities(), 0) << k;
    }
}

TEST_F(Tessellation, ARefusedSurfaceGivesTheCreatorsStatus)
{
    TrimmedSurface s = BilinearSquare();
    // Order 1 with two points needs 2 + 1 = 3 knots, so the knot vector is shortened to match. The
    // array is then well formed and passes the input check, and the refusal must come from the
    // surface creator, whose status tessellate hands on unchanged.
    s.u_order = 1; // degree 0 in u
    s.u_knots = {0, 0.5, 1};
    InputArray input = Pack(s);
    EXPECT_EQ(Tessellate(input), GCR_NURB_U_DEGREE);
    EXPECT_EQ(input.array.cLocks, 0u);
    EXPECT_EQ(Entities(), 0);
    EXPECT_EQ(count_, 0);
}

TEST_F(Tessellation, LoopsThatCannotBeBuiltGiveOneAndLeaveNoEntities)
{
    struct Case {
        const char *name;
        std::function<void(TrimmedSurface &)> change;
    };
    // All three arrays pass the input check and fail only when the loops are built. With the
    // second loop open, the first has already been built and must be removed as well. The curve of
    // degree 0 has order 1, two points and three knots, which agree with one another, so only its
    // degree stands in the way.
    const Case cases[] = {
        {"open loop", [](TrimmedSurface &s) {
             s.loops = {3};
             s.curves.pop_back();
         }},
        {"second loop open", [](TrimmedSurface &s) {
             s.loops = {4, 2};
             s.curves.push_back(TrimLine(0.2, 0.2, 0.8, 0.2));
             s.curves.push_back(TrimLine(0.8, 0.2, 0.8, 0.8));
         }},
        {"trim curve of degree 0", [](TrimmedSurface &s) { s.curves[2] = TrimCurve{1, 2, {0, 0.5, 1}, {1, 1, 0, 1}}; }},
    };
    for (const Case &c : cases) {
        TrimmedSurface s = BilinearSquare();
        c.change(s);
        InputArray input = Pack(s);
        host_.lines.clear();
        EXPECT_EQ(Tessellate(input), ZOLQA_BAD_LOOPS) << c.name;
        EXPECT_EQ(Entities(), 0) << c.name;
        EXPECT_EQ(input.array.cLocks, 0u) << c.name;
        // An ASSERT, since the next line reads lines[0], which does not exist if nothing was
        // printed.
        ASSERT_EQ(host_.lines.size(), 1u) << c.name;
        EXPECT_EQ(host_.lines[0], "CZolQa::tessellate: the trimming loops could not be built\n");
    }
}

// A facet tolerance that the facetting cannot use is its refusal, not a success
// without triangles.
TEST_F(Tessellation, AnUnusableToleranceIsTheFacettingsRefusal)
{
    // Zero, negative, NaN and infinite. The tolerance is judged during the request and not
    // reported by the input check, so the status differs from ZOLQA_BAD_INPUT; by then the request
    // may have built entities, hence the check that none remain.
    for (const double tol : {0.0, -1.0, std::nan(""), HUGE_VAL}) {
        z_->setTolerance(tol);
        InputArray input = Pack(BilinearSquare());
        EXPECT_EQ(Tessellate(input), GDX_INVALIDTOLERANCE) << tol;
        EXPECT_EQ(count_, 0);
        EXPECT_EQ(Entities(), 0);
        EXPECT_EQ(input.array.cLocks, 0u);
    }
}

// ---- refused arrays ----

// Element indices of the packed bilinear square: 0 {L, C}; 1 loop counts; 2 + 2k and
// 3 + 2k the pairs of curve k; 10..25 knots; 26..41 points; 42..44 the surface header;
// 45 not read; 46..49 u knots; 50..53 v knots; 54..65 the net.
void SetPair(InputArray &a, std::size_t at, int32_t first, int32_t second)
{
    // Two 32-bit values share one 8-byte element. Packing them in a scratch array and copying the
    // element over keeps the order of the two halves the same as in Pack, and leaves the length of
    // the array as it was.
    InputArray one;
    one.Pair(first, second);
    a.elements[at] = one.elements[0];
}

TEST_F(Tessellation, MalformedArraysAreRefusedBeforeAnyHostMemory)
{
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        const char *name;
        std::function<void(InputArray &)> change;
    };
    // Most cases change one value and keep the length, so the check must notice the value itself
    // or that the length no longer fits the counts. Knots 10 to 13 of the first line are 0, 0, 1,
    // 1: a 2 at index 11 makes them decrease, and zeros at 12 and 13 leave no parameter range. The
    // counts 0x40000000 multiply to 2^60, which wraps to 0 in 32 bits. The value 1e306 is finite,
    // but 1000 times it exceeds the largest double, about 1.8e308.
    const Case cases[] = {
        {"empty", [](InputArray &a) { a.elements.resize(1); a.array.rgsabound[0].cElements = 0; }},
        {"only the counts", [](InputArray &a) { a.elements.resize(1); }},
        {"short by one", [](InputArray &a) { a.elements.pop_back(); }},
        {"long by one", [](InputArray &a) { a.elements.push_back(0.0); }},
        {"no loops", [](InputArray &a) { SetPair(a, 0, 0, 4); }},
        {"negative loops", [](InputArray &a) { SetPair(a, 0, -1, 4); }},
        {"negative curves", [](InputArray &a) { SetPair(a, 0, 1, -4); }},
        {"huge counts", [](InputArray &a) { SetPair(a, 0, 0x7fffffff, 0x7fffffff); }},
        {"loop counts disagree with C", [](InputArray &a) { SetPair(a, 1, 3, 0); }},
        {"negative loop count", [](InputArray &a) { SetPair(a, 1, -4, 0); }},
        {"order 0", [](InputArray &a) { SetPair(a, 2, 0, 99); }},
        {"order 32", [](InputArray &a) { SetPair(a, 2, 32, 99); }},
        {"negative order", [](InputArray &a) { SetPair(a, 4, -2, 99); }},
        {"fewer points than the order", [](InputArray &a) { SetPair(a, 3, 2, 1); }},
        {"negative point count", [](InputArray &a) { SetPair(a, 5, 2, -2); }},
        {"huge point count", [](InputArray &a) { SetPair(a, 5, 2, 0x7fffffff); }},
        {"point dimension 4", [](InputArray &a) { SetPair(a, 3, 4, 2); }},
        {"point dimension 1", [](InputArray &a) { SetPair(a, 3, 1, 2); }},
        {"NaN trim knot", [nan](InputArray &a) { a.elements[11] = nan; }},
        {"zero trim knots", [](InputArray &a) { a.elements[12] = a.elements[13] = 0.0; }},
        {"decreasing trim knots", [](InputArray &a) { a.elements[11] = 2.0; }},
        {"NaN trim point", [nan](InputArray &a) { a.elements[27] = nan; }},
        {"infinite trim point", [inf](InputArray &a) { a.elements[30] = -inf; }},
        {"surface dimension 2", [](InputArray &a) { SetPair(a, 42, 2, 0); }},
        {"surface dimension 5", [](InputArray &a) { SetPair(a, 42, 5, 0); }},
        {"surface order 0", [](InputArray &a) { SetPair(a, 43, 0, 2); }},
        {"surface counts below the order", [](InputArray &a) { SetPair(a, 44, 1, 2); }},
        {"surface counts overflowing", [](InputArray &a) { SetPair(a, 44, 0x40000000, 0x40000000); }},
        {"negative surface count", [](InputArray &a) { SetPair(a, 44, 2, -2); }},
        {"NaN surface knot", [nan](InputArray &a) { a.elements[47] = nan; }},
        {"zero surface knots", [](InputArray &a) { a.elements[52] = a.elements[53] = 0.0; }},
        {"infinite net value", [inf](InputArray &a) { a.elements[60] = inf; }},
        {"net value overflowing when scaled", [](InputArray &a) { a.elements[61] = 1e306; }},
    };
    // Runs one change against a fresh copy of the fixture, so no change reaches the next case. The
    // order matters: Variant() first sets up the array's header, then the change edits the
    // elements, then the header is brought up to date by hand.
    const auto refused = [this](const TrimmedSurface &fixture, const Case &c) {
        InputArray input = Pack(fixture);
        input.Variant();
        c.change(input);
        // A change that adds or removes elements may move the vector's storage, so the data
        // pointer is taken again after it.
        input.array.pvData = input.elements.data();
        // The empty case sets the bound to 0 itself and that must stand. It keeps one element in
        // the vector so that the data pointer is not null and the refusal is for the length, not
        // for missing data.
        if (std::string(c.name) != "empty")
            input.array.rgsabound[0].cElements = static_cast<uint32_t>(input.elements.size());
        host_.lines.clear();
        // Passes the variant directly instead of going through the Tessellate helper, which calls
        // Variant() again, so the request reads the header as it was just adjusted.
        EXPECT_EQ(z_->tessellate(&input.variant, 0, &list_, &count_), ZOLQA_BAD_INPUT) << c.name;
        EXPECT_TRUE(host_.requests.empty()) << c.name;
        EXPECT_EQ(input.array.cLocks, 0u) << c.name;
        ASSERT_EQ(host_.lines.size(), 1u) << c.name;
        // rfind with position 0 finds the text only at the very start, so this tests the prefix.
        // What follows it is the reason, which differs from case to case.
        EXPECT_EQ(host_.lines[0].rfind("CZolQa::tessellate: malformed array: ", 0), 0u) << host_.lines[0];
        EXPECT_EQ(list_, nullptr);
        EXPECT_EQ(count_, 0);
    };
    for (const Case &c : cases)
        refused(BilinearSquare(), c);

    // Weights of a rational surface and of a rational trimming curve must be positive
    // normal numbers: a subnormal one (its reciprocal overflows) once made the model-curve
    // fit of the top edge of a rational cylinder run for seconds on infinite samples.
    TrimmedSurface rational = BilinearSquare();
    // A line from (0, 0) to (1, 0) with both weights 1, its points now three values wide: u, v and
    // weight. The net is four wide, with weights 1, 2, 2 and 1.
    rational.curves[0] = TrimCurve{2, 3, {0, 0, 1, 1}, {0, 0, 1, 1, 0, 1}};
    rational.dim = 4;
    rational.net = {0, 0, 0, 1, 1, 0, 0, 2, 0, 1, 0, 2, 1, 1, 1, 1};
    InputArray accepted = Pack(rational);
    zolqa_InputLayout layout{};
    char why[160];
    // The unchanged fixture has to pass first. Otherwise each refusal below could come from the
    // fixture and not from the weight put into it.
    ASSERT_EQ(zolqa_CheckInputArray(accepted.elements.data(), static_cast<uint32_t>(accepted.elements.size()), &layout,
                                    why),
              0)
        << why;
    // The second weight of trimming curve 0, after the counts, 4 curve headers and 16 knots;
    // the last weight of the net is the array's last element.
    constexpr std::size_t curve_weight = 1 + 1 + 2 * 4 + 16 + 5;
    // The sum gives 31: the first curve's six point values fill indices 26 to 31, and its second
    // weight is the last of them. This check catches a change of the packing that would make the
    // cases below spoil some other value.
    ASSERT_EQ(accepted.elements[curve_weight], 1.0);
    // The limit is the smallest normal double, about 2.2e-308: half of it is refused here and the
    // number itself is accepted below. The reciprocal of 1e-310 would be 1e310, beyond the range
    // of a double. Negative zero compares equal to zero, so it is listed to show that its sign
    // makes no difference.
    const std::pair<const char *, double> weights[] = {
        {"zero", 0.0},
        {"negative zero", -0.0},
        {"negative", -1.0},
        {"smallest subnormal", std::numeric_limits<double>::denorm_min()},
        {"subnormal 1e-310", 1e-310},
        {"half the smallest normal", std::numeric_limits<double>::min() / 2},
        {"NaN", nan},
        {"infinite", inf},
    };
    for (const auto &[label, w] : weights) {
        // A Case holds only a character pointer, so both labels are kept in named strings that
        // live until the two calls below have returned.
        const std::string curve = std::string("curve weight ") + label, surface = std::string("surface weight ") + label;
        refused(rational, {curve.c_str(), [w](InputArray &a) { a.elements[curve_weight] = w; }});
        refused(rational, {surface.c_str(), [w](InputArray &a) { a.elements.back() = w; }});
    }
    // The smallest normal weight is a weight like any other.
    accepted.elements[curve_weight] = accepted.elements.back() = std::numeric_limits<double>::min();
    // Only the input check is run with these extreme weights; nothing is built from them.
    EXPECT_EQ(zolqa_CheckInputArray(accepted.elements.data(), static_cast<uint32_t>(accepted.elements.size()), &layout,
                                    why),
              0)
        << why;
    EXPECT_EQ(Entities(), 0);
}

TEST_F(Tessellation, ArraysOfAnotherShapeAreRefused)
{
    // The pairs are the number of dimensions and the element width: two dimensions of 8 bytes, one
    // dimension of 4 bytes, and no dimension at all. The elements themselves stay correct, so only
    // the shape can cause the refusal. It is set after Variant(), which sets up the header.
    for (const auto &[dims, width] : {std::pair<uint16_t, uint32_t>{2, 8}, {1, 4}, {0, 8}}) {
        InputArray input = Pack(BilinearSquare());
        input.Variant();
        input.array.cDims = dims;
        input.array.cbElements = width;
        EXPECT_EQ(z_->tessellate(&input.variant, 0, &list_, &count_), ZOLQA_BAD_INPUT) << dims << " " << width;
        EXPECT_EQ(input.array.cLocks, 0u);
    }
    EXPECT_TRUE(host_.requests.empty());
}

// The accepted arrays of the fixtures, with odd and even loop counts and both surface
// widths, give the layout their counts describe.
TEST(HostInputArray, AcceptedLayoutsAndDescriptors)
{
    struct Case {
        const char *name;
        TrimmedSurface surface;
    };
    // Three loops of four curves. Loop counts are packed two to an element, so three of them need
    // a second element that is only half used, and everything behind them moves one element
    // further than with a single loop.
    TrimmedSurface holes = BilinearSquare();
    holes.loops = {4, 4, 4};
    for (const TrimCurve &c : zolqa_test::TrimRectangle(0.1, 0.1, 0.3, 0.3))
        holes.curves.push_back(c);
    for (const TrimCurve &c : zolqa_test::TrimRectangle(0.6, 0.6, 0.8, 0.8))
        holes.curves.push_back(c);
    // Replaces the second curve of the second loop by a quadratic with weights: order 3, three
    // points of three values, six knots. The other curves have four knots and four point values,
    // so from this curve on an offset computed with one fixed size per curve would be wrong.
    holes.curves[5] = TrimCurve{3, 3, {0, 0, 0, 1, 1, 1}, {0.3, 0.1, 1, 0.3, 0.2, 2, 0.3, 0.3, 1}};
    TrimmedSurface rational = BilinearSquare();
    rational.dim = 4;
    rational.net = {0, 0, 0, 1, 1, 0, 0, 2, 0, 1, 0, 2, 1, 1, 1, 1};
    const Case cases[] = {{"one loop", BilinearSquare()}, {"three loops", holes}, {"rational", rational}};
    for (const Case &c : cases) {
        InputArray a = Pack(c.surface);
        zolqa_InputLayout in{};
        char why[160];
        ASSERT_EQ(zolqa_CheckInputArray(a.elements.data(), static_cast<uint32_t>(a.elements.size()), &in, why), 0)
            << c.name << ": " << why;
        const int32_t L = static_cast<int32_t>(c.surface.loops.size());
        const int32_t C = static_cast<int32_t>(c.surface.curves.size());
        EXPECT_EQ(in.num_loops, L);
        EXPECT_EQ(in.num_curves, C);
        EXPECT_EQ(in.dim, c.surface.dim);
        // The knots and the net where the packing put them.
        EXPECT_EQ(a.elements[in.u_knots], c.surface.u_knots[0]) << c.name;
        // The two knot vectors lie next to each other, and the net ends exactly where the array
        // ends. Together these show that the layout accounts for every element behind the u knots.
        EXPECT_EQ(in.v_knots, in.u_knots + c.surface.u_knots.size()) << c.name;
        EXPECT_EQ(in.net + c.surface.net.size(), a.elements.size()) << c.name;

        // Filled with -1, which no fixture has as a loop count, so an entry that
        // zolqa_ReadTrimCurves leaves unwritten shows up. The buffer has one entry more than there
        // are loops, the size the request also asks of the host.
        std::vector<int32_t> counts(static_cast<std::size_t>(L + 1), -1);
        std::vector<zolqa_TrimCurveDesc> descs(static_cast<std::size_t>(C));
        zolqa_ReadTrimCurves(a.elements.data(), in, counts.data(), descs.data());
        for (int32_t i = 0; i < L; ++i)
            EXPECT_EQ(counts[static_cast<std::size_t>(i)], c.surface.loops[static_cast<std::size_t>(i)]) << c.name;
        for (int32_t k = 0; k < C; ++k) {
            const TrimCurve &t = c.surface.curves[static_cast<std::size_t>(k)];
            const zolqa_TrimCurveDesc &d = descs[static_cast<std::size_t>(k)];
            EXPECT_EQ(d.order, t.order);
            // The packing puts 99 into the unused half of the order's element. Finding it here
            // shows that the descriptor carries that half through and does not mix it up with the
            // order.
            EXPECT_EQ(d.reserved, 99);
            EXPECT_EQ(d.dim, t.dim);
            EXPECT_EQ(d.n * d.dim, static_cast<int32_t>(t.points.size()));
            // A curve has order + n knots, and the descriptor's offsets count elements from the
            // start of the whole array. For the quadratic of the second fixture that is 3 + 3 = 6
            // knots and 3 * 3 = 9 point values.
            EXPECT_EQ(std::vector<double>(a.elements.begin() + d.knots, a.elements.begin() + d.knots + d.order + d.n),
                      t.knots)
                << c.name << " " << k;
            EXPECT_EQ(std::vector<double>(a.elements.begin() + d.points,
                                          a.elements.begin() + d.points + d.dim * d.n),
                      t.points)
                << c.name << " " << k;
        }
    }
}

// ---- what the request builds ----

// The record of a stored entity, locked by the guard.
template <class T>
const T *Locked(mda_LockGuard &guard, db_ptr handle)
{
    // The record may be read only while the caller's guard holds the lock, so the guard must
    // outlive the returned pointer. The cast is not checked against the kind of entity: the caller
    // has to name the type that belongs to the handle.
    void *record = nullptr;
    EXPECT_EQ(guard.Lock(0, handle, &record), 0);
    return static_cast<const T *>(record);
}

// The point of a stored curve.
void CurvePoint(db_ptr curve, double t, double p[3])
{
    // Asking for zero derivatives gives one row, the point itself. A failing ASSERT leaves only
    // this helper, with p not written, and the calling test runs on.
    double d[1][3];
    ASSERT_EQ(gdx_EvalCurveDerivs(0, curve, t, 0, d), 0);
    for (int k = 0; k < 3; ++k)
        p[k] = d[0][k];
}

TEST_F(Tessellation, SurfaceIsScaledAndRational)
{
    // A rational biquadratic-by-linear patch; its points against the rational formula.
    TrimmedSurface s = BilinearSquare();
    s.dim = 4;
    s.u_order = 3;
    s.nu = 3;
    s.u_knots = {0, 0, 0, 1, 1, 1};
    // One row for each of the two v positions, with u running fastest, the order the net is packed
    // in. Coordinates are plain and the weight stands beside them: they are not multiplied by it
    // beforehand.
    const double P[2][3][4] = {{{0, 0, 0, 1}, {1, 0, 1, 3}, {2, 0, 0, 1}},
                               {{0, 2, 0.5, 1}, {1, 2, 2, 0.5}, {2, 2, 0, 2}}};
    s.net.clear();
    for (const auto &row : P)
        for (const auto &p : row)
            s.net.insert(s.net.end(), p, p + 4);
    InputArray a = Pack(s);
    zolqa_InputLayout in{};
    char why[160];
    ASSERT_EQ(zolqa_CheckInputArray(a.elements.data(), static_cast<uint32_t>(a.elements.size()), &in, why), 0) << why;
    db_ptr surface = MDA_NULL_PTR;
    ASSERT_EQ(zolqa_MakeSurface(a.elements.data(), in, z_->model, &surface), 0);
    // The expected point is the weighted mean of the net, times 1000 for the host's units. At u =
    // 0.5, v = 0 the basis values 0.25, 0.5, 0.25 times the weights 1, 3, 1 give 0.25, 1.5, 0.25,
    // which sum to 2. So x = (1.5 * 1 + 0.25 * 2) / 2 = 1 and z = 1.5 / 2 = 0.75, and the surface
    // must give 1000 and 750.
    for (const double u : {0.0, 0.2, 0.5, 0.9, 1.0})
        for (const double v : {0.0, 0.3, 1.0}) {
            const double bu[3] = {(1 - u) * (1 - u), 2 * u * (1 - u), u * u};
            const double bv[2] = {1 - v, v};
            double num[3] = {0, 0, 0}, den = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 3; ++i) {
                    const double b = bu[i] * bv[j] * P[j][i][3];
                    den += b;
                    for (int k = 0; k < 3; ++k)
                        num[k] += b * P[j][i][k];
                }
            double p[3];
            ASSERT_EQ(gdx_EvalSurfPoint(0, surface, u, v, p), 0);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], 1000.0 * num[k] / den, 1e-9) << u << " " << v << " " << k;
        }
}

TEST_F(Tessellation, TrimCurvesBecomeParameterCurvesWithTheirWeights)
{
    struct Case {
        const char *name;
        TrimCurve curve;
        double w0, w1; // weights of the two ends (degree 1)
    };
    // All three run from (0.1, 0.2) to (0.7, 0.9) and differ only in their weights. A common
    // weight cancels, so the first two must give the same points.
    const Case cases[] = {
        {"plain", TrimLine(0.1, 0.2, 0.7, 0.9), 1, 1},
        {"equal weights", TrimCurve{2, 3, {0, 0, 1, 1}, {0.1, 0.2, 3, 0.7, 0.9, 3}}, 3, 3},
        {"unequal weights", TrimCurve{2, 3, {0, 0, 1, 1}, {0.1, 0.2, 1, 0.7, 0.9, 4}}, 1, 4},
    };
    for (const Case &c : cases) {
        TrimmedSurface s = BilinearSquare();
        s.curves[0] = c.curve;
        InputArray a = Pack(s);
        zolqa_InputLayout in{};
        char why[160];
        ASSERT_EQ(zolqa_CheckInputArray(a.elements.data(), static_cast<uint32_t>(a.elements.size()), &in, why), 0);
        std::vector<int32_t> counts(2);
        std::vector<zolqa_TrimCurveDesc> descs(4);
        zolqa_ReadTrimCurves(a.elements.data(), in, counts.data(), descs.data());
        const db_ptr curve = z_->makeTrimCurve(&descs[0], a.elements.data());
        ASSERT_NE(curve, MDA_NULL_PTR) << c.name;
        for (const double t : {0.0, 0.25, 0.5, 1.0}) {
            // With weights 1 and 4 at t = 0.5, b0 = 0.5 and b1 = 2, so u = (0.05 + 1.4) / 2.5 =
            // 0.58 and v = (0.1 + 1.8) / 2.5 = 0.76. Without the weights the midpoint would be
            // (0.4, 0.55), so lost weights cannot pass.
            const double b0 = c.w0 * (1 - t), b1 = c.w1 * t;
            const double u = (b0 * 0.1 + b1 * 0.7) / (b0 + b1), v = (b0 * 0.2 + b1 * 0.9) / (b0 + b1);
            double p[3];
            CurvePoint(curve, t, p);
            EXPECT_NEAR(p[0], u, 1e-14) << c.name << " " << t;
            EXPECT_NEAR(p[1], v, 1e-14) << c.name << " " << t;
            // A parameter curve is stored as a curve in space whose x and y are u and v; its third
            // coordinate must be exactly zero, not merely small.
            EXPECT_EQ(p[2], 0.0);
        }
        // Equal weights make no rational curve.
        mda_LockGuard lock;
        const auto *rec = Locked<gdx_nurb_curve>(lock, curve);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->rational != 0, c.w0 != c.w1) << c.name;
    }
}

// The parameter curves of a curve-bounded surface's loops, loop by loop, as built.
std::vector<std::vector<db_ptr>> LoopCurves(db_ptr cbs)
{
    // Goes down from the bounded surface to its loops, from a loop to its edge curves and from an
    // edge curve to its parameter curve, holding the lock of each level while the one below is
    // read. What is returned are handles and not records, so they remain usable after the locks
    // are gone.
    std::vector<std::vector<db_ptr>> loops;
    mda_LockGuard c;
    const auto *rec = Locked<gdx_curve_bounded_surf>(c, cbs);
    if (!rec)
        return loops;
    for (int i = 0; i < rec->num_of_bounds; ++i) {
        mda_LockGuard l;
        const auto *cec = Locked<gdx_comp_edge_curve>(l, rec->comp_edge_curve[i]);
        std::vector<db_ptr> curves;
        for (int j = 0; j < cec->num_of_edge_curves; ++j) {
            // A curve given backwards is turned itself, so that its own start is the right one;
            // the sense stays 1 and is not used to mark the turn.
            EXPECT_EQ(cec->surf_curves[j].sense, 1);
            mda_LockGuard e;
            const auto *ec = Locked<gdx_edge_curve>(e, cec->surf_curves[j].edge_curve);
            EXPECT_EQ(ec->num_faces, 1);
            EXPECT_NE(ec->mod_curve, MDA_NULL_PTR) << "no model-space curve";
            curves.push_back(ec->faces[0].parm);
        }
        loops.push_back(curves);
    }
    return loops;
}

TEST_F(Tessellation, LoopOrientationFollowsTheFirstCurve)
{
    struct Case {
        const char *name;
        std::vector<int32_t> loops;
        std::vector<TrimCurve> curves;
        std::vector<std::vector<double>> starts; // expected start (u, v) of each curve
    };
    // The first curve of a loop is kept and sets the direction. In the second case the second
    // curve comes as (2, 2) to (2, 0): its end lies on the previous end (2, 0) while its start is
    // 2 away, so it is turned. In the tie both ends lie at distance sqrt(2) from (2, 0), and only
    // a strictly nearer end turns a curve. In the last case the hole's third curve comes as (2, 1)
    // to (2, 2) after an end at (2, 2), so it is turned too.
    const Case cases[] = {
        {"all in order", {4}, zolqa_test::TrimRectangle(0, 0, 2, 2), {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"second and fourth backwards",
         {4},
         {TrimLine(0, 0, 2, 0), TrimLine(2, 2, 2, 0), TrimLine(2, 2, 0, 2), TrimLine(0, 0, 0, 2)},
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        // The second curve's ends lie equally far from (2, 0): it stays as given, and so the
        // third one is kept too and the loop closes.
        {"a tie keeps the curve",
         {3},
         {TrimLine(0, 0, 2, 0), TrimLine(1, 1, 3, 1), TrimLine(3, 1, 0, 0)},
         {{0, 0}, {1, 1}, {3, 1}}},
        {"a hole, clockwise, its third curve backwards",
         {4, 4},
         {TrimLine(0, 0, 3, 0), TrimLine(3, 0, 3, 3), TrimLine(3, 3, 0, 3), TrimLine(0, 3, 0, 0),
          TrimLine(1, 1, 1, 2), TrimLine(1, 2, 2, 2), TrimLine(2, 1, 2, 2), TrimLine(2, 1, 1, 1)},
         {{0, 0}, {3, 0}, {3, 3}, {0, 3}, {1, 1}, {1, 2}, {2, 2}, {2, 1}}},
    };
    for (const Case &c : cases) {
        TrimmedSurface s = BilinearSquare();
        s.loops = c.loops;
        s.curves = c.curves;
        // The loops use coordinates up to 3, so the surface's parameter range is widened from the
        // unit square to [0, 3] in both directions. The net can stay as it is: the number of knots
        // has not changed.
        s.u_knots = {0, 0, 3, 3};
        s.v_knots = {0, 0, 3, 3};
        InputArray a = Pack(s);
        zolqa_InputLayout in{};
        char why[160];
        ASSERT_EQ(zolqa_CheckInputArray(a.elements.data(), static_cast<uint32_t>(a.elements.size()), &in, why), 0)
            << why;
        std::vector<int32_t> counts(c.loops.size() + 1);
        std::vector<zolqa_TrimCurveDesc> descs(c.curves.size());
        zolqa_ReadTrimCurves(a.elements.data(), in, counts.data(), descs.data());
        db_ptr surface = MDA_NULL_PTR;
        ASSERT_EQ(zolqa_MakeSurface(a.elements.data(), in, z_->model, &surface), 0);
        const db_ptr cbs = z_->makeTrimmedSurface(in.num_loops, counts.data(), descs.data(), a.elements.data(), surface);
        ASSERT_NE(cbs, MDA_NULL_PTR) << c.name;
        // Counts on across the loops, because the expected starts are one flat list. The
        // comparison after the loops catches curves that are missing, the ASSERT inside catches
        // curves too many before the list is read past its end.
        std::size_t k = 0;
        for (const std::vector<db_ptr> &loop : LoopCurves(cbs))
            for (const db_ptr curve : loop) {
                double p[3];
                ASSERT_EQ(zolqa_CurveEndPoint(curve, 1, p), 0);
                ASSERT_LT(k, c.starts.size());
                EXPECT_NEAR(p[0], c.starts[k][0], 1e-14) << c.name << " curve " << k;
                EXPECT_NEAR(p[1], c.starts[k][1], 1e-14) << c.name << " curve " << k;
                ++k;
            }
        EXPECT_EQ(k, c.starts.size()) << c.name;
        // The whole tree goes with the curve-bounded surface and its base.
        EXPECT_EQ(gdx_DeleteEntityTree(0, cbs), 0);
        // Deleting the bounded surface's tree may already have taken the base surface along. It is
        // deleted separately only while its handle is still valid; the entity count then has to be
        // zero either way.
        if (mda_IsValidPtr(surface)) {
            EXPECT_EQ(gdx_DeleteEntityTree(0, surface), 0);
        }
        EXPECT_EQ(Entities(), 0) << c.name;
    }
}

TEST(HostEndPoints, CurveEndPointsAndFailures)
{
    ScratchFolder tmp("zolqa-tess");
    RecordingHost host;
    CZolQa *object = nullptr;
    ASSERT_EQ(get_zolqa_interface(1, &object), 0);
    auto *z = static_cast<CZolQaImpl *>(object);
    z->setHost(&host);
    ASSERT_EQ(z->init(), 0);
    double *knots = nullptr, *points = nullptr;
    ASSERT_EQ(mda_AllocMem(0x10000, nullptr, 6 * sizeof(double), &knots), 0);
    ASSERT_EQ(mda_AllocMem(0x10000, nullptr, 12 * sizeof(double), &points), 0);
    // The parameter range is 2 to 5 and not 0 to 1, so the end points come out right only if they
    // are taken at the curve's own first and last knot. The points are x, y, z and weight: the
    // curve starts at (1, 2) and ends at (3, -1).
    const double k[6] = {2, 2, 2, 5, 5, 5};
    const double p[12] = {1, 2, 0, 1, 4, 8, 0, 2, 3, -1, 0, 1};
    std::copy(k, k + 6, knots);
    std::copy(p, p + 12, points);
    db_ptr curve = MDA_NULL_PTR;
    ASSERT_EQ(gcr_NurbCurve(0x20000, 0, 0, 2, 3, knots, points, nullptr, z->model, &curve), 0);
    double q[3] = {9, 9, 9};
    // The second argument chooses the end: 1 gives the start of the curve and 0 its end. The
    // orientation tests rely on this when they ask for starts.
    EXPECT_EQ(zolqa_CurveEndPoint(curve, 1, q), 0);
    EXPECT_EQ(q[0], 1.0);
    EXPECT_EQ(q[1], 2.0);
    EXPECT_EQ(zolqa_CurveEndPoint(curve, 0, q), 0);
    EXPECT_EQ(q[0], 3.0);
    EXPECT_EQ(q[1], -1.0);
    // A null handle is reported by the return value 1, and the output is cleared: q[0] still held
    // 3.0 from the call before and must now be zero.
    EXPECT_EQ(zolqa_CurveEndPoint(MDA_NULL_PTR, 1, q), 1);
    EXPECT_EQ(q[0], 0.0);
    z->terminate();
    z->release();
}

// ---- triangles of a polygon shell ----

// A hand-made shell: a quadrilateral and a triangle over five points.
struct Shell {
    // A polygon's index list is closed: its first corner is repeated at the end and counted. The
    // quadrilateral therefore has 5 entries and the triangle 4.
    double points[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0}, {2, 0, 0}};
    int32_t quad[5] = {0, 1, 2, 3, 0};
    int32_t tri[4] = {1, 4, 2, 1};
    gdx_polygon polygons[2] = {{5, quad}, {4, tri}};
    gdx_poly_shell shell{};
    // The shell and its polygons point at arrays inside this same object. A copy would still point
    // into the original, so a Shell is made where it is used and never copied.
    Shell()
    {
        shell.num_points = 5;
        shell.points = points;
        shell.num_polygons = 2;
        shell.polygons = polygons;
    }
};

TEST_F(Tessellation, PolygonsBecomeTrianglesInFrontOfTheList)
{
    for (const int reverse : {0, 1}) {
        Shell s;
        // A made-up address and a count of 3 stand for triangles already in the host's list. The
        // address is only compared, never followed. It shows that the new triangles are linked in
        // front of the old head and that count grows from 3 to 6, while made reports only the 3 of
        // this call.
        zolqa_Triangle *list = reinterpret_cast<zolqa_Triangle *>(0x40);
        int count = 3, made = 0;
        ASSERT_EQ(zolqa_PolyShellTriangles(&s.shell, reverse, &list, &count, &made), 0);
        EXPECT_EQ(made, 3);
        EXPECT_EQ(count, 6);
        // Newest first: the triangle, then the quadrilateral's second and first halves,
        // the quadrilateral split along its diagonal from the first to the third corner.
        const int expected[3][3] = {{1, 4, 2}, {0, 2, 3}, {0, 1, 2}};
        const zolqa_Triangle *t = list;
        for (const auto &e : expected) {
            ASSERT_NE(t, reinterpret_cast<zolqa_Triangle *>(0x40));
            // reverse swaps the second and third corners and keeps the first: the half {0, 1, 2}
            // is expected as 0, 2, 1. That turns the winding round and with it the normal computed
            // from the corners.
            const int order[3] = {e[0], reverse ? e[2] : e[1], reverse ? e[1] : e[2]};
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(t->corner[c][k], s.points[order[c]][k]) << reverse;
            // The normal against the corners' own cross product.
            const double *a = t->corner[0], *b = t->corner[1], *cc = t->corner[2];
            const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const double v[3] = {cc[0] - a[0], cc[1] - a[1], cc[2] - a[2]};
            const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(t->normal[k], n[k] / len, 1e-12);
            // For the half {0, 1, 2} the edges (1, 0, 0) and (1, 1, 0.5) give the cross product
            // (0, -0.5, 1), which points up. All three triangles point up as given, and down when
            // reversed.
            EXPECT_EQ(t->normal[2] > 0, reverse == 0);
            t = t->next;
        }
        EXPECT_EQ(t, reinterpret_cast<zolqa_Triangle *>(0x40));
    }
    // The requests of both passes are counted together: twice three triangles, each asked for on
    // its own as one record of 104 bytes.
    EXPECT_EQ(host_.requests, Requests(6, {1, 104}));
}

TEST_F(Tessellation, BadPolygonsAndRefusedTrianglesAreReported)
{
    {
        Shell s; // a corner out of range: nothing is asked of the host
        // The points are numbered 0 to 4, so 5 is the first index out of range. The bad corner is
        // in the second polygon while the first is sound, and still nothing is asked of the host:
        // the indices of the whole shell are checked before the first triangle is made.
        s.tri[1] = 5;
        int count = 0, made = 0;
        EXPECT_EQ(zolqa_PolyShellTriangles(&s.shell, 0, &list_, &count, &made), ZOLQA_NO_FACETS);
        s.tri[1] = -1;
        EXPECT_EQ(zolqa_PolyShellTriangles(&s.shell, 0, &list_, &count, &made), ZOLQA_NO_FACETS);
        EXPECT_TRUE(host_.requests.empty());
        EXPECT_EQ(count, 0);
    }
    {
        Shell s; // lists too short for a triangle give none
        // Three entries of a closed list are only two corners and the repeated first one. Such
        // lists are passed over with status 0 and are not treated as an error.
        s.polygons[0].num_polygon_pnts = 3;
        s.polygons[1].num_polygon_pnts = 0;
        int count = 0, made = 0;
        EXPECT_EQ(zolqa_PolyShellTriangles(&s.shell, 0, &list_, &count, &made), 0);
        EXPECT_EQ(made, 0);
    }
    {
        Shell s; // the second triangle refused: the first stays listed and counted
        // The two blocks above asked nothing of the host, so this refuses the second request of
        // the whole test. list_ is still null at this point, which is why the one triangle made
        // has no successor.
        host_.fail_at = 2;
        int count = 0, made = 0;
        EXPECT_EQ(zolqa_PolyShellTriangles(&s.shell, 0, &list_, &count, &made), ZOLQA_NO_MEMORY);
        EXPECT_EQ(made, 1);
        EXPECT_EQ(count, 1);
        ASSERT_NE(list_, nullptr);
        EXPECT_EQ(list_->next, nullptr);
    }
}

} // namespace

// ---- many requests ----

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
// With the address sanitizer in place its own allocator serves the heap, so the figure has to come
// from there and not from the C library's statistics.
std::size_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
std::size_t HeapInUse() { return mallinfo2().uordblks; }
#endif

namespace {

TEST_F(Tessellation, RepeatedRequestsLeaveModelMessagesAndHeapFlat)
{
    TrimmedSurface s = BilinearSquare();
    s.loops = {4, 4};
    for (const TrimCurve &c : zolqa_test::TrimRectangle(0.3, 0.3, 0.6, 0.6))
        s.curves.push_back(c);
    InputArray input = Pack(s);
    z_->setTolerance(50.0); // a coarse facetting (about 500 triangles): this test is about what stays behind
    // A request may end here with success or with a positive status; the test does not insist on
    // which. It does insist that the count grows exactly when the status is ZOLQA_OK.
    const auto one_call = [&] {
        const int before = count_;
        const int status = Tessellate(input);
        EXPECT_TRUE(status == ZOLQA_OK || status > 0) << status;
        EXPECT_EQ(status == ZOLQA_OK, count_ > before);
        host_.FreeAll(); // the host frees what it was given
        host_.requests.clear();
        host_.lines.clear();
        // FreeAll has released the triangles that list_ pointed to. Without this reset the next
        // request would link its triangles in front of freed memory.
        list_ = nullptr;
        count_ = 0;
    };
    // Twenty calls first, so that memory the library takes once and keeps is already part of the
    // starting figure.
    for (int i = 0; i < 20; ++i)
        one_call();
    const std::size_t heap = HeapInUse();
    for (int i = 0; i < 2000; ++i)
        one_call();
    EXPECT_EQ(Entities(), 0);
    EXPECT_EQ(mpm_PendingCount(), 0);
    EXPECT_EQ(input.array.cLocks, 0u);
    // The allowance of 4096 bytes is about 2 bytes per request over 2000 requests, so even 8 bytes
    // lost each time, 16000 in all, would fail.
    EXPECT_LE(HeapInUse(), heap + 4096) << "the library's heap grew over 2000 requests";
}

} // namespace

// ---- end to end ----

namespace {

// The triangles of one list, newest first.
std::vector<const zolqa_Triangle *> Triangles(const zolqa_Triangle *list, const zolqa_Triangle *end = nullptr)
{
    // Passing the head of an earlier list as end gives only the triangles added in front of it
    // since. That head must be in the list: otherwise the walk does not stop at it and runs past
    // the last triangle.
    std::vector<const zolqa_Triangle *> out;
    for (const zolqa_Triangle *t = list; t != end; t = t->next)
        out.push_back(t);
    return out;
}

double SignedArea(const zolqa_Triangle *t)
{
    // The area of the projection onto the xy plane, positive when the corners run anticlockwise
    // seen from above. A triangle standing upright counts as zero.
    const double *a = t->corner[0], *b = t->corner[1], *c = t->corner[2];
    return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
}

// Barycentric coordinates of (x, y) in the triangle's projection onto the xy plane.
bool Covers(const zolqa_Triangle *t, double x, double y, double lambda[3])
{
    const double *a = t->corner[0], *b = t->corner[1], *c = t->corner[2];
    const double det = (b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]);
    // det is twice the signed projected area. A triangle without any covers no sample, and
    // returning here avoids the division by zero; lambda is then not written. Dividing by the
    // signed value makes the test below work for either winding.
    if (det == 0.0)
        return false;
    lambda[1] = ((x - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (y - a[1])) / det;
    lambda[2] = ((b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1])) / det;
    lambda[0] = 1.0 - lambda[1] - lambda[2];
    // The small margin lets a sample on a common edge count as covered by both neighbours, where
    // rounding could otherwise leave it covered by neither.
    const double eps = 1e-9;
    return lambda[0] >= -eps && lambda[1] >= -eps && lambda[2] >= -eps;
}

// The bilinear square with a square hole [0.3, 0.6]^2, clockwise.
TrimmedSurface BilinearWithHole()
{
    TrimmedSurface s = BilinearSquare();
    s.loops = {4, 4};
    const TrimCurve hole[4] = {TrimLine(0.3, 0.3, 0.3, 0.6), TrimLine(0.3, 0.6, 0.6, 0.6), TrimLine(0.6, 0.6, 0.6, 0.3),
                               TrimLine(0.6, 0.3, 0.3, 0.3)};
    s.curves.insert(s.curves.end(), hole, hole + 4);
    return s;
}

// S(u, v) = 1000 (u, v, u v): z over the point (x, y) of the scaled square.
double SurfaceZ(double x, double y) { return x * y / 1000.0; }

class EndToEnd : public Tessellation {
protected:
    // Tessellates; skips the test while the facetting of curve-bounded surfaces is not
    // part of the library.
    bool Run(InputArray &input, int reverse = 0)
    {
        status_ = Tessellate(input, reverse);
        // An unsupported facetting returns false without recording a failure, so the caller can
        // skip. Any other status but success is recorded as a failure before false is returned, so
        // a skip after it does not hide it.
        if (status_ == GDX_ENTITYNOTSUPPORTED)
            return false;
        EXPECT_EQ(status_, ZOLQA_OK);
        return status_ == ZOLQA_OK;
    }
    int status_ = 0;
};

TEST_F(EndToEnd, TrianglesFollowTheSurfaceAndCoverTheTrimmedDomain)
{
    const double tol = 2.0; // scaled units, on a patch 1000 wide and 1000 high
    z_->setTolerance(tol);
    struct Case {
        const char *name;
        TrimmedSurface surface;
        double area; // of the trimmed domain, scaled
        bool hole;
    };
    // In the host's units the square is 1000 by 1000, an area of 1e6. The hole takes away 300 by
    // 300 = 0.09e6 and leaves 0.91e6.
    const Case cases[] = {{"square", BilinearSquare(), 1e6, false}, {"with a hole", BilinearWithHole(), 0.91e6, true}};
    for (const Case &c : cases) {
        list_ = nullptr;
        count_ = 0;
        InputArray input = Pack(c.surface);
        if (!Run(input))
            GTEST_SKIP() << "no facetting of curve-bounded surfaces yet";
        const std::vector<const zolqa_Triangle *> tris = Triangles(list_);
        ASSERT_EQ(static_cast<int>(tris.size()), count_) << c.name;
        double signed_area = 0, area = 0;
        for (const zolqa_Triangle *t : tris) {
            // Corners on the surface, normals of unit length and on one side.
            for (const auto &p : t->corner)
                EXPECT_NEAR(p[2], SurfaceZ(p[0], p[1]), 1e-6) << c.name;
            const double n = std::sqrt(t->normal[0] * t->normal[0] + t->normal[1] * t->normal[1] +
                                       t->normal[2] * t->normal[2]);
            EXPECT_NEAR(n, 1.0, 1e-12) << c.name;
            EXPECT_EQ(t->normal[2] > 0, tris[0]->normal[2] > 0) << c.name;
            // Triangle to surface: points inside each triangle lie within the tolerance.
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; i + j <= 4; ++j) {
                    // Weights in steps of a quarter give 15 points per triangle, its corners and
                    // points on its edges among them.
                    const double l[3] = {i / 4.0, j / 4.0, 1.0 - (i + j) / 4.0};
                    double q[3];
                    for (int k = 0; k < 3; ++k)
                        q[k] = l[0] * t->corner[0][k] + l[1] * t->corner[1][k] + l[2] * t->corner[2][k];
                    // The vertical gap bounds the distance from above.
                    EXPECT_LE(std::fabs(q[2] - SurfaceZ(q[0], q[1])), tol) << c.name;
                }
            // The two sums fail in different ways. A triangle folded over lowers the signed sum
            // but raises the absolute one, a gap lowers both, an overlap raises them. The absolute
            // value of the signed sum is compared because the winding as a whole may be either
            // way.
            signed_area += SignedArea(t);
            area += std::fabs(SignedArea(t));
        }
        // No gaps and no overlaps: the projections tile the trimmed domain once.
        EXPECT_NEAR(std::fabs(signed_area), c.area, 1e-6 * c.area) << c.name;
        EXPECT_NEAR(area, c.area, 1e-6 * c.area) << c.name;
        // Surface to triangles: samples of the trimmed domain lie under exactly the
        // triangles over them, within the tolerance (vertical gap up to sqrt(3) tol on
        // this slope); samples in the hole under none.
        for (int i = 0; i <= 40; ++i)
            for (int j = 0; j <= 40; ++j) {
                // The offsets 0.37 and 0.61 keep the samples off the borders: x runs from about 9
                // to 985, and neither coordinate falls on 300 or 600. Whether a sample belongs to
                // the hole is therefore never a matter of rounding.
                const double x = 1000.0 * (i + 0.37) / 41.0, y = 1000.0 * (j + 0.61) / 41.0;
                const bool in_hole = c.hole && x > 300 && x < 600 && y > 300 && y < 600;
                const zolqa_Triangle *over = nullptr;
                double l[3];
                for (const zolqa_Triangle *t : tris)
                    if (Covers(t, x, y, l)) {
                        over = t;
                        break;
                    }
                if (in_hole) {
                    EXPECT_EQ(over, nullptr) << c.name << " " << x << " " << y;
                    continue;
                }
                ASSERT_NE(over, nullptr) << c.name << " " << x << " " << y;
                const double z = l[0] * over->corner[0][2] + l[1] * over->corner[1][2] + l[2] * over->corner[2][2];
                // The surface z = x y / 1000 has slopes y / 1000 and x / 1000, at most 1 each on
                // this square. A distance measured along the normal can thus appear up to sqrt(1 +
                // 1 + 1) times as long when measured vertically.
                EXPECT_LE(std::fabs(z - SurfaceZ(x, y)), std::sqrt(3.0) * tol) << c.name;
            }
        host_.FreeAll();
    }
}

TEST_F(EndToEnd, ReverseSwapsTwoCornersAndFlipsEveryNormal)
{
    z_->setTolerance(5.0);
    InputArray input = Pack(BilinearWithHole());
    if (!Run(input, 0))
        GTEST_SKIP() << "no facetting of curve-bounded surfaces yet";
    const std::vector<const zolqa_Triangle *> plain = Triangles(list_);
    zolqa_Triangle *plain_head = list_;
    // Starts a separate list for the reversed run. The first run's triangles have not been freed,
    // so the pointers in plain stay valid for the comparison.
    list_ = nullptr;
    count_ = 0;
    ASSERT_TRUE(Run(input, 1));
    const std::vector<const zolqa_Triangle *> reversed = Triangles(list_);
    ASSERT_EQ(reversed.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const int order[3] = {0, 2, 1};
        // The corners are compared exactly and in list order: reverse must not change the
        // facetting itself, only the order of the corners of each triangle.
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(reversed[i]->corner[c][k], plain[i]->corner[order[c]][k]) << i;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(reversed[i]->normal[k], -plain[i]->normal[k], 1e-12) << i;
    }
    (void)plain_head;
}

TEST_F(EndToEnd, CallsAddToTheHostsListAndEqualWeightsChangeNothing)
{
    z_->setTolerance(5.0);
    InputArray first = Pack(BilinearSquare());
    if (!Run(first))
        GTEST_SKIP() << "no facetting of curve-bounded surfaces yet";
    // Remembers the head of the first result. list_ and count_ are deliberately not reset, so the
    // second request has to add to them.
    zolqa_Triangle *after_first = list_;
    const int n1 = count_;
    const std::vector<const zolqa_Triangle *> plain = Triangles(list_);

    // The same square with its trimming lines given weights 2: the same triangles, in
    // front of the first call's.
    TrimmedSurface weighted = BilinearSquare();
    // Widens each line's points from (u, v) to (u, v, 2). The equal weights cancel, so the
    // trimming lines and the facetting they lead to stay the same.
    for (TrimCurve &c : weighted.curves)
        c = TrimCurve{2, 3, c.knots, {c.points[0], c.points[1], 2, c.points[2], c.points[3], 2}};
    InputArray second = Pack(weighted);
    ASSERT_TRUE(Run(second));
    EXPECT_EQ(count_, 2 * n1);
    const std::vector<const zolqa_Triangle *> front = Triangles(list_, after_first);
    ASSERT_EQ(static_cast<int>(front.size()), n1);
    for (std::size_t i = 0; i < front.size(); ++i)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(front[i]->corner[c][k], plain[i]->corner[c][k], 1e-9) << i;
    EXPECT_EQ(Triangles(after_first).size(), plain.size());
    EXPECT_EQ(Entities(), 0);
}

} // namespace

namespace {

TEST_F(EndToEnd, ARefusedTriangleStopsTheRequestWithTheEarlierOnesListed)
{
    z_->setTolerance(5.0);
    host_.fail_at = 6; // loop counts, descriptors, three triangles, then no more
    InputArray input = Pack(BilinearSquare());
    // Calls the plain helper and not Run, because Run would record the expected refusal as a
    // failure.
    const int status = Tessellate(input);
    if (status == GDX_ENTITYNOTSUPPORTED)
        GTEST_SKIP() << "no facetting of curve-bounded surfaces yet";
    EXPECT_EQ(status, ZOLQA_NO_MEMORY);
    EXPECT_EQ(count_, 3);
    EXPECT_EQ(Triangles(list_).size(), 3u);
    // Six requests with the refused one included, so no seventh was made after it. The three
    // triangles already listed remain with the host, while the entities built for the request are
    // removed and the array is unlocked as after a success.
    EXPECT_EQ(host_.requests.size(), 6u);
    EXPECT_EQ(Entities(), 0);
    EXPECT_EQ(input.array.cLocks, 0u);
    EXPECT_EQ(host_.lines.back(), "CZolQa::tessellate: no host memory for a triangle\n");
}

} // namespace
