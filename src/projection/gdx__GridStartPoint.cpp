// gdx__GridStartPoint - the Newton start of the point-on-surface projection refined from a
// grid point: collapsed sides first, then the chords to its grid neighbours.
#include <cfloat>

#include "gdx_private.h"
#include "gpj_private.h"

namespace {

double Dist2(const double a[3], const double b[3])
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// The chord parameter of P's foot on the line from A (0) to B (1); 0 for a zero chord.
double ChordParm(const double A[3], const double B[3], const double P[3])
{
    const double ab[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double l2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    if (!(l2 > 0.0))
        return 0.0;
    return (ab[0] * (P[0] - A[0]) + ab[1] * (P[1] - A[1]) + ab[2] * (P[2] - A[2])) / l2;
}

} // namespace

int gdx__GridStartPoint(int /*flags*/, const void *surface, const double P[3], int g, double dist2, int M, int nu,
                        int nv, const double (*points)[3], const double (*parms)[2], const gdx__GridPoles *poles,
                        double tol2, double start[2])
{
    if (g < 0 || g >= M || nv < 1 || nu < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // A collapsed side stands for one point: the candidate's own line or column meets it.
    int line = g / nv, pos = g % nv;
    const int side_points[4] = {line * nv, line * nv + nv - 1, pos, (nu - 1) * nv + pos};
    const int collapsed[4] = {poles->pos0, poles->pos_last, poles->line0, poles->line_last};
    for (int k = 0; k < 4; ++k) {
        if (!collapsed[k])
            continue;
        const double d = Dist2(points[side_points[k]], P);
        if (d < dist2) {
            dist2 = d;
            g = side_points[k];
        }
    }
    start[0] = parms[g][0];
    start[1] = parms[g][1];
    if (dist2 < tol2)
        return 0;

    line = g / nv;
    pos = g % nv;
    const double ug = parms[g][0], vg = parms[g][1];
    // Parameter from the chord neighbour n -> g: n's below 0, g's above 1, else between.
    auto along = [&](int n, int c) {
        const double s = ChordParm(points[n], points[g], P);
        if (s < 0.0)
            return parms[n][c];
        if (s > 1.0)
            return parms[g][c];
        return (1.0 - s) * parms[n][c] + s * parms[g][c];
    };
    const bool has_pl = line > 0, has_nl = line < nu - 1, has_pp = pos > 0, has_np = pos < nv - 1;
    const double u_pl = has_pl ? along(g - nv, 0) : ug;
    const double u_nl = has_nl ? along(g + nv, 0) : ug;
    const double v_pp = has_pp ? along(g - 1, 1) : vg;
    const double v_np = has_np ? along(g + 1, 1) : vg;
    const struct {
        double u, v;
        bool exists;
    } combos[4] = {{u_pl, v_pp, has_pl || has_pp},
                   {u_nl, v_pp, has_nl || has_pp},
                   {u_nl, v_np, has_nl || has_np},
                   {u_pl, v_np, has_pl || has_np}};
    double best = dist2;
    for (const auto &c : combos) {
        if (!c.exists)
            continue;
        double S[3];
        if (int status = gdx__EvalSurfPointByType(GDX_NORMALISED, surface, c.u, c.v, S))
            return status;
        const double d = Dist2(S, P);
        if (d < best) {
            best = d;
            start[0] = c.u;
            start[1] = c.v;
        }
    }
    return 0;
}
