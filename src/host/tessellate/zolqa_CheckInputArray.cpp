// zolqa_CheckInputArray - checks a tessellation input array against the layout its own
// counts give before anything beyond those counts is read.
#include <climits>
#include <cmath>
#include <cstdio>

#include "zolqa_private.h"

namespace {

constexpr std::size_t kWhySize = 160;

// Element positions are summed in 64 bits; every count is bounded first, so no sum can
// overflow, and a layout that reaches past the array is refused before it is read.
struct Reader {
    const double *data;
    uint64_t elements;
    uint64_t at = 0;
    char *why;

    bool Fail(const char *format, long long a = 0, long long b = 0)
    {
        std::snprintf(why, kWhySize, format, a, b);
        return false;
    }
    // Room for n more elements from at.
    bool Has(uint64_t n, const char *what)
    {
        if (n > elements || at > elements - n)
            return Fail(what, static_cast<long long>(at + n), static_cast<long long>(elements));
        return true;
    }
    void Pair(int32_t *first, int32_t *second) { zolqa_IntPair(data + at++, first, second); }
};

bool finite_values(const double *v, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// A knot vector of count values: finite, non-decreasing, with a domain of positive
// length between knots order - 1 and count - order.
bool knots_fit(const double *k, int32_t count, int32_t order)
{
    if (!finite_values(k, count))
        return false;
    for (int32_t i = 1; i < count; ++i)
        if (k[i] < k[i - 1])
            return false;
    return k[count - order] > k[order - 1];
}

// A weight: positive, finite and normal. Most subnormal weights have no finite reciprocal
// and all of them lose precision in every product, so the rational evaluation that divides
// by them (and every fit to the points it gives) would work on infinities and noise.
bool weight_fits(double w)
{
    return std::isnormal(w) && w > 0.0;
}

// Largest control point count of one curve or net: its homogeneous block (4 doubles a
// point) must stay well inside the memory blocks' 32-bit sizes.
constexpr uint64_t kMaxPoints = (INT32_MAX / 2) / (4 * sizeof(double));

// Order and count of one curve or surface direction: order 1 to 31, at least order
// control points, and no more than the array could hold. (A degree of 0 is the
// creators' to refuse, with their own status.)
bool order_fits(int32_t order, int32_t n, uint64_t elements)
{
    return order >= 1 && order <= ZOLQA_MAX_ORDER && n >= order && static_cast<uint64_t>(n) <= elements &&
           static_cast<uint64_t>(n) <= kMaxPoints;
}

} // namespace

int zolqa_CheckInputArray(const double *data, uint32_t elements, zolqa_InputLayout *layout, char *why)
{
    Reader r{data, elements, 0, why};
    const auto refused = [] { return ZOLQA_BAD_INPUT; };
    why[0] = '\0';

    if (!r.Has(1, "array of %lld elements needed, %lld given"))
        return refused();
    int32_t L = 0, C = 0;
    r.Pair(&L, &C);
    if (L < 1 || C < L || static_cast<uint64_t>(C) > elements) {
        r.Fail("%lld loops and %lld curves: every loop needs at least one curve", L, C);
        return refused();
    }
    // The host multiplies the descriptor count by 24 in an int.
    if (C > INT32_MAX / static_cast<int32_t>(sizeof(zolqa_TrimCurveDesc))) {
        r.Fail("%lld curves are more than one request can describe", C);
        return refused();
    }
    const int32_t P = (L + 1) / 2;
    if (!r.Has(static_cast<uint64_t>(P), "loop counts need %lld elements, the array has %lld"))
        return refused();
    int64_t sum = 0;
    for (int32_t i = 0; i < P; ++i) {
        int32_t a = 0, b = 0;
        r.Pair(&a, &b);
        const int32_t counts[2] = {a, b};
        for (int j = 0; j < 2 && 2 * i + j < L; ++j) {
            if (counts[j] < 1) {
                r.Fail("loop %lld has %lld curves", 2 * i + j, counts[j]);
                return refused();
            }
            sum += counts[j];
        }
    }
    if (sum != C) {
        r.Fail("the loop counts add up to %lld, not to the %lld curves", sum, C);
        return refused();
    }

    // The curves' pairs, then their knots and points, each checked as it is reached.
    const uint64_t pairs_at = r.at;
    if (!r.Has(2 * static_cast<uint64_t>(C), "curve headers need %lld elements, the array has %lld"))
        return refused();
    uint64_t knot_total = 0, point_total = 0;
    for (int32_t k = 0; k < C; ++k) {
        int32_t order = 0, reserved = 0, dim = 0, n = 0;
        r.Pair(&order, &reserved);
        r.Pair(&dim, &n);
        if (!order_fits(order, n, elements)) {
            r.Fail("curve %lld: order %lld with its control points refused", k, order);
            return refused();
        }
        if (dim != 2 && dim != 3) {
            r.Fail("curve %lld: point dimension %lld (2 or 3 wanted)", k, dim);
            return refused();
        }
        knot_total += static_cast<uint64_t>(order) + static_cast<uint64_t>(n);
        point_total += static_cast<uint64_t>(dim) * static_cast<uint64_t>(n);
        if (knot_total + point_total > elements) {
            r.Fail("curve %lld: knots and points reach past the %lld elements", k, elements);
            return refused();
        }
    }
    if (!r.Has(knot_total + point_total, "curve data need %lld elements, the array has %lld"))
        return refused();
    {
        uint64_t knot_at = r.at, point_at = r.at + knot_total, pair = pairs_at;
        for (int32_t k = 0; k < C; ++k, pair += 2) {
            int32_t order = 0, reserved = 0, dim = 0, n = 0;
            zolqa_IntPair(data + pair, &order, &reserved);
            zolqa_IntPair(data + pair + 1, &dim, &n);
            if (!knots_fit(data + knot_at, order + n, order)) {
                r.Fail("curve %lld: knots not finite and non-decreasing over a domain", k);
                return refused();
            }
            const double *p = data + point_at;
            if (!finite_values(p, dim * n)) {
                r.Fail("curve %lld: a control point is not finite", k);
                return refused();
            }
            if (dim == 3)
                for (int32_t i = 0; i < n; ++i)
                    if (!weight_fits(p[3 * i + 2])) {
                        r.Fail("curve %lld: weight of point %lld is not a positive normal number", k, i);
                        return refused();
                    }
            knot_at += static_cast<uint64_t>(order + n);
            point_at += static_cast<uint64_t>(dim) * static_cast<uint64_t>(n);
        }
    }
    r.at += knot_total + point_total;

    // The surface.
    if (!r.Has(4, "surface header needs %lld elements, the array has %lld"))
        return refused();
    int32_t s = 0, reserved = 0, ou = 0, ov = 0, nu = 0, nv = 0;
    r.Pair(&s, &reserved);
    r.Pair(&ou, &ov);
    r.Pair(&nu, &nv);
    ++r.at; // not read
    if (s != 3 && s != 4) {
        r.Fail("surface point dimension %lld (3 or 4 wanted)", s);
        return refused();
    }
    if (!order_fits(ou, nu, elements) || !order_fits(ov, nv, elements)) {
        r.Fail("surface orders %lld and %lld with their control points refused", ou, ov);
        return refused();
    }
    // nu and nv are at most 2^32 - 1 each, so their product fits in 64 bits.
    const uint64_t points = static_cast<uint64_t>(nu) * static_cast<uint64_t>(nv);
    if (points > elements || points > kMaxPoints) {
        r.Fail("a net of %lld points in an array of %lld elements", static_cast<long long>(points), elements);
        return refused();
    }
    const uint64_t width = static_cast<uint64_t>(s);
    const uint64_t net_values = points * width;
    const uint64_t u_count = static_cast<uint64_t>(ou) + static_cast<uint64_t>(nu);
    const uint64_t v_count = static_cast<uint64_t>(ov) + static_cast<uint64_t>(nv);
    if (!r.Has(u_count + v_count + net_values, "surface data need %lld elements, the array has %lld"))
        return refused();
    layout->u_knots = static_cast<uint32_t>(r.at);
    layout->v_knots = static_cast<uint32_t>(r.at + u_count);
    layout->net = static_cast<uint32_t>(r.at + u_count + v_count);
    if (r.at + u_count + v_count + net_values != elements) {
        r.Fail("the layout covers %lld elements, the array has %lld",
               static_cast<long long>(r.at + u_count + v_count + net_values), elements);
        return refused();
    }
    if (!knots_fit(data + layout->u_knots, ou + nu, ou) || !knots_fit(data + layout->v_knots, ov + nv, ov)) {
        r.Fail("surface knots not finite and non-decreasing over a domain");
        return refused();
    }
    const double *net = data + layout->net;
    for (uint64_t i = 0; i < points; ++i) {
        const double *p = net + i * width;
        const double w = s == 4 ? p[3] : 1.0;
        if (!weight_fits(w)) {
            r.Fail("surface weight of point %lld is not a positive normal number", static_cast<long long>(i));
            return refused();
        }
        // The scaled homogeneous values must stay finite too.
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(1000.0 * w * p[k])) {
                r.Fail("surface point %lld is not finite", static_cast<long long>(i));
                return refused();
            }
    }
    layout->num_loops = L;
    layout->num_curves = C;
    layout->dim = s;
    layout->u_order = ou;
    layout->v_order = ov;
    layout->nu = nu;
    layout->nv = nv;
    layout->elements = elements;
    return 0;
}
