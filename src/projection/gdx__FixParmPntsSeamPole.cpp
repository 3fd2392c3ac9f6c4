// gdx__FixParmPntsSeamPole - the parameter samples of a linear approximation repaired where they reach or pass through a pole.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdx_private.h"
#include "gpj_private.h"
#include "mth.h"

int gdx__FixParmPntsSeamPole(int flags, int model, db_ptr surface, int /*unused*/, int *count, double uv[][2],
                             int index[], double xyz[][3], gdx_PoleRecord *poles, int in_pole_run,
                             double seam_fraction, int *break_count, int breaks[], gdx_rect_mesh **cache)
{
    constexpr int kMaxBreaks = 5;
    int n = *count;
    int bc = 0, eop = 0;
    auto write_out = [&](int status) {
        *break_count = bc;
        *count = n;
        return status;
    };
    if (n < 1)
        return write_out(0);
    if (int status = gdx__FillSurfacePoles(surface, poles))
        return write_out(status);
    gdx_SurfRange r;
    if (int status = gdx_GetSurfaceRange(0, surface, r))
        return write_out(status);
    const int *side = poles->side;
    const double lo[2] = {r[0], r[2]}, hi[2] = {r[1], r[3]};
    const double period[2] = {r[1] - r[0], r[3] - r[2]};
    // Pole sides by direction across them: lo[d] / hi[d] of direction d.
    const int lo_side[2] = {side[GDX_POLE_U_MIN], side[GDX_POLE_V_MIN]};
    const int hi_side[2] = {side[GDX_POLE_U_MAX], side[GDX_POLE_V_MAX]};
    const double tol[2] = {seam_fraction * period[0], seam_fraction * period[1]};

    auto on_pole = [&](int i) {
        for (int d = 0; d < 2; ++d)
            if ((lo_side[d] == 1 && uv[i][d] == lo[d]) || (hi_side[d] == 1 && uv[i][d] == hi[d]))
                return true;
        return false;
    };
    // The model chord from sample a to sample b.
    auto chord = [&](int a, int b, double out[3]) {
        for (int k = 0; k < 3; ++k)
            out[k] = xyz[index[b]][k] - xyz[index[a]][k];
    };
    auto resolve = [&](int fl, int i, const double tan[3], int ref) {
        return gdx__ResolveParmAtSeamPole(fl, surface, &uv[i][0], &uv[i][1], tan, uv[ref][0], uv[ref][1], poles);
    };

    // The last sample close to a pole side, after one that is not, goes onto it.
    if (n > 1) {
        const int L = n - 1;
        for (int d = 0; d < 2; ++d) {
            if (lo_side[d] == 1 && std::fabs(uv[L][d] - lo[d]) <= tol[d] && !(std::fabs(uv[L - 1][d] - lo[d]) <= tol[d]))
                uv[L][d] = lo[d];
            else if (hi_side[d] == 1 && std::fabs(uv[L][d] - hi[d]) <= tol[d] &&
                     !(std::fabs(uv[L - 1][d] - hi[d]) <= tol[d]))
                uv[L][d] = hi[d];
        }
    }

    bool prev_on = in_pole_run != 0;
    for (int i = 1; i < n; ++i) {
        if (on_pole(i)) {
            if (!prev_on) {
                // The break is counted before the samples move, so that a sixth one
                // never writes past the room for five.
                if (bc >= kMaxBreaks)
                    return write_out(GDX_BADDATA);
                double tan[3];
                chord(i - 1, i, tan);
                if (int status = resolve(flags | 0x10, i, tan, i - 1))
                    return write_out(status);
                if (i == n - 1) {
                    eop = 1;
                    breaks[bc++] = i;
                    break;
                }
                std::memmove(uv + i + 1, uv + i, (n - i) * sizeof uv[0]);
                std::memmove(index + i + 1, index + i, (n - i) * sizeof index[0]);
                ++n;
                chord(i + 1, i + 2, tan);
                if (int status = resolve(flags, i + 1, tan, i + 2))
                    return write_out(status);
                breaks[bc++] = i;
                ++i; // the departure copy
            }
            prev_on = true;
            continue;
        }
        prev_on = false;
        // A step across the parameter rectangle next to a pole side: a passage through
        // the pole when the curve comes close enough to it between the samples.
        int across = -1;
        double value = 0.0;
        for (int d = 0; d < 2 && across < 0; ++d) {
            const int o = 1 - d; // the step runs in d, the pole side lies across o
            if (std::fabs(uv[i][d] - uv[i - 1][d]) < 0.4 * period[d])
                continue;
            if (lo_side[o] == 1 && std::fabs(uv[i][o] - lo[o]) <= 0.2 * period[o])
                across = o, value = lo[o];
            else if (hi_side[o] == 1 && std::fabs(uv[i][o] - hi[o]) <= 0.2 * period[o])
                across = o, value = hi[o];
        }
        if (across < 0)
            continue;
        double pole[3];
        if (int status = across == 1 ? gdx_EvalSurfPoint(0, surface, uv[i][0], value, pole)
                                     : gdx_EvalSurfPoint(0, surface, value, uv[i][1], pole))
            return write_out(status);
        // The pole's foot on the chord must lie on it, and that foot's foot on the
        // surface in the plane of the chord and the pole.
        const double *A = xyz[index[i - 1]], *B = xyz[index[i]];
        double foot[3], lt = -1.0;
        if (mth_ProjectPntLine(0, A, B, pole, foot, &lt) != 0 || !(lt >= 0.0 && lt <= 1.0))
            continue;
        double on_surf[3] = {0, 0, 0}, su = uv[i][0], sv = uv[i][1];
        const int status = gdx__ProjectPointSurfaceDb(GDX_PROJ_SEARCH, model, surface, cache, foot, uv[i][0],
                                                      uv[i][1], 15, on_surf, &su, &sv);
        if (status != 0 && status != GDX_NOCONVERGE)
            return write_out(status);
        if (mth_IsCoplanar(A, B, pole, on_surf, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL)) != 1)
            continue;
        if (bc >= kMaxBreaks)
            return write_out(GDX_BADDATA);
        double tan[3];
        chord(i - 1, i, tan);
        if (i == n - 1) {
            uv[i][across] = value;
            if (int st = resolve(flags | 0x10, i, tan, i - 1))
                return write_out(st);
            eop = 1;
            breaks[bc++] = i;
            break;
        }
        uv[i - 1][across] = uv[i][across] = value;
        if (int st = resolve(flags | 0x10, i - 1, tan, i - 1))
            return write_out(st);
        if (int st = resolve(flags, i, tan, i))
            return write_out(st);
        breaks[bc++] = i - 1;
        prev_on = true;
    }
    if (!eop) {
        if (bc >= kMaxBreaks)
            return write_out(GDX_BADDATA);
        breaks[bc++] = n - 1;
    }
    return write_out(0);
}
