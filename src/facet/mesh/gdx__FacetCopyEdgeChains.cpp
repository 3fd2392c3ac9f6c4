// gdx__FacetCopyEdgeChains - the left and right edge columns of the trimmed-domain mesh written from their boundary keys.
#include <cmath>
#include <cstdlib>

#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "gdx_private.h"

namespace {

// The chains of one edge column in the current workspace.
struct EdgeWriter {
    gdx_ApproxWorkspace *ws;
    const gdx_FacetKey *keys;
    const double *uv;
    const double *model;
    int m; // point count of the outer loop

    int append(const gdx_FacetKey &key)
    {
        if (const int status = gdx__ApproxEnsureCapacity(0, 1))
            return status;
        const int i = static_cast<int>(key.index);
        const int k = ws->num_points++;
        for (int c = 0; c < 3; ++c)
            ws->points[k][c] = model[3 * static_cast<std::ptrdiff_t>(i) + c];
        // The point's own parameters, not the key's: the keys of an edge column share one
        // u for the sorting, and the model point is the boundary point's.
        ws->parms[k][0] = uv[2 * static_cast<std::ptrdiff_t>(i)];
        ws->parms[k][1] = uv[2 * static_cast<std::ptrdiff_t>(i) + 1];
        return 0;
    }
    int close() { return gdx__FacetEndChain(false); }
    double u_of(int i) const { return uv[2 * static_cast<std::ptrdiff_t>(i)]; }
    // The point before i on the outer loop's run (the last distinct point before point 0).
    int before(int i) const { return i == 0 ? m - 2 : i - 1; }
    int after(int i) const { return i + 1 == m ? 1 : i + 1; }
    static bool neighbours(int a, int b, int m) { return std::abs(b - a) <= 1 || (b == 0 && a == m - 1); }
};

// The common walk of both edge columns: every key in order, the first one starting the
// first chain; a key less than tol above the previous one in v is skipped; joint decides,
// for each later key, whether the chain goes on or closes (and may append the key once
// more) before the key is appended. The last chain is closed.
template <class Joint>
int write_column(int count, int first, double tol, int outer_count, const gdx_FacetKey keys[], const double *uv,
                 const double *model, Joint joint)
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->parms)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    EdgeWriter w{gdx_ApproxWorkspaceStack, keys, uv, model, outer_count};
    for (int n = 0; n < count; ++n) {
        const gdx_FacetKey &key = keys[first + n];
        if (n > 0) {
            const gdx_FacetKey &prev = keys[first + n - 1];
            if (key.v - prev.v < tol)
                continue;
            // Whether the key after this one lies less than tol above it.
            const bool next_close = n + 1 < count && keys[first + n + 1].v - key.v < tol;
            if (const int status = joint(w, prev, key, next_close))
                return status;
        }
        if (const int status = w.append(key))
            return status;
    }
    return w.close();
}

} // namespace

int gdx__FacetCopyFirstChain(int count, int first, int /*last*/, double tol, int outer_count, const gdx_FacetKey keys[],
                             const double *uv, const double *model)
{
    return write_column(count, first, tol, outer_count, keys, uv, model,
                        [&](EdgeWriter &w, const gdx_FacetKey &prev, const gdx_FacetKey &key, bool next_close) {
                            const int a = static_cast<int>(prev.index), b = static_cast<int>(key.index);
                            const bool runs_along = EdgeWriter::neighbours(a, b, outer_count) ||
                                                    std::fabs(w.u_of(w.before(a)) - prev.u) <= tol;
                            if (runs_along)
                                return 0;
                            if (b >= outer_count && next_close)
                                if (const int status = w.append(key))
                                    return status;
                            return w.close();
                        });
}

int gdx__FacetCopyChainPoints(int count, int first, int /*last*/, double tol, int outer_count, const gdx_FacetKey keys[],
                              const double *uv, const double *model)
{
    bool just_closed = false;
    return write_column(
        count, first, tol, outer_count, keys, uv, model,
        [&](EdgeWriter &w, const gdx_FacetKey &prev, const gdx_FacetKey &key, bool next_close) {
            const int a = static_cast<int>(prev.index), b = static_cast<int>(key.index);
            if (EdgeWriter::neighbours(a, b, outer_count)) {
                just_closed = false;
                return 0;
            }
            if (a < outer_count && b < outer_count) {
                const bool keeps = std::fabs(w.u_of(w.after(a)) - w.u_of(a)) <= tol ||
                                   (just_closed && std::fabs(w.u_of(w.before(a)) - w.u_of(a)) <= tol);
                if (keeps)
                    return 0;
                just_closed = true;
                return w.close();
            }
            if (next_close) {
                if (const int status = w.append(key))
                    return status;
                just_closed = false;
            }
            if (just_closed)
                return 0;
            just_closed = true;
            return w.close();
        });
}
