// mth_SegPolylineInts - parameters along a segment where it crosses polylines.
#include <cmath>
#include <cstdlib>

#include "mpm.h"
#include "mth.h"

namespace {
// Where a kept hit came from: the polyline and the edge (an edge meets the segment's
// line at most once).
struct HitSource {
    int poly;
    int edge;
};

// The result array and its parallel source array, doubled when full.
struct Hits {
    double *params = nullptr;
    HitSource *sources = nullptr;
    int count = 0;
    int capacity = 0;
    ~Hits()
    {
        std::free(params);
        std::free(sources);
    }
    int Append(int initial, double t, HitSource source)
    {
        if (count == capacity) {
            const size_t grown = capacity == 0 ? static_cast<size_t>(initial) : 2 * static_cast<size_t>(capacity);
            if (grown > static_cast<size_t>(INT32_MAX))
                return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
            auto *p = static_cast<double *>(std::realloc(params, grown * sizeof(double)));
            if (!p)
                return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
            params = p;
            auto *s = static_cast<HitSource *>(std::realloc(sources, grown * sizeof(HitSource)));
            if (!s)
                return mpm_IssueMessage(0, MTH_NOMEMORY, MPM_FATAL);
            sources = s;
            capacity = static_cast<int>(grown);
        }
        params[count] = t;
        sources[count] = source;
        ++count;
        return 0;
    }
    bool Has(HitSource source) const
    {
        for (int i = count; i-- > 0;)
            if (sources[i].poly == source.poly && sources[i].edge == source.edge)
                return true;
        return false;
    }
};
} // namespace

int mth_SegPolylineInts(const double seg[4], int npolys, const int *counts, const double *pts, int *nhits,
                        double **params)
{
    constexpr double ZERO = MTH_ZERO_TOL;
    for (int j = 0; j < npolys; ++j)
        if (counts[j] < 0)
            return mpm_IssueMessage(0, MTH_INVALID_RANGE, MPM_ERROR);

    const double x0 = seg[0], y0 = seg[1];
    const double dx = seg[2] - x0, dy = seg[3] - y0;
    // Signed distance of p from the segment's line, scaled by the segment's length.
    auto side = [&](const double *p) { return dx * (p[1] - y0) - dy * (p[0] - x0); };
    const int initial = npolys > 0 ? 2 * npolys : 2;

    Hits hits;
    std::ptrdiff_t offset = 0;
    for (int j = 0; j < npolys; ++j) {
        const int m = counts[j];
        const double *P = pts + 2 * offset;
        offset += m;
        if (m < 2)
            continue;
        // A closed loop repeats its first point at the end; its points form a ring of
        // m - 1 vertices, edge k running from vertex k to vertex k + 1 (mod m - 1).
        // An open polyline has m vertices and no edge from its last point to its first.
        const bool closed = m >= 3 && std::fabs(P[2 * (m - 1)] - P[0]) <= ZERO &&
                            std::fabs(P[2 * (m - 1) + 1] - P[1]) <= ZERO;
        const int ring = closed ? m - 1 : m;
        const int edges = m - 1;
        auto vertex = [&](int r) { return P + 2 * static_cast<std::ptrdiff_t>(r); };
        auto edgeStart = [&](int k) { return k; };
        auto edgeEnd = [&](int k) { return k + 1 < ring ? k + 1 : 0; };
        auto inEdge = [&](int r) { return r > 0 ? r - 1 : (closed ? ring - 1 : -1); };
        auto outEdge = [&](int r) { return r < edges ? r : -1; };
        auto det = [&](int k) {
            const double *a = vertex(edgeStart(k)), *b = vertex(edgeEnd(k));
            return (b[0] - a[0]) * dy - (b[1] - a[1]) * dx;
        };
        auto parallel = [&](int k) { return std::fabs(det(k)) <= ZERO; };

        for (int k = 0; k < edges; ++k) {
            const double *A = vertex(edgeStart(k));
            const double *B = vertex(edgeEnd(k));
            const double ex = B[0] - A[0], ey = B[1] - A[1];
            const double g = ex * dy - ey * dx;
            if (std::fabs(g) <= ZERO)
                continue; // parallel to the segment
            const double t = (ex * (A[1] - y0) - ey * (A[0] - x0)) / g;
            const double u = (dx * (A[1] - y0) - dy * (A[0] - x0)) / g;
            if (!(t >= 0.0 && t <= 1.0))
                continue;
            // On the edge; within 1e-13 of an end the hit lies at that vertex, which is
            // also reached by the neighbouring edge, so a rounding step past the end
            // still counts there.
            if (!(u >= -ZERO && u <= 1.0 + ZERO))
                continue;
            if (std::fabs(u) <= ZERO || std::fabs(1.0 - u) <= ZERO) {
                // A vertex hit. The polyline meets the line at this vertex, or along a
                // run of edges parallel to the segment that ends here; the passage is
                // bounded by the edge into the run and the edge out of it, and this
                // edge is one of them. When the other one already gave a hit, this is
                // the same passage: it counts again only when the polyline turns back
                // to the side it came from.
                const bool atStart = std::fabs(u) <= ZERO;
                int first = atStart ? edgeStart(k) : edgeEnd(k), last = first;
                int in = inEdge(first), out = outEdge(last);
                for (int steps = 0; in >= 0 && in != k && parallel(in) && steps < ring; ++steps) {
                    first = edgeStart(in);
                    in = inEdge(first);
                }
                for (int steps = 0; out >= 0 && out != k && parallel(out) && steps < ring; ++steps) {
                    last = edgeEnd(out);
                    out = outEdge(last);
                }
                const int other = atStart ? in : out;
                if (other >= 0 && other != k && hits.Has({j, other})) {
                    const double *before = atStart ? vertex(edgeStart(in)) : A;
                    const double *after = atStart ? B : vertex(edgeEnd(out));
                    const double sb = side(before), sa = side(after);
                    const bool turnsBack = (sb > 0.0 && sa > 0.0) || (sb < 0.0 && sa < 0.0);
                    if (!turnsBack)
                        continue;
                }
            }
            if (const int status = hits.Append(initial, t, {j, k}))
                return status;
        }
    }

    *nhits = hits.count;
    *params = hits.count > 0 ? hits.params : nullptr;
    if (hits.count > 0)
        hits.params = nullptr; // handed to the caller
    return 0;
}
