// gdx__FacetTriangulateStrip - stitches two neighbouring columns of chains into strips of index pairs.
#include <cmath>
#include <cstdlib>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mpm.h"

namespace {

// The two columns, their cursors and the strip being written.
struct Stitch {
    gdx_ApproxWorkspace *ws;
    const int *lf, *rf; // chain flags, two per chain of each column
    int L0, Lend, R0, Rend;
    int lc, rc; // current chains
    int i, j;   // current points
    int strip_first; // first pair of the strip being written
    double dv, itol, pspt;

    int start(int c) const { return c == 0 ? 0 : std::abs(ws->chain_ends[c - 1]); }
    int end(int c) const { return std::abs(ws->chain_ends[c]); }
    double v(int p) const { return ws->parms[p][1]; }
    int lower(bool left, int c) const { return left ? lf[2 * (c - L0)] : rf[2 * (c - R0)]; }
    int upper(bool left, int c) const { return left ? lf[2 * (c - L0) + 1] : rf[2 * (c - R0) + 1]; }
    bool zero_flags(bool left, int c) const { return lower(left, c) == 0 && upper(left, c) == 0; }
    int left_count() const { return Lend - lc; }
    int right_count() const { return Rend - rc; }
    bool balanced() const { return left_count() == right_count(); }
    // A chain of exactly two points at one v: where a grid line only touches the boundary.
    bool touch(int c) const { return end(c) - start(c) == 2 && std::fabs(v(start(c) + 1) - v(start(c))) <= itol; }

    // Passes over leading chains flagged 0 and 0 on the left.
    void settle_left()
    {
        while (lc < Lend && zero_flags(true, lc))
            ++lc;
        if (lc < Lend)
            i = start(lc);
    }
    // Restores negated chain ends on the right, passing such a chain over unless the
    // columns then have equally many chains left, and passes over chains flagged 0 and 0.
    void settle_right()
    {
        while (rc < Rend) {
            if (ws->chain_ends[rc] < 0) {
                ws->chain_ends[rc] = -ws->chain_ends[rc];
                if (!balanced()) {
                    ++rc;
                    continue;
                }
            }
            if (zero_flags(false, rc)) {
                ++rc;
                continue;
            }
            break;
        }
        if (rc < Rend)
            j = start(rc);
    }

    int write(int a, int b)
    {
        if (ws->num_pairs > strip_first) {
            const gdx_ApproxIndexPair &last = ws->pairs[ws->num_pairs - 1];
            if (last.first == a && last.second == b)
                return 0; // the same pair again would bound nothing
        }
        while (ws->num_pairs >= ws->pair_capacity)
            if (const int status = gdx__ApproxGrowStrips())
                return status;
        ws->pairs[ws->num_pairs++] = {a, b};
        return 0;
    }
    bool last_pair(int *a, int *b) const
    {
        if (ws->num_pairs <= strip_first)
            return false;
        *a = ws->pairs[ws->num_pairs - 1].first;
        *b = ws->pairs[ws->num_pairs - 1].second;
        return true;
    }
    int close_strip()
    {
        const int n = ws->num_pairs - strip_first;
        if (n == 1)
            --ws->num_pairs;
        else if (n >= 2)
            if (const int status = gdx__ApproxEndStrip())
                return status;
        strip_first = ws->num_pairs;
        return 0;
    }
    int grow_for_chains()
    {
        const int want = (lc < Lend ? end(lc) - i : 0) + (rc < Rend ? end(rc) - j : 0);
        while (static_cast<int64_t>(ws->num_pairs) + want > ws->pair_capacity)
            if (const int status = gdx__ApproxGrowStrips())
                return status;
        return 0;
    }

