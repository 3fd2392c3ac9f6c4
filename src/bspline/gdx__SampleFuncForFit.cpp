// gdx__SampleFuncForFit - adaptive samples of a curve given by an evaluation function,
// by turning angle and chord length, for the fit to the function.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bsp_private.h"
#include "mth.h"

namespace {

// Samples a curve function more densely where it bends and sparsely where it runs straight.
// Fifteen even probes give a rough length L, which with a plane fit picks the path: a near-point,
// a short curve with few samples, a straight line, or an adaptive walk. The walk steps evenly in
// t, compares each point and derivative with the previous one, and stores into Samples, where
// Reserve must make room before Add. Hand then copies the chosen set into arrays for the caller,
// and the outputs are written only once the needed copies have succeeded.
constexpr double kFourteenth = 0.07142857142857142;
constexpr double kStraight = 0.9999999;

// The three growing result arrays of the adaptive case (malloc memory, handed to the
// caller on success).
struct Samples {
    double *pts = nullptr, *parms = nullptr, *errs = nullptr;
    int count = 0, room = 0;
    Samples() = default;
    Samples(const Samples &) = delete;
    ~Samples()
    {
        std::free(pts);
        std::free(parms);
        std::free(errs);
    }
    // Room for at least want points; false when the memory runs out (the arrays stay).
    bool Reserve(int want)
    {
        if (want <= room)
            return true;
        // The cap of 67108863 points keeps 3 * count, which Hand takes as an int, from
        // overflowing.
        if (want > 0x7fffffff / 32)
            return false;
        auto grow = [](double *&a, std::size_t n) {
            void *b = std::realloc(a, n * sizeof(double));
            if (b == nullptr)
                return false;
            a = static_cast<double *>(b);
            return true;
        };
        if (!grow(pts, 3 * static_cast<std::size_t>(want)) || !grow(parms, static_cast<std::size_t>(want)) ||
            !grow(errs, static_cast<std::size_t>(want)))
            return false;
        // room rises only after all three arrays have grown, so after a partial failure it still
        // understates what each can hold.
        room = want;
        return true;
    }
    void Add(const double p[3], double t, double e)
    {
        std::memcpy(pts + 3 * static_cast<std::size_t>(count), p, 3 * sizeof(double));
        parms[count] = t;
        errs[count] = e;
        ++count;
    }
};

// Copies, so src stays with its owner; asking for at least one element makes a null result mean
// that memory ran out.
void Hand(double *src, int n, double **out)
{
    *out = static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(std::max(n, 1))));
    if (*out != nullptr)
        std::memcpy(*out, src, sizeof(double) * static_cast<std::size_t>(n));
}

} // namespace

