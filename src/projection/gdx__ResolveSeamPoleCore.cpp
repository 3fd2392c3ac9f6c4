// gdx__ResolveSeamPoleCore - the pole and seam rules shared by the resolvers of stored surfaces and NURB records.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "gpj_private.h"

// Decides which of several equivalent parameters a point on a pole or seam gets, from the
// direction of the curve there. Range ends are detected first, then the four pole sides are tried,
// and only a point on no pole goes on to the seam rule. pole_parm and parm_dir keep the surface's
// storage out of these rules, and a non-zero status from either ends the call. Flag 0x10 means
// that the curve arrives at the point instead of leaving it, which reverses the direction used.
int gdx__ResolveSeamPoleCore(int flags, const gdx_SurfRange range, int u_closed, int v_closed,
                             const gdx_PoleRecord *poles, double *u, double *v, const double tangent[3],
                             double ref_u, double ref_v, const gdx__PoleParmFn &pole_parm,
                             const gdx__ParmDirFn &parm_dir)
{
    const double parm_tol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    // An unbounded direction has neither a pole side nor a seam.
    const bool u_finite = std::fabs(range[0]) < FLT_MAX && std::fabs(range[1]) < FLT_MAX;
    const bool v_finite = std::fabs(range[2]) < FLT_MAX && std::fabs(range[3]) < FLT_MAX;
    // The negative tolerance makes the end tests below false in an unbounded direction.
    const double tol_u = u_finite ? (range[1] - range[0]) * parm_tol : -1.0;
    const double tol_v = v_finite ? (range[3] - range[2]) * parm_tol : -1.0;
    const bool at_u0 = std::fabs(*u - range[0]) <= tol_u, at_u1 = std::fabs(*u - range[1]) <= tol_u;
    const bool at_v0 = std::fabs(*v - range[2]) <= tol_v, at_v1 = std::fabs(*v - range[3]) <= tol_v;
    const int *side = poles->side;

    // Poles: the first matching side decides the parameter along it.
    struct Rule {
        bool hit;
        int index;  // gdx_PoleRecord index
        bool u_side; // a u side: the parameter along it is v
        bool max_side;
    } rules[4] = {{at_u0 && side[GDX_POLE_U_MIN] == 1, GDX_POLE_U_MIN, true, false},
                  {at_u1 && side[GDX_POLE_U_MAX] == 1, GDX_POLE_U_MAX, true, true},
                  {at_v0 && side[GDX_POLE_V_MIN] == 1, GDX_POLE_V_MIN, false, false},
                  {at_v1 && side[GDX_POLE_V_MAX] == 1, GDX_POLE_V_MAX, false, true}};
    for (const Rule &r : rules) {
        if (!r.hit)
            continue;
        const double len = std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
        // A vanishing tangent has no direction to offer, so the reference parameter is taken.
        if (len <= gdx__Tol(&gdx_TolRecord::ZERO_TOL)) {
            if (r.u_side)
                *v = ref_v;
            else
                *u = ref_u;
            return 0;
        }
        // The signs make dir point toward increasing values across the side: leaving a minimum
        // side keeps the tangent, leaving a maximum side reverses it, and arriving swaps the two.
        double sign = r.max_side ? -1.0 : 1.0;
        if (flags & 0x10)
            sign = -sign;
        const double dir[3] = {sign * tangent[0], sign * tangent[1], sign * tangent[2]};
        double parameter = r.u_side ? *v : *u;
        if (int status = pole_parm(r.index, dir, &parameter))
            return status;
        if (r.u_side)
            *v = parameter;
        else
            *u = parameter;
        return 0;
    }

    // Seams: the end of a closed range that the curve's direction points into.
    if (!(u_closed && (at_u0 || at_u1)) && !(v_closed && (at_v0 || at_v1)))
        return 0;
    double du = 0.0, dv = 0.0;
    if (int status = parm_dir(*u, *v, tangent, &du, &dv))
        return status;
    auto resolve = [&](double *x, double d_raw, double ref, double lo, double hi, bool at_lo, bool at_hi) {
        const double d = (flags & 0x10) ? -d_raw : d_raw;
        // With a range of 0 to 1, a curve leaving 0 with d = -0.5 moves to 1. When d is within
        // tolerance the end nearer ref wins, and a tie keeps the present end.
        if (at_lo) {
            if (d < -parm_tol || (std::fabs(d_raw) <= parm_tol && std::fabs(ref - hi) < std::fabs(ref - lo)))
                *x = hi;
        } else if (at_hi) {
            if (d > parm_tol || (std::fabs(d_raw) <= parm_tol && std::fabs(ref - lo) < std::fabs(ref - hi)))
                *x = lo;
        }
    };
    if (u_closed)
        resolve(u, du, ref_u, range[0], range[1], at_u0, at_u1);
    if (v_closed)
        resolve(v, dv, ref_v, range[2], range[3], at_v0, at_v1);
    return 0;
}
