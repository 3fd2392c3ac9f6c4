// gdx__ReduceSurfInteriorKnotMult - lowers every interior knot of a NURB surface that
// occurs more than degree times by one occurrence, joining the two rows or columns of
// points that meet there.
#include "bsp_private.h"

namespace {
// Marks the reduced runs of one knot direction: knot_gone at the run's first knot and
// line_gone at the second of the two lines that meet there (the first is averaged with
// it); *reduced counts the runs.
void mark_runs(const double *U, int p, int N, char *knot_gone, char *line_gone, int *reduced)
{
    *reduced = 0;
    if (p + 1 >= N)
        return;
    for (int a = p + 1; a < N;) {
        int m = 1;
        while (a + m < N && U[a + m] == U[a])
            ++m;
        if (m > p) {
            knot_gone[a] = 1;
            line_gone[a - p + m - 1] = 1;
            ++*reduced;
        }
        a += m;
    }
}
} // namespace

int gdx__ReduceSurfInteriorKnotMult(int, gdx_nurb_surf *rec)
{
    if (int rc = bsp__CheckSurf(rec))
        return rc;
    const int Ku = rec->num_of_u_knots, Kv = rec->num_of_v_knots;
    const int nu = rec->num_of_u_ctrl_pts, nv = rec->num_of_v_ctrl_pts;
    const std::size_t marks = static_cast<std::size_t>(Ku + Kv + nu + nv);
    std::unique_ptr<char, bsp__FreeDeleter> gone(static_cast<char *>(gdx__HeapAlloc(marks)));
    bsp__HeapDoubles net(bsp__AllocDoubles(4 * static_cast<std::size_t>(nu) * nv));
    bsp__HeapDoubles uk(bsp__AllocDoubles(static_cast<std::size_t>(Ku)));
    bsp__HeapDoubles vk(bsp__AllocDoubles(static_cast<std::size_t>(Kv)));
    if (!gone || !net || !uk || !vk)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    std::memset(gone.get(), 0, marks);
    char *ku_gone = gone.get(), *kv_gone = ku_gone + Ku, *col_gone = kv_gone + Kv, *row_gone = col_gone + nu;
    int ru = 0, rv = 0;
    mark_runs(rec->u_knots, rec->u_degree, nu, ku_gone, col_gone, &ru);
    mark_runs(rec->v_knots, rec->v_degree, nv, kv_gone, row_gone, &rv);
    if (ru + rv == 0)
        return 0;
    double *Q = net.get();
    for (int j = 0; j < nv; ++j)
        std::memcpy(Q + 4 * static_cast<std::size_t>(j) * nu, rec->ctrl_pts[j], sizeof(double) * 4 * nu);
    auto at = [&](int i, int j) { return Q + 4 * (static_cast<std::size_t>(j) * nu + i); };
    // Both points of each meeting pair take their average, in every row (u) and then in
    // every column (v).
    for (int i = 1; i < nu; ++i)
        if (col_gone[i])
            for (int j = 0; j < nv; ++j)
                for (int c = 0; c < 4; ++c)
                    at(i - 1, j)[c] = at(i, j)[c] = 0.5 * (at(i - 1, j)[c] + at(i, j)[c]);
    for (int j = 1; j < nv; ++j)
        if (row_gone[j])
            for (int i = 0; i < nu; ++i)
                for (int c = 0; c < 4; ++c)
                    at(i, j - 1)[c] = at(i, j)[c] = 0.5 * (at(i, j - 1)[c] + at(i, j)[c]);
    int nku = 0, nkv = 0;
    for (int i = 0; i < Ku; ++i)
        if (!ku_gone[i])
            uk[nku++] = rec->u_knots[i];
    for (int i = 0; i < Kv; ++i)
        if (!kv_gone[i])
            vk[nkv++] = rec->v_knots[i];
    double *out = Q; // compaction in place: the write position never passes the read one
    for (int j = 0; j < nv; ++j) {
        if (row_gone[j])
            continue;
        for (int i = 0; i < nu; ++i)
            if (!col_gone[i]) {
                std::memmove(out, at(i, j), sizeof(double) * 4);
                out += 4;
            }
    }
    return bsp__SetSurfArrays(rec, uk.get(), nku, vk.get(), nkv, Q, nu - ru, nv - rv);
}
