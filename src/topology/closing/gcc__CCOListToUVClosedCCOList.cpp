// gcc__CCOListToUVClosedCCOList - the closed parameter loops of the chains of a
// curve-bounded surface: seams and poles settled, chains that end on the parameter box
// closed along it.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gdx.h"
#include "topology_private.h"

namespace {
double gap(const CCO &chain) { return std::hypot(chain.start[0] - chain.end[0], chain.start[1] - chain.end[1]); }
// Closed as the single chain is tested: ends closer than tol.
bool closed(const CCO &chain, double tol) { return chain.count > 0 && gap(chain) < tol; }
// Closed as the joining meets ends: at most tol apart.
bool meets(const CCO &chain, double tol) { return chain.count > 0 && gap(chain) <= tol; }

using Interval = std::array<double, 2>;

// The intervals merged where they overlap or touch within tol, in ascending order.
std::vector<Interval> merged(std::vector<Interval> spans, double tol)
{
    std::sort(spans.begin(), spans.end());
    std::vector<Interval> out;
    for (const Interval &s : spans)
        if (!out.empty() && s[0] <= out.back()[1] + tol)
            out.back()[1] = std::max(out.back()[1], s[1]);
        else
            out.push_back(s);
    return out;
}

bool same_spans(const std::vector<Interval> &a, const std::vector<Interval> &b, double tol)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i][0] - b[i][0]) >= tol || std::fabs(a[i][1] - b[i][1]) >= tol)
            return false;
    return true;
}

// A closed loop that runs round the surface along both sides of a seam (a band: the seam
// cells on one side cover just what those on the other side cover) takes the seam line
// twice, once each way; that is no boundary of the trimmed surface. When chains that
// cross the seam are closed along the box, such a loop is opened at those seam cells,
// and its runs (each from one seam side to the other) go with the crossing chains, so
// that the closing joins them into the loops they bound together. Left as it stands, the
// band would be one more loop covering the region the closing has already bounded.
// *opened 1 when the loop was opened; its runs are appended to runs.
int open_band(const CCO &loop, db_ptr surface, double tol, CCO_LIST *runs, int *opened)
{
    *opened = 0;
    const int n = loop.count;
    std::vector<int> side(static_cast<std::size_t>(n), 0);
    std::vector<Interval> spans[5];
    for (int i = 0; i < n; ++i) {
        const CCO_CELL &cell = loop.cells[i];
        int s = 0, seam = 0, pole = 0, full = 0;
        if (int status = gcc__CellSeamPoleTest(0, &cell, surface, tol, &s, &seam, &pole, &full))
            return status;
        if (!seam)
            continue;
        side[i] = s;
        // Sides 1 and 3 (u = u0, u = u1) run along v; sides 2 and 4 along u.
        const int c = (s == 1 || s == 3) ? 1 : 0;
        spans[s].push_back({std::min(cell.start[c], cell.end[c]), std::max(cell.start[c], cell.end[c])});
    }
    bool drop[5] = {false, false, false, false, false};
    for (const auto &[a, b] : {std::array<int, 2>{1, 3}, std::array<int, 2>{2, 4}})
        if (!spans[a].empty() && !spans[b].empty() && same_spans(merged(spans[a], tol), merged(spans[b], tol), tol))
            drop[a] = drop[b] = true;
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i)
        if (drop[side[i]])
            first = i;
    if (first < 0)
        return 0;
    // The runs of kept cells, from the cell after the first dropped one round the loop.
    std::vector<CCO_CELL> run;
    auto flush = [&]() {
        if (run.empty())
            return 0;
        CCO chain{};
        int status = gcc__CCOFromCells(0, loop.owner, static_cast<int>(run.size()), run.data(), &chain);
        if (status == 0)
            status = gcc__CCOListAppendCCO(0, runs->owner, &chain, runs);
        gcc__CCOFree(nullptr, &chain);
        run.clear();
        return status;
    };
    for (int k = 1; k <= n; ++k) {
        const int i = (first + k) % n;
        if (!drop[side[i]]) {
            run.push_back(loop.cells[i]);
            continue;
        }
        if (int status = flush())
            return status;
    }
    *opened = 1;
    return 0;
}

