// gdx__FacetOuterAcrossSeams - the outer loop of a surface closed in both directions assembled from its seam lines and the loops that cross them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_facet_private.h"
#include "mpm.h"
#include "mth.h"

namespace {

struct Pt {
    double p[3];
    double q[2];
};

bool OnSeam(double x) { return x == 0.0 || x == 1.0; }
// x is the value wanted, or wanted + 1 reached across the seam.
bool Meets(double x, double wanted) { return x == wanted || (x > 1.0 && x == wanted + 1.0); }

// A loop point: the loop and the index in it.
struct At {
    int l = -1, i = -1;
    bool found() const { return l >= 0; }
};

class Road {
public:
    Road(db_ptr surface, int saved_points, int saved_chains, int loops, const int *sizes, const double *xyz,
         const double *uv)
        : surface_(surface), saved_points_(saved_points), saved_chains_(saved_chains), xyz_(xyz), uv_(uv)
    {
        int offset = 0;
        for (int l = 0; l < loops; ++l) {
            n_.push_back(sizes[l] < 0 ? -sizes[l] : sizes[l]);
            off_.push_back(offset);
            offset += n_.back();
        }
        used_.assign(loops, 0);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 2; ++s) {
                lo_[c][s] = 0.0;
                hi_[c][s] = 1.0;
            }
        pspt_ = gdx_Tolerances->PARM_SPACE_PNT_TOL;
    }

    int Build();
    // The rebuilt arrays: the outer loop first, then the loops not used up.
    int Rebuild(int *loop_count, int *outer_index, int *total, int **sizes, double **xyz, double **uv) const;

private:
    db_ptr surface_;
    int saved_points_, saved_chains_;
    const double *xyz_, *uv_;
    std::vector<int> n_, off_;
    std::vector<char> used_;
    // lo_[c][s], hi_[c][s]: the range along the seam line of coordinate c at value s.
    double lo_[2][2], hi_[2][2];
    double pspt_;
    int cross_ = 0, corner_ = 0;
    std::vector<double> crossings_[2]; // [0]: v values on the u seam, [1]: u values on the v seam
    std::vector<Pt> outer_, left_, bottom_;

    int Loops() const { return static_cast<int>(n_.size()); }
    double C(At a, int c) const { return uv_[2 * (off_[a.l] + a.i) + c]; }
    double U(At a) const { return C(a, 0); }
    double V(At a) const { return C(a, 1); }
    Pt Point(At a) const
    {
        Pt t;
        std::memcpy(t.p, xyz_ + 3 * (off_[a.l] + a.i), sizeof t.p);
        std::memcpy(t.q, uv_ + 2 * (off_[a.l] + a.i), sizeof t.q);
        return t;
    }
    At Next(At a) const { return {a.l, a.i + 1 == n_[a.l] ? 0 : a.i + 1}; }
    At Prev(At a) const { return {a.l, a.i == 0 ? n_[a.l] - 1 : a.i - 1}; }
    static bool Same(At a, At b) { return a.l == b.l && a.i == b.i; }

    template <class Pred> At Find(bool skip_used, Pred pred) const
    {
        for (int l = 0; l < Loops(); ++l) {
            if (skip_used && used_[l])
                continue;
            for (int i = 0; i < n_[l]; ++i)
                if (pred(At{l, i}))
                    return {l, i};
        }
        return {};
    }

    static int BadData() { return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR); }
    int Iso(int direction, double value, double start, double end, bool reverse, std::vector<Pt> *piece) const;
    void Scan(int c);
    int Complete(int c);
    void RemoveRunPair(int c);
    int TwoByTwo();
    // The first count points of a loop piece pc onto the sides of direction d (0: the
    // right side u = 1 and the left list at u = 0, 1: the top side v = 1 and the bottom
    // list at v = 0), each where it lies within the side's range; the last point of
    // several is left off the outer side unless outer_last.
    void ToSides(int d, const std::vector<Pt> &pc, int count, bool outer_last);
    int RightAndLeft();
    int TopAndBottom();
    void Assemble();
};

