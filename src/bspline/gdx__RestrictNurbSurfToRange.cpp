// gdx__RestrictNurbSurfToRange - cuts both knot vectors of a NURB surface at range ends
// that lie at knots of multiplicity at least the degree, at empty end spans, or outside
// the domain.
#include <algorithm>

#include "bsp_private.h"

namespace {
// Trims a surface to its bounds in both directions. An unclamped direction whose bounds are its
// outer knots is clamped first; then each direction is analysed, and a padded copy of the net and
// knots goes into a temporary surface. There the range ends are raised to full multiplicity by
// knot insertion, and the index window H to G of each direction is copied back into the record.
// The temporary surface is released by its destructor, so early returns need no cleanup.
struct TempSurf {
    gdx_nurb_surf *rec = nullptr;
    ~TempSurf()
    {
        if (rec != nullptr)
            mda_FreeMem(0, rec);
    }
};

// One direction's view of the surface.
struct Dir {
    // Degree, number of knots and number of control points. These are copies, so a view must be
    // rebuilt once the knots or counts of the surface change.
    int p, K, N;
    // Points into the surface, as does bounds, so writing through a view changes the record.
    double *U;
    double *bounds;
};
Dir u_dir(gdx_nurb_surf *s) { return {s->u_degree, s->num_of_u_knots, s->num_of_u_ctrl_pts, s->u_knots, s->u_bounds}; }
Dir v_dir(gdx_nurb_surf *s) { return {s->v_degree, s->num_of_v_knots, s->num_of_v_ctrl_pts, s->v_knots, s->v_bounds}; }
} // namespace

