// gdx__SplitParmPolysAtSeam - runs of parameter points split where they cross the seam of a closed direction, crossings by interpolation.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "gdx_private.h"
#include "gpj_private.h"

namespace {

// The model chord S(b) - S(a).
int Chord(db_ptr surface, const double a[2], const double b[2], double chord[3])
{
    // The polylines here come without a model curve, so this chord takes the place of a tangent
    // when a point is resolved. chord is written only when both evaluations succeed.
    double A[3], B[3];
    if (int status = gdx_EvalSurfPoint(0, surface, a[0], a[1], A))
        return status;
    if (int status = gdx_EvalSurfPoint(0, surface, b[0], b[1], B))
        return status;
    for (int k = 0; k < 3; ++k)
        chord[k] = B[k] - A[k];
    return 0;
}

} // namespace

// Scans the nodes in list order and cuts them in place: the points before a crossing stay, and the
// rest move to a new node right after it. The new node is scanned next from its point 1, which
// lets one long run be cut many times.
int gdx__SplitParmPolysAtSeam(int /*flags*/, db_ptr surface, gdx_UVPolyNode **head, gdx_UVPolyNode **tail,
                              double u_jump, double v_jump, gdx_PoleRecord *poles)
{
    gdx_UVPolyNode *h = *head, *tl = *tail;
    // The destructor hands the tail back on error returns too, when splits may already have moved
    // it.
    struct WriteBack {
        gdx_UVPolyNode **head, **tail, **h, **t;
        ~WriteBack() { *head = *h, *tail = *t; }
    } write_back{head, tail, &h, &tl};
    gdx__SeamFrame f;
    if (int status = gdx__GetSeamFrame(surface, u_jump, v_jump, &f))
        return status;
    // Counted before any split, as the limit on crossings that overflow checks.
    int points = 0;
    for (const gdx_UVPolyNode *n = h; n != nullptr; n = n->next)
        points += n->count;
    int events = 0;
    auto resolve = [&](int flags, double *p, const double tangent[3], const double *ref) {
        return gdx__ResolveParmAtSeamPole(flags, surface, &p[0], &p[1], tangent, ref[0], ref[1], poles);
    };
    // A node of the points i .. n - 1 of node after extra leading points, inserted after it.
    auto split_off = [&](gdx_UVPolyNode *node, int i, int extra, gdx_UVPolyNode **added) {
        // node keeps its count here, so the caller must shorten it and must fill the extra leading
        // points.
        gdx_UVPolyNode *n = gdx__NewUVPolyNode(node->count - i + extra, 0);
        if (n == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        std::memcpy(n->uv + 2 * extra, node->uv + 2 * i, 2 * (node->count - i) * sizeof(double));
        n->next = node->next;
        node->next = n;
        if (tl == node)
            tl = n;
        *added = n;
        return 0;
    };
    auto overflow = [&]() { return events > points ? mpm_IssueMessage(0, GDX_NOCONVERGE, MPM_ERROR) : 0; };

    for (gdx_UVPolyNode *node = h; node != nullptr;) {
        if (node->count == 2) {
            gdx_UVPolyNode *last = node;
            if (int status = gdx__SplitStraightRun(f, node, &tl, &events, &last, nullptr))
                return status;
            // Skips the pieces just cut off, which are already finished.
            node = last->next;
            continue;
        }
        int i = 1;
        while (i < node->count) {
            const int n = node->count;
            double *p = node->uv + 2 * i, *q = p - 2;
            int on[2] = {0, 0}, prev_on[2] = {0, 0};
            for (int d = 0; d < 2; ++d) {
                // Only a point exactly on a bound counts as on the seam; one merely near it goes
                // to the jump test below.
                on[d] = f.closed[d] && (p[d] == f.lo[d] || p[d] == f.hi[d]);
                prev_on[d] = f.closed[d] && (q[d] == f.lo[d] || q[d] == f.hi[d]);
            }
            if (on[0] || on[1]) {
                // Along the seam: the predecessor's end is kept.
                if ((on[0] && prev_on[0]) || (on[1] && prev_on[1])) {
                    // With a range of 0 to 1, a predecessor at 0 and this point at 1 give 0, so no
                    // false jump across the range remains.
                    for (int d = 0; d < 2; ++d)
                        if (on[d] && prev_on[d])
                            p[d] = q[d];
                    ++i;
                    continue;
                }
                ++events;
                if (int status = overflow())
                    return status;
                double chord[3];
                if (int status = Chord(surface, q, p, chord))
                    return status;
                if (int status = resolve(0x10, p, chord, q))
                    return status;
                if (i == n - 1)
                    break;
                // Point i becomes both the end of node and the first point of added. The copy is
                // resolved again for the outgoing chord, so the two may sit on opposite ends of
                // the range. Since i < n - 1 here, added has a second point to form that chord.
                gdx_UVPolyNode *added = nullptr;
                if (int status = split_off(node, i, 0, &added))
                    return status;
                node->count = i + 1;
                if (int status = Chord(surface, added->uv, added->uv + 2, chord))
                    return status;
                if (int status = resolve(0, added->uv, chord, added->uv + 2))
                    return status;
                node = added;
                i = 1;
                continue;
            }
            // A jump: the far point unwrapped by one period, the crossing on the seam of
            // the end it left; of a u and a v crossing the one nearer to point i - 1.
            double best[2] = {0, 0}, best_d = -1.0;
            bool jumps[2];
            double far[2];
            for (int d = 0; d < 2; ++d) {
                jumps[d] = f.closed[d] && std::fabs(p[d] - q[d]) >= 0.4 * f.period[d];
                far[d] = jumps[d] ? p[d] + (p[d] < q[d] ? f.period[d] : -f.period[d]) : p[d];
            }
            for (int d = 0; d < 2; ++d) {
                if (!jumps[d])
                    continue;
                const int o = 1 - d;
                const double bound = p[d] < q[d] ? f.hi[d] : f.lo[d];
                // With a range of 0 to 1, q at 0.9 and p at 0.1 give far = 1.1, bound = 1 and s =
                // 0.5, so the other parameter is taken halfway.
                const double s = far[d] != q[d] ? (bound - q[d]) / (far[d] - q[d]) : 0.5;
                double c[2];
                c[d] = bound;
                c[o] = q[o] + s * (far[o] - q[o]);
                if (f.closed[o] && c[o] > f.hi[o])
                    c[o] -= f.period[o];
                else if (f.closed[o] && c[o] < f.lo[o])
                    c[o] += f.period[o];
                const double dist = std::hypot(c[0] - q[0], c[1] - q[1]);
                // If both directions jump, the farther crossing is left for the scan that restarts
                // on added.
                if (best_d < 0.0 || dist < best_d)
                    best[0] = c[0], best[1] = c[1], best_d = dist;
            }
            if (best_d < 0.0) {
                ++i;
                continue;
            }
            ++events;
            if (int status = overflow())
                return status;
            double chord[3];
            if (int status = Chord(surface, q, p, chord))
                return status;
            double end[2] = {best[0], best[1]}, start[2] = {best[0], best[1]};
            if (int status = resolve(0x10, end, chord, best))
                return status;
            if (int status = resolve(0, start, chord, best))
                return status;
            gdx_UVPolyNode *added = nullptr;
            // The original point i must be copied before p is overwritten with the crossing. It
            // becomes point 1 of added, behind the resolved start.
            if (int status = split_off(node, i, 1, &added))
                return status;
            added->uv[0] = start[0], added->uv[1] = start[1];
            node->count = i + 1;
            p[0] = end[0], p[1] = end[1];
            node = added;
            i = 1;
        }
        node = node->next;
    }
    return 0;
}