int Road::Iso(int direction, double value, double start, double end, bool reverse, std::vector<Pt> *piece) const
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    piece->clear();
    const int first = ws->num_points;
    ws->chain_start = first;
    const int status = gdx__ApproxSurfIsoCurve(GDX_NORMALISED, surface_, direction, value, start, end);
    if (status == 0)
        for (int k = first; k < ws->num_points; ++k) {
            Pt t;
            std::memcpy(t.p, ws->points[k], sizeof t.p);
            std::memcpy(t.q, ws->parms[k], sizeof t.q);
            piece->push_back(t);
        }
    ws->num_points = saved_points_;
    ws->num_chains = saved_chains_;
    if (reverse)
        std::reverse(piece->begin(), piece->end());
    return status;
}

// The points where the loops meet the seam lines of coordinate c: the other coordinate
// of each (folded below 1) into crossings_[c], the runs along the other seam lines into
// the ranges, and (for u) the cross flag.
void Road::Scan(int c)
{
    const int o = 1 - c;
    for (int l = 0; l < Loops(); ++l) {
        const int n = n_[l];
        if (n < 2)
            continue;
        const auto *loop = reinterpret_cast<const double(*)[2]>(uv_ + 2 * off_[l]);
        int counted = 0;
        double last_other = 0.0;
        for (int i = 0; i < n; ++i) {
            const double x = loop[i][c];
            const double before = loop[i == 0 ? n - 2 : i - 1][c], after = loop[i == n - 1 ? 1 : i + 1][c];
            const bool count = (x == 1.0 && !(before == 1.0 && after == 1.0)) ||
                               (x == 0.0 && !(before == 0.0 && after == 0.0));
            if (!count)
                continue;
            const double other = loop[i][o];
            if (c == 0 && !cross_ && counted > 0 && ((last_other > 1.0) != (other > 1.0)))
                cross_ = 1;
            last_other = other;
            ++counted;
            if (!(x == 1.0 && other == 1.0 && before != 1.0 && after != 1.0))
                gdx__UVLoopSeamNeighbours(0, loop, n, i, o, lo_[o], hi_[o]);
        }
        if (counted == 0)
            continue;
        std::vector<double> values;
        for (int i = 0; i < n; ++i) {
            const double x = loop[i][c];
            const double a = loop[i == n - 1 ? 0 : i + 1][c], b = loop[i == 0 ? n - 1 : i - 1][c];
            const bool take = (x == 1.0 && !(a == 1.0 && b == 1.0) && !(a < 1.0 && b < 1.0) && !(a > 1.0 && b > 1.0)) ||
                              (x == 0.0 && !(a == 0.0 && b == 0.0));
            if (take)
                values.push_back(loop[i][o] > 1.0 ? loop[i][o] - 1.0 : loop[i][o]);
        }
        if (values.size() > 2) {
            std::stable_sort(values.begin(), values.end());
            values = {values.front(), values.back()};
        }
        crossings_[c].insert(crossings_[c].end(), values.begin(), values.end());
    }
}

// Completes crossings_[c] into pairs that begin and end on the seam lines, looking at the
// other list where it is undecided.
int Road::Complete(int c)
{
    std::vector<double> &list = crossings_[c];
    const std::vector<double> &other = crossings_[1 - c];
    if (list.empty())
        list = {0.0, 1.0};
    std::stable_sort(list.begin(), list.end());
    if (list.size() % 2) {
        if (list.front() == 0.0)
            list.push_back(1.0);
        else if (list.front() == 1.0)
            list.push_back(0.0);
        else
            return BadData();
    } else {
        const bool starts = list.front() == 0.0, ends = list.back() == 1.0;
        if (starts != ends)
            list.insert(list.end(), {0.0, 1.0});
        else if (!starts && !(!other.empty() && other.front() != 0.0 && other.back() != 1.0))
            list.insert(list.end(), {0.0, 1.0});
    }
    std::stable_sort(list.begin(), list.end());
    return 0;
}

