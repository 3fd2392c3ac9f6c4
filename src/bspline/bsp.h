// bsp.h - the B-spline toolkit: knot vectors, basis functions, knot insertion,
// reparametrisation and the knot-removal error table.
//
// The gdx__ functions declared here are the toolkit's internal interface: they are
// called across the geometry modules (evaluation, creation, approximation, topology,
// projection, conversion) and are not part of the library's public interface.
//
// Conventions shared by every routine of the toolkit:
// - Control points are homogeneous, 4 doubles (w x, w y, w z, w) per point, stride 4;
//   a non-rational record has w = 1. Weighted sums work on all four numbers.
// - A curve of degree p (order p + 1) with n + 1 control points has n + p + 2
//   non-decreasing knots U; its domain is [U[p], U[n + 1]]. Span k is [U[k], U[k + 1]]
//   and carries the basis functions of the control points k - p ... k.
// - A surface net is an array block of num_of_v_ctrl_pts rows, row j holding the
//   u_coords = 4 num_of_u_ctrl_pts doubles of the points (i, j); the u knots go with the
//   index along a row, the v knots with the row index.
// - Degrees are at most GDX_MAX_DEG (30): the working tables are fixed arrays of 31
//   entries per dimension, and a larger degree is refused (GDX_MAXDEGEXCEEDED, ERROR,
//   argument 30) before any table is touched.
// - Knots are compared exactly, except where KNOT_TOL is named (snapping, grouping).
//   While GDX is not started the default KNOT_TOL (1e-10) applies.
// - Failures are issued with severity ERROR unless stated, and their code returned.
#pragma once

#include <cstdint>

#include "gdx.h"
#include "gdx_eval_private.h"
#include "mpm.h"

// One entry of the knot-removal error table.
struct gdx_KnotRemovalError {
    double value;         // the knot value
    int32_t last_index;   // index in the knot vector of the last occurrence of the value
    int32_t multiplicity; // number of occurrences
    double error;         // bound of the deviation caused by removing one occurrence;
                          // DBL_MAX when the removal is refused
};

// ---- knot spans ----

// The span k (p = order - 1, n = last - order, p <= k <= n) that holds t:
// U[k] <= t < U[k + 1], or for side -1 U[k] < t <= U[k + 1] (the span that ends at a
// knot equal to t). t at or before U[p] gives the first span of non-zero length, t at or
// beyond U[n + 1] the last one. last is num_of_knots - 1. A knot vector too short for
// the order is refused (GDX_BADDATA, ERROR) with the result max(order - 1, 0).
int gdx__FindKnotSpanLinear(const double *knots, int last, int order, double t, int side);

// The number of non-empty knot spans that [range[0], range[1]] meets, at least 1.
// flags is not read. Never reads beyond the knot vector.
int gdx__CountKnotSpans(int flags, int num_of_knots, int degree, const double *knots, const double range[2]);

// Groups the n knots into distinct values: a group starts at the first knot not yet
// taken, and every following knot that exceeds that first knot by at most KNOT_TOL joins
// it. *values (doubles) and *multiplicities (ints) are malloc arrays of n entries that
// the caller frees with free; *count is the number of groups. n <= 0 gives count 0 and
// null arrays. GDX_NOMEMORY (ERROR) with both arrays null and count 0 when an array
// cannot be allocated. flags is not read.
int gdx__DistinctKnots(int flags, int n, const double *knots, int *count, double **values, int **multiplicities);

// ---- knot insertion ----

// The p + r - 1 new control points (homogeneous) of an r-fold insertion of t into span
// span, written to out; the record is only read. span may be num_of_ctrl_pts (the span
// beyond the last control point met when an unclamped end is clamped). 0, or
// GDX_BADDATA when r is not 1 ... p or the span not p ... num_of_ctrl_pts, or
// GDX_MAXDEGEXCEEDED; out is then not written. flags is not read.
int gdx__KnotInsertPoints(int flags, const gdx_nurb_curve *rec, double t, int span, int r, double *out);

// Inserts t into the curve times times, in place, without changing its shape. A t within
// KNOT_TOL of a knot takes that knot's exact value. No value is raised above
// multiplicity p (the degree): the insertion count is capped at p less the existing
// occurrences. *multiplicity (when not null) receives the multiplicity of the value
// afterwards, existing occurrences included (an end knot of a clamped curve counts its
// p + 1 occurrences, and nothing is inserted there). The range is not changed.
// GDX_BADDATA for an inconsistent record or a t outside the domain by more than
// KNOT_TOL; GDX_NOMEMORY (FATAL) when a work array cannot be allocated; the code of a
// block operation that fails. On every failure the record is unchanged. flags is not
// read.
int gdx__InsertNurbCurveKnot(int flags, gdx_nurb_curve *rec, double t, int times, int *multiplicity);

// Flag of gdx__InsertNurbSurfKnot: insert a u knot (into every row of the net);
// without it a v knot (into every column).
constexpr int GDX_INSERT_U_KNOT = 0x8;

// The same for one direction of a surface; u_coords follows the new u point count.
int gdx__InsertNurbSurfKnot(int flags, gdx_nurb_surf *rec, double t, int times, int *multiplicity);

// ---- reparametrisation ----

// Maps the curve's domain [U[p], U[n + 1]] affinely onto [start, end]: knots equal to
// the old domain start become start exactly, knots equal to its end become end exactly,
// every other knot x becomes o + f x; a bound equal to an old domain end follows that
// end, any other bound is mapped. Nothing changes when the domain already is
// [start, end]. GDX_BADDATA when the record is inconsistent or start < end does not
// hold (both finite); nothing changes then. flags is not read.
int gdx__ReparmNurbCurveKnots(int flags, gdx_nurb_curve *rec, double start, double end);

// The same for the u knots with [u0, u1] and u_bounds, then the v knots with [v0, v1]
// and v_bounds; both directions are checked before anything changes.
int gdx__ReparmNurbSurfKnots(int flags, gdx_nurb_surf *rec, double u0, double u1, double v0, double v1);

// ---- basis functions ----
//
// Output of the two multi-function routines: entry d (p + 1) + i holds the d-th
// derivative of the basis function of control point span - p + i at t, d = 0 ... nderiv,
// i = 0 ... p; rows above the degree are zero. The span must satisfy
// U[span] < U[span + 1] and span >= p, with U[span] <= t <= U[span + 1]. A degree above
// 30 gives GDX_MAXDEGEXCEEDED, a span or derivative order out of range GDX_BADDATA
// (ERROR); out is not written then.