    // Step 4: one pair of the zip of two chains that both still have points.
    int zip_step()
    {
        const int le = end(lc), re = end(rc);
        const double d = v(i) - v(j);
        if (std::fabs(d) <= dv) {
            if (const int status = write(i, j))
                return status;
            if (i + 1 < le && j + 1 < re && std::fabs(v(i + 1) - v(j + 1)) > pspt) {
                const double gap = std::fabs(v(i + 1) - v(j + 1));
                if (std::fabs(v(j + 1) - v(i)) < gap)
                    ++j;
                else if (std::fabs(v(i + 1) - v(j)) < gap)
                    ++i;
                else
                    ++i, ++j;
            } else {
                ++i, ++j;
            }
            return 0;
        }
        while (i + 1 < le && v(i + 1) - v(i) < dv)
            ++i;
        while (j + 1 < re && v(j + 1) - v(j) < dv)
            ++j;
        auto step_after = [&](bool left) {
            const int p = left ? i : j, e = left ? le : re, c = left ? lc : rc, ce = left ? Lend : Rend;
            if (p + 1 < e)
                return v(p + 1) - v(p);
            return c + 1 < ce ? v(start(c + 1)) - v(p) : 0.0;
        };
        const double sL = step_after(true), sR = step_after(false);
        const bool at_last = i + 1 >= le || j + 1 >= re;
        if (const int status = write(i, j))
            return status;
        if (d > dv && j + 1 < re && v(j + 1) <= v(i) + dv) {
            // The lower side catches up alone while its next point stays below the other's
            // current one: advancing both would carry the offset up the strip and shear
            // every cell above it.
            ++j;
        } else if (d < -dv && i + 1 < le && v(i + 1) <= v(j) + dv) {
            ++i;
        } else if (d > dv && sL - sR < -dv) {
            if (at_last || v(i + 1) + sR / 2.0 < v(j + 1))
                ++i;
            else
                ++i, ++j;
        } else if (d < -dv && sR - sL < -dv) {
            if (at_last || v(j + 1) + sR / 2.0 < v(i + 1))
                ++j;
            else
                ++i, ++j;
        } else {
            ++i, ++j;
        }
        return 0;
    }

    // Pairs the rest of one chain with the last point of the other (a fan); skip is a
    // point of the fanned side that only passes.
    int fan(bool left_rest, int skip)
    {
        if (left_rest) {
            const int le = end(lc), apex = end(rc) - 1;
            for (; i < le; ++i)
                if (i != skip)
                    if (const int status = write(i, apex))
                        return status;
        } else {
            const int re = end(rc), apex = end(lc) - 1;
            for (; j < re; ++j)
                if (j != skip)
                    if (const int status = write(apex, j))
                        return status;
        }
        return 0;
    }
};

} // namespace