// A loop's run along a seam line that lies inside it leaves its two crossing values out.
void Road::RemoveRunPair(int c)
{
    std::vector<double> &list = crossings_[c];
    const double(&lo)[2] = lo_[c];
    const double(&hi)[2] = hi_[c];
    if (list.size() <= 3 || !((lo[0] != 0.0 && hi[0] != 1.0) || (lo[1] != 0.0 && hi[1] != 1.0)))
        return;
    const int s = lo[0] != 0.0 ? 0 : 1;
    for (std::size_t g = 1; g + 1 < list.size(); ++g)
        if (list[g] == lo[s] && list[g + 1] == hi[s]) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(g), list.begin() + static_cast<std::ptrdiff_t>(g) + 2);
            return;
        }
}

int Road::Build()
{
    Scan(0);
    Scan(1);
    std::vector<double> &vs = crossings_[0], &us = crossings_[1];
    const bool two_by_two =
        vs.size() == 2 && us.size() == 2 && vs[0] != 0.0 && vs[1] != 1.0 && us[0] != 0.0 && us[1] != 1.0;
    if (!two_by_two) {
        if (const int status = Complete(0))
            return status;
        if (const int status = Complete(1))
            return status;
    }
    RemoveRunPair(0);
    RemoveRunPair(1);
    const std::size_t nv = vs.size(), nu = us.size();
    const bool a = nv > 3 && nu > 3 && vs[0] == 0.0 && vs[1] == 0.0;
    const bool b = nv >= 2 && vs[nv - 2] == 1.0 && vs[nv - 1] == 1.0;
    const bool c = nu >= 2 && ((us[0] == 0.0 && us[1] == 0.0) || (us[nu - 2] == 1.0 && us[nu - 1] == 1.0));
    corner_ = ((a || b) && c) ? 1 : 0;
    // Lists that only hold the ends of the seam lines name no crossing to join: the sides
    // of the square are drawn whole and the loops stay as they are.
    const bool bare = nv == 2 && nu == 2 && vs[0] == 0.0 && vs[1] == 1.0 && us[0] == 0.0 && us[1] == 1.0;
    if (nv == 2 && nu == 2 && !bare)
        return TwoByTwo();
    if (const int status = RightAndLeft())
        return status;
    if (const int status = TopAndBottom())
        return status;
    Assemble();
    return 0;
}

// Two crossings on each seam line: four seam pieces, each after the loop piece that leads
// to it, counter-clockwise from the bottom side.
int Road::TwoByTwo()
{
    // The values in ascending order: the seam pieces are the parts of the seam lines
    // outside the crossing loop, whichever point the loop starts at.
    std::vector<double> vs = crossings_[0], us = crossings_[1];
    std::sort(vs.begin(), vs.end());
    std::sort(us.begin(), us.end());
    const double V0 = vs[0], V1 = vs[1], U0 = us[0], U1 = us[1];
    struct Step {
        int direction; // of the seam piece: 0 u fixed, 1 v fixed
        double value, start, end;
        bool reverse, full;
        int start_seam; // the coordinate on a seam line at the loop piece's start
        double start_value;
        double end_value; // on the seam line of the other coordinate at its end
    } const steps[4] = {
        {0, 1.0, V0, V1, false, false, 1, U1, V0},
        {1, 1.0, U0, U1, true, false, 0, V1, U1},
        {0, 0.0, V0, V1, true, false, 1, U0, V1},
        {1, 0.0, U0, U1, false, true, 0, V0, U0},
    };
    std::vector<Pt> piece;
    At last_start;
    for (int s = 0; s < 4; ++s) {
        const Step &st = steps[s];
        if (const int status = Iso(st.direction, st.value, st.start, st.end, st.reverse, &piece))
            return status;
        const int count = static_cast<int>(piece.size()) - (st.full ? 0 : 1);
        const int sc = st.start_seam, vc = 1 - sc; // the start is on a seam line of sc, with vc's value
        const At start = Find(true, [&](At a) {
            return (OnSeam(C(a, sc)) && C(a, vc) == st.start_value) ||
                   (C(a, vc) > 1.0 && C(a, vc) == st.start_value + 1.0);
        });
        if (!start.found())
            return BadData();
        last_start = start;
        At end = Next(start);
        while (!Same(end, start) && !(OnSeam(C(end, vc)) && Meets(C(end, sc), st.end_value)))
            end = Next(end);
        const std::size_t before = outer_.size();
        At k = start;
        do {
            Pt t = Point(k);
            for (double &x : t.q)
                if (x > 1.0)
                    x -= 1.0;
            if (outer_.size() == before) {
                if (s == 0)
                    t.q[1] = 0.0;
                else if (s == 3)
                    t.q[0] = 0.0;
            }
            outer_.push_back(t);
            k = Next(k);
        } while (!Same(k, end));
        if (outer_.size() > before && !piece.empty() && mth_Distance(2, outer_.back().q, piece.front().q) <= pspt_)
            outer_.pop_back();
        for (int m = 0; m < count; ++m)
            outer_.push_back(piece[m]);
    }
    used_[last_start.l] = 1;
    return 0;
}