int gdx__RestrictNurbSurfToRange(int, gdx_nurb_surf *rec, int *modified)
{
    if (modified != nullptr)
        *modified = 0;
    if (int rc = bsp__CheckSurf(rec))
        return rc;
    // Written as a negated comparison so that NaN bounds are refused too.
    if (!(rec->u_bounds[0] < rec->u_bounds[1]) || !(rec->v_bounds[0] < rec->v_bounds[1]))
        return GDX_BADDATA;
    int changed = 0;
    // A range given as the outer knots of an unclamped direction means its whole domain:
    // the surface is clamped and kept.
    bool host[2];
    // Both answers are taken before clamping, which alters the knots they depend on.
    for (int d = 0; d < 2; ++d) {
        const Dir D = d == 0 ? u_dir(rec) : v_dir(rec);
        host[d] = !bsp__IsClamped(D.U, D.K, D.p) && D.bounds[0] == D.U[0] && D.bounds[1] == D.U[D.K - 1];
    }
    if (host[0] || host[1]) {
        if (int rc = gdx__ClampNurbSurfKnots(0, bsp__RecordModel(rec), rec))
            return rc;
        for (int d = 0; d < 2; ++d)
            if (host[d]) {
                const Dir D = d == 0 ? u_dir(rec) : v_dir(rec);
                // The domain runs from knot p to knot N: degree 2 with 7 knots and 4 points uses
                // indices 2 and 4.
                D.bounds[0] = D.U[D.p];
                D.bounds[1] = D.U[D.N];
            }
        changed = 1;
    }
    // Stored already here so that a later error return still reports the clamping.
    if (modified != nullptr)
        *modified = changed;

    // Both directions are checked before anything changes.
    bsp__RangeCut cut[2];
    for (int d = 0; d < 2; ++d) {
        const Dir D = d == 0 ? u_dir(rec) : v_dir(rec);
        if (int rc = bsp__AnalyseRangeCut(D.U, D.K, D.p, D.bounds[0], D.bounds[1], &cut[d]))
            return rc;
    }
    const bool work[2] = {cut[0].start || cut[0].end, cut[1].start || cut[1].end};
    if (!work[0] && !work[1])
        return 0;

    // The working surface: a column (u) or row (v) put in front or behind where a range
    // reaches beyond its domain.
    const int nu = rec->num_of_u_ctrl_pts, nv = rec->num_of_v_ctrl_pts;
    int pre[2] = {0, 0}, post[2] = {0, 0};
    for (int d = 0; d < 2; ++d)
        if (work[d]) {
            const Dir D = d == 0 ? u_dir(rec) : v_dir(rec);
            // A window starting below index p, or ending above N, needs one more span than the
            // surface has.
            pre[d] = cut[d].lo < D.p ? 1 : 0;
            post[d] = cut[d].hi > D.N ? 1 : 0;
        }
    const int wu = nu + pre[0] + post[0], wv = nv + pre[1] + post[1];
    bsp__HeapDoubles net(bsp__AllocDoubles(4 * static_cast<std::size_t>(wu) * wv));
    bsp__HeapDoubles uk(bsp__AllocDoubles(static_cast<std::size_t>(rec->num_of_u_knots + 2)));
    bsp__HeapDoubles vk(bsp__AllocDoubles(static_cast<std::size_t>(rec->num_of_v_knots + 2)));
    if (!net || !uk || !vk)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    for (int j = 0; j < wv; ++j) {
        // Limiting the source index repeats the border row: with 3 rows and one added at each end,
        // j = 0 to 4 reads rows 0, 0, 1, 2, 2.
        const int sj = std::min(std::max(j - pre[1], 0), nv - 1);
        for (int i = 0; i < wu; ++i) {
            const int si = std::min(std::max(i - pre[0], 0), nu - 1);
            std::memcpy(net.get() + 4 * (static_cast<std::size_t>(j) * wu + i), rec->ctrl_pts[sj] + 4 * si,
                        sizeof(double) * 4);
        }
    }
    int e[2], f[2];
    double *work_knots[2] = {uk.get(), vk.get()};
    int counts[2];
    for (int d = 0; d < 2; ++d) {
        const Dir D = d == 0 ? u_dir(rec) : v_dir(rec);
        double *W = work_knots[d];
        int k = 0;
        e[d] = cut[d].e;
        f[d] = cut[d].f;
        // The added knot pairs with the added column or row, so the counts still fit the degree.
        // If it equals the range start, the multiplicity e grows with it.
        if (pre[d]) {
            W[k++] = D.U[0];
            if (D.U[0] == D.bounds[0])
                ++e[d];
        }
        std::memcpy(W + k, D.U, sizeof(double) * static_cast<std::size_t>(D.K));
        k += D.K;
        if (post[d]) {
            W[k++] = D.U[D.K - 1];
            if (D.U[D.K - 1] == D.bounds[1])
                ++f[d];
        }
        counts[d] = k;
    }

    TempSurf tmp;
    if (int rc = mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(gdx_nurb_surf)), &tmp.rec))
        return rc;
    gdx_nurb_surf *T = tmp.rec;
    T->header.tf = gdx_MakeTF(GDX_NURB_SURF);
    T->u_degree = rec->u_degree;
    T->v_degree = rec->v_degree;
    T->u_order = rec->u_order;
    T->v_order = rec->v_order;
    T->rational = 1;
    if (int rc = bsp__SetSurfArrays(T, uk.get(), counts[0], vk.get(), counts[1], net.get(), wu, wv))
        return rc;
    // The later steps read the range ends from the temporary surface, so it needs the record's
    // bounds.
    std::memcpy(T->u_bounds, rec->u_bounds, sizeof T->u_bounds);
    std::memcpy(T->v_bounds, rec->v_bounds, sizeof T->v_bounds);
    int H[2] = {0, 0}, G[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
        const Dir D = d == 0 ? u_dir(T) : v_dir(T);
        const int flag = d == 0 ? GDX_INSERT_U_KNOT : 0;
        if (work[d]) {
            // Tops up a knot already present to multiplicity p: degree 3 with e = 1 inserts 2
            // more. A count of 0 is left alone.
            if (e[d] > 0 && e[d] < D.p) {
                if (int rc = gdx__InsertNurbSurfKnot(flag, T, D.bounds[0], D.p - e[d], nullptr))
                    return rc;
                e[d] = D.p;
            }
            // The view predates the insertion above, but only p and the bounds inside the record
            // are read from it, not U or K.
            if (f[d] > 0 && f[d] < D.p) {
                if (int rc = gdx__InsertNurbSurfKnot(flag, T, D.bounds[1], D.p - f[d], nullptr))
                    return rc;
                f[d] = D.p;
            }
        }
    }
    // A separate pass with new views, since the insertions changed the knots and counts.
    for (int d = 0; d < 2; ++d) {
        const Dir D = d == 0 ? u_dir(T) : v_dir(T);
        if (work[d])
            bsp__RangeCutIndices(D.U, D.K, D.p, D.bounds[0], e[d], D.bounds[1], f[d], &H[d], &G[d]);
        else {
            // A direction without a cut keeps its whole knot vector, so its point count comes out
            // unchanged.
            H[d] = 0;
            G[d] = D.K - 1;
        }
        if (G[d] - H[d] - D.p < D.p + 1)
            return GDX_BADDATA; // nothing of a surface would be left
    }
    // Knots H to G inclusive number G - H + 1, which leaves G - H - p points: degree 3 with H = 2
    // and G = 9 gives 8 knots and 4 points.
    const int ru = G[0] - H[0] - T->u_degree, rv = G[1] - H[1] - T->v_degree;
    bsp__HeapDoubles sub(bsp__AllocDoubles(4 * static_cast<std::size_t>(ru) * rv));
    if (!sub)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    for (int j = 0; j < rv; ++j)
        std::memcpy(sub.get() + 4 * static_cast<std::size_t>(j) * ru, T->ctrl_pts[H[1] + j] + 4 * H[0],
                    sizeof(double) * 4 * static_cast<std::size_t>(ru));
    if (int rc = bsp__SetSurfArrays(rec, T->u_knots + H[0], G[0] - H[0] + 1, T->v_knots + H[1], G[1] - H[1] + 1,
                                    sub.get(), ru, rv))
        return rc;
    // The periodic flag is dropped only in a direction that was cut and has at least degree equal
    // knots at both range ends.
    if (work[0] && e[0] >= rec->u_degree && f[0] >= rec->u_degree)
        rec->u_periodic = 0;
    if (work[1] && e[1] >= rec->v_degree && f[1] >= rec->v_degree)
        rec->v_periodic = 0;
    if (modified != nullptr)
        *modified = 1;
    return 0;
}
