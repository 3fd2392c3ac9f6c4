// gdx__MakeConic - a new conic record (parabola, ellipse or hyperbola) from the results
// of the conic analysis: its form coefficients, turn, parameter range and placement.
#include <cmath>

#include "gcv_native_private.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// The angle parameter of the conic form x = a / cos t, y = b tan t for the hyperbolic
// parameter s (x = a cosh s, y = b sinh s).
double hyperbola_angle(double s)
{
    const double angle_tol = gdx__Tol(&gdx_TolRecord::ANGLE_TOL);
    double th = std::tanh(s);
    if (std::fabs(th) < angle_tol)
        th = 0.0;
    double c = 1.0 / std::cosh(s);
    if (c > 1.0 - angle_tol)
        c = 1.0;
    else if (c < angle_tol)
        c = 0.0;
    const double y = std::copysign(std::sqrt(std::max(0.0, 1.0 - c * c)), th);
    const double t = std::atan2(th == 0.0 ? 0.0 : y, c);
    return std::fabs(t) <= angle_tol ? 0.0 : t;
}
} // namespace

int gdx__MakeConic(gdx_ConicKind kind, const double centre[3], int model, const double axis1[3],
                   const double axis2[3], double a, double b, double start, double end, gdx_conic **record)
{
    if (centre == nullptr || axis1 == nullptr || axis2 == nullptr || record == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (kind != GDX_CONICKIND_PARABOLA && kind != GDX_CONICKIND_ELLIPSE && kind != GDX_CONICKIND_HYPERBOLA)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double n[3];
    mth_Cross(axis1, axis2, n);
    if (const int status = mth_Normalize(3, n, n))
        return mpm_IssueMessage(0, status, MPM_ERROR);

    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_CONIC), &raw))
        return status;
    gcv__Record<void> result(raw);
    auto *rec = static_cast<gdx_conic *>(raw);
    rec->crvtyp = static_cast<char>(kind);
    rec->matrix = nullptr;
    for (double &c : rec->coeffs)
        c = 0.0;
    switch (kind) {
    case GDX_CONICKIND_PARABOLA:
        // x = -a t^2, y = -2 a t turned half a turn: x = a t^2, y = 2 a t.
        rec->coeffs[2] = -2.0 * a;
        rec->coeffs[3] = -4.0 * a;
        rec->angle = -2.0 * a < 0.0 ? kPi : 0.0;
        rec->t0 = start;
        rec->t1 = end;
        break;
    case GDX_CONICKIND_ELLIPSE:
        // x = b cos t, y = a sin t turned a quarter turn, t = s - pi / 2: x = a cos s,
        // y = b sin s.
        rec->coeffs[0] = b;
        rec->coeffs[1] = a;
        rec->angle = kPi / 2;
        rec->t0 = start - kPi / 2;
        rec->t1 = end - kPi / 2;
        if (rec->t1 > kTwoPi) {
            rec->t0 -= kTwoPi;
            rec->t1 -= kTwoPi;
        }
        break;
    default:
        rec->coeffs[0] = a;
        rec->coeffs[1] = b;
        rec->angle = 0.0;
        rec->t0 = hyperbola_angle(start);
        rec->t1 = hyperbola_angle(end);
        break;
    }

    // The placement: the axes and their normal as the rotation's columns, the centre as
    // the translation; none for the identity.
    const bool identity = axis1[0] == 1.0 && axis2[1] == 1.0 && n[2] == 1.0 && centre[0] == 0.0 &&
                          centre[1] == 0.0 && centre[2] == 0.0;
    if (!identity) {
        mth_Matrix34 m;
        for (int r = 0; r < 3; ++r) {
            m.m[4 * r] = axis1[r];
            m.m[4 * r + 1] = axis2[r];
            m.m[4 * r + 2] = n[r];
            m.m[4 * r + 3] = centre[r];
        }
        if (const int status = mda_AllocMem(0, rec, static_cast<int32_t>(sizeof m), &rec->matrix))
            return status;
        *rec->matrix = m;
    }
    *record = static_cast<gdx_conic *>(result.release());
    return 0;
}