void Road::ToSides(int d, const std::vector<Pt> &pc, int count, bool outer_last)
{
    const int c = 1 - d; // the coordinate that runs along the sides
    std::vector<Pt> &seam_list = d == 0 ? left_ : bottom_;
    for (int m = 0; m < count; ++m) {
        Pt t = pc[m];
        double x = t.q[c];
        const bool skip_last = !outer_last && count > 1 && m == count - 1;
        if (!skip_last && !(count > 1 && (x < lo_[d][1] - pspt_ || x > hi_[d][1] + pspt_))) {
            Pt r = t;
            if (std::fabs(x - lo_[d][1]) <= pspt_)
                r.q[c] = lo_[d][1];
            else if (std::fabs(x - hi_[d][1]) <= pspt_)
                r.q[c] = hi_[d][1];
            r.q[d] = 1.0;
            outer_.push_back(r);
        }
        if (x >= lo_[d][0] - pspt_ && x <= hi_[d][0] + pspt_) {
            if (std::fabs(x - lo_[d][0]) <= pspt_)
                x = lo_[d][0];
            else if (std::fabs(x - hi_[d][0]) <= pspt_)
                x = hi_[d][0];
            t.q[d] = 0.0;
            t.q[c] = x;
            seam_list.push_back(t);
        }
    }
}

// The right side upwards along u = 1 with the loop pieces inside the square, and the
// left list: the same seam pieces at u = 0 and the loop pieces beyond u = 1.
int Road::RightAndLeft()
{
    const std::vector<double> &vs = crossings_[0];
    const std::size_t nu = crossings_[1].size();
    std::vector<Pt> piece;
    for (std::size_t i = 0; i + 1 < vs.size(); i += 2) {
        const double lo = vs[i], hi = vs[i + 1];
        int count = 0;
        if (lo < hi) {
            if (const int status = Iso(0, 0.0, lo, hi, false, &piece))
                return status;
            count = static_cast<int>(piece.size()) - 1;
        } else {
            piece.clear();
        }
        if (i == 0 && cross_ && lo != 0.0) {
            const At w = Find(true, [&](At a) { return OnSeam(U(a)) && Meets(V(a), lo); });
            if (!w.found())
                return BadData();
            At q = Prev(w);
            while (!Same(q, w) && !(OnSeam(V(q)) || (OnSeam(U(q)) && Meets(V(q), lo))))
                q = Prev(q);
            for (At k = q; !Same(k, w); k = Next(k)) {
                Pt t = Point(k);
                t.q[1] -= 1.0;
                outer_.push_back(t);
            }
            At r = Next(w);
            while (!Same(r, w) && !OnSeam(V(r)))
                r = Next(r);
            for (At k = r; !Same(k, w); k = Prev(k)) {
                Pt t = Point(k);
                t.q[0] -= 1.0;
                t.q[1] -= 1.0;
                left_.push_back(t);
            }
        }
        if (hi != 1.0) {
            const double nv = i + 2 < vs.size() ? vs[i + 2] : vs[0];
            const At w = Find(true, [&](At a) { return OnSeam(U(a)) && Meets(V(a), hi); });
            if (!w.found())
                return BadData();
            At p = Next(w);
            while (!Same(p, w) && !((cross_ && OnSeam(V(p))) || (OnSeam(U(p)) && Meets(V(p), nv))))
                p = Next(p);
            ToSides(0, piece, count, true);
            At k = w;
            do {
                const double u = U(k), v = V(k);
                const bool off = (v == 1.0 && (u > hi_[1][1] || (u == hi_[1][1] && count != 0))) ||
                                 (v == 0.0 && u > hi_[1][0]);
                if (!off)
                    outer_.push_back(Point(k));
                k = Next(k);
            } while (!Same(k, p));
            auto to_left = [&](At a) {
                const double u = U(a), v = V(a);
                if ((u >= 1.0 && !OnSeam(v)) || (v == 1.0 && u - 1.0 >= lo_[1][1]) || (v == 0.0 && u - 1.0 > lo_[1][0])) {
                    Pt t = Point(a);
                    t.q[0] -= 1.0;
                    left_.push_back(t);
                }
            };
            to_left(w);
            At stop = Prev(w);
            while (!Same(stop, p) && !Same(stop, w) && !(cross_ && OnSeam(V(stop)))) {
                to_left(stop);
                stop = Prev(stop);
            }
            if ((nv == 1.0 && U(stop) == 1.0 && V(stop) == 1.0) || (cross_ && nv == vs[0])) {
                Pt t = Point(stop);
                t.q[0] -= 1.0;
                left_.push_back(t);
            }
            if (nu < 3 || nu % 2 == 0)
                used_[w.l] = 1;
        } else if (count > 0) {
            if (lo != hi)
                count = static_cast<int>(piece.size());
            ToSides(0, piece, count, false);
        }
    }
    return 0;
}

