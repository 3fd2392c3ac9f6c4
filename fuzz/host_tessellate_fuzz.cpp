// libFuzzer target of the tessellation entry, driven as a host drives it: random arrays, and the bundled examples with their counts, orders, knots, weights and points mutated (NaN among the values), passed in an array block of exactly their size; a host that counts its allocations checks that a refused array asks for no memory, that a failure hands back no triangles, and that every triangle handed back is its own, finite and counted.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include "zolqa/zolqa.h"
#include "zolqa_array_layout.h"
#include "zolqa_array_text.h"

namespace {

using zolqa_text::Element;

// Counts every block and keeps them until the end of one input.
class CountingHost final : public CZolQaHost {
public:
    int print(const char *) override { return 0; } // traces are not read here
    void *allocate(int count, int size) override
    {
        ++requests;
        if (count <= 0 || size <= 0 || static_cast<int64_t>(count) * size > (int64_t{1} << 28))
            return nullptr;
        if (fail_after >= 0 && granted >= fail_after)
            return nullptr;
        void *block = std::calloc(static_cast<size_t>(count), static_cast<size_t>(size));
        if (block != nullptr) {
            ++granted;
            blocks.emplace(block, static_cast<size_t>(count) * size);
        }
        return block;
    }
    // Looked up by address: a call may hand back tens of thousands of triangles.
    bool Owns(const void *p, size_t size) const
    {
        const auto b = blocks.find(p);
        return b != blocks.end() && b->second >= size;
    }
    void Reset()
    {
        for (const auto &[b, size] : blocks)
            std::free(const_cast<void *>(b));
        blocks.clear();
        requests = granted = 0;
        fail_after = -1;
    }

    int requests = 0, granted = 0;
    int fail_after = -1; // refuse every request after this many granted ones (-1: never)
    std::unordered_map<const void *, size_t> blocks; // block -> its size
};

CountingHost host;
CZolQa *zolqa = nullptr;
std::vector<std::vector<Element>> examples;

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "host check failed: %s (line %d)\n", #cond, __LINE__);            \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

void Start()
{
    char folder[] = "/tmp/host_tessellate_fuzz_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    setenv("ZOLLIB_TMP", folder, 1);
    for (const char *name : {"bicubic_hole.txt", "plane_holes.txt", "rational_cylinder.txt"}) {
        std::vector<Element> e;
        std::string error;
        const std::string path = std::string(ZOLQA_EXAMPLES_DIR) + "/" + name;
        if (!zolqa_text::ReadArrayText(path.c_str(), e, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            std::abort();
        }
        examples.push_back(e);
    }
    CHECK(get_zolqa_interface(ZOLQA_INTERFACE_VERSION, &zolqa) == 0 && zolqa != nullptr);
    zolqa->setHost(&host);
    CHECK(zolqa->init() == 0);
}

double OddDouble(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    case 3: return 0.0;
    case 4: return -1.0;
    case 5: return 1e300;
    case 6: return 1e-300;
    case 7: return std::numeric_limits<double>::denorm_min();
    default: return in.ConsumeFloatingPointInRange<double>(-4.0, 4.0);
    }
}

int OddInt(FuzzedDataProvider &in, int near)
{
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return 0;
    case 1: return -1;
    case 2: return near - 1;
    case 3: return near + 1;
    case 4: return std::numeric_limits<int32_t>::max();
    case 5: return std::numeric_limits<int32_t>::min();
    case 6: return 40;
    default: return in.ConsumeIntegralInRange<int>(-3, 12);
    }
}

void SetPair(Element &e, bool first, int value)
{
    int32_t a = 0, b = 0;
    zolqa_text::Pair(e, &a, &b);
    e = first ? zolqa_text::PairElement(value, b) : zolqa_text::PairElement(a, value);
}

