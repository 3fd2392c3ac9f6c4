// zolqa_array_layout.h - the host's own walk over a tessellation input array: where each count, knot vector, control point and weight sits, for the benchmark's evaluation of the surface and the fuzz target's mutations.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "zolqa_array_text.h"

namespace zolqa_text {

struct CurveLayout {
    int order = 0, dim = 0, n = 0;
    size_t head = 0;  // element of the pair {order, reserved}; {dim, n} follows
    size_t knots = 0; // first knot element
    size_t points = 0; // first control point element (dim values a point)
};

struct ArrayLayout {
    int loops = 0, curves = 0;
    std::vector<int> loop_counts;
    std::vector<CurveLayout> curve;
    size_t surf_head = 0; // element of {s, reserved}; {ou, ov}, {nu, nv} and one unread follow
    int s = 0, ou = 0, ov = 0, nu = 0, nv = 0;
    size_t u_knots = 0, v_knots = 0, net = 0; // first elements
    int point_width() const { return s == 4 ? 4 : 3; }
    size_t total() const { return net + static_cast<size_t>(nu) * nv * point_width(); }
};

inline void Pair(Element e, int32_t *a, int32_t *b)
{
    std::memcpy(a, &e, 4);
    std::memcpy(b, reinterpret_cast<const unsigned char *>(&e) + 4, 4);
}

inline double Double(Element e)
{
    double v;
    std::memcpy(&v, &e, 8);
    return v;
}

// Walks the array; false when its counts do not fit it (a negative or zero count, loop
// counts that do not add up to the curves, a dimension the format does not have, or
// more elements named than it holds). Knot and point values are not judged.
inline bool DescribeArray(const std::vector<Element> &a, ArrayLayout &out)
{
    out = ArrayLayout{};
    auto pair = [&](size_t i, int32_t *x, int32_t *y) {
        if (i >= a.size())
            return false;
        Pair(a[i], x, y);
        return true;
    };
    int32_t L = 0, C = 0;
    if (!pair(0, &L, &C) || L < 1 || C < 1 || L > static_cast<int64_t>(a.size()) || C > static_cast<int64_t>(a.size()))
        return false;
    out.loops = L;
    out.curves = C;
    size_t at = 1;
    int64_t sum = 0;
    for (int i = 0; i < (L + 1) / 2; ++i, ++at) {
        int32_t x = 0, y = 0;
        if (!pair(at, &x, &y))
            return false;
        out.loop_counts.push_back(x);
        if (2 * i + 1 < L)
            out.loop_counts.push_back(y);
    }
    for (int c : out.loop_counts) {
        if (c < 1)
            return false;
        sum += c;
    }
    if (sum != C)
        return false;
    out.curve.resize(C);
    for (CurveLayout &c : out.curve) {
        int32_t reserved = 0;
        c.head = at;
        if (!pair(at, &c.order, &reserved) || !pair(at + 1, &c.dim, &c.n))
            return false;
        if (c.order < 1 || c.n < 1 || (c.dim != 2 && c.dim != 3) || c.n > static_cast<int64_t>(a.size()) ||
            c.order > static_cast<int64_t>(a.size()))
            return false;
        at += 2;
    }
    for (CurveLayout &c : out.curve) {
        c.knots = at;
        at += static_cast<size_t>(c.order) + c.n;
    }
    for (CurveLayout &c : out.curve) {
        c.points = at;
        at += static_cast<size_t>(c.dim) * c.n;
    }
    if (at + 4 > a.size())
        return false;
    out.surf_head = at;
    int32_t reserved = 0;
    pair(at, &out.s, &reserved);
    pair(at + 1, &out.ou, &out.ov);
    pair(at + 2, &out.nu, &out.nv);
    if ((out.s != 3 && out.s != 4) || out.ou < 1 || out.ov < 1 || out.nu < 1 || out.nv < 1 ||
        out.ou > static_cast<int64_t>(a.size()) || out.ov > static_cast<int64_t>(a.size()) ||
        static_cast<int64_t>(out.nu) * out.nv > static_cast<int64_t>(a.size()))
        return false;
    out.u_knots = at + 4;
    out.v_knots = out.u_knots + out.ou + out.nu;
    out.net = out.v_knots + out.ov + out.nv;
    return out.total() == a.size();
}

} // namespace zolqa_text