// The top side leftwards along v = 1 with the loop pieces inside the square, and the
// bottom list: the seam pieces at v = 0 and the loop pieces beyond v = 1.
int Road::TopAndBottom()
{
    const std::vector<double> &us = crossings_[1];
    std::vector<Pt> piece;
    for (std::size_t k = us.size(); k >= 2; k -= 2) {
        const double lo = us[k - 2], hi = us[k - 1];
        int count = 0;
        if (lo < hi) {
            if (const int status = Iso(1, 0.0, lo, hi, true, &piece))
                return status;
            count = static_cast<int>(piece.size()) - 1;
        } else {
            piece.clear();
        }
        if (k >= 4) {
            const double pv = us[k - 3];
            if (pv == 0.0 && !piece.empty())
                ++count;
            const At w = Find(false, [&](At a) { return OnSeam(V(a)) && Meets(U(a), lo); });
            if (!w.found())
                return BadData();
            At p = Next(w);
            while (!Same(p, w) && !((cross_ && OnSeam(U(p))) || (OnSeam(V(p)) && Meets(U(p), pv))))
                p = Next(p);
            ToSides(1, piece, count, true);
            if (count > 1 && !outer_.empty() && outer_.back().q[0] == U(w) && outer_.back().q[1] == V(w))
                outer_.pop_back();
            At a = w;
            do {
                const double u = U(a), v = V(a);
                const bool candidate = !OnSeam(u) || (u == 1.0 && (v < hi_[0][1] || (v == hi_[0][1] && count == 0))) ||
                                       (u == 0.0 && v <= hi_[0][0]);
                const bool take = candidate && (!corner_ || (count > 0 && u < hi_[1][1] - pspt_) ||
                                                (count == 0 && u <= hi_[1][1]));
                if (take) {
                    Pt t = Point(a);
                    if (t.q[1] == 0.0)
                        t.q[1] = 1.0;
                    outer_.push_back(t);
                }
                a = Next(a);
            } while (!Same(a, p));
            auto to_bottom = [&](At b) {
                const double u = U(b), v = V(b);
                if ((v >= 1.0 && !OnSeam(u)) || (u == 1.0 && v - 1.0 >= lo_[0][1]) || (u == 0.0 && v - 1.0 > lo_[0][0])) {
                    Pt t = Point(b);
                    t.q[1] -= 1.0;
                    bottom_.push_back(t);
                }
            };
            to_bottom(w);
            At stop = Prev(w);
            while (!Same(stop, p) && !Same(stop, w) && !(cross_ && OnSeam(U(stop)))) {
                to_bottom(stop);
                stop = Prev(stop);
            }
            used_[w.l] = 1;
        } else if (count > 0) {
            if (lo != hi)
                count = static_cast<int>(piece.size());
            ToSides(1, piece, count, false);
        }
    }
    return 0;
}

