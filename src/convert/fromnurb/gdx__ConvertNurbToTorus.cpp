// gdx__ConvertNurbToTorus - the torus of a rational quadratic NURB surface closed both
// ways, from the half-chords of its two circles through the first corner.
#include <cmath>

#include "gcv_private.h"

namespace {

// Compares the chords from the first corner to the mid-parameter point in each direction to tell
// the tube circle from the circle around the axis.
int ToTorus(int flags, int model, const gdx_nurb_surf *rec, void *out)
{
    if (!rec->rational || (rec->u_degree != 2 && rec->v_degree != 2))
        return gcv__NurbNotForm(flags, GDX_NURBNOTTORUS);
    const double u0 = rec->u_bounds[0], u1 = rec->u_bounds[1], v0 = rec->v_bounds[0], v1 = rec->v_bounds[1];
    const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    double P[3], Pu[3], Pv[3];
    if (const int status = gcv__NurbSurfAt(rec, u0, v0, P))
        return status;
    if (const int status = gcv__NurbSurfAt(rec, u0, vm, Pv))
        return status;
    if (const int status = gcv__NurbSurfAt(rec, um, v0, Pu))
        return status;
    const double a = 0.5 * mth_Distance(3, P, Pu), b = 0.5 * mth_Distance(3, P, Pv);
    // The larger half-chord runs around the axis.
    const bool v_around = b > a;
    const double larger = v_around ? b : a, smaller = v_around ? a : b;
    const double *Q = v_around ? Pv : Pu;
    // The larger half-chord is the sum of both radii when P lies on the outermost circle. With P
    // (7,0,0), Pu (-7,0,0) and Pv (3,0,0), the half-chords are 7 and 2, so the major radius is 5
    // and the minor 2.
    const double R = larger - smaller;
    // Equal radii, where the tube just touches the axis, go to the surface of revolution, as does
    // a surface open in either direction. Half-chords 4 and 2 are such a case.
    if ((flags & GDX_CONV_ANALYTIC_AS_REV) || std::fabs(smaller - R) <= gdx__Tol(&gdx_TolRecord::ZERO_TOL) ||
        !(rec->u_closed && rec->v_closed))
        return gcv__NurbRecToRevSurf(flags, model, rec, out);
    double C[3], T[3], CT[3], CP[3], axis[3], ref[3];
    for (int c = 0; c < 3; ++c)
        C[c] = 0.5 * (P[c] + Q[c]);
    // A quarter of the way round is used because the halfway point is in line with P and C, which
    // would make the cross product zero.
    const double tu = v_around ? u0 : u0 + 0.25 * (u1 - u0), tv = v_around ? v0 + 0.25 * (v1 - v0) : v0;
    if (const int status = gcv__NurbSurfAt(rec, tu, tv, T))
        return status;
    mth_Sub(3, T, C, CT);
    mth_Sub(3, P, C, CP);
    // The operand order fixes the sign: T (0,7,0) and P (7,0,0) about the origin give axis
    // (0,0,-1), opposite to the sense in which the parameter turns.
    mth_Cross(CT, CP, axis);
    if (mth_Normalize(3, axis, axis) != 0 || mth_Normalize(3, CP, ref) != 0)
        return gcv__NurbNotForm(flags, GDX_NURBNOTTORUS);
    gcv__Record<void> record;
    if (const int status = gcv__NewAnalyticRecord(model, GDX_TORUS, C, axis, ref, record))
        return status;
    auto *torus = static_cast<gdx_torus *>(record.get());
    torus->maj_radius = R;
    torus->min_radius = smaller;
    return gcv__HandBackNative(flags, rec, model, record, nullptr, 0, GDX_NURBNOTTORUS, out);
}

} // namespace

int gdx__ConvertNurbToTorus(int flags, int model, db_ptr surface, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    return gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) { return ToTorus(flags, model, rec, out); });
}
