// gdx__EvalSplineSurfGrid - the points of a spline surface on a grid of parameters:
// power rows computed once per list value, and each patch applied to its block of the
// grid in the cheaper of the two summation orders.
#include "gdx_approx.h"
#include "gdx_private.h"

namespace {

double MapParm(int flags, double x, double a, double b)
{
    if (!(flags & GDX_NORMALISED))
        return x;
    if (x <= GDX_NORM_LOW)
        return a;
    if (x >= GDX_NORM_HIGH)
        return b;
    return a + x * (b - a);
}

// One direction: the segment of every list value and its row of powers of the local
// parameter (order entries).
struct Direction {
    const double *brk;
    int nsegs;
    int order;
    int count;
    gdx__Scratch<int> seg;
    gdx__Scratch<double> pow;
};

// Segments by a forward cursor: a value below the cursor segment's end stays in it,
// otherwise the cursor advances while the next break point is at most the value (never
// beyond the last segment); a value before the cursor segment starts the walk again.
int Tabulate(int flags, Direction &d, const double *list)
{
    if (int status = d.seg.Alloc(static_cast<std::size_t>(d.count)))
        return status;
    if (int status = d.pow.Alloc(static_cast<std::size_t>(d.count) * d.order))
        return status;
    const double *b = d.brk;
    int k = 0;
    for (int i = 0; i < d.count; ++i) {
        const double x = MapParm(flags, list[i], b[0], b[d.nsegs]);
        if (!(x >= b[0] && x <= b[d.nsegs]))
            return mpm_IssueMessage(0, GDX_PARMOUTOFRANGE, MPM_ERROR);
        if (x < b[k])
            k = 0;
        while (k < d.nsegs - 1 && b[k + 1] <= x)
            ++k;
        d.seg[i] = k;
        const double s = x - b[k];
        double *row = &d.pow[static_cast<std::size_t>(i) * d.order];
        row[0] = 1.0;
        for (int e = 1; e < d.order; ++e)
            row[e] = row[e - 1] * s;
    }
    return 0;
}

// The end (one past) of the run of values from i that lie in the same segment.
int RunEnd(const Direction &d, int i)
{
    int e = i + 1;
    while (e < d.count && d.seg[e] == d.seg[i])
        ++e;
    return e;
}

} // namespace

int gdx__EvalSplineSurfGrid(int flags, const gdx_spline_surf *rec, const double *U, int nu, const double *V, int nv,
                            double *out)
{
    if (rec == nullptr || nu < 0 || nv < 0 || ((nu > 0 && nv > 0) && (U == nullptr || V == nullptr || !out)))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int p = rec->u_degree;
    const int q = rec->v_degree;
    if (p > GDX_MAX_DEG || q > GDX_MAX_DEG)
        return mpm_IssueMessage(0, GDX_MAXDEGEXCEEDED, MPM_ERROR, GDX_MAX_DEG);
    if (p < 0 || q < 0 || rec->nusegs < 1 || rec->nvsegs < 1 || !rec->ubrkpt || !rec->vbrkpt || !rec->poly_surf)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (nu == 0 || nv == 0)
        return 0;

    Direction du{rec->ubrkpt, rec->nusegs, p + 1, nu, {}, {}};
    Direction dv{rec->vbrkpt, rec->nvsegs, q + 1, nv, {}, {}};
    if (int status = Tabulate(flags, du, U))
        return status;
    if (int status = Tabulate(flags, dv, V))
        return status;

    const bool v_major = (flags & GDX_GRID_V_MAJOR) != 0;
    auto slot = [&](int i, int j) {
        const std::size_t k = v_major ? static_cast<std::size_t>(j) * nu + i : static_cast<std::size_t>(i) * nv + j;
        return out + 3 * k;
    };
    const int uo = p + 1;
    const int vo = q + 1;
    double acc[GDX_MAX_DEG + 1][3];
    for (int i0 = 0; i0 < nu;) {
        const int i1 = RunEnd(du, i0);
        for (int j0 = 0; j0 < nv;) {
            const int j1 = RunEnd(dv, j0);
            double ***c = rec->poly_surf[du.seg[i0]][dv.seg[j0]].patches;
            if (!c)
                return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
            const double na = i1 - i0;
            const double nb = j1 - j0;
            const double cost_u = na * vo * (uo + nb);
            const double cost_v = nb * uo * (vo + na);
            if (cost_u <= cost_v) {
                // Per u value: Q_j = sum_i c[j][i] s^i, then the row sum_j Q_j t^j.
                for (int i = i0; i < i1; ++i) {
                    const double *sp = &du.pow[static_cast<std::size_t>(i) * uo];
                    for (int j = 0; j < vo; ++j) {
                        double x = 0, y = 0, z = 0;
                        for (int e = 0; e < uo; ++e) {
                            const double *cc = c[j][e];
                            x += cc[0] * sp[e];
                            y += cc[1] * sp[e];
                            z += cc[2] * sp[e];
                        }
                        acc[j][0] = x;
                        acc[j][1] = y;
                        acc[j][2] = z;
                    }
                    for (int j = j0; j < j1; ++j) {
                        const double *tp = &dv.pow[static_cast<std::size_t>(j) * vo];
                        double x = 0, y = 0, z = 0;
                        for (int e = 0; e < vo; ++e) {
                            x += acc[e][0] * tp[e];
                            y += acc[e][1] * tp[e];
                            z += acc[e][2] * tp[e];
                        }
                        double *o = slot(i, j);
                        o[0] = x;
                        o[1] = y;
                        o[2] = z;
                    }
                }
            } else {
                // Per v value: R_i = sum_j c[j][i] t^j, then the column sum_i R_i s^i.
                for (int j = j0; j < j1; ++j) {
                    const double *tp = &dv.pow[static_cast<std::size_t>(j) * vo];
                    for (int e = 0; e < uo; ++e) {
                        double x = 0, y = 0, z = 0;
                        for (int f = 0; f < vo; ++f) {
                            const double *cc = c[f][e];
                            x += cc[0] * tp[f];
                            y += cc[1] * tp[f];
                            z += cc[2] * tp[f];
                        }
                        acc[e][0] = x;
                        acc[e][1] = y;
                        acc[e][2] = z;
                    }
                    for (int i = i0; i < i1; ++i) {
                        const double *sp = &du.pow[static_cast<std::size_t>(i) * uo];
                        double x = 0, y = 0, z = 0;
                        for (int e = 0; e < uo; ++e) {
                            x += acc[e][0] * sp[e];
                            y += acc[e][1] * sp[e];
                            z += acc[e][2] * sp[e];
                        }
                        double *o = slot(i, j);
                        o[0] = x;
                        o[1] = y;
                        o[2] = z;
                    }
                }
            }
            j0 = j1;
        }
        i0 = i1;
    }
    return 0;
}