// The left list and the bottom list appended in reverse, each without a first point that
// repeats the outer loop's last.
void Road::Assemble()
{
    for (std::vector<Pt> *list : {&left_, &bottom_}) {
        if (!list->empty() && !outer_.empty() && list->back().q[0] == outer_.back().q[0] &&
            list->back().q[1] == outer_.back().q[1])
            list->pop_back();
        outer_.insert(outer_.end(), list->rbegin(), list->rend());
    }
}

int Road::Rebuild(int *loop_count, int *outer_index, int *total, int **sizes, double **xyz, double **uv) const
{
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double zero = gdx_Tolerances->ZERO_TOL;
    // The outer loop thinned: a point closer than the chord tolerance to its predecessor
    // goes, the first and the last stay.
    std::vector<const Pt *> kept;
    const std::size_t m = outer_.size();
    for (std::size_t i = 0; i < m; ++i)
        if (i == 0 || i + 1 == m || mth_DistanceSq(3, outer_[i].p, outer_[i - 1].p) > ws->tolerance_sq)
            kept.push_back(&outer_[i]);
    std::size_t points = kept.size(), loops = kept.empty() ? 0 : 1;
    for (int l = 0; l < Loops(); ++l)
        if (!used_[l] && n_[l] > 0) {
            points += n_[l];
            ++loops;
        }
    auto *new_xyz = static_cast<double *>(std::malloc(std::max<std::size_t>(points, 1) * 3 * sizeof(double)));
    auto *new_uv = static_cast<double *>(std::malloc(std::max<std::size_t>(points, 1) * 2 * sizeof(double)));
    auto *new_sizes = static_cast<int *>(std::malloc(std::max<std::size_t>(loops, 1) * sizeof(int)));
    if (!new_xyz || !new_uv || !new_sizes) {
        std::free(new_xyz);
        std::free(new_uv);
        std::free(new_sizes);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    int at = 0, nl = 0;
    if (!kept.empty()) {
        for (const Pt *t : kept) {
            std::memcpy(new_xyz + 3 * at, t->p, sizeof t->p);
            std::memcpy(new_uv + 2 * at, t->q, sizeof t->q);
            ++at;
        }
        new_sizes[nl++] = at;
    }
    for (int l = 0; l < Loops(); ++l) {
        if (used_[l] || n_[l] <= 0)
            continue;
        int n = n_[l];
        const double *q = uv_ + 2 * off_[l];
        if (n > 1 && mth_Distance(2, q + 2 * (n - 2), q + 2 * (n - 1)) <= zero)
            --n;
        std::memcpy(new_xyz + 3 * at, xyz_ + 3 * off_[l], 3 * sizeof(double) * n);
        std::memcpy(new_uv + 2 * at, q, 2 * sizeof(double) * n);
        at += n;
        new_sizes[nl++] = n;
    }
    std::free(*xyz);
    std::free(*uv);
    std::free(*sizes);
    *xyz = new_xyz;
    *uv = new_uv;
    *sizes = new_sizes;
    *loop_count = nl;
    *outer_index = 0;
    *total = at;
    return 0;
}

} // namespace

int gdx__FacetOuterAcrossSeams(db_ptr surface, int saved_points, int saved_chains, int *loop_count,
                               int *outer_index, int *total, int **sizes, double **xyz, double **uv)
{
    Road road(surface, saved_points, saved_chains, *loop_count, *sizes, *xyz, *uv);
    if (const int status = road.Build())
        return status;
    return road.Rebuild(loop_count, outer_index, total, sizes, xyz, uv);
}
