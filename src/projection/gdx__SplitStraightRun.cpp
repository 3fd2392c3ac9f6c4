// gdx__SplitStraightRun - a two-point parameter run cut where it leaves the range across a seam, the rest wrapped by one period.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gdx_private.h"
#include "gpj_private.h"

// Cuts a straight two-point run at the seams its end has passed and brings the remainder back
// toward the range by one period. Each round snaps or clamps the end, picks the first crossing,
// ends the current node there and links a node for the rest, which the next round examines. cut,
// when given, fills t and xyz of both nodes, and last returns the final piece so that the caller
// can go on behind it.
int gdx__SplitStraightRun(const gdx__SeamFrame &f, gdx_UVPolyNode *node, gdx_UVPolyNode **tail, int *events,
                          gdx_UVPolyNode **last, const gdx__StraightCutFn &cut)
{
    gdx_UVPolyNode *cur = node;
    *last = cur;
    // Each cut wraps the end by one period; a handful of rounds covers every end that
    // lies within two periods of the range.
    for (int round = 0; round < 4; ++round) {
        double *a = cur->uv, *b = cur->uv + 2;
        double s_cross[2] = {-1.0, -1.0};
        int high[2] = {0, 0};
        for (int d = 0; d < 2; ++d) {
            const bool jumps = std::fabs(b[d] - a[d]) > f.jump[d];
            if (jumps && f.closed[d] && (b[d] > f.hi[d] || b[d] < f.lo[d])) {
                high[d] = b[d] > f.hi[d];
                const double bound = high[d] ? f.hi[d] : f.lo[d];
                // An end no more than the jump distance past the bound is put on it instead of
                // being cut off as a tiny piece.
                if (std::fabs(b[d] - bound) <= f.jump[d])
                    b[d] = bound;
                else
                    s_cross[d] = std::clamp((bound - a[d]) / (b[d] - a[d]), 0.0, 1.0);
            } else {
                b[d] = std::clamp(b[d], f.lo[d], f.hi[d]);
            }
        }
        if (s_cross[0] < 0.0 && s_cross[1] < 0.0)
            break;
        double pu[2] = {0, 0}, pv[2] = {0, 0};
        if (s_cross[0] >= 0.0) {
            pu[0] = high[0] ? f.hi[0] : f.lo[0];
            pu[1] = std::clamp(a[1] + s_cross[0] * (b[1] - a[1]), f.lo[1], f.hi[1]);
        }
        if (s_cross[1] >= 0.0) {
            pv[0] = std::clamp(a[0] + s_cross[1] * (b[0] - a[0]), f.lo[0], f.hi[0]);
            pv[1] = high[1] ? f.hi[1] : f.lo[1];
        }
        bool crossed[2] = {s_cross[0] >= 0.0, s_cross[1] >= 0.0};
        double c[2], s = 0.0;
        // Crossings close to the corner of both seams become one cut there; otherwise the smaller
        // s is cut now and the other direction stays outside the range for the next round.
        if (crossed[0] && crossed[1] && std::fabs(pu[0] - pv[0]) <= f.jump[0] && std::fabs(pu[1] - pv[1]) <= f.jump[1]) {
            c[0] = pu[0], c[1] = pv[1], s = 0.5 * (s_cross[0] + s_cross[1]);
        } else if (crossed[0] && (!crossed[1] || s_cross[0] <= s_cross[1])) {
            crossed[1] = false;
            c[0] = pu[0], c[1] = pu[1], s = s_cross[0];
        } else {
            crossed[0] = false;
            c[0] = pv[0], c[1] = pv[1], s = s_cross[1];
        }
        gdx_UVPolyNode *added = gdx__NewUVPolyNode(2, cut ? 1 : 0);
        if (added == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        for (int d = 0; d < 2; ++d) {
            // With a range of 0 to 1, a run from 0.8 to 1.3 has s = 0.4: cur ends at 1 and added
            // goes from 0 to 0.3.
            added->uv[d] = crossed[d] ? (high[d] ? f.lo[d] : f.hi[d]) : c[d];
            added->uv[2 + d] = crossed[d] ? b[d] + (high[d] ? -f.period[d] : f.period[d]) : b[d];
        }
        if (cut) {
            // added is not linked yet, so a failed cut can free it without touching the list.
            if (int status = cut(c, s, cur, added)) {
                std::free(added->uv);
                std::free(added);
                return status;
            }
        }
        b[0] = c[0], b[1] = c[1];
        added->next = cur->next;
        cur->next = added;
        if (*tail == cur)
            *tail = added;
        ++*events;
        cur = added;
        *last = cur;
    }
    return 0;
}