int gdx__FacetTriangulateStrip(int *left_point, int *right_point, int *left_chain, int *right_chain, double dv,
                               const int left_flags[], const int right_flags[], int first_mark, int second_mark)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    if (!ws || !ws->parms || !ws->chain_ends)
        return mpm_IssueMessage(0, GDX_NOAPPROXDATA, MPM_ERROR);

    Stitch st{ws, left_flags, right_flags, *left_chain, *right_chain, *right_chain, ws->num_chains,
              *left_chain, *right_chain, *left_point, *right_point, ws->num_pairs, dv,
              gdx_Tolerances->INTERSECT_TOL, gdx_Tolerances->PARM_SPACE_PNT_TOL};
    st.settle_left();
    st.settle_right();

    int status = 0;
    // The first step back of the current chain pair: which cursor, and where the other stood.
    int back_side = -1, back_other = -1;
    auto step_back = [&](bool left) {
        const int other = left ? st.j : st.i;
        if (back_side >= 0 && other == back_other) {
            if (ws->settings && ws->settings->warnings)
                mpm_PrintMessage(MPM_KEEP_PENDING, GDX_BADEDGEINTER, MPM_WARNING);
            return false;
        }
        back_side = left ? 0 : 1;
        back_other = other;
        return true;
    };
    auto next_pair = [&]() {
        if ((status = st.close_strip()) != 0)
            return;
        ++st.lc;
        ++st.rc;
        st.settle_left();
        st.settle_right();
        back_side = back_other = -1;
    };

    bool new_pair = true;
    while (status == 0 && st.lc < st.Lend && st.rc < st.Rend) {
        if (new_pair) {
            new_pair = false;
            if ((status = st.grow_for_chains()) != 0)
                break;
            // Balancing: touch chains on the side with more chains are passed over.
            while (!st.balanced()) {
                const bool left = st.left_count() > st.right_count();
                const int c = left ? st.lc : st.rc;
                if (!st.touch(c))
                    break;
                if (left) {
                    ++st.lc;
                    st.settle_left();
                } else {
                    ++st.rc;
                    st.settle_right();
                }
                if (st.lc >= st.Lend || st.rc >= st.Rend)
                    break;
            }
            if (st.lc >= st.Lend || st.rc >= st.Rend)
                break;
        }
        const int le = st.end(st.lc), re = st.end(st.rc);
        if (st.i < le && st.j < re) {
            status = st.zip_step();
            continue;
        }
        if (st.i < le || st.j < re) {
            // One chain is used up while the other still has points.
            const bool right_done = st.j >= re;
            const int done_c = right_done ? st.rc : st.lc;
            const int done_end = right_done ? st.Rend : st.Lend;
            const int rest_end = right_done ? st.Lend : st.Rend;
            const int rest_c = right_done ? st.lc : st.rc;
            int pa = -1, pb = -1;
            const bool had = st.last_pair(&pa, &pb);
            if (done_c + 1 >= done_end) {
                status = st.fan(right_done, had ? (right_done ? pa : pb) : -1);
                continue;
            }
            const bool side_left = !right_done; // the side whose chain is used up
            const int nlo = st.lower(side_left, done_c + 1), nup = st.upper(side_left, done_c + 1);
            const int used_up = st.upper(side_left, done_c);
            const int done_last = st.end(done_c) - 1;
            if (rest_c + 1 < rest_end) {
                const bool goes_on = ((st.balanced() || nlo == 0 || nup == 0) && (nlo == 0 || used_up == 0)) ||
                                     std::fabs(st.v(st.start(done_c + 1)) - st.v(done_last)) >= st.itol;
                if (goes_on) {
                    status = st.fan(right_done, -1);
                } else if (right_done) {
                    ++st.rc;
                    st.settle_right();
                } else {
                    ++st.lc;
                    st.settle_left();
                }
                continue;
            }
            const bool fans = nup == 0 || (st.touch(done_c + 1) && (!st.balanced() || (nlo != 0 && used_up != 0)));
            if (fans) {
                status = st.fan(right_done, -1);
                continue;
            }
            if ((status = st.close_strip()) != 0)
                break;
            // The new strip begins with the last paired point of the side that goes on
            // (one step back when the cursor passed it, none when it stands on it).
            if (right_done) {
                ++st.rc;
                st.settle_right();
                const int back = had && pa >= st.start(st.lc) && pa < st.end(st.lc) ? pa : st.i - 1;
                st.i = back >= st.start(st.lc) ? back : st.start(st.lc);
            } else {
                ++st.lc;
                st.settle_left();
                const int back = had && pb >= st.start(st.rc) && pb < st.end(st.rc) ? pb : st.j - 1;
                st.j = back >= st.start(st.rc) ? back : st.start(st.rc);
            }
            new_pair = true;
            continue;
        }

        // Both chains are used up.
        const bool more_left = st.lc + 1 < st.Lend, more_right = st.rc + 1 < st.Rend;
        if (!more_left && !more_right) {
            status = st.close_strip();
            st.lc = st.Lend;
            break;
        }
        auto near_end = [&](int next_c, int used_end) {
            return std::fabs(st.v(st.start(next_c)) - st.v(used_end - 1)) < st.itol;
        };
        if (st.balanced()) {
            bool moved = false;
            if (second_mark && more_left && near_end(st.lc + 1, le) && st.lower(true, st.lc + 1) != 0 &&
                st.lc + 2 < st.Lend && st.end(st.lc + 2) - st.start(st.lc + 2) == 2 &&
                !(st.rc + 2 < st.Rend && st.end(st.rc + 2) - st.start(st.rc + 2) == 2 && more_right &&
                  near_end(st.rc + 1, re))) {
                second_mark = 0;
                ++st.lc;
                st.settle_left();
                moved = true;
            } else if (first_mark && more_right && near_end(st.rc + 1, re) && st.lower(false, st.rc + 1) != 0 &&
                       st.rc + 2 < st.Rend && st.end(st.rc + 2) - st.start(st.rc + 2) == 2 &&
                       !(st.lc + 2 < st.Lend && st.end(st.lc + 2) - st.start(st.lc + 2) == 2 && more_left &&
                         near_end(st.lc + 1, le))) {
                first_mark = 0;
                ++st.rc;
                st.settle_right();
                moved = true;
            }
            if (!moved)
                next_pair(), new_pair = true;
            continue;
        }
        const bool left_stays = !more_left || st.left_count() <= st.right_count() || !near_end(st.lc + 1, le) ||
                                st.lower(true, st.lc + 1) == 0;
        if (left_stays) {
            if (more_right && near_end(st.rc + 1, re) && st.lower(false, st.rc + 1) != 0 && step_back(true)) {
                st.i = le - 1;
                ++st.rc;
                st.settle_right();
                continue;
            }
        } else if (step_back(false)) {
            st.j = re - 1;
            ++st.lc;
            st.settle_left();
            continue;
        }
        next_pair();
        new_pair = true;
    }
    if (status == 0 && ws->num_pairs > st.strip_first)
        status = st.close_strip();
    if (status != 0)
        return status;

    // A negated end of a right chain that was never reached is restored as well: the
    // chain list leaves this call with every end positive.
    for (int c = st.R0; c < st.Rend; ++c)
        ws->chain_ends[c] = std::abs(ws->chain_ends[c]);
    *left_point = st.start(st.R0);
    *right_point = st.Rend > st.R0 ? st.end(st.Rend - 1) : st.start(st.R0);
    *left_chain = st.R0;
    *right_chain = ws->num_chains;
    return 0;
}
