// gdx__ProjNearBoundPoints - marching samples of a projected curve repaired where they reach or pass through a pole.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdx_private.h"
#include "gpj_private.h"

// Walks the samples once and records in breaks the last index of each run between poles. Where the
// curve arrives on a pole side, the sample is doubled, so that one copy carries the parameter of
// arrival and the next that of departure. Where it jumps over a pole between two samples, those
// two are moved onto the pole instead. Each doubling lengthens the arrays by one, so the caller
// must provide room for five samples more than *count. *count is only read: on success the last
// break gives the index of the final sample.
int gdx__ProjNearBoundPoints(int flags, db_ptr surface, db_ptr curve, double t_start, double t_end, int *count,
                             double uv[][2], double t[], double xyz[][3], gdx_PoleRecord *poles, int in_pole_run,
                             double dist2_limit, double seam_fraction, int *break_count, int breaks[],
                             int *ends_on_pole, int *pole_count, double pole_parms[])
{
    constexpr int kMaxBreaks = 5;
    int n = *count;
    int bc = 0, eop = 0, pc = 0;
    // Every exit goes through here, so the counts are set on errors too; the sample arrays may by
    // then be partly changed.
    auto write_out = [&](int status) {
        *break_count = bc;
        *ends_on_pole = eop;
        *pole_count = pc;
        return status;
    };
    if (n < 1)
        return write_out(0);
    gdx__PoleFrame f;
    if (int status = gdx__GetPoleFrame(surface, poles, seam_fraction, &f))
        return write_out(status);
    // The nominal spacing of the samples on entry; it is not recomputed when samples are inserted.
    const double h = n > 1 ? (t_end - t_start) / (n - 1) : 0.0;

    auto on_pole = [&](int i) { return gdx__OnPoleSide(f, uv[i]); };
    auto tangent = [&](double at, int left, double out[3]) {
        double D[2][3];
        if (int status = gdx_EvalCurveDerivs(left ? GDX_LEFT_U : 0, curve, at, 1, D))
            return status;
        std::memcpy(out, D[1], sizeof D[1]);
        return 0;
    };
    auto resolve = [&](int fl, int i, const double tan[3], int ref) {
        return gdx__ResolveParmAtSeamPole(fl, surface, &uv[i][0], &uv[i][1], tan, uv[ref][0], uv[ref][1], poles);
    };

    // The last sample close to a pole side, after one that is not, goes onto it.
    gdx__SnapLastToPoleSide(f, n, uv);

    // When the caller starts on a pole, a first step that stays on it is not taken for a new
    // arrival.
    bool prev_on = in_pole_run != 0;
    for (int i = 1; i < n; ++i) {
        if (on_pole(i)) {
            if (!prev_on) {
                // The break is counted before the samples move, so that a sixth one
                // never writes past the room for five.
                if (bc >= kMaxBreaks)
                    return write_out(GDX_NOCONVERGE);
                double tan[3];
                // The derivative from the left is the direction of arrival; the plain one further
                // down is that of departure.
                if (int status = tangent(t[i], 1, tan))
                    return write_out(status);
                if (int status = resolve(flags | 0x10, i, tan, i - 1))
                    return write_out(status);
                if (i == n - 1) {
                    eop = 1;
                    breaks[bc++] = i;
                    break;
                }
                // With n = 10 and i = 4, samples 4 to 9 move to 5 to 10. Sample 4 remains as the
                // arrival and 5 is its copy, which is then resolved for the departure.
                std::memmove(uv + i + 1, uv + i, (n - i) * sizeof uv[0]);
                std::memmove(t + i + 1, t + i, (n - i) * sizeof t[0]);
                std::memmove(xyz + i + 1, xyz + i, (n - i) * sizeof xyz[0]);
                ++n;
                if (int status = tangent(t[i + 1], 0, tan))
                    return write_out(status);
                // The reference is the sample after the copy. It exists because i was not the last
                // sample before the insertion.
                if (int status = resolve(flags, i + 1, tan, i + 2))
                    return write_out(status);
                pole_parms[pc++] = t[i];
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
        double foot[3] = {0, 0, 0}, ts = t[i] - 0.5 * h;
        // Failure to converge is tolerated since the test below judges the foot by its parameter
        // and distance.
        const int status = gdx_ProjectPointCurve(0, curve, pole, ts, 15, foot, &ts);
        if (status != 0 && status != GDX_NOCONVERGE)
            return write_out(status);
        const double d2 = (foot[0] - pole[0]) * (foot[0] - pole[0]) + (foot[1] - pole[1]) * (foot[1] - pole[1]) +
                          (foot[2] - pole[2]) * (foot[2] - pole[2]);
        // min and max allow for an interval run backwards, and the negated comparisons also reject
        // a NaN.
        if (!(ts >= std::min(t[i] - h, t[i]) && ts <= std::max(t[i] - h, t[i])) || !(d2 <= dist2_limit))
            continue;
        if (bc >= kMaxBreaks)
            return write_out(GDX_NOCONVERGE);
        double tan[3];
        // No sample follows to carry a departure, so the last one alone goes onto the pole.
        if (i == n - 1) {
            t[i] = t_end;
            std::memcpy(xyz[i], pole, sizeof pole);
            uv[i][across] = value;
            if (int st = tangent(t_end, 1, tan))
                return write_out(st);
            if (int st = resolve(flags | 0x10, i, tan, i - 1))
                return write_out(st);
            eop = 1;
            breaks[bc++] = i;
            break;
        }
        // Sample i - 1 becomes the arrival and i the departure, so nothing is inserted and n
        // stays.
        for (int k : {i - 1, i}) {
            t[k] = ts;
            std::memcpy(xyz[k], pole, sizeof pole);
            uv[k][across] = value;
        }
        if (int st = tangent(ts, 1, tan))
            return write_out(st);
        if (int st = resolve(flags | 0x10, i - 1, tan, i - 1))
            return write_out(st);
        if (int st = tangent(ts, 0, tan))
            return write_out(st);
        if (int st = resolve(flags, i, tan, i))
            return write_out(st);
        pole_parms[pc++] = ts;
        breaks[bc++] = i - 1;
        // Further samples on the pole side continue this passage and cause no new break.
        prev_on = true;
    }
    // The closing run needs a break too, so without an end on a pole there is room for four
    // passages.
    if (!eop) {
        if (bc >= kMaxBreaks)
            return write_out(GDX_NOCONVERGE);
        breaks[bc++] = n - 1;
    }
    return write_out(0);
}