// One mutation of a bundled example, aimed at a part that the layout names.
void Mutate(FuzzedDataProvider &in, std::vector<Element> &a, const zolqa_text::ArrayLayout &lay)
{
    if (a.empty())
        return;
    const zolqa_text::CurveLayout &c = lay.curve[in.ConsumeIntegralInRange<size_t>(0, lay.curve.size() - 1)];
    auto value = [&](size_t first, size_t count) -> Element * {
        return count == 0 ? nullptr : &a[first + in.ConsumeIntegralInRange<size_t>(0, count - 1)];
    };
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
    case 0: SetPair(a[0], in.ConsumeBool(), OddInt(in, in.ConsumeBool() ? lay.loops : lay.curves)); break;
    case 1: SetPair(a[1 + in.ConsumeIntegralInRange<size_t>(0, (lay.loops + 1) / 2 - 1)], in.ConsumeBool(), OddInt(in, 2)); break;
    case 2: SetPair(a[c.head], true, OddInt(in, c.order)); break;                      // order
    case 3: SetPair(a[c.head + 1], in.ConsumeBool(), OddInt(in, c.n)); break;          // dim, n
    case 4: *value(c.knots, c.order + c.n) = zolqa_text::DoubleElement(OddDouble(in)); break;
    case 5: { // two neighbouring knots swapped: a decreasing vector
        const size_t k = c.knots + in.ConsumeIntegralInRange<size_t>(0, c.order + c.n - 2);
        std::swap(a[k], a[k + 1]);
        break;
    }
    case 6: // a weight of a rational curve, or any point value
        *value(c.points, static_cast<size_t>(c.dim) * c.n) = zolqa_text::DoubleElement(OddDouble(in));
        break;
    case 7: SetPair(a[lay.surf_head + in.ConsumeIntegralInRange<size_t>(0, 2)], in.ConsumeBool(), OddInt(in, 3)); break;
    case 8: *value(lay.u_knots, lay.ou + lay.nu + lay.ov + lay.nv) = zolqa_text::DoubleElement(OddDouble(in)); break;
    case 9: // a surface weight (s = 4) or coordinate
        *value(lay.net, a.size() - lay.net) = zolqa_text::DoubleElement(OddDouble(in));
        break;
    case 10: a.resize(in.ConsumeIntegralInRange<size_t>(0, a.size() - 1)); break;       // cut short
    default: a.push_back(zolqa_text::DoubleElement(in.ConsumeFloatingPointInRange<double>(-2, 2))); break;
    }
}

// Which elements of a bundled example are int pairs: {L, C}, the loop counts, the curves'
// two pairs and the surface header.
std::vector<char> PairKinds(const zolqa_text::ArrayLayout &lay)
{
    std::vector<char> pair(lay.total(), 0);
    for (size_t i = 0; i < 1 + static_cast<size_t>(lay.loops + 1) / 2; ++i)
        pair[i] = 1;
    for (const zolqa_text::CurveLayout &c : lay.curve)
        pair[c.head] = pair[c.head + 1] = 1;
    for (size_t i = 0; i < 4; ++i)
        pair[lay.surf_head + i] = 1;
    return pair;
}

// With HOST_TESSELLATE_FUZZ_DUMP naming a file, each input's array is written there in
// the sample host's text form, so that a slow or failing input can be run with zolqa_tess.
void Dump(const std::vector<Element> &elements, const std::vector<char> &pair, double tolerance, int reverse)
{
    const char *path = std::getenv("HOST_TESSELLATE_FUZZ_DUMP");
    if (path == nullptr)
        return;
    FILE *f = std::fopen(path, "w");
    if (f == nullptr)
        return;
    std::fprintf(f, "# zolqa_tess --tolerance %.17g%s\n", tolerance, reverse ? " --reverse" : "");
    for (size_t i = 0; i < elements.size(); ++i) {
        if (pair[i]) {
            int32_t a = 0, b = 0;
            zolqa_text::Pair(elements[i], &a, &b);
            std::fprintf(f, "%d %d\n", a, b);
        } else {
            std::fprintf(f, "%.17g\n", zolqa_text::Double(elements[i]));
        }
    }
    std::fclose(f);
}