int gdx__SampleFuncForFit(int /*flags*/, gdx_CurveEvalFunc fn, double t0, double t1, int degree, double tol,
                          double point_tol, int parameter_mode, int *count, double **points, double **parameters,
                          double *length, int *closed, int *planar, int *line, double **initial_errors)
{
    // The tolerance comparisons are negated so that a NaN is refused too.
    if (fn == nullptr || parameter_mode != 1 || !std::isfinite(t0) || !std::isfinite(t1) || !(t0 < t1) ||
        !(tol > 0.0) || !(point_tol >= 0.0))
        return GDX_BADDATA;
    // Fifteen probes.
    double S[15][3];
    for (int m = 0; m < 15; ++m) {
        double out[6] = {};
        // The last probe takes t1 itself, so rounding cannot move it off the range end.
        const double t = m == 14 ? t1 : t0 + m * (t1 - t0) * kFourteenth;
        if (int rc = fn(t, 0, out))
            return rc;
        std::memcpy(S[m], out, sizeof S[m]);
    }
    double L = 0.0;
    for (int m = 1; m < 15; ++m)
        L += mth_Distance(3, S[m - 1], S[m]);
    int cnt = 0, is_closed = 0, is_planar = 0, is_line = 0;
    double len = L;
    double pts[15][3], parms[15];
    auto end_points = [&](bool both) {
        std::memcpy(pts[0], S[0], sizeof pts[0]);
        cnt = 1;
        if (both) {
            std::memcpy(pts[1], S[14], sizeof pts[1]);
            cnt = 2;
        }
    };
    Samples out;
    bool adaptive = false, with_parms = false;
    if (L <= point_tol) {
        const bool point = L <= gdx__Tol(&gdx_TolRecord::ZERO_TOL);
        end_points(!point);
        len = point ? 0.0 : L;
    } else if (L <= 10.0 * tol) {
        // Few samples: those more than point_tol from the last one kept.
        std::memcpy(pts[0], S[0], sizeof pts[0]);
        parms[0] = 0.0;
        cnt = 1;
        for (int m = 1; m < 15; ++m) {
            const double d = mth_Distance(3, S[m], pts[cnt - 1]);
            // These parameters are fractions 0 to 1 of the range, whereas the adaptive walk stores
            // values of t.
            const double s = m == 14 ? 1.0 : m * kFourteenth;
            if (d > point_tol) {
                std::memcpy(pts[cnt], S[m], sizeof pts[cnt]);
                parms[cnt++] = s;
            } else if (m == 14) {
                // The curve's end must be kept even when it is near the last sample: it replaces
                // that sample, or becomes the second one when only the start is kept, so the start
                // never moves.
                const int at = cnt == 1 ? 1 : cnt - 1;
                std::memcpy(pts[at], S[m], sizeof pts[at]);
                parms[at] = 1.0;
                cnt = at + 1;
            }
        }
        len = cnt == 2 ? point_tol : L;
        with_parms = true;
    } else {
        double normal[3] = {}, offset = 0.0;
        const int plane = mth_FitPlane(0, &S[0][0], 15, point_tol, normal, &offset);
        // A negative fit result is taken as a line, for which the two ends suffice; zero means no
        // common plane.
        if (plane < 0) {
            end_points(true);
            is_line = 1;
        } else {
            is_planar = plane != 0;
            adaptive = true;
        }
    }
    if (adaptive) {
        // The sample count of a full circle of circumference L whose chords stay within k.
        const double k = (!is_planar && degree == 2) ? 6.0 * tol : 9.0 * tol;
        // With R = L / (2 pi) this is 1 - k / R; the limit of -1 keeps acos defined when k exceeds
        // 2R.
        const double c = std::max(1.0 - 2.0 * M_PI * k / L, -1.0);
        const double theta = std::acos(c);
        // The cap of 1300 is tested by a product, so a zero theta never divides. For L = 1000 tol
        // and k = 9 tol, theta is about 0.338 and n is 19, which the minimum below lifts to 80.
        int n = 1300.0 * theta < 2.0 * M_PI ? 1300 : static_cast<int>(std::floor(2.0 * M_PI / theta + 1.0));
        if (L > 1000.0 * tol)
            n = std::max(n, 200);
        else if (L > 100.0 * tol)
            n = std::max(n, 80);
        n = std::max(n, 2);
        if (!out.Reserve(3 * n))
            return bsp__NoMemory();
        const double h = L / (n - 1), dt = (t1 - t0) / (n - 1);
        const bool ends_meet = mth_Distance(3, S[0], S[14]) <= point_tol;
        double prev[6] = {}, cur[6] = {}, first_d[3] = {};
        if (int rc = fn(t0, 1, prev))
            return rc;
        std::memcpy(first_d, prev + 3, sizeof first_d);
        out.Add(prev, t0, 0.0);
        double chord_sum = 0.0, prev_chord = -1.0;
        bool run = false;
        double Ds[3] = {};
        for (int i = 1; i < n; ++i) {
            const double ti = i == n - 1 ? t1 : t0 + i * dt;
            if (int rc = fn(ti, 1, cur))
                return rc;
            const double *Pp = prev, *Dp = prev + 3, *P = cur, *D = cur + 3;
            double chord_v[3], mean_d[3];
            mth_Sub(3, P, Pp, chord_v);
            for (int c3 = 0; c3 < 3; ++c3)
                mean_d[c3] = 0.5 * (Dp[c3] + D[c3]);
            const double ci = mth_Distance(3, P, Pp);
            if (prev_chord < 0.0)
                prev_chord = ci;
            const double cos_a = mth_CosAngle(Dp, D, 3);
            const double cos_b = mth_CosAngle(chord_v, mean_d, 3);
            // Two zero chords in a row compare as equal.
            const double ratio = (ci == 0.0 || prev_chord > 10000.0 * ci) ? 1.0 : prev_chord / ci;
            // Measured against the direction at the run's start, so a slow bend cannot build up
            // over many steps that each look straight.
            const double cos_c = run ? mth_CosAngle(Ds, D, 3) : 1.0;
            chord_sum += ci;
            // X is the number of points to insert before P_i; -1 holds P_i back as part of a
            // straight run.
            int X = 0;
            if (cos_a < 0.6) {
                X = ci >= h ? 7 : 5;
            } else if (cos_a < 0.95) {
                X = ci >= h ? 6 : 4;
            } else if (cos_a >= kStraight && cos_b >= kStraight && cos_c >= kStraight) {
                if (!run) {
                    // Both the point that starts a run and the one that ends it carry this large
                    // error entry.
                    out.errs[out.count - 1] = 1000.0 * tol;
                    std::memcpy(Ds, Dp, sizeof Ds);
                }
                if (i < n - 1) {
                    X = -1;
                    run = true;
                } else {
                    X = 0;
                    run = false; // the point held back is not appended
                }
            } else if (cos_b < 0.9) {
                X = ci >= h ? 6 : 4;
            } else if (ratio > 7.0 || ratio < 0.14) {
                X = ci >= h ? 6 : 4;
            } else if (ci > 3.0 * h) {
                // A chord of 5h gets three inserted points, which cut the step into four equal
                // parts in t.
                X = ci < 4.0 * h ? 1 : (ci < 6.0 * h ? 3 : 4);
            }
            // Room for the run's end, the inserted points and P_i.
            if (out.count + std::max(X, 0) + 2 > out.room && !out.Reserve(out.count + std::max(X, 0) + 2 + 2 * (n - i)))
                return bsp__NoMemory();
            if (X >= 0) {
                // The run ends at the previous point, which was held back, so it is stored before
                // anything that follows it.
                if (run) {
                    out.Add(Pp, ti - dt, 1000.0 * tol);
                    run = false;
                }
                // Read after the run's end is stored, so the insertions divide only the last step;
                // X = 4 puts them at its fifths.
                const double from = out.parms[out.count - 1];
                for (int x = 1; x <= X; ++x) {
                    double q[6] = {};
                    const double tq = from + (ti - from) * x / (X + 1);
                    if (int rc = fn(tq, 0, q))
                        return rc;
                    out.Add(q, tq, 0.0);
                }
                out.Add(P, ti, 0.0);
            }
            std::memcpy(prev, cur, sizeof prev);
            prev_chord = ci;
        }
        len = std::max(chord_sum, L);
        // Meeting ends are not enough: the end tangents must agree too, so a curve with a corner
        // there stays open. By now prev holds the last sample.
        if (ends_meet && mth_CosAngle(first_d, prev + 3, 3) >= kStraight) {
            double *A = out.pts, *B = out.pts + 3 * static_cast<std::size_t>(out.count - 1);
            for (int c3 = 0; c3 < 3; ++c3)
                A[c3] = B[c3] = 0.5 * (A[c3] + B[c3]);
            is_closed = 1;
        }
    }
    // Hand the set back.
    double *P = nullptr, *T = nullptr, *E = nullptr;
    const int total = adaptive ? out.count : cnt;
    Hand(adaptive ? out.pts : &pts[0][0], 3 * total, &P);
    if (adaptive || with_parms)
        Hand(adaptive ? out.parms : parms, total, &T);
    if (adaptive)
        Hand(out.errs, total, &E);
    // Either all the needed arrays are handed over or none; free accepts the null ones.
    if (P == nullptr || ((adaptive || with_parms) && T == nullptr) || (adaptive && E == nullptr)) {
        std::free(P);
        std::free(T);
        std::free(E);
        return bsp__NoMemory();
    }
    *count = total;
    *points = P;
    *parameters = T;
    *initial_errors = E;
    *length = len;
    *closed = is_closed;
    *planar = is_planar;
    *line = is_line;
    return 0;
}
