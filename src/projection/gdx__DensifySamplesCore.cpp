// gdx__DensifySamplesCore - a node of projected samples enlarged, everywhere or in the empty knot spans of a fit.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdx_private.h"
#include "gpj_private.h"

// Adds projected samples to a node, either one between each pair of neighbours or two in each knot
// span that holds no sample. New parameters are chosen first, then evaluated, projected and merged
// with the old samples into one new block, whose s values are recomputed from the uv chord
// lengths. The node is changed only at the very end, so a failure leaves it as it was.
int gdx__DensifySamplesCore(gdx_UVPolyNode *node, const double *knots, int d, int m, const gdx__ParmFitCurvePointFn &eval,
                            const gdx__DensifyProjectFn &project, double *max_dev)
{
    const int n = node->count;
    const double *uv = node->uv, *t = node->t, *s = node->s;
    std::vector<gdx__DensifySample> added;
    struct Span {
        double lo, hi;
        int a;
    };
    std::vector<Span> empty;
    try {
        if (knots != nullptr && m >= d + 1) {
            int a = 0;
            for (int q = d + 1; q <= m; ++q) {
                if (!(knots[q] > knots[q - 1]))
                    continue; // a zero-length span holds nothing to fill
                while (a + 1 < n && s[a + 1] < knots[q])
                    ++a;
                // Sample a is the last one before the span's end; if it is not past the span's
                // start, the span is empty. With s = 0, 0.2, 0.8, 1 and the span 0.4 to 0.6, a is
                // 1 and 0.2 <= 0.4.
                if (s[a] <= knots[q - 1] && a + 1 < n)
                    empty.push_back({knots[q - 1], knots[q], a});
            }
        }
        const bool doubling = n - 1 < (3 * m) / 2 || empty.empty() || n - m < 7;
        if (doubling) {
            added.resize(static_cast<std::size_t>(n - 1));
            for (int i = 1; i < n; ++i) {
                gdx__DensifySample &x = added[static_cast<std::size_t>(i - 1)];
                x = {};
                x.t = 0.5 * (t[i - 1] + t[i]);
                x.a = i - 1;
                x.b = i;
            }
        } else {
            for (const Span &sp : empty) {
                const int a = sp.a, b = sp.a + 1;
                for (const double f : {0.3, 0.7}) {
                    gdx__DensifySample x = {};
                    const double sigma = sp.lo + f * (sp.hi - sp.lo);
                    // Carries sigma from s back to t linearly. With s from 0.2 to 0.8 and t from 2
                    // to 8, sigma 0.46 gives 2 + 0.26 * 6 / 0.6 = 4.6. Equal s values would divide
                    // by zero.
                    x.t = s[b] > s[a] ? t[a] + (sigma - s[a]) * (t[b] - t[a]) / (s[b] - s[a]) : t[a];
                    x.a = a;
                    x.b = b;
                    added.push_back(x);
                }
            }
        }
        for (gdx__DensifySample &x : added)
            if (const int status = eval(x.t, x.P))
                return status;
        // The two samples of a span lie next to each other in added, so steps of two hand over
        // whole spans.
        const int group = doubling ? 1 : 2;
        for (std::size_t g = 0; g < added.size(); g += static_cast<std::size_t>(group))
            if (const int status = project(&added[g], group, !doubling))
                return status;
    } catch (...) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }

    // The new block: old samples in order, each followed by the new samples after it.
    const int N = n + static_cast<int>(added.size());
    auto *block = static_cast<double *>(gdx__HeapAlloc(sizeof(double) * 7 * static_cast<std::size_t>(N)));
    if (block == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    // uv must come first in the block: the node is later released through that pointer alone.
    double *nuv = block, *nt = block + 2 * N, *ns = nt + N, *nxyz = ns + N;
    double dev = *max_dev;
    std::size_t next = 0;
    int w = 0;
    for (int i = 0; i < n; ++i) {
        nuv[2 * w] = uv[2 * i];
        nuv[2 * w + 1] = uv[2 * i + 1];
        nt[w] = t[i];
        std::memcpy(nxyz + 3 * w, node->xyz + 3 * i, 3 * sizeof(double));
        ++w;
        // This merge relies on added being ordered by a, which both ways of filling it ensure.
        for (; next < added.size() && added[next].a == i; ++next, ++w) {
            const gdx__DensifySample &x = added[next];
            nuv[2 * w] = x.uv[0];
            nuv[2 * w + 1] = x.uv[1];
            nt[w] = x.t;
            std::memcpy(nxyz + 3 * w, x.xyz, sizeof x.xyz);
            dev = std::max(dev, mth_Distance(3, x.P, x.xyz));
        }
    }
    double total = 0.0;
    ns[0] = 0.0;
    for (int i = 1; i < N; ++i) {
        total += std::hypot(nuv[2 * i] - nuv[2 * i - 2], nuv[2 * i + 1] - nuv[2 * i - 1]);
        ns[i] = total;
    }
    // If all uv coincide there is no length to divide by, so s is spread evenly.
    for (int i = 1; i < N - 1; ++i)
        ns[i] = total > 0.0 ? ns[i] / total : double(i) / (N - 1);
    ns[N - 1] = 1.0;

    // Freed last, because uv, t, s and xyz of the old node are read up to this point.
    std::free(node->uv);
    node->count = N;
    node->uv = nuv;
    node->t = nt;
    node->s = ns;
    node->xyz = nxyz;
    *max_dev = dev;
    return 0;
}