// One tessellation call on elements copied into a block of exactly their size.
void Tessellate(FuzzedDataProvider &in, const std::vector<Element> &elements, const std::vector<char> &pair)
{
    const int reverse = in.ConsumeBool() ? 1 : 0;
    // The examples are about 1000 units across once scaled: at a hundred-thousandth of that
    // (the library's default tolerance) the bicubic one gives 3.5 million triangles, which
    // says nothing about refusals and takes a minute under the sanitizers; at 2 it gives
    // 18,000 in a fraction of a second.
    static const double tolerances[] = {2.0, 5.0, 50.0, 500.0};
    const double tolerance = tolerances[in.ConsumeIntegralInRange<int>(0, 3)];
    zolqa->setTolerance(tolerance);
    Dump(elements, pair, tolerance, reverse);
    if (in.ConsumeIntegralInRange<int>(0, 7) == 0)
        host.fail_after = in.ConsumeIntegralInRange<int>(0, 4);

    Element *data = elements.empty() ? nullptr : static_cast<Element *>(std::malloc(elements.size() * 8));
    if (data != nullptr)
        std::memcpy(data, elements.data(), elements.size() * 8);
    SAFEARRAY array{};
    array.cDims = 1;
    array.cbElements = 8;
    array.pvData = data;
    array.rgsabound[0].cElements = static_cast<uint32_t>(elements.size());
    VARIANT v{};
    v.vt = VT_ARRAY | VT_R8;
    v.parray = &array;

    // a list the host already holds, which the call must keep behind its own triangles
    zolqa_Triangle sentinel{};
    zolqa_Triangle *list = &sentinel;
    const int before = 3;
    int count = before;
    const int status = zolqa->tessellate(&v, reverse, &list, &count);

    CHECK(array.cLocks == 0);
    CHECK(data == nullptr || std::memcmp(data, elements.data(), elements.size() * 8) == 0); // not written
    if (status == ZOLQA_BAD_INPUT)
        CHECK(host.requests == 0); // refused before any memory was asked for
    // Every triangle in front of the host's own list is a counted block of this host; only
    // a refused triangle (out of memory) leaves the ones made before it in the list.
    int n = 0;
    for (const zolqa_Triangle *t = list; t != &sentinel; t = t->next, ++n) {
        CHECK(t != nullptr && n < count - before);
        CHECK(host.Owns(t, ZOLQA_TRIANGLE_SIZE));
        double len = 0;
        for (int k = 0; k < 3; ++k) {
            for (int j = 0; j < 3; ++j)
                CHECK(std::isfinite(t->corner[k][j]));
            len += t->normal[k] * t->normal[k];
        }
        CHECK(len == 0.0 || std::fabs(len - 1.0) < 1e-9);
    }
    CHECK(n == count - before);
    if (status == 0)
        CHECK(n > 0);
    else if (status != ZOLQA_NO_MEMORY)
        CHECK(n == 0);
    std::free(data);
    host.Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    static const bool started = (Start(), true);
    (void)started;
    FuzzedDataProvider in(bytes, size);
    std::vector<Element> elements;
    std::vector<char> pair;
    if (in.ConsumeIntegralInRange<int>(0, 3) == 0) {
        // a random array: a small header that names a few curves, then raw elements
        elements.push_back(zolqa_text::PairElement(in.ConsumeIntegralInRange<int>(-1, 3), in.ConsumeIntegralInRange<int>(-1, 6)));
        pair.push_back(1);
        while (in.remaining_bytes() >= 9 && elements.size() < 400) {
            pair.push_back(in.ConsumeBool());
            if (pair.back())
                elements.push_back(zolqa_text::PairElement(in.ConsumeIntegralInRange<int>(-1, 6), in.ConsumeIntegralInRange<int>(-1, 8)));
            else
                elements.push_back(zolqa_text::DoubleElement(in.ConsumeFloatingPointInRange<double>(-1.0, 2.0)));
        }
    } else {
        elements = examples[in.ConsumeIntegralInRange<size_t>(0, examples.size() - 1)];
        zolqa_text::ArrayLayout lay;
        if (!zolqa_text::DescribeArray(elements, lay))
            std::abort();
        pair = PairKinds(lay);
        const int mutations = in.ConsumeIntegralInRange<int>(0, 4);
        // later mutations aim by the original's layout, so a cut or an added element ends them
        for (int m = 0; m < mutations && elements.size() == lay.total(); ++m)
            Mutate(in, elements, lay);
        pair.resize(elements.size(), 0);
    }
    Tessellate(in, elements, pair);
    return 0;
}