// The band loops among the closed loops opened into runs that join the crossing chains.
int open_bands(db_ptr surface, double tol, CCO_LIST *loops, CCO_LIST *crossing)
{
    for (int i = 0; i < loops->count;) {
        int opened = 0;
        if (int status = open_band(loops->ccos[i], surface, tol, crossing, &opened))
            return status;
        if (!opened) {
            ++i;
            continue;
        }
        if (int status = gcc__CCOListDeleteCCO(0, loops, i))
            return status;
    }
    return 0;
}
} // namespace

int gcc__CCOListToUVClosedCCOList(int, CCO_LIST *in, db_ptr surface, double tol, CCO_LIST *out)
{
    *out = CCO_LIST{};
    if (in->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    CCO_LIST work{}, crossing{}, loops{}, stray{}, pieces{};
    auto finish = [&](int status) {
        gcc__CCOListFree(0, &work);
        gcc__CCOListFree(0, &crossing);
        gcc__CCOListFree(0, &loops);
        gcc__CCOListFree(0, &stray);
        gcc__CCOListFree(0, &pieces);
        if (status)
            gcc__CCOListFree(0, out);
        return status;
    };
    int dropped = 0, shifted = 0;
    if (int status = gcc__CCOListRemoveSeamPole(GCC_DROP_POLE_PARTIAL, in, surface, tol, &work, &dropped))
        return finish(status);
    if (int status = gcc__CCOListShiftSeamCurves(0, &work, surface, tol, &shifted))
        return finish(status);
    if (!dropped && !shifted)
        if (int status = gcc__CCOListFormContCCO(0, &work, tol))
            return finish(status);
    if (work.count == 1 && closed(work.ccos[0], tol))
        return finish(0);

    gdx_SurfRange box;
    if (int status = gdx_GetSurfaceRange(0, surface, box))
        return finish(status);
    if (int status = gcc__CCOListClassifyBounds(0, box, &work, tol, &crossing, &loops, &stray))
        return finish(status);
    if (stray.count > 0)
        return finish(mpm_IssueMessage(0, GCC_CCO_INTERNAL_DISCONT, MPM_ERROR));
    // A chain that touches the box nowhere must close by itself: a gap inside the box is
    // never taken for a closed loop.
    for (int i = 0; i < loops.count; ++i)
        if (!meets(loops.ccos[i], tol))
            return finish(mpm_IssueMessage(0, GCC_CCO_INTERNAL_DISCONT, MPM_ERROR));
    if (crossing.count == 0)
        return finish(0);
    if (int status = open_bands(surface, tol, &loops, &crossing))
        return finish(status);

    if (int status = gcc__CCOListCloseOnBounds(0, box, &crossing, &loops, tol, &pieces))
        return finish(status);
    for (int i = 0; i < pieces.count; ++i)
        if (int status = gcc__CCOListAppendCCO(0, MDA_NULL_PTR, &pieces.ccos[i], out))
            return finish(status);
    for (int i = 0; i < crossing.count; ++i)
        if (int status = gcc__CCOListAppendCCO(0, MDA_NULL_PTR, &crossing.ccos[i], out))
            return finish(status);
    if (int status = gcc__CCOListJoin(0, out, tol))
        return finish(status);
    // Every loop of the result must close: a closing that leaves an end open is an error,
    // never a result.
    for (int i = 0; i < out->count; ++i)
        if (!meets(out->ccos[i], tol))
            return finish(mpm_IssueMessage(0, GCC_CCO_INTERNAL_DISCONT, MPM_ERROR));
    for (int i = 0; i < loops.count; ++i)
        if (int status = gcc__CCOListAppendCCO(0, MDA_NULL_PTR, &loops.ccos[i], out))
            return finish(status);
    return finish(0);
}
