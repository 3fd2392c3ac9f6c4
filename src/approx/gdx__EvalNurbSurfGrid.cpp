// gdx__EvalNurbSurfGrid - the points of a NURB surface on a grid of parameters: basis
// rows computed once per list value, control rows combined once per span and reused
// along the grid, in the cheaper of the two contraction orders.
#include <cstring>

#include "bsp.h"
#include "gdx_approx.h"
#include "gdx_private.h"

namespace {

double MapParm(int flags, double x, const double range[2])
{
    if (!(flags & GDX_NORMALISED))
        return x;
    if (x <= GDX_NORM_LOW)
        return range[0];
    if (x >= GDX_NORM_HIGH)
        return range[1];
    return range[0] + x * (range[1] - range[0]);
}

// One direction of the grid: the mapped values, their spans and basis rows.
struct Direction {
    const double *knots;
    int num_knots;
    int degree;
    int count;
    gdx__Scratch<double> values;
    gdx__Scratch<int> spans;
    gdx__Scratch<double> basis; // count rows of degree + 1
};

// The span of x by a forward walk from span (from the first span when x lies before
// it), stopping at the last span; then the basis row.
int SpanAndBasis(const Direction &d, double x, int *span, double *row)
{
    const double *K = d.knots;
    const int p = d.degree;
    const int last = d.num_knots - p - 2; // index of the last control point
    int k = *span;
    if (k < p || x < K[k])
        k = p;
    while (k < last && K[k + 1] <= x)
        ++k;
    *span = k;
    return gdx__BasisFunsAndDerivs(K, k, p, x, 0, row);
}

int Prepare(int flags, Direction &d, const double *list, const double range[2])
{
    if (int status = d.values.Alloc(static_cast<std::size_t>(d.count)))
        return status;
    for (int i = 0; i < d.count; ++i) {
        const double x = MapParm(flags, list[i], range);
        if (!(x >= range[0] && x <= range[1]))
            return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
        d.values[i] = x;
    }
    return 0;
}

int Tabulate(Direction &d)
{
    const int np = d.degree + 1;
    if (int status = d.spans.Alloc(static_cast<std::size_t>(d.count)))
        return status;
    if (int status = d.basis.Alloc(static_cast<std::size_t>(d.count) * np))
        return status;
    int span = d.degree;
    for (int i = 0; i < d.count; ++i) {
        if (int status = SpanAndBasis(d, d.values[i], &span, &d.basis[static_cast<std::size_t>(i) * np]))
            return status;
        d.spans[i] = span;
    }
    return 0;
}

// The grid with the "row" direction tabulated first: for every value of the outer
// direction, the control lines of the row direction that its basis touches are
// combined (cache of q + 1 lines, shifted while the row span advances), and each grid
// point is the row basis applied to the cache. ctrl(r, c) is the homogeneous control
// point of row-direction index r and outer-direction index c.
template <class Ctrl, class Put>
int Contract(Direction &outer, Direction &row, const Ctrl &ctrl, const Put &put, int rational)
{
    const int p = outer.degree;
    const int q = row.degree;
    double nu_row[GDX_MAX_DEG + 1];
    double cache[GDX_MAX_DEG + 1][4];
    int span_o = p;
    for (int i = 0; i < outer.count; ++i) {
        if (int status = SpanAndBasis(outer, outer.values[i], &span_o, nu_row))
            return status;
        const int c0 = span_o - p;
        int cached = -1; // row span the cache holds, -1 none
        for (int j = 0; j < row.count; ++j) {
            const int s = row.spans[j];
            int first_new = 0; // cache lines to recompute: first_new ... q
            if (cached >= 0 && s == cached) {
                first_new = q + 1;
            } else if (cached >= 0 && s > cached && s - cached <= q) {
                const int d = s - cached;
                std::memmove(cache[0], cache[d], sizeof(cache[0]) * static_cast<std::size_t>(q + 1 - d));
                first_new = q + 1 - d;
            }
            for (int l = first_new; l <= q; ++l) {
                const int r = s - q + l;
                double acc[4] = {0, 0, 0, 0};
                for (int k = 0; k <= p; ++k) {
                    const double *P = ctrl(r, c0 + k);
                    const double b = nu_row[k];
                    acc[0] += b * P[0];
                    acc[1] += b * P[1];
                    acc[2] += b * P[2];
                    acc[3] += b * P[3];
                }
                std::memcpy(cache[l], acc, sizeof acc);
            }
            cached = s;
            const double *nv_row = &row.basis[static_cast<std::size_t>(j) * (q + 1)];
            double pt[4] = {0, 0, 0, 0};
            for (int l = 0; l <= q; ++l) {
                const double b = nv_row[l];
                pt[0] += b * cache[l][0];
                pt[1] += b * cache[l][1];
                pt[2] += b * cache[l][2];
                pt[3] += b * cache[l][3];
            }
            double *o = put(i, j);
            if (rational) {
                o[0] = pt[0] / pt[3];
                o[1] = pt[1] / pt[3];
                o[2] = pt[2] / pt[3];
            } else {
                o[0] = pt[0];
                o[1] = pt[1];
                o[2] = pt[2];
            }
        }
    }
    return 0;
}

} // namespace

