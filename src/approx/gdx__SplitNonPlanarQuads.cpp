// gdx__SplitNonPlanarQuads - splits every quadrilateral of the current workspace's strips
// whose corners are not coplanar into two triangles along its first diagonal.
#include <cstdlib>

#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "mth.h"

// Rebuilds the pair array of the top workspace strip by strip and rewrites the strip ends to
// match. Neighbouring pairs {a, b} and {d, c} bound the quadrilateral a, b, c, d; when
// mth_FitPlane returns 0 for its corners, {a, c} goes between them and leaves the triangles a, b,
// c and a, c, d. The old array is read throughout and replaced only at the end, so a failed
// allocation changes nothing.
int gdx__SplitNonPlanarQuads()
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);
    if (!ws->pairs || ws->num_pairs < 2)
        return 0;
    // A strip of n pairs grows to at most 2n - 1, so 5 pairs need up to 9 entries; the 64-bit type
    // keeps the doubling from overflowing.
    const int64_t wanted = 2 * static_cast<int64_t>(ws->num_pairs) - 1;
    const int64_t room = wanted > ws->pair_capacity ? wanted : ws->pair_capacity;
    if (room > GDX_APPROX_MAX_COUNT)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    auto *pairs = static_cast<gdx_ApproxIndexPair *>(gdx__HeapAlloc(static_cast<std::size_t>(room) * sizeof(gdx_ApproxIndexPair)));
    if (!pairs)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);

    const double coplanar = gdx__Tol(&gdx_TolRecord::COPLANAR_TOL);
    const gdx_ApproxIndexPair *old = ws->pairs;
    int32_t out = 0;
    int32_t begin = 0;
    // One strip: its first pair, then per quadrilateral the diagonal pair when needed and
    // the next pair. Pairs behind the last strip end are one more strip.
    auto copy_strip = [&](int32_t end) {
        if (end <= begin)
            return;
        pairs[out++] = old[begin];
        for (int32_t k = begin; k + 1 < end; ++k) {
            const int32_t a = old[k].first;
            const int32_t b = old[k].second;
            const int32_t c = old[k + 1].second;
            const int32_t d = old[k + 1].first;
            double corners[12];
            const int32_t idx[4] = {a, b, c, d};
            bool valid = true;
            for (int32_t i : idx)
                valid = valid && i >= 0 && i < ws->num_points;
            // Corners with an index outside the stored points cannot be read, so the next pair is
            // copied without a plane test.
            if (!valid) {
                pairs[out++] = old[k + 1];
                continue;
            }
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 3; ++j)
                    corners[3 * i + j] = ws->points[idx[i]][j];
            double normal[3];
            double dist = 0.0;
            if (mth_FitPlane(0, corners, 4, coplanar, normal, &dist) == 0)
                pairs[out++] = gdx_ApproxIndexPair{a, c};
            pairs[out++] = old[k + 1];
        }
    };
    for (int32_t s = 0; s < ws->num_strips && ws->strip_ends; ++s) {
        const int32_t end = ws->strip_ends[s] < ws->num_pairs ? ws->strip_ends[s] : ws->num_pairs;
        copy_strip(end);
        if (end > begin)
            begin = end;
        // The old end was read above, before this overwrites it: begin counts in the old array,
        // out in the new one.
        ws->strip_ends[s] = out;
    }
    copy_strip(ws->num_pairs);

    std::free(ws->pairs);
    ws->pairs = pairs;
    ws->pair_capacity = static_cast<int32_t>(room);
    ws->num_pairs = out;
    return 0;
}
