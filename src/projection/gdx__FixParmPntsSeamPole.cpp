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
    gdx__PoleFrame f;
    if (int status = gdx__GetPoleFrame(surface, poles, seam_fraction, &f))
        return write_out(status);

    auto on_pole = [&](int i) { return gdx__OnPoleSide(f, uv[i]); };
    // The model chord from sample a to sample b.
    auto chord = [&](int a, int b, double out[3]) {
        for (int k = 0; k < 3; ++k)
            out[k] = xyz[index[b]][k] - xyz[index[a]][k];
    };
    auto resolve = [&](int fl, int i, const double tan[3], int ref) {
        return gdx__ResolveParmAtSeamPole(fl, surface, &uv[i][0], &uv[i][1], tan, uv[ref][0], uv[ref][1], poles);
    };

    // The last sample close to a pole side, after one that is not, goes onto it.
    gdx__SnapLastToPoleSide(f, n, uv);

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
        double value = 0.0;
        const int across = gdx__PolePassageSide(f, uv[i - 1], uv[i], &value);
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