int gdx__EvalNurbSurfGrid(int flags, const gdx_nurb_surf *rec, const double *U, int nu, const double *V, int nv,
                          double *out)
{
    if (rec == nullptr || nu < 0 || nv < 0 || ((nu > 0 && nv > 0) && (U == nullptr || V == nullptr || !out)))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_NurbSurfEval ev;
    if (int status = gdx__InitNurbSurfEval(rec, &ev))
        return status;
    if (nu == 0 || nv == 0)
        return 0;

    Direction du{rec->u_knots, rec->num_of_u_knots, rec->u_degree, nu, {}, {}, {}};
    Direction dv{rec->v_knots, rec->num_of_v_knots, rec->v_degree, nv, {}, {}, {}};
    if (int status = Prepare(flags, du, U, rec->u_bounds))
        return status;
    if (int status = Prepare(flags, dv, V, rec->v_bounds))
        return status;

    const int p = rec->u_degree;
    const int q = rec->v_degree;
    const int last_u = rec->num_of_u_knots - 1;
    const int last_v = rec->num_of_v_knots - 1;
    const double ru = gdx__FindKnotSpanLinear(rec->u_knots, last_u, rec->u_order, du.values[nu - 1], 1) -
                      gdx__FindKnotSpanLinear(rec->u_knots, last_u, rec->u_order, du.values[0], 1) + p + 1;
    const double rv = gdx__FindKnotSpanLinear(rec->v_knots, last_v, rec->v_order, dv.values[nv - 1], 1) -
                      gdx__FindKnotSpanLinear(rec->v_knots, last_v, rec->v_order, dv.values[0], 1) + q + 1;
    const double cost_v_first = (rv * (p + 1) + static_cast<double>(q + 1) * nv) * nu;
    const double cost_u_first = (ru * (q + 1) + static_cast<double>(p + 1) * nu) * nv;

    const bool v_major = (flags & GDX_GRID_V_MAJOR) != 0;
    auto slot = [&](int i, int j) {
        const std::size_t k = v_major ? static_cast<std::size_t>(j) * nu + i : static_cast<std::size_t>(i) * nv + j;
        return out + 3 * k;
    };
    double *const *P = rec->ctrl_pts;
    if (cost_v_first < cost_u_first) {
        // The v direction tabulated; for every u value the control rows are combined.
        if (int status = Tabulate(dv))
            return status;
        auto ctrl = [P](int r, int c) { return P[r] + 4 * c; };
        return Contract(du, dv, ctrl, slot, rec->rational);
    }
    if (int status = Tabulate(du))
        return status;
    auto ctrl = [P](int r, int c) { return P[c] + 4 * r; };
    auto put = [&](int j, int i) { return slot(i, j); };
    return Contract(dv, du, ctrl, put, rec->rational);
}
