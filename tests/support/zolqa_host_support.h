// zolqa_host_support.h - what a host brings to the interface: host services that record every request (and can refuse the k-th), and the packing of a trimmed NURB surface into the SafeArray of the tessellation, with the bilinear fixtures.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zolqa/zolqa.h"

namespace zolqa_test {

// Host services: traces kept as lines, blocks from malloc, every request recorded.
// fail_at = k refuses the k-th request (1-based); 0 refuses none. The host frees its
// blocks itself (FreeAll, or at the end).
class RecordingHost final : public CZolQaHost {
public:
    RecordingHost() = default;
    RecordingHost(const RecordingHost &) = delete;
    RecordingHost &operator=(const RecordingHost &) = delete;
    ~RecordingHost() { FreeAll(); }

    int print(const char *text) override
    {
        lines.emplace_back(text);
        return 0;
    }
    void *allocate(int count, int size) override
    {
        requests.emplace_back(count, size);
        if (fail_at != 0 && requests.size() == fail_at)
            return nullptr;
        void *block = std::malloc(static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
        if (block)
            std::memset(block, 0xA5, static_cast<std::size_t>(count) * static_cast<std::size_t>(size));
        blocks.push_back(block);
        return block;
    }
    void FreeAll()
    {
        for (void *b : blocks)
            std::free(b);
        frees += blocks.size();
        blocks.clear();
    }
    std::size_t Allocations() const { return requests.size(); }

    std::vector<std::string> lines;
    std::vector<std::pair<int, int>> requests;
    std::vector<void *> blocks;
    std::size_t frees = 0;
    std::size_t fail_at = 0;
};

// One trimming curve: order, point dimension (2 or 3), knots and point values.
struct TrimCurve {
    int32_t order;
    int32_t dim;
    std::vector<double> knots;
    std::vector<double> points; // dim values per point
};

// A trimmed surface as the host describes it; x, y and z in host units.
struct TrimmedSurface {
    std::vector<int32_t> loops; // curves per loop
    std::vector<TrimCurve> curves;
    int32_t dim = 3; // 4: x, y, z, w
    int32_t u_order = 2, v_order = 2, nu = 2, nv = 2;
    std::vector<double> u_knots, v_knots;
    std::vector<double> net; // nv rows of nu points, dim values each
};

// The elements of an input array and the SafeArray and VARIANT that hand them over.
class InputArray {
public:
    void Pair(int32_t first, int32_t second)
    {
        const int32_t pair[2] = {first, second};
        double element;
        static_assert(sizeof pair == sizeof element);
        std::memcpy(&element, pair, sizeof element);
        elements.push_back(element);
    }
    void Values(const std::vector<double> &values) { elements.insert(elements.end(), values.begin(), values.end()); }

    // The VARIANT over the elements (valid while this object lives and is not changed).
    VARIANT *Variant()
    {
        array = SAFEARRAY{};
        array.cDims = 1;
        array.cbElements = sizeof(double);
        array.pvData = elements.empty() ? nullptr : elements.data();
        array.rgsabound[0].cElements = static_cast<uint32_t>(elements.size());
        variant = VARIANT{};
        variant.vt = VT_ARRAY | VT_R8;
        variant.parray = &array;
        return &variant;
    }

    std::vector<double> elements;
    SAFEARRAY array{};
    VARIANT variant{};
};

// The array of a trimmed surface in the element layout of the tessellation.
inline InputArray Pack(const TrimmedSurface &s)
{
    InputArray a;
    a.Pair(static_cast<int32_t>(s.loops.size()), static_cast<int32_t>(s.curves.size()));
    for (std::size_t i = 0; i < s.loops.size(); i += 2)
        a.Pair(s.loops[i], i + 1 < s.loops.size() ? s.loops[i + 1] : -7);
    for (const TrimCurve &c : s.curves) {
        a.Pair(c.order, 99);
        a.Pair(c.dim, static_cast<int32_t>(c.points.size() / static_cast<std::size_t>(c.dim)));
    }
    for (const TrimCurve &c : s.curves)
        a.Values(c.knots);
    for (const TrimCurve &c : s.curves)
        a.Values(c.points);
    a.Pair(s.dim, 0);
    a.Pair(s.u_order, s.v_order);
    a.Pair(s.nu, s.nv);
    a.Values({12345.0}); // the element that is not read
    a.Values(s.u_knots);
    a.Values(s.v_knots);
    a.Values(s.net);
    return a;
}

// A straight parameter-space trimming line from (au, av) to (bu, bv), degree 1.
inline TrimCurve TrimLine(double au, double av, double bu, double bv)
{
    return TrimCurve{2, 2, {0, 0, 1, 1}, {au, av, bu, bv}};
}

// The counter-clockwise rectangle (u0, v0) .. (u1, v1) as four trimming lines.
inline std::vector<TrimCurve> TrimRectangle(double u0, double v0, double u1, double v1)
{
    return {TrimLine(u0, v0, u1, v0), TrimLine(u1, v0, u1, v1), TrimLine(u1, v1, u0, v1), TrimLine(u0, v1, u0, v0)};
}

// The bilinear patch through (0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 1): S(u, v) = (u, v,
// u v) on [0, 1]^2, trimmed by one loop around the whole square.
inline TrimmedSurface BilinearSquare()
{
    TrimmedSurface s;
    s.loops = {4};
    s.curves = TrimRectangle(0, 0, 1, 1);
    s.u_knots = {0, 0, 1, 1};
    s.v_knots = {0, 0, 1, 1};
    s.net = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1};
    return s;
}

} // namespace zolqa_test
