// gdx__ProjectPointNurbSurf - inversion of a point on a NURB surface record from a start or
// from the nearest point of a uniform evaluation grid, with pole, seam and bound fixes.
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "bsp.h"
#include "gdx_approx.h"
#include "gdx_private.h"
#include "gpj.h"

namespace {

// Refines a start into the surface parameters of P with gdx__InvertPointNurbSurf. A start below a
// lower bound asks for a search instead: the grid point nearest to P becomes the start and is then
// adjusted at collapsed sides and seams, where several grid points share one position. grid_mode
// decides whether the net is the caller's, is made here and handed to the caller, or is made and
// freed here. After the inversion, parameters very close to a bound are moved onto it if the
// distance to P hardly grows.
double Dist(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

int GridCount(int n) { return n == 2 ? 5 : n < 10 ? 13 : 25; }

// The evaluation grid: net[row j (v)][column i (u)].
struct Grid {
    gdx_PointNet net;
    int ku, kv;
    // Takes the column first, the reverse of the net's own index order.
    const double *At(int col, int row) const { return net[row][col]; }
};

} // namespace

int gdx__ProjectPointNurbSurf(int /*flags*/, const gdx_nurb_surf *surface, const double P[3], double u, double v,
                              int grid_mode, int *ku, int *kv, gdx_PointNet *grid, const gdx_SurfRange *range,
                              int limit, double point_tol, double cos_tol, double *out_u, double *out_v,
                              double out_point[3], int *status)
{
    if (surface == nullptr || P == nullptr || out_u == nullptr || out_v == nullptr || out_point == nullptr ||
        status == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // h is the parameter distance within which a result may go onto a bound; o is the extra
    // distance to P allowed for that.
    const double h = 100.0 * gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    const double o = 0.001 * gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double *ub = surface->u_bounds, *vb = surface->v_bounds;
    double *U = nullptr, *V = nullptr;
    gdx_PointNet net = nullptr;
    bool own_net = false;
    // Holds the addresses of the variables, so whatever they point to at the time of a return is
    // released, including allocations made after this line.
    struct Cleanup {
        double **U, **V;
        gdx_PointNet *net;
        bool *own;
        ~Cleanup()
        {
            std::free(*U);
            std::free(*V);
            if (*own)
                gdx__FreePointNet(*net);
        }
    } cleanup{&U, &V, &net, &own_net};

    double su = u, sv = v;
    // Written as a negation so that a NaN start also goes to the search.
    if (!(u >= ub[0] && v >= vb[0])) {
        if (range == nullptr || ku == nullptr || kv == nullptr || grid == nullptr)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        const double r0 = (*range)[0], r1 = (*range)[1], r2 = (*range)[2], r3 = (*range)[3];
        if (grid_mode != 1 && (*ku < 1 || *kv < 1)) {
            const int nu = surface->num_of_u_ctrl_pts, nv = surface->num_of_v_ctrl_pts;
            int cu = GridCount(nu), cv = GridCount(nv);
            // A direction with more than ten times the control points of the other gets half as
            // many grid points again: 40 against 3 gives 25 * 3 / 2 = 37 columns and 13 rows.
            if (nv * 10 < nu)
                cu = cu * 3 / 2;
            if (nu * 10 < nv)
                cv = cv * 3 / 2;
            *ku = cu;
            *kv = cv;
        }
        const int cu = *ku, cv = *kv;
        // The spacing divides by the count less one, and the seam and pole tests read the second
        // and the second-last line.
        if (cu < 2 || cv < 2)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        U = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(cu)));
        V = static_cast<double *>(std::malloc(sizeof(double) * static_cast<size_t>(cv)));
        if (U == nullptr || V == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        // The last value is r1 itself, not a rounded sum, because the tests against the surface
        // bounds below use exact equality.
        for (int i = 0; i < cu; ++i)
            U[i] = i == cu - 1 ? r1 : r0 + (r1 - r0) * i / (cu - 1);
        for (int j = 0; j < cv; ++j)
            V[j] = j == cv - 1 ? r3 : r2 + (r3 - r2) * j / (cv - 1);
        if (grid_mode == 1) {
            net = *grid;
            if (net == nullptr)
                return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        } else {
            if (int rc = gdx__AllocPointNet(cv, cu, 3, &net))
                return rc;
            // Handed over before the evaluation, so the caller holds the net even when that fails.
            if (grid_mode == 0)
                *grid = net; // the caller's from now on
            else
                own_net = true;
            if (int rc = gdx__EvalNurbSurfGrid(GDX_GRID_V_MAJOR, surface, U, cu, V, cv, net[0][0]))
                return rc;
        }
        const Grid G{net, cu, cv};

        // The nearest grid point, the earliest one winning near-ties.
        int col = 0, row = 0;
        double best = DBL_MAX;
        for (int j = 0; j < cv; ++j)
            for (int i = 0; i < cu; ++i) {
                const double d = Dist(G.At(i, j), P);
                if (best - d > zero_tol)
                    best = d, col = i, row = j;
            }
        su = U[col];
        sv = V[row];

        // Poles and seams. The collapsed sides come from the control net, asked for
        // once when a start lies on a bound.
        int pole_flags[4] = {0, 0, 0, 0};
        bool poles_known = false;
        auto pole = [&](int side) {
            if (!poles_known) {
                gdx__NurbSurfPoleFlags(0, surface, pole_flags);
                poles_known = true;
            }
            return pole_flags[side] == 1;
        };
        const bool uc = surface->u_closed != 0, vc = surface->v_closed != 0;
        // On a surface closed in v the first and last rows coincide, and the loop settles on row
        // 0. The rows next to the seam then tell from which side P is approached.
        auto nearest_row = [&](int c) {
            int r = 0;
            double b = DBL_MAX;
            for (int j = 0; j < cv; ++j) {
                const double d = Dist(G.At(c, j), P);
                if (b - d > zero_tol)
                    b = d, r = j;
            }
            if (r == 0 && vc && Dist(G.At(c, 1), P) - Dist(G.At(c, cv - 2), P) > zero_tol)
                r = cv - 1;
            return r;
        };
        auto nearest_col = [&](int r) {
            int c = 0;
            double b = DBL_MAX;
            for (int i = 0; i < cu; ++i) {
                const double d = Dist(G.At(i, r), P);
                if (b - d > zero_tol)
                    b = d, c = i;
            }
            if (c == 0 && uc && Dist(G.At(1, r), P) - Dist(G.At(cu - 2, r), P) > zero_tol)
                c = cu - 1;
            return c;
        };
        // Grid points along a collapsed side share one position, so the row found there says
        // nothing about v. The neighbouring column, where the rows are apart, decides it.
        if (su == ub[1] && pole(GDX_POLE_U_MAX)) {
            row = nearest_row(cu - 2);
            sv = V[row];
        }
        if (sv == vb[1] && pole(GDX_POLE_V_MAX)) {
            col = nearest_col(cv - 2);
            su = U[col];
        }
        if (su == ub[0]) {
            // The seam test needs the grid to reach the upper bound; otherwise its last column
            // does not repeat the first.
            if (r1 == ub[1] && uc) {
                if (Dist(G.At(1, row), P) - Dist(G.At(cu - 2, row), P) > zero_tol)
                    col = cu - 1, su = ub[1];
            } else if (pole(GDX_POLE_U_MIN)) {
                row = nearest_row(1);
                sv = V[row];
            }
        }
        if (sv == vb[0]) {
            if (r3 == vb[1] && vc) {
                if (Dist(G.At(col, 1), P) - Dist(G.At(col, cv - 2), P) > zero_tol)
                    row = cv - 1, sv = vb[1];
            } else if (pole(GDX_POLE_V_MIN)) {
                col = nearest_col(1);
                su = U[col];
            }
        }
        if (su > r1)
            su = r1;
        if (sv > r3)
            sv = r3;
    }

    double ru = su, rv = sv, S[3];
    if (int rc = gdx__EvalNurbSurf(0, surface, 0, 0, su, sv, reinterpret_cast<gdx_SurfDerivs>(S)))
        return rc;
    // The start and its point are stored first, so the outputs hold a matching pair even if the
    // inversion leaves them alone.
    out_point[0] = S[0], out_point[1] = S[1], out_point[2] = S[2];
    *out_u = su;
    *out_v = sv;
    *status = gdx__InvertPointNurbSurf(0, surface, P, su, sv, limit, point_tol, cos_tol, out_u, out_v, out_point);
    ru = *out_u;
    rv = *out_v;

    // A result just inside a bound goes onto it when the bound point is about as near.
    double dist = Dist(out_point, P);
    // Tries the bound with the other parameter as it stands, so the v attempt builds on a u
    // already moved. A failed evaluation keeps the present result.
    auto snap = [&](bool in_u, double bound) {
        const double uu = in_u ? bound : ru, vv = in_u ? rv : bound;
        double B[3];
        if (gdx__EvalNurbSurf(0, surface, 0, 0, uu, vv, reinterpret_cast<gdx_SurfDerivs>(B)) != 0)
            return;
        const double d = Dist(B, P);
        // dist is replaced on success, so the second direction is compared with the point then
        // held.
        if (d <= dist + o) {
            (in_u ? ru : rv) = bound;
            out_point[0] = B[0], out_point[1] = B[1], out_point[2] = B[2];
            dist = d;
        }
    };
    // Strict comparisons skip a parameter that is already on its bound.
    if (ru > ub[0] && ru - ub[0] < h)
        snap(true, ub[0]);
    else if (ru < ub[1] && ub[1] - ru < h)
        snap(true, ub[1]);
    if (rv > vb[0] && rv - vb[0] < h)
        snap(false, vb[0]);
    else if (rv < vb[1] && vb[1] - rv < h)
        snap(false, vb[1]);
    *out_u = ru;
    *out_v = rv;
    // Zero even when the inversion did not converge; its own outcome is in *status.
    return 0;
}