// The Cox-de Boor triangle of the span at t, unchecked (the caller has checked
// 0 <= degree <= 30, span >= degree and U[span] < U[span + 1]): for q = 0 ... degree,
// ndu[r][q], r = 0 ... q, is the value N(span - q + r, q)(t) of the q + 1 non-zero
// functions of degree q, and below the diagonal ndu[q][r], r < q, is the knot
// difference U[span + r + 1] - U[span + 1 - q + r] that the step to degree q divided
// by. Column degree holds the basis values; the lower columns give the derivatives.
inline void gdx__BasisTriangle(const double *knots, int span, int degree, double t,
                               double ndu[GDX_MAX_DEG + 1][GDX_MAX_DEG + 1])
{
    double left[GDX_MAX_DEG + 1];
    double right[GDX_MAX_DEG + 1];
    ndu[0][0] = 1.0;
    for (int j = 1; j <= degree; ++j) {
        left[j] = t - knots[span + 1 - j];
        right[j] = knots[span + j] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
}

// Basis functions with up to two derivatives: nderiv 0, 1 or 2; out holds
// (nderiv + 1)(degree + 1) doubles.
int gdx__BasisFunsAndDerivs(const double *knots, int span, int degree, double t, int nderiv, double *out);

// Basis functions with derivatives of the orders 0 ... nderiv, nderiv 0 ... 30 (the
// orders of the derivative tables); ders holds (nderiv + 1)(degree + 1) doubles.
int gdx__DersBasisFuns(const double *knots, int span, int degree, double t, int nderiv, double *ders);

// The basis function N(i, degree) at t; last is the index of the last knot. 1 at the
// first knot for i = 0 and at the last knot for the last function. A degree above 30
// (GDX_MAXDEGEXCEEDED) or an index i outside 0 ... last - degree - 1 (GDX_BADDATA) is
// issued and gives 0.
double gdx__OneBasisFunc(int degree, int last, const double *knots, int i, double t);

// ---- knot removal ----

// For every distinct knot value whose last occurrence lies between the knot indices
// first and last, the bound of the deviation that removing one occurrence would cause;
// out holds one entry per such value, *count receives the number written. GDX_BADDATA,
// returned without being issued, when first < order, last < first, last > n, or first
// or last is not the last occurrence of its value. A value whose removal needs a weight
// of 0.008 or less, or which occurs more than p + 1 times, gets the error DBL_MAX.
// flags is not read.
int gdx__KnotRemovalErrors(int flags, const gdx_nurb_curve *rec, int first, int last, gdx_KnotRemovalError *out,
                           int *count);

// ---- span memo ----
//
// The span search remembers, per knot vector (by its address, in a small direct-mapped
// table), the last span it returned. A parameter that lies inside that span
// (U[k] <= t < U[k + 1], with a left-hand side U[k] < t <= U[k + 1]) gives it back after
// two comparisons; such a span is the only one that holds t, so a stale entry (a knot
// vector changed or freed and its address reused) can cost a search but never change a
// result. The remembered span is range-checked before any knot is read. The library is
// single-threaded: the table is shared without synchronisation.
struct gdx_SpanMemoSlot {
    const double *knots;
    int32_t span;
};
constexpr int GDX_SPAN_MEMO_SLOTS = 64;
extern gdx_SpanMemoSlot gdx_SpanMemo[GDX_SPAN_MEMO_SLOTS];

inline gdx_SpanMemoSlot &gdx__SpanMemoSlot(const double *knots)
{
    const auto a = reinterpret_cast<uintptr_t>(knots);
    return gdx_SpanMemo[((a >> 4) ^ (a >> 10)) & (GDX_SPAN_MEMO_SLOTS - 1)];
}

// Whether span k of knots (degree p, domain end index end = num_of_knots - order) holds
// t in the sense above: the memo's two comparisons, after the range check.
inline bool gdx__SpanHolds(const double *knots, int k, int p, int end, double t, bool left)
{
    if (k < p || k >= end)
        return false;
    return left ? (knots[k] < t && t <= knots[k + 1]) : (knots[k] <= t && t < knots[k + 1]);
}

// Whether the span that t would fall in if the knots were evenly spaced over the domain
// (U[p], U[end]) holds t: then *span is that span, the only one that holds t, as it
// always is on uniform knots. t strictly inside the domain; p < end.
inline bool gdx__EvenSpanHolds(const double *knots, int p, int end, double t, bool left, int *span)
{
    int k = p + static_cast<int>((t - knots[p]) / (knots[end] - knots[p]) * (end - p));
    k = k < p ? p : (k > end - 1 ? end - 1 : k);
    *span = k;
    return left ? (knots[k] < t && t <= knots[k + 1]) : (knots[k] <= t && t < knots[k + 1]);
}

// The span search of gdx__FindKnotSpan after a memo miss and a failed even-spacing guess:
// the ends as before, the interior by a branch-free bisection. The memo is not touched.
int gdx__SearchKnotSpan(int flags, const double *knots, int num_of_knots, int order, double t);

// gdx__FindKnotSpan inline: the memo's check, the even-spacing guess, then
// gdx__SearchKnotSpan (which also refuses a knot vector too short for the order,
// GDX_BADDATA); the span found is remembered.
[[gnu::always_inline]] inline int gdx__FindKnotSpanMemo(int flags, const double *knots, int num_of_knots, int order,
                                                       double t)
{
    gdx_SpanMemoSlot &memo = gdx__SpanMemoSlot(knots);
    const bool left = (flags & (GDX_LEFT_U | GDX_LEFT_V)) != 0;
    const int p = order - 1;
    const int end = num_of_knots - order;
    int span;
    if (knots != nullptr && order >= 1 && num_of_knots >= 2 * order) {
        if (memo.knots == knots && gdx__SpanHolds(knots, memo.span, p, end, t, left))
            return memo.span;
        if (!(t > knots[p] && t < knots[end]) || !gdx__EvenSpanHolds(knots, p, end, t, left, &span))
            span = gdx__SearchKnotSpan(flags, knots, num_of_knots, order, t);
    } else {
        // Refused; its span is stored too: the checks above never let it be used.
        span = gdx__SearchKnotSpan(flags, knots, num_of_knots, order, t);
    }
    memo.knots = knots;
    memo.span = span;
    return span;
}

// ---- fixed-degree kernels ----
//
// The inner loops of evaluation as templates on the degree: 1, 2 and 3 are instantiated
// with the degree as a constant (the loops unroll, the tables shrink), GDX_ANY_DEGREE
// takes it at run time and serves every other degree. gdx__WithDegree calls f with
// gdx_Degree<1>, <2>, <3> or <GDX_ANY_DEGREE>.
constexpr int GDX_ANY_DEGREE = -1;
template <int P> struct gdx_Degree {
    static constexpr int value = P;
    // Table entries per dimension: P + 1, or 31 at run time.
    static constexpr int size = P >= 0 ? P + 1 : GDX_MAX_DEG + 1;
};

template <class F> inline decltype(auto) gdx__WithDegree(int degree, F &&f)
{
    switch (degree) {
    case 1:
        return f(gdx_Degree<1>{});
    case 2:
        return f(gdx_Degree<2>{});
    case 3:
        return f(gdx_Degree<3>{});
    default:
        return f(gdx_Degree<GDX_ANY_DEGREE>{});
    }
}

// The knot data of one span, kept so that the basis functions of any parameter in it are
// computed without a division: the knots around the span and the reciprocals of the knot
// differences that the Cox-de Boor steps divide by.
struct gdx_SpanBasis {
    int32_t span;                   // the span k; -1 while none is set
    int32_t degree;                 // p
    double start, end;              // U[k], U[k + 1]
    double lo[GDX_MAX_DEG + 1];     // lo[j] = U[k + 1 - j], j = 1 ... p
    double hi[GDX_MAX_DEG + 1];     // hi[j] = U[k + j]
    // inv[j (j - 1) / 2 + r] = 1 / (U[k + r + 1] - U[k + 1 - j + r]), j = 1 ... p,
    // r = 0 ... j - 1: the step to degree j, and with j = p - d + 1 the d-th difference of
    // the control points.
    double inv[GDX_MAX_DEG * (GDX_MAX_DEG + 1) / 2];
};
constexpr int gdx_SpanInvIndex(int j, int r) { return j * (j - 1) / 2 + r; }

// Fills sb for span k of knots (k >= p, U[k] < U[k + 1], p <= 30); a zero knot
// difference (possible only above the run of a repeated knot, where no step reads it)
// gets a reciprocal of 0.
inline void gdx__SetSpanBasis(const double *knots, int span, int degree, gdx_SpanBasis *sb)
{
    sb->span = span;
    sb->degree = degree;
    sb->start = knots[span];
    sb->end = knots[span + 1];
    for (int j = 1; j <= degree; ++j) {
        sb->lo[j] = knots[span + 1 - j];
        sb->hi[j] = knots[span + j];
        for (int r = 0; r < j; ++r) {
            const double d = knots[span + r + 1] - knots[span + 1 - j + r];
            sb->inv[gdx_SpanInvIndex(j, r)] = d != 0.0 ? 1.0 / d : 0.0;
        }
    }
}

// Where the basis steps take their knots from: the knot vector itself (the step divides
// by right + left, as the textbook recursion does) ...
struct gdx_KnotSteps {
    const double *U;
    int span;
    double Lo(int j) const { return U[span + 1 - j]; }
    double Hi(int j) const { return U[span + j]; }
    double Step(double n, int /*j*/, int /*r*/, double right, double left) const { return n / (right + left); }
    // x / (U[k + r + 1] - U[k + 1 - j + r]).
    double Scale(double x, int j, int r) const { return x / (U[span + r + 1] - U[span + 1 - j + r]); }
};
// ... or a span's kept data (the step multiplies by the reciprocal).
struct gdx_SpanSteps {
    const gdx_SpanBasis *sb;
    double Lo(int j) const { return sb->lo[j]; }
    double Hi(int j) const { return sb->hi[j]; }
    double Step(double n, int j, int r, double, double) const { return n * sb->inv[gdx_SpanInvIndex(j, r)]; }
    double Scale(double x, int j, int r) const { return x * sb->inv[gdx_SpanInvIndex(j, r)]; }
};

// The p + 1 non-zero basis functions of the span at t into N[0 ... p] (N[r] belongs to
// control point k - p + r); with D1 also their first derivatives into dN[0 ... p],
// taken from the last step: N'(k - p + r) = p (T[r - 1] - T[r]) with T[r] the step's
// quotient N(k - p + 1 + r, p - 1) / (U[k + r + 1] - U[k + 1 - p + r]).
template <int P, bool D1, class Steps>
inline void gdx__BasisKernel(const Steps &steps, int degree, double t, double *N, double *dN)
{
    constexpr int kSize = gdx_Degree<P>::size;
    const int p = P >= 0 ? P : degree;
    double left[kSize];
    double right[kSize];
    N[0] = 1.0;
    if (D1 && p == 0) {
        dN[0] = 0.0;
        return;
    }
#pragma GCC unroll 4
    for (int j = 1; j < p; ++j) {
        left[j] = t - steps.Lo(j);
        right[j] = steps.Hi(j) - t;
        double saved = 0.0;
#pragma GCC unroll 4
        for (int r = 0; r < j; ++r) {
            const double temp = steps.Step(N[r], j, r, right[r + 1], left[j - r]);
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
    if (p >= 1) {
        left[p] = t - steps.Lo(p);
        right[p] = steps.Hi(p) - t;
        double saved = 0.0;
        double before = 0.0;
#pragma GCC unroll 4
        for (int r = 0; r < p; ++r) {
            const double temp = steps.Step(N[r], p, r, right[r + 1], left[p - r]);
            N[r] = saved + right[r + 1] * temp;
            saved = left[p - r] * temp;
            if (D1)
                dN[r] = p * (before - temp);
            before = temp;
        }
        N[p] = saved;
        if (D1)
            dN[p] = p * before;
    }
}

// The whole Cox-de Boor triangle (gdx__BasisTriangle's upper part: ndu[r][q] is
// N(k - q + r, q)(t), q = 0 ... p), for the derivatives of a curve.
template <int P, class Steps>
inline void gdx__TriangleKernel(const Steps &steps, int degree, double t, double (*ndu)[gdx_Degree<P>::size])
{
    constexpr int kSize = gdx_Degree<P>::size;
    const int p = P >= 0 ? P : degree;
    double left[kSize];
    double right[kSize];
    ndu[0][0] = 1.0;
#pragma GCC unroll 4
    for (int j = 1; j <= p; ++j) {
        left[j] = t - steps.Lo(j);
        right[j] = steps.Hi(j) - t;
        double saved = 0.0;
#pragma GCC unroll 4
        for (int r = 0; r < j; ++r) {
            const double temp = steps.Step(ndu[r][j - 1], j, r, right[r + 1], left[j - r]);
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
}

// A homogeneous sum (x, y, z, w) as two pairs of doubles, which the compiler keeps in
// vector registers (two lanes: the SSE2 of every x86-64, or its generic lowering);
// without Rational the weight lane is summed but never read.
typedef double gdx_V2 __attribute__((vector_size(16)));
// Value-initialise (gdx_H4 a{}) for a zero sum; a plain declaration leaves it unset, so
// that tables of them cost nothing until written.
struct gdx_H4 {
    gdx_V2 xy;
    gdx_V2 zw;
};
inline gdx_V2 gdx__Splat(double f) { return gdx_V2{f, f}; }
// a += f p for a homogeneous point p (4 doubles).
inline void gdx__AddScaled(gdx_H4 &a, gdx_V2 f, const double *p)
{
    gdx_V2 xy, zw;
    __builtin_memcpy(&xy, p, sizeof xy);
    __builtin_memcpy(&zw, p + 2, sizeof zw);
    a.xy += f * xy;
    a.zw += f * zw;
}
inline void gdx__AddScaled(gdx_H4 &a, gdx_V2 f, const gdx_H4 &b)
{
    a.xy += f * b.xy;
    a.zw += f * b.zw;
}

// The homogeneous point of a curve on span k at t from its p + 1 control points pts
// (homogeneous, stride 4, point k - p first): no derivative table is built.
template <int P, class Steps>
inline gdx_H4 gdx__CurvePointKernel(const Steps &steps, int degree, const double *pts, double t)
{
    constexpr int kSize = gdx_Degree<P>::size;
    const int p = P >= 0 ? P : degree;
    double N[kSize];
    gdx__BasisKernel<P, false>(steps, p, t, N, nullptr);
    gdx_H4 a{};
#pragma GCC unroll 4
    for (int r = 0; r <= p; ++r)
        gdx__AddScaled(a, gdx__Splat(N[r]), pts + 4 * r);
    return a;
}

// The point from the homogeneous one: A / w when rational, z = 0 when planar.
inline void gdx__CurvePointFromHomogeneous(const gdx_H4 &h, bool rational, bool planar, double point[3])
{
    if (rational) {
        const double iw = 1.0 / h.zw[1];
        const gdx_V2 xy = h.xy * gdx__Splat(iw);
        point[0] = xy[0];
        point[1] = xy[1];
        point[2] = planar ? 0.0 : h.zw[0] * iw;
    } else {
        point[0] = h.xy[0];
        point[1] = h.xy[1];
        point[2] = planar ? 0.0 : h.zw[0];
    }
}

// The homogeneous derivatives h[0 ... min(n, p)] of a curve on span k at t, from its
// p + 1 control points pts (homogeneous, stride 4, point k - p first): the basis
// functions once, then the derivative control points by repeated differencing (the
// caller supplies the zeros above the degree); n >= 1 (the point alone is
// gdx__CurvePointKernel's). The weight lane is computed whether or not the curve is
// rational.
template <int P, class Steps>
inline void gdx__CurveKernel(const Steps &steps, int degree, const double *pts, double t, int n, gdx_H4 *h)
{
    constexpr int kSize = gdx_Degree<P>::size;
    const int p = P >= 0 ? P : degree;
    double ndu[kSize][kSize];
    gdx__TriangleKernel<P>(steps, p, t, ndu);
    gdx_H4 Q[kSize];
#pragma GCC unroll 4
    for (int r = 0; r <= p; ++r) {
        __builtin_memcpy(&Q[r].xy, pts + 4 * r, sizeof Q[r].xy);
        __builtin_memcpy(&Q[r].zw, pts + 4 * r + 2, sizeof Q[r].zw);
    }
    const int du = n < p ? n : p;
#pragma GCC unroll 4
    for (int k = 0; k <= du; ++k) {
        if (k > 0) {
            // The k-th difference: (p - k + 1) (Q[r + 1] - Q[r]) / (U[k + r + 1] - U[k + r + k - p]).
            const double f = p - k + 1;
#pragma GCC unroll 4
            for (int r = 0; r <= p - k; ++r) {
                const gdx_V2 g = gdx__Splat(steps.Scale(f, p - k + 1, r));
                Q[r].xy = (Q[r + 1].xy - Q[r].xy) * g;
                Q[r].zw = (Q[r + 1].zw - Q[r].zw) * g;
            }
        }
        const int q = p - k;
        gdx_H4 a{};
#pragma GCC unroll 4
        for (int r = 0; r <= q; ++r)
            gdx__AddScaled(a, gdx__Splat(ndu[r][q]), Q[r]);
        h[k] = a;
    }
}

// The curve's point and derivatives 0 ... n from the homogeneous ones h[0 ... min(n, p)]
// of gdx__CurveKernel: the coordinates of a non-rational curve with zeros above the
// degree, the quotient rule for a rational one (its own code for orders 0 and 1, else
// gdx__RationalDerivs on h padded with zeros; n <= 30 then). With planar every z is 0.
inline void gdx__CurveFromHomogeneous(const gdx_H4 *h, int degree, int n, bool rational, bool planar,
                                      gdx_CurveDerivs out)
{
    const int du = n < degree ? n : degree;
    if (!rational) {
        for (int k = 0; k <= du; ++k) {
            out[k][0] = h[k].xy[0];
            out[k][1] = h[k].xy[1];
            out[k][2] = h[k].zw[0];
        }
        for (int k = du + 1; k <= n; ++k)
            out[k][0] = out[k][1] = out[k][2] = 0.0;
    } else if (n <= 1 && du == n) {
        // C = A / w, C' = (A' - w' C) / w.
        const double iw = 1.0 / h[0].zw[1];
        const gdx_V2 xy = h[0].xy * gdx__Splat(iw);
        const double z = h[0].zw[0] * iw;
        out[0][0] = xy[0];
        out[0][1] = xy[1];
        out[0][2] = z;
        if (n == 1) {
            const double w = h[1].zw[1];
            const gdx_V2 dxy = (h[1].xy - gdx__Splat(w) * xy) * gdx__Splat(iw);
            out[1][0] = dxy[0];
            out[1][1] = dxy[1];
            out[1][2] = (h[1].zw[0] - w * z) * iw;
        }
    } else {
        double A[GDX_MAX_RATIONAL_DERIVS + 1][3];
        double w[GDX_MAX_RATIONAL_DERIVS + 1];
        for (int k = 0; k <= n; ++k) {
            const bool set = k <= du;
            A[k][0] = set ? h[k].xy[0] : 0.0;
            A[k][1] = set ? h[k].xy[1] : 0.0;
            A[k][2] = set ? h[k].zw[0] : 0.0;
            w[k] = set ? h[k].zw[1] : 0.0;
        }
        gdx__RationalDerivs(&A[0][0], w, n, planar, out);
    }
    if (planar)
        for (int k = 0; k <= n; ++k)
            out[k][2] = 0.0;
}

// The homogeneous sums of a surface patch: h[0] = sum over r, s of Nu[r] Nv[s] P(r, s)
// with P(r, s) the point (u_first + r, v_first + s), and with D1 h[1] from dNu (the u
// partial) and h[2] from dNv (the v partial).
template <int P, int Q, bool D1>
inline void gdx__SurfSumKernel(int p_rt, int q_rt, const double *Nu, const double *dNu, const double *Nv,
                               const double *dNv, double *const *rows, int u_first, int v_first, gdx_H4 *h)
{
    constexpr int kSize = gdx_Degree<P>::size;
    const int p = P >= 0 ? P : p_rt;
    const int q = Q >= 0 ? Q : q_rt;
    gdx_V2 nu[kSize];
    gdx_V2 dnu[kSize];
#pragma GCC unroll 4
    for (int r = 0; r <= p; ++r) {
        nu[r] = gdx__Splat(Nu[r]);
        if (D1)
            dnu[r] = gdx__Splat(dNu[r]);
    }
    gdx_H4 S{}, Su{}, Sv{};
#pragma GCC unroll 4
    for (int s = 0; s <= q; ++s) {
        const double *row = rows[v_first + s] + 4 * u_first;
        gdx_H4 a{}, b{};
#pragma GCC unroll 4
        for (int r = 0; r <= p; ++r) {
            gdx__AddScaled(a, nu[r], row + 4 * r);
            if (D1)
                gdx__AddScaled(b, dnu[r], row + 4 * r);
        }
        const gdx_V2 nv = gdx__Splat(Nv[s]);
        gdx__AddScaled(S, nv, a);
        if (D1) {
            gdx__AddScaled(Su, nv, b);
            gdx__AddScaled(Sv, gdx__Splat(dNv[s]), a);
        }
    }
    h[0] = S;
    if (D1) {
        h[1] = Su;
        h[2] = Sv;
    }
}

// The point (D1 false) or the point and first partials (D1 true) of a NURB surface record
// on the spans whose steps us and vs give, at raw parameters (u, v): out[0], and with D1
// out[gdx_SurfIndex(1, 0)] and out[gdx_SurfIndex(0, 1)]. The record is consistent and the
// spans hold the parameters.
template <bool D1, class USteps, class VSteps>
inline void gdx__SurfLowKernel(const gdx_nurb_surf *rec, const USteps &us, int uspan, const VSteps &vs, int vspan,
                               double u, double v, gdx_SurfDerivs out)
{
    const int p = rec->u_degree;
    const int q = rec->v_degree;
    gdx_H4 h[3];
    gdx__WithDegree(p, [&](auto pd) {
        constexpr int P = decltype(pd)::value;
        double Nu[gdx_Degree<P>::size];
        double dNu[gdx_Degree<P>::size];
        gdx__BasisKernel<P, D1>(us, p, u, Nu, dNu);
        gdx__WithDegree(q, [&](auto qd) {
            constexpr int Q = decltype(qd)::value;
            double Nv[gdx_Degree<Q>::size];
            double dNv[gdx_Degree<Q>::size];
            gdx__BasisKernel<Q, D1>(vs, q, v, Nv, dNv);
            gdx__SurfSumKernel<P, Q, D1>(p, q, Nu, dNu, Nv, dNv, rec->ctrl_pts, uspan - p, vspan - q, h);
        });
    });
    double *S = out[0];
    double *Su = out[gdx_SurfIndex(1, 0)];
    double *Sv = out[gdx_SurfIndex(0, 1)];
    if (!rec->rational) {
        S[0] = h[0].xy[0];
        S[1] = h[0].xy[1];
        S[2] = h[0].zw[0];
        if (D1) {
            Su[0] = h[1].xy[0];
            Su[1] = h[1].xy[1];
            Su[2] = h[1].zw[0];
            Sv[0] = h[2].xy[0];
            Sv[1] = h[2].xy[1];
            Sv[2] = h[2].zw[0];
        }
        return;
    }
    const double iw = 1.0 / h[0].zw[1];
    const gdx_V2 xy = h[0].xy * gdx__Splat(iw);
    const double z = h[0].zw[0] * iw;
    S[0] = xy[0];
    S[1] = xy[1];
    S[2] = z;
    if (D1)
        for (int e = 1; e <= 2; ++e) {
            double *D = e == 1 ? Su : Sv;
            const double w = h[e].zw[1];
            const gdx_V2 dxy = (h[e].xy - gdx__Splat(w) * xy) * gdx__Splat(iw);
            D[0] = dxy[0];
            D[1] = dxy[1];
            D[2] = (h[e].zw[0] - w * z) * iw;
        }
}

// The point (order 0) or the point and first partials (order 1) of a consistent NURB
// surface record at raw parameters inside its knot domains: the spans by
// gdx__FindKnotSpan (GDX_LEFT_U, GDX_LEFT_V), then gdx__SurfLowKernel on the knots.
inline void gdx__NurbSurfLowOrder(int flags, const gdx_nurb_surf *rec, int order, double u, double v,
                                  gdx_SurfDerivs out)
{
    // Out of line here: two inlined searches cost the kernel more registers than they save.
    const int uspan = gdx__FindKnotSpan(flags & GDX_LEFT_U, rec->u_knots, rec->num_of_u_knots, rec->u_degree + 1, u);
    const int vspan = gdx__FindKnotSpan(flags & GDX_LEFT_V, rec->v_knots, rec->num_of_v_knots, rec->v_degree + 1, v);
    const gdx_KnotSteps us{rec->u_knots, uspan};
    const gdx_KnotSteps vs{rec->v_knots, vspan};
    if (order == 0)
        gdx__SurfLowKernel<false>(rec, us, uspan, vs, vspan, u, v, out);
    else
        gdx__SurfLowKernel<true>(rec, us, uspan, vs, vspan, u, v, out);
}

// ---- per-span evaluators ----
//
// An evaluator of one NURB curve or surface record at many parameters. The user keeps it
// beside the record (the record's layout belongs to the data definition and holds no
// evaluation state), usually on the stack: it is created from a record that the caller
// holds locked, and stays valid while that lock is held and the record is not changed
// (create it again after a change). It keeps the data of the current span of each
// direction (gdx_SpanBasis), so a parameter in the same span as the previous one is
// evaluated without a span search and without a division: coherent parameters (a grid
// line, a curve sampled in order) cost a fraction of scattered ones, and one lock serves
// all of them. The flags (GDX_NORMALISED, GDX_SNAP_TO_ENDS, GDX_LEFT_U, GDX_LEFT_V), the
// parameter checks, the failures and the results are those of gdx__EvalNurbCurve and
// gdx__EvalNurbSurf (results to the last bits: sums are ordered differently).

struct gdx_NurbCurveEval {
    const gdx_nurb_curve *rec;
    double domain[2]; // the knot domain U[p], U[n + 1]
    gdx_SpanBasis basis;
};

// Creates ev for the locked record rec. GDX_BADDATA for a null argument or an
// inconsistent record, GDX_MAXDEGEXCEEDED for a degree above 30 (ERROR); ev is then not
// usable.
int gdx__InitNurbCurveEval(const gdx_nurb_curve *rec, gdx_NurbCurveEval *ev);
// The point and derivatives 0 ... n at t, as gdx__EvalNurbCurve (GDX_BADDATA for a null
// out, a negative n or, on a rational curve, n above 30; GDX_PARMOUTOFRANGE).
int gdx__NurbCurveEvalDerivs(gdx_NurbCurveEval *ev, int flags, double t, int n, gdx_CurveDerivs out);
// The point at t only (no derivative table is built); the failures of
// gdx__NurbCurveEvalDerivs.
int gdx__NurbCurveEvalPoint(gdx_NurbCurveEval *ev, int flags, double t, double point[3]);

struct gdx_NurbSurfEval {
    const gdx_nurb_surf *rec;
    double domain[4]; // the knot domains: U[p], U[n + 1], V[q], V[m + 1]
    gdx_SpanBasis u;
    gdx_SpanBasis v;
};

// Creates ev for the locked record rec; the failures of gdx__EvalNurbSurf's record check.
int gdx__InitNurbSurfEval(const gdx_nurb_surf *rec, gdx_NurbSurfEval *ev);
// The point at (u, v), as gdx__EvalNurbSurf with order 0 (no derivative table is built).
int gdx__NurbSurfEvalPoint(gdx_NurbSurfEval *ev, int flags, double u, double v, double point[3]);
// The partial derivatives up to order (0 ... 30, else GDX_BADDATA) at (u, v), written as
// gdx__EvalNurbSurf writes them. Orders 0 and 1 use the kept span data; higher orders are
// computed by the record evaluator.
int gdx__NurbSurfEvalDerivs(gdx_NurbSurfEval *ev, int flags, double u, double v, int order, gdx_SurfDerivs out);

// The span of sb's direction that holds t (knots U, num_of_knots K, order): the kept span
// when it holds t (two comparisons), else gdx__SearchKnotSpan's, whose data then replaces
// the kept one (the evaluator is its own memo). Used by the evaluators; sb->span -1 holds nothing.
inline int gdx__UpdateSpanBasis(gdx_SpanBasis *sb, const double *U, int K, int order, double t, bool left)
{
    if (sb->span >= 0 && (left ? (sb->start < t && t <= sb->end) : (sb->start <= t && t < sb->end)))
        return sb->span;
    const int k = gdx__SearchKnotSpan(left ? GDX_LEFT_U : 0, U, K, order, t);
    if (k != sb->span)
        gdx__SetSpanBasis(U, k, order - 1, sb);
    return k;
}

// ---- degree elevation ----

// Raises the degree of the curve by one in place without changing its shape over the
// domain [U[p], U[n + 1]]: every distinct knot value gains one occurrence, and the points
// follow from the blossom. An unclamped end comes back clamped at the domain end (the
// curve is the same over the domain, periodic is cleared). The weights of a non-rational
// curve stay exactly those of its first point; bounds, flags and plane normal are not
// touched. A degree of 30 or more gives GDX_MAXDEGEXCEEDED (ERROR, argument 30);
// GDX_BADDATA for an inconsistent record; GDX_NOMEMORY (FATAL) when a work array cannot
// be allocated; the code of a block operation that fails. On every failure the record is
// unchanged. flags is not read.
int gdx_ElevateNurbCurveDegree(int flags, gdx_nurb_curve *curve);

// Flag of gdx__ElevateNurbSurfDegree: raise the u degree (every row of the net);
// without it the v degree (every column).
constexpr int GDX_ELEVATE_U = 0x10;

// The same for one direction of a surface: all four numbers of every point come from the
// recurrence, rational or not; u_coords, u_order and v_order follow. A direction degree
// + 1 above 30 is refused (GDX_MAXDEGEXCEEDED); an unclamped direction comes back
// clamped with its periodic flag cleared. Other bits of flags are not read.
int gdx__ElevateNurbSurfDegree(int flags, gdx_nurb_surf *surf);

// ---- degree reduction ----

// Lowers the degree of a clamped curve in place by up to steps degrees (at most degree -
// 1, so that the degree stays at least 1), one degree at a time: each step cuts the
// curve into Bezier segments by knot insertion, reduces each from both ends, removes
// the multiplicity it added at each break again, and lowers every interior knot's
// multiplicity by one. A step is measured against the curve of the degree before it at
// 0.211325, 0.5 and 0.788675 of every span (and again around each break after the
// removal); at the first distance above tol the routine stops and returns 0, the curve
// keeping the last accepted step. *max_deviation receives the largest distance measured
// at a station that passed (0 when none). The counts only shrink: the curve keeps its
// blocks. steps below 1 does nothing. GDX_BADDATA (ERROR) for an inconsistent or
// unclamped record or an interior run of more than degree knots; the codes of the
// record allocation and of the evaluations, the curve keeping the last accepted step.
// flags is not read.
int gdx__ReduceNurbCurveDegree(int flags, gdx_nurb_curve *curve, int steps, double tol, double *max_deviation);

// ---- knot refinement ----

// Inserts the r + 1 knot values X[0 ... r] into the curve in one pass, in place, without
// changing its shape; num_of_knots and num_of_ctrl_pts grow by r + 1. Where a knot lies
// within tol of an inserted value, the point is copied instead of blended (callers pass
// KNOT_TOL). r = -1 inserts nothing. GDX_BADDATA (ERROR) for an inconsistent record, an
// r below -1, values that are not finite, decrease or lie outside the domain, or a value
// that would occur more than p + 1 times; GDX_NOMEMORY (FATAL) when a work array cannot
// be allocated; the code of a block operation that fails. On every failure the record is
// unchanged. flags is not read.
int gdx__NurbCurveRefineKnots(int flags, gdx_nurb_curve *rec, const double *X, double tol, int r);

// ---- compatible curves and joins ----

// Brings the curves to one knot range, one degree and one knot vector, in place, so that
// they can serve as the rails of a ruled or lofted surface: unclamped curves are clamped;
// when the first or last knots differ, every curve is mapped onto [0, 1]; curves of
// lower degree are raised to the highest; knots of different curves within KNOT_TOL of
// each other are snapped onto the smallest; then every curve gets the values it lacks,
// each interior value ending with the largest multiplicity any curve had for it. The
// shapes are kept (up to the snapping). GDX_BADDATA (ERROR) for a count below 1, a
// missing or inconsistent curve; GDX_NOMEMORY (FATAL) when a work array cannot be
// allocated; the codes of the clamp, elevation and refinement. The curves change only
// when every step succeeded. flags is not read.
int gdx__MakeNurbCurvesCompatible(int flags, int count, gdx_nurb_curve *curves[]);

// Flag of gdx__JoinNurbSurfs: b follows a in u (they meet along a column of the nets);
// without it b follows a in v (along a row).
constexpr int GDX_JOIN_ALONG_U = 0x20;

// One NURB surface of a followed by b in the joined direction, with the joined range
// [0, 1] (a on [0, r], b on [r, 1], r the share of a's range length, written to *joint
// when joint is not null) and a's range in the other direction: a's degrees, type 0,
// both periodic flags 0, rational when either is, the closed flags from the border rows
// and columns (tol). The result is an in-memory record for the model (not stored), which
// the caller frees with mda_FreeMem. GDX_BADDATA, returned without a message, and
// nothing built, when the degrees differ, either is periodic in the joined direction,
// either is not clamped there or its range there is not its knot range, the knots of
// the other direction differ, or a's last line and b's first do not coincide within tol
// with weights that differ by one factor (b's points are scaled by that factor). The
// codes of the memory services; *out is null on every failure.
int gdx__JoinNurbSurfs(int flags, const gdx_nurb_surf *a, const gdx_nurb_surf *b, double tol, int model,
                       double *joint, gdx_nurb_surf **out);

// ---- clamping and derived flags ----

// Clamps the unclamped ends of the curve in place by knot insertion: the first p and
// the last p knots take the domain ends U[p] and U[n + 1], the p - 1 control points next
// to each clamped end are replaced, and the shape on the domain and the numbers of knots
// and points stay; periodic is cleared. GDX_BADDATA or GDX_MAXDEGEXCEEDED (ERROR) for an
// inconsistent record, which is left unchanged. flags is not read.
int gdx__ClampNurbCurve(int flags, gdx_nurb_curve *rec);

// The same for every unclamped direction of a surface (every row for u, every column
// for v); the periodic flag of each clamped direction is cleared. GDX_NOMEMORY (FATAL)
// when a work array cannot be allocated; the surface is then unchanged. flags and model
// are not read.
int gdx__ClampNurbSurfKnots(int flags, int model, gdx_nurb_surf *rec);

// planar, xy_planar and plane_normal from a plane fit (mth_FitPlane with tol) of the
// Euclidean control points: planar when the points lie in a plane and not every three
// consecutive points are degenerate (so a straight line is never planar); xy_planar
// when they lie in z = 0; the normal is zero when both flags are 0. GDX_NOMEMORY (FATAL)
// when the point array cannot be allocated, GDX_BADDATA without points. flags is not
// read.
int gdx__SetNurbCurvePlanar(int flags, gdx_nurb_curve *rec, double tol);

// Flag of gdx__SetNurbCurveClosed: make the two ends coincide (at their mid-point, the
// end weights kept) when they are closed but not equal; when the range lies inside the
// knots, the record is first replaced by its piece over the range.
constexpr int GDX_SNAP_CLOSED_ENDS = 0x8000;

// closed = 1 when the points at the two range ends lie within tol (the end control
// points when the curve is clamped and its range is its knot range, otherwise the
// evaluated ends); never closed with two control points or fewer. The codes of the
// evaluation and of the sub-curve extraction. GDX_BADDATA or GDX_MAXDEGEXCEEDED for an
// inconsistent record.
int gdx__SetNurbCurveClosed(int flags, gdx_nurb_curve *rec, double tol);

// u_closed (v_closed) = 1 when the iso curves at the two ends of the u (v) range,
// cut to the other range, have equal control points within tol (gdx__NurbCurvesEqual
// without the knots). The ranges are taken inside the knot domains. The codes of the
// iso-curve and sub-curve construction; the flags set so far stay. The record must
// belong to a model (the curves are allocated for it). flags is not read.
int gdx__SetNurbSurfClosed(int flags, gdx_nurb_surf *rec, double tol);

// Flag of gdx__NurbCurvesEqual: do not compare the knots.
constexpr int GDX_EQUAL_SKIP_KNOTS = 0x40;

// 1 when the curves have the same rational flag and degree, (unless
// GDX_EQUAL_SKIP_KNOTS) the same knots exactly, and as many control points, each pair
// within tol (over the four homogeneous numbers when rational, x, y, z otherwise);
// else 0. The control points are compared, not the geometry.
int gdx__NurbCurvesEqual(int flags, const gdx_nurb_curve *a, const gdx_nurb_curve *b, double tol);

// ---- copies, control points and new records ----
//
// Producers of new records take flag GDX_STORE: the result is added to its model
// (mda_AddEntity, flags 0) and its handle written to out, which is then a db_ptr *
// (MDA_NULL_PTR when the store fails; the result is freed). Without it out is a
// pointer to the record pointer (gdx_nurb_curve ** or gdx_nurb_surf **) and receives
// the in-memory record, allocated for the model, which the caller stores or frees with
// mda_FreeMem. Every result carries the origin handle of the record it was made from.
constexpr int GDX_STORE = 0x1;

// In-memory copies for the model (mda_CopyEntityMem with the same arguments).
int gdx__CopyNurbCurveRecord(int flags, int model, const gdx_nurb_curve *rec, gdx_nurb_curve **copy);
int gdx__CopyEntityMem(int flags, int model, const void *rec, void **copy);

// The Cartesian control point i (0 ... num_of_ctrl_pts - 1): divided by its weight when
// the curve is rational; z = 0 when the curve is xy-planar.
void gdx__GetNurbCtrlPoint(const gdx_nurb_curve *rec, int i, double point[3]);
// The Cartesian net point (column = u index, row = v index), divided by its weight when
// the surface is rational.
void gdx__GetNurbSurfCtrlPoint(const gdx_nurb_surf *rec, int column, int row, double point[3]);

// The straight segment from a to b: type GDX_NURB_LINE, degree 1, knots (0, 0, 1, 1),
// points (a, 1) and (b, 1), range [0, 1], not planar, closed, rational or periodic;
// xy_planar when both ends have |z| <= COPLANAR_TOL.
int gdx_MakeNurbLine(int flags, int model, const double a[3], const double b[3], void *out);

// The piece of the curve over [s0, s1], a clamped curve with the knot range [s0, s1]
// (each end with p + 1 copies; an end within KNOT_TOL of a knot takes that knot's
// value), the same shape there: s0 and s1 are inserted p times into a clamped copy and
// the knots and points between them kept. When both ends are within KNOT_TOL of the
// ends of the (clamped) knot vector the result is the clamped copy. The range is the
// source range clipped to the new knot ends; equal weights make the result
// non-rational; closed (with tol) and planar are recomputed. GDX_BADSUBPARMS (ERROR,
// with the record's handle) unless s0 + KNOT_TOL < s1 and both lie in the domain within
// KNOT_TOL; GDX_BADDATA for degree 0 or an inconsistent record; the codes of the copy,
// the insertions and the store.
int gdx_ExtractNurbSubCurve(int flags, int model, const gdx_nurb_curve *rec, double s0, double s1, double tol,
                            void *out);

// The same for a surface over [u0, u1] x [v0, v1] (both ranges checked as the curve's);
// the closed flags of the result are recomputed with tol; no rational reduction.
int gdx__ExtractNurbSurfRange(int flags, const gdx_nurb_surf *rec, double u0, double u1, double v0, double v1,
                              double tol, int model, void *out);

// Flag of gdx_NurbSurfIsoCurve: t is a u value and the curve runs along v; without it t
// is a v value and the curve runs along u.
constexpr int GDX_ISO_FIXED_U = 0x20;

// The iso-parameter curve at t: the knots, degree, closed and periodic flags and range
// of the running direction; its points the net combined with the basis of the fixed
// direction at t (the border row or column when t is a clamped end); rational only when
// its weights differ by more than ZERO_TOL; planar and xy_planar from a plane fit;
// type GDX_NURB_LINE with two points. GDX_BADDATA for t outside the fixed direction's
// domain by more than KNOT_TOL (a t within it is taken as the end); GDX_NOMEMORY (FATAL).
int gdx_NurbSurfIsoCurve(int flags, const gdx_nurb_surf *rec, int model, double t, void *out);

// ---- removal of every removable knot ----

// Removes every interior knot value of a curve, in increasing order and as often as the
// removal keeps the curve within tol (the distance bound over the four homogeneous
// numbers) and, for a rational curve, every new weight above ZERO_TOL; *removed receives
// the number of knots removed. Nothing changes when none can go, or without interior
// knots. The knot and point blocks are replaced at the end. GDX_BADDATA or
// GDX_MAXDEGEXCEEDED for an inconsistent record, or the code of the block replacement.
// flags is not read.
int gdx__RemoveNurbCurveKnots(int flags, gdx_nurb_curve *rec, double tol, int *removed);
// The same for a surface: first the u knots (every row must stay within tol), then the v
// knots (every column); new weights must not fall below ZERO_TOL. *removed: the total of
// both directions.
int gdx__RemoveNurbSurfKnots(int flags, gdx_nurb_surf *rec, double tol, int *removed);

// A parameter for a point near leg leg (1 ... num_of_ctrl_pts - 1, from control point
// leg - 1 to control point leg) of the control polygon: with d0, d1 the distances of the
// point from the two Cartesian control points (d0 times the weight of point leg - 1 and
// d1 times that of point leg when the curve is rational), U[leg] + (U[leg + p] -
// U[leg]) d0 / (d0 + d1). A heuristic between the knots, not a projection. GDX_BADDATA
// (ERROR) for a leg outside the polygon or an inconsistent record, GDX_DEGNURBCURVE
// (ERROR) when d0 + d1 is not above the smallest normal double; *t is then not written.
int gdx__ParmFromCtrlLeg(const gdx_nurb_curve *rec, const double point[3], int leg, double *t);

// One NURB curve (type GDX_NURB_JOINED, range [0, 1]) of the curves placed end to end:
// each curve over its range (the sub-curve when the range lies inside its knots), the
// pieces mapped onto consecutive intervals of [0, 1] in proportion to their knot
// lengths, raised to the highest degree, each joint a knot of multiplicity d at the
// mid-point of the two ends (a later piece scaled so that its first weight is the one
// written before). Rational when any piece is; xy-planar (planar, normal (0, 0, 1)) when
// every piece is, otherwise planar from the plane fit; closed recomputed with tol; the
// origin of the first curve. flags GDX_STORE as for the sub-curve. GDX_NOCOMPOSITE
// (ERROR) for a count below 1 (a single curve is a copy on [0, 1]); GDX_BADDATA (ERROR)
// for a missing or inconsistent curve or when a piece does not start within tol of the
// end of the one before; GDX_NOMEMORY (FATAL) when a work array cannot be allocated;
// the codes of the extraction, copy, elevation, flags and store. The pieces and an
// unfinished result are freed on every failure.
int gdx_JoinNurbCurves(int flags, int model, int count, gdx_nurb_curve *const curves[], double tol, void *out);

// ---- knot repair of new records ----
//
// The routines with a modified argument set *modified (when not null) to 0 on entry and
// to 1 when they changed the record. The range (bounds, u_bounds, v_bounds) is kept:
// the knots are fitted to it, with one exception: a range given as the first and last
// knots of an unclamped curve or surface direction (as hosts pass it) stands for the
// whole domain, so that direction is clamped and its range set to its domain. Blocks are
// replaced new-first: a failure leaves either the old or the new arrays in place.

// Snaps knots onto the range ends (from the front, knots within tol of range[0] and
// below range[1] become range[0], the scan passing knots below it; from the back the
// same for range[1]) and then every cluster of knots within tol of its first knot onto
// that knot, clusters starting at a range end excepted. 0. flags is not read.
int gdx__SnapKnotsToRange(int flags, int n, double *knots, const double range[2], double tol, int *modified);

// Cuts the knot vector at range ends that lie at a knot of multiplicity p or more, at
// an empty end span, or in the span before or after the domain (which is then
// extended by one span), so that such an end has p + 1 knots equal to it; a range end
// at an interior knot of lower multiplicity is cut too when the other end is. The shape
// on the range is kept. periodic is cleared when both new ends are clamped.
// GDX_BADDATA, returned without being issued, when the range does not run forward or
// reaches more than one span beyond the domain; the codes of the insertions and blocks.
// flags is not read.
int gdx__RestrictNurbCurveToRange(int flags, gdx_nurb_curve *rec, int *modified);
// The same in both directions of a surface, both checked before anything changes; the
// periodic flag of a direction is cleared when both its new ends are clamped.
int gdx__RestrictNurbSurfToRange(int flags, gdx_nurb_surf *rec, int *modified);

// Caps multiplicities (groups of knots within KNOT_TOL) at the order: a group of m
// knots loses m - order occurrences with the control points of the same indices (whose
// basis functions vanish). When an interior group had order occurrences or more,
// gdx__ReduceInteriorKnotMult follows. GDX_NOMEMORY (ERROR) when a work array cannot be
// allocated. flags is not read.
int gdx__LimitNurbCurveKnotMult(int flags, gdx_nurb_curve *rec, int *modified);
// The same for the u knots (columns) and the v knots (rows) of a surface, then
// gdx__ReduceSurfInteriorKnotMult when either direction had such an interior group.
int gdx__LimitNurbSurfKnotMult(int flags, gdx_nurb_surf *rec, int *modified);

// Every run of more than p equal interior knots loses one occurrence, and the two
// control points that meet there are replaced by their average (over the four
// homogeneous numbers): a curve broken there becomes continuous (its shape changes).
// GDX_NOMEMORY (FATAL). flags is not read.
int gdx__ReduceInteriorKnotMult(int flags, gdx_nurb_curve *rec);
// The same for every u run (in every row) and every v run (in every column) of a
// surface.
int gdx__ReduceSurfInteriorKnotMult(int flags, gdx_nurb_surf *rec);

// The knot repair of a new curve, as the creator runs it unless told to skip its
// checks: the knots are checked (finite, non-decreasing, a forward finite range:
// GDX_BADDATA, ERROR), then gdx__SnapKnotsToRange with the bounds and KNOT_TOL,
// gdx__RestrictNurbCurveToRange and gdx__LimitNurbCurveKnotMult, in this order; after
// each step that changed the record GCR_MODIFIED_KNOTS is issued with severity ERROR
// (a report: the repair goes on). The first failing step's code is returned (the
// creator then frees the record); 0 otherwise, also when a repair was reported.
int gdx__RepairNurbCurveKnots(int flags, gdx_nurb_curve *rec);
// The same for a surface: the snap of the u knots with u_bounds, of the v knots with
// v_bounds, then gdx__RestrictNurbSurfToRange and gdx__LimitNurbSurfKnotMult. The
// creator runs gdx__SetNurbSurfClosed before this repair.
int gdx__RepairNurbSurfKnots(int flags, gdx_nurb_surf *rec);

// ---- curve fitting ----
//
// The fits build non-rational clamped curves (w = 1) in memory for a model: the record
// is allocated for the model but not added to it; the caller stores it or frees it with
// mda_FreeMem. closed is 1 when the first and the last point lie within tol. Every
// failure frees what the call allocated and leaves *curve null. Codes described as
// "returned" are not issued: a caller that reports them issues them itself.

// Flag of gdx__FitNurbCurve: the parameters and knots are given.
constexpr int GDX_FIT_GIVEN_PARMS = 0x20;
// Flag of gdx__LsqFitNurbCurve and gdx__FitNurbCurveTol: computed knots are placed by
// averaging the parameters (gdx__FitKnotsAveraged) instead of uniformly.
constexpr int GDX_FIT_AVERAGED_KNOTS = 0x400000;
// Flag of gdx__FitNurbCurveFixedKnots: set up (allocate *work, build and factor).
constexpr int GDX_FIT_SETUP = 0x1;

// Interpolation: a curve of the given order (2 ... 31) with one control point per point
// through the count 3-D points, at chord-length parameters with knots averaged from them
// (or, with GDX_FIT_GIVEN_PARMS, at params (count) with knots (count + order) as given).
// plane_mode 0: the points are taken to lie in z = 0 (every control-point z is 0,
// planar and xy_planar 1, normal (0, 0, 1)); 1: no plane information; 2: the plane is
// found by mth_FitPlane with tol. Order 2 takes the points as control points (form
// GDX_NURB_LINE with two points). GDX_BADDATA (ERROR) for count < order, an order
// outside 2 ... 31, a total chord length <= tol, or given knots whose collocation matrix
// does not fit the band of half width order - 2; MTH_SINGULAREQS (returned) from the
// factorisation; GDX_NOMEMORY (FATAL); the codes of the record allocation.
int gdx__FitNurbCurve(int flags, int model, const double *points, int count, int order, double *params,
                      const double *knots, int plane_mode, double tol, gdx_nurb_curve **curve);

// Least squares with interpolated ends: nctrl control points of the given order for the
// count points (dim 2: x, y pairs; dim 3: x, y, z). param_mode and knot_mode: 1 given
// (*params count doubles, *knots nctrl + order doubles); 0 computed and handed back in a
// malloc array the caller frees with free (kept by the caller also when the fit fails);
// any other mode computed for this call only, the pointer set to null. Computed
// parameters are chord-length ones; computed knots uniform over them, or averaged with
// GDX_FIT_AVERAGED_KNOTS. 3-D points within COPLANAR_TOL of z = 0 are fitted in 2-D
// (xy_planar 1); planar is cleared when every control point lies on one line.
// Returned: GDX_BADDATA for order outside 2 ... 31, order > nctrl or nctrl >= count, or
// dim not 2 or 3; GDX_COINPNTS for given parameters not increasing by more than
// ZERO_TOL, or for two consecutive points within tol with computed ones; GDX_SINGULAREQS
// for a knot span without a parameter or a column without rows; MTH_SINGULAREQS from
// the factorisation. GDX_NOMEMORY (FATAL); the codes of the record allocation.
int gdx__LsqFitNurbCurve(int flags, const double *points, int count, int dim, double **params, int param_mode,
                         double **knots, int knot_mode, int nctrl, int order, double tol, int model,
                         gdx_nurb_curve **curve);

// The entry of the fitting loops: with end_mode 0 exactly gdx__LsqFitNurbCurve (the end
// derivatives are not read). Other end modes are not supported: GDX_BADDATA (ERROR).
int gdx__FitNurbCurveTol(int flags, const double *points, int count, int dim, double **params, int param_mode,
                         double **knots, int knot_mode, const double *end_derivs, int end_mode, int nctrl,
                         int order, double tol, int model, gdx_nurb_curve **curve);

// The least-squares fit of count 3-D points at given params and knots (nctrl + order),
// written as nctrl homogeneous points to ctrl_pts. With GDX_FIT_SETUP *work receives a
// new work area holding the factored normal matrix (an area already in *work is not
// freed); without it the area of an earlier set-up call for the same count, nctrl and
// order is reused, so that each further row of points costs three band solves. The
// caller frees *work with free. nctrl = 2 gives the chord and does not touch *work.
// Returned: GDX_BADDATA for an order outside 2 ... 31, order > nctrl, nctrl >= count, or
// a reuse without a matching area; GDX_SINGULAREQS for a column without rows;
// MTH_SINGULAREQS from the factorisation (a failed set-up leaves *work null).
// GDX_NOMEMORY (FATAL).
int gdx__FitNurbCurveFixedKnots(int flags, const double *points, int count, const double *params,
                                const double *knots, int nctrl, int order, void **work, double *ctrl_pts);

// The check-and-refine step of a fitting loop: the samples 1 ... count - 2 (3-D points
// at params, the fit's input) are projected onto the fitted curve span by span; a span
// whose sample lies farther than sqrt(tol2) is split at its midpoint in *new_knots
// (malloc, num_of_knots + *added doubles; null when nothing is added). *span_flags is
// owned by the loop: element 0 its capacity, element s the state of the s-th span (2
// failed or new, lowered by each passed check, <= 0 no longer checked; spans shorter than
// 1e-5 of the knot range are never split). It is reallocated when the refined spans do
// not fit, and the new array handed back through *span_flags (the old one is then
// invalid). *max_dev receives the largest distance measured. GDX_BADDATA (ERROR) for a
// missing or too small flag array or an inconsistent curve; GDX_NOMEMORY (FATAL); the
// codes of the projection. flags is not read.
int gdx__RefineFitKnots(int flags, const gdx_nurb_curve *curve, const double *points, const double *params,
                        int count, double tol2, int **span_flags, double **new_knots, double *max_dev, int *added);

// The nknots knots of a clamped vector of the given degree for count parameters: the
// ends t_0 and t_(count-1) degree + 1 times, the interior knots by averaging.
// GDX_BADDATA (returned) when nknots - degree >= count + 2. flags is not read.
int gdx__FitKnotsAveraged(int flags, const double *params, int count, int nknots, int degree, double *knots);

// The normal matrix N^T N of compact basis rows (rows x (degree + 1), first columns,
// row ranges of the columns) in band form of half width h = min(degree, columns - 1).
// *band is allocated (columns x (2h + 1) doubles, free with free) when null, else
// filled. GDX_NOMEMORY (FATAL).
int gdx__FitBandMatrix(int rows, int columns, int degree, const double *basis_rows, const int *first_column,
                       const int *row_ranges, double **band);

// ---- NURB-to-NURB conversion and the refit loop ----

// Flags of gdx__ConvertNurbToNurbCurve: GDX_STORE stores the result; GDX_KEEP_RATIONAL
// keeps a rational curve's weights (it is copied or elevated, never refitted).
constexpr int GDX_KEEP_RATIONAL = 0x8;

// The curve over its range at the requested degree (1 ... 30): a copy when the degree is
// its own (and the curve is not rational, or GDX_KEEP_RATIONAL), exact degree elevation
// when the degree is higher (likewise); otherwise a non-rational refit within tol: degree
// 1 with flags 0 is the chordal polyline of gdx__NurbCurveToLinearNurb over [0, 1];
// any other refit reparametrises a work copy by its control polygon, removes degenerate
// spans, cuts it at its break parameters and fits each piece by least squares until
// every knot span of the fit passes the check against the curve, iteration limit times
// at most; the fitted pieces are joined over [0, 1] (a single piece keeps the work
// copy's range). The refit is planar, closed (tol) and carries the curve's origin. While
// each fit runs, MODEL_SPACE_PNT_TOL is lowered to 0.001 tol (when larger) and restored
// afterwards. With GDX_STORE, out is a db_ptr * (MDA_NULL_PTR when storing fails; the
// result is freed and the code returned); without it a gdx_nurb_curve **. Failures:
// GDX_NORAT (ERROR) for a lower degree of a rational curve with GDX_KEEP_RATIONAL;
// GDX_NOCONVERGE (ERROR) when a piece does not reach tol within the limit (also for a
// limit below 1); GDX_MAXDEGEXCEEDED (ERROR, 30) for a degree above 30, GDX_BADDATA
// (ERROR) for one below 1 or an inconsistent record; GDX_NOMEMORY (FATAL); the codes of
// the sub-curve, copy, elevation, break search, join, plane test and of the fit (other
// than those the loop recovers from), returned as they come. The curve is not changed;
// every record made is freed on failure, and *out is then null.
int gdx__ConvertNurbToNurbCurve(int flags, int model, const gdx_nurb_curve *curve, double tol, int limit,
                                int degree, void *out);

// Sample parameters over [start, end]: the *count (at least 2) uniform ones, the first
// start and the last end exactly, where every stretch between start, the knots passed
// and the next knot that holds fewer than three of them gets its three quarter points
// instead (the stretch after the last knot passed gets none). *params is a malloc array
// the caller frees with free, *count the number written. GDX_BADDATA (ERROR) for a count
// below 2 or a range that does not run forward; GDX_NOMEMORY (FATAL). flags is not read.
int gdx__RefitSampleParms(int flags, const double *knots, int num_knots, double start, double end, double **params,
                          int *count);

// Gives every position-continuous segment of a curve clamped at both ends (segments end
// at knot runs of multiplicity >= degree) a parameter length proportional to the length
// of its Cartesian control polygon over the same knot range (a segment below KNOT_TOL
// gets 0.97 KNOT_TOL, taken from the longest): its interior knots and the bounds inside
// it are mapped affinely, the end knots stay. *changed = 1 when it reparametrised; 0 for
// an unclamped curve, a single segment or a polygon without length. GDX_BADDATA for an
// inconsistent record; GDX_NOMEMORY (FATAL). flags is not read.
int gdx__ReparmNurbCurveByPolygon(int flags, gdx_nurb_curve *curve, int *changed);

// The chordal polyline of the curve within tol as an in-memory degree 1 record for the
// model (form 0, non-rational, the curve's origin): the points of gdx__ApproxNurbCurve in
// a workspace stacked on the current one (popped on every path), each a control point,
// with its normalised parameter as knot (a point whose parameter lies within KNOT_TOL of
// the last one taken is dropped); knots over [0, 1]; planar, and closed with tol. The
// codes of the workspace and its setters (a tol the tolerance method refuses gives
// GDX_INVALIDTOLERANCE), of the approximation, of the record allocation and of the flag
// routines; GDX_BADDATA (ERROR) when fewer than two points are left. *out is null on
// failure. flags is not read.
int gdx__NurbCurveToLinearNurb(int flags, int model, const gdx_nurb_curve *curve, double tol, gdx_nurb_curve **out);

// The refit loop over the curve's whole knot range for a family of curves that share
// their knots: from the caller's *count sample parameters *params, knot vector *knots
// (*ncp + degree + 1 values) and control count *ncp it fits the curve by least squares
// (knots always given, tolerance MODEL_SPACE_PNT_TOL) and checks the fit against the
// curve span by span, refining failed spans at their midpoints, resampling on a fit that
// gives GDX_BADDATA or GDX_SINGULAREQS, at most limit times; the final parameters, count,
// knots and control count are handed back (malloc arrays that may have replaced the
// caller's; the caller frees what it gets, also after a failure). 0 at once for *ncp = 2.
// GDX_NOCONVERGE returned without a message when the limit is reached; GDX_BADDATA
// (ERROR) for inconsistent arguments; the other codes of the fit and of the memory
// services. flags is not read.
int gdx__RefitNurbCurveDegree(int flags, int model, const gdx_nurb_curve *curve, double **params, int *count,
                              double **knots, int degree, int *ncp, double tol, int limit);

// ---- point nets, matrices and surface fits ----

// A net of rows x columns points of dim doubles: net[i][j][k] is coordinate k of point
// (i, j). Three heap blocks: the row array (row i points at entry i x columns of the next),
// the rows x columns point pointers, and the data, contiguous in row order (point (i, j)
// at double (i x columns + j) x dim).
using gdx_PointNet = double ***;
// rows x columns doubles in one row-major heap block with an array of row pointers
// (m[i] = data + i x columns).
using gdx_RowMatrix = double **;

// *net receives a new net (null on failure). GDX_BADDATA (ERROR) for a count below 1 or a
// net too large to address; GDX_NOMEMORY (FATAL), with nothing left allocated.
int gdx__AllocPointNet(int rows, int columns, int dim, gdx_PointNet *net);
// Frees the three blocks of a net from gdx__AllocPointNet; null is ignored.
void gdx__FreePointNet(gdx_PointNet net);
// *m receives a new matrix (null on failure). GDX_BADDATA (ERROR) for a count below 1 or
// a matrix too large to address; GDX_NOMEMORY (FATAL), with nothing left allocated.
int gdx__AllocMatrix(int rows, int columns, gdx_RowMatrix *m);
// Frees the two blocks of a matrix from gdx__AllocMatrix; null is ignored. 0.
int gdx__FreeMatrix(gdx_RowMatrix m);

// The mean control-polygon lengths of a surface: *u_length over sampled v rows of the
// polygon of each row's (Cartesian) points, *v_length likewise over sampled u columns.
// With n rows (columns) the sampled ones are 0, s, 2 s, ... and always the last, with
// s = (n - 1) / 5 + 1 when n >= 8, else 1. flags is not read. GDX_BADDATA (ERROR) for an
// inconsistent record; 0.
int gdx__NurbSurfMeanPolyLengths(int flags, const gdx_nurb_surf *surf, double *u_length, double *v_length);

// Gives each position-continuous segment of a surface (between interior knots of
// multiplicity at least the degree) a share of the direction's knot range proportional
// to its mean control-polygon length across the net (all rows when there are at most 5,
// else 5 spread over the net), u first, then v. The knots inside each segment are mapped
// affinely with it; the end knots and the bounds keep their values. A direction is left
// alone unless both its ends are clamped, it has two segments or more and a polygon of
// non-zero length. *changed = 1 (u), 2 (v), 3 (both) or 0. The bounds must be the first
// and the last knots: GDX_BADDATA (ERROR) otherwise, or for an inconsistent record;
// GDX_NOMEMORY (FATAL). flags is not read.
int gdx__ReparmNurbSurfByChord(int flags, gdx_nurb_surf *surf, int *changed);

// A degree 1 x 1 surface through the points of a linear-approximation mesh of surf
// (gdx__ApproxNurbSurfMesh in a workspace of its own, popped on every path): control
// point (i, j) is the mesh point of u station i and v station j, weight 1; the knots are
// the stations' parameters on surf's bounds with the end values doubled, so the result
// keeps surf's parameterisation. The mesh is drawn at tol / 2, so that the bilinear
// patches, whose deviation is at most the sum of the two directions' chord errors, keep
// within tol. *result receives an unstored record of surf's model with surf's origin and
// its closed flags set within tol. GDX_INVALIDTOLERANCE (ERROR) for a tol that is not
// positive and finite, GDX_BADDATA (ERROR) for a null argument; the codes of the
// workspace, the mesh and the record allocation (nothing is left then).
int gdx__ApproxNurbSurfBilinear(int flags, int model, const gdx_nurb_surf *surf, double tol, gdx_nurb_surf **result);

// A least-squares surface through the nu x nv grid of 3-D points (point (i, j), i along u,
// at double (j nu + i) 3), at the given parameters (param_mode 1: *u_params holds nu and
// *v_params nv increasing values), with u_ctrl x v_ctrl control points of the given
// orders: a fixed-knot curve fit along v for every u station, then one along u through each
// column of the resulting control points. knot_mode 1: *u_knots and *v_knots hold the
// knot vectors (u_ctrl + u_order and v_ctrl + v_order values) and are copied; otherwise
// clamped uniform knots over the parameters are computed, and with knot_mode 0 handed back
// through *u_knots and *v_knots (malloc arrays the caller frees; only on success).
// u_closed when the ends of every control row, v_closed when the first and the last
// control rows, agree within MODEL_SPACE_PNT_TOL. *surface receives an in-memory record
// for the model (non-rational, form 0, bounds the end knots). GDX_BADDATA (ERROR) for an
// order outside 2 ... 31 or above its control count, fewer than control count + 5 grid
// points in a direction, another parameter mode or missing arrays; GDX_NOMEMORY (FATAL);
// the codes of the curve fits and of the record allocation, with nothing left allocated.
// flags is passed to the curve fits (without their set-up flag).
int gdx__FitNurbSurfToGrid(int flags, const double *grid, int model, int nu, int nv, double **u_params,
                           double **v_params, int param_mode, double **u_knots, double **v_knots, int knot_mode,
                           int u_ctrl, int v_ctrl, int u_order, int v_order, gdx_nurb_surf **surface);

// ---- knot removal within a tolerance ----
//
// The routines change the record in place (clamped directions): knots and points move
// down, the counts drop and the blocks are shrunk. Distances are taken on the four
// homogeneous numbers. A knot that cannot go within the bound is no failure. A run of
// more than p equal interior knots (a break of the curve) is never removed.

// Removes the interior value u up to times times, each removal within tol / times (no
// bound for tol above 1.34e153); for a rational curve the new weights must exceed
// ZERO_TOL x 1e4. *removed receives the number of occurrences removed (0 for a value
// that is not an interior knot); it is not written when shrinking the blocks fails.
// Where the two estimates of the new point meet, their mean is taken. GDX_BADDATA for
// an inconsistent record; the code of the block operation. flags is not read.
int gdx__RemoveNurbCurveKnot(int flags, gdx_nurb_curve *curve, double u, int times, double tol, int *removed);

// Flag of gdx__RemoveNurbSurfKnot: remove a u knot (every row of the net must pass);
// without it a v knot (every column).
constexpr int GDX_REMOVE_U_KNOT = 0x20;

// The same for one knot value of one direction of a surface: the removal recurrence runs
// on every row (u) or column (v) and an occurrence goes only when all of them pass. The
// counts of the direction drop, u_coords = 4 num_of_u_ctrl_pts; the knot blocks and the
// net are replaced (new blocks first), and when nothing is removed the record is
// untouched. GDX_BADDATA for an inconsistent record; GDX_NOMEMORY (FATAL) when the
// working copy of the net cannot be allocated (before anything changes); the code of the
// block operation, the record then unchanged. flags: GDX_REMOVE_U_KNOT.
int gdx__RemoveNurbSurfKnot(int flags, gdx_nurb_surf *surf, double u, int times, double tol, int *removed);

// Data reduction of a curve fitted to count data points at params (non-decreasing,
// inside the domain) whose accumulated errors are errors: removes, one occurrence at a
// time, the knot with the smallest removal bound while every data point it affects
// stays within tol, updating errors. GDX_BADDATA (returned, not issued) when a control
// point's support holds no data point; GDX_NOMEMORY (FATAL); the codes of the error
// table and of the removal (the removals made before a failure stay). flags is not read.
int gdx__RemoveKnotsWithinTol(int flags, gdx_nurb_curve *curve, const double *params, double *errors, int count,
                              double tol);

// ---- fitting to an evaluation function ----

// The evaluation callback of a curve known only by a function: with with_derivative 0 it
// writes the point at t to out[0 ... 2], with 1 also the first derivative to out[3 ... 5].
// It returns 0, or a status that ends the fit and is passed up unchanged.
using gdx_CurveEvalFunc = int (*)(double t, int with_derivative, double out[6]);

// Samples fn over [t0, t1] for the fit: fifteen probes at t0 + m (t1 - t0) / 14; a probe
// polygon of length L <= point_tol gives the first probe alone (L <= ZERO_TOL, *length 0)
// or the first and the last (*length L), without parameters; L <= 10 tol keeps the probes
// more than point_tol from the last kept one (the last probe replacing a kept point
// within point_tol of it) at their positions m / 14 (*length point_tol when two are
// kept, else L); otherwise probes collinear within point_tol (mth_FitPlane) give the
// first and the last (*line 1), and any other curve is sampled adaptively by turning
// angle and chord length at the function's own parameters, a straight run keeping only
// its ends, each with the initial error 1000 tol (other points 0), *planar from the
// probes, *length the larger of the chord sum and L, and, when the ends meet within
// point_tol with parallel end derivatives, both ends moved to their mean (*closed 1).
// The arrays (points: 3 doubles each; parameters and initial errors, null where there
// are none) are malloc memory the caller frees, handed back only on success.
// parameter_mode must be 1. GDX_BADDATA (returned, not issued) for another mode, no
// function, an interval that does not run forward, or tol not above 0; GDX_NOMEMORY
// (FATAL); a status of fn, passed up. flags is not read.
int gdx__SampleFuncForFit(int flags, gdx_CurveEvalFunc fn, double t0, double t1, int degree, double tol,
                          double point_tol, int parameter_mode, int *count, double **points, double **parameters,
                          double *length, int *closed, int *planar, int *line, double **initial_errors);

// Fits a non-rational curve of the given degree (2 ... 5) on [0, 1] to fn over [t0, t1]
// within tol, point_tol (at most tol) serving for coincident points and straight lines,
// and stores it (mda_AddEntity with flags); *curve receives its handle. From the samples
// of gdx__SampleFuncForFit: the point curve (gdx_MakeNurbPoint) for a constant
// function, a straight line (gdx_MakeNurbLine) for a short or straight
// curve; for a curve at most 10 tol long an interpolation or least-squares fit of the
// few samples; otherwise a polyline through the samples thinned within 50 tol, rebuilt
// span by span as an interpolating curve of the degree, made tangent-continuous at its
// joints and thinned by knot removal within 0.6 tol. The result is checked against fn
// at every sample parameter and the thirds between (24 stations where the function
// turns by more than about 18 degrees between samples), at the matching parameter or,
// where that is too far, both ways near it (the function point against the curve, the
// curve point against the function); when the tangent repair moved it out of tol the
// curve is rebuilt without it. GDX_BADDATA (returned, not issued) for a degree outside 2
// ... 5, parameter_mode other than 1, no function or out pointer, an interval that does
// not run forward, or tol not above 0; GDX_NOCONVERGE (ERROR) when the curve cannot be
// brought within tol; GDX_NOMEMORY (FATAL); a status of fn and the codes of the fits,
// the knot removal, the point and line constructors and mda_AddEntity, passed up.
// Nothing is stored on a failure.
int gdx__FitNurbCurveToFunc(int flags, int model, gdx_CurveEvalFunc fn, double t0, double t1, int degree, double tol,
                            double point_tol, int parameter_mode, db_ptr *curve);
