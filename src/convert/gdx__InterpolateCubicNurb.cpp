// gdx__InterpolateCubicNurb - the cubic NURB curve through points with given end tangents.
#include <cstdlib>

#include "gcv_private.h"

// Interpolates the points with a clamped cubic that has one knot per interior point. Parameters
// come from the caller or from chord lengths; they set the knots and, with the end tangents, the
// two outer control points at each end. The remaining control points solve a tridiagonal system,
// one equation per interior point. The finished record is stored as an entity, and chord-length
// parameters are handed back when the caller supplies a place for them.
int gdx__InterpolateCubicNurb(int flags, int model, const double (*points)[3], int n, double **params,
                              int params_given, const double start_tangent[3], const double end_tangent[3],
                              double tol, db_ptr *curve)
{
    if (curve != nullptr)
        *curve = MDA_NULL_PTR;
    if (points == nullptr || n < 2 || curve == nullptr || start_tangent == nullptr || end_tangent == nullptr ||
        (params_given && (params == nullptr || *params == nullptr)))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gcv__Record<void> record;
    // The n points and two tangents need n + 2 control points, so a cubic has n + 6 knots: 4
    // points give 6 control points and 10 knots.
    if (const int status = gcv__NewNurbRecord(model, 3, n + 2, record))
        return status;
    auto *rec = static_cast<gdx_nurb_curve *>(record.get());
    rec->type = GDX_NURB_GENERAL;
    rec->rational = 0;
    rec->periodic = 0;
    // Closed compares the end points alone; the two end tangents play no part.
    rec->closed = static_cast<char>(mth_Distance(3, points[0], points[n - 1]) <= tol ? 1 : 0);
    double normal[3] = {0, 0, 0}, d = 0.0;
    const int fit = mth_FitPlane(0, &points[0][0], n, tol, normal, &d);
    rec->planar = static_cast<char>(fit == 1 || fit == 2 ? 1 : 0);
    const bool xy = fit == 2 || fit == -2;
    rec->xy_planar = static_cast<char>(xy ? 1 : 0);
    if (xy) {
        rec->plane_normal[0] = rec->plane_normal[1] = 0.0;
        rec->plane_normal[2] = 1.0;
    } else if (fit == 1) {
        std::copy(normal, normal + 3, rec->plane_normal);
    }
    // Parameters: given, or cumulative chord lengths.
    std::vector<double> u(static_cast<std::size_t>(n));
    if (params_given) {
        // Given parameters are used unscaled whatever the flags say. They must increase strictly,
        // since they become knots and their differences scale the tangents.
        std::copy(*params, *params + n, u.begin());
    } else {
        u[0] = 0.0;
        for (int k = 1; k < n; ++k) {
            const double chord = mth_Distance(3, points[k - 1], points[k]);
            // Neighbouring points within tolerance are refused, as they would make a knot span of
            // almost no length.
            if (chord <= tol)
                return mpm_IssueMessage(0, GDX_COINPNTS, MPM_ERROR);
            u[static_cast<std::size_t>(k)] = u[static_cast<std::size_t>(k - 1)] + chord;
        }
        // Unless flag bit 0x1 is set, the parameters are scaled to [0, 1]: chords 1 and 3 give 0,
        // 0.25, 1. The last is written as 1.0 rather than divided, so the end is exact.
        if (!(flags & 0x1)) {
            const double total = u[static_cast<std::size_t>(n - 1)];
            for (int k = 1; k < n - 1; ++k)
                u[static_cast<std::size_t>(k)] /= total;
            u[static_cast<std::size_t>(n - 1)] = 1.0;
        }
    }
    // Knots: the end parameters four times, the interior ones once.
    double *U = rec->knots;
    // For n = 4, U[0..3] hold u[0], U[4] and U[5] hold u[1] and u[2], and U[6..9] hold u[3].
    for (int i = 0; i < 4; ++i) {
        U[i] = u[0];
        U[n + 2 + i] = u[static_cast<std::size_t>(n - 1)];
    }
    for (int k = 1; k <= n - 2; ++k)
        U[k + 3] = u[static_cast<std::size_t>(k)];
    rec->bounds[0] = u[0];
    rec->bounds[1] = u[static_cast<std::size_t>(n - 1)];
    // Control points Q_0 ... Q_{n+1}; the ends fixed by the points and tangents.
    const int dims = xy ? 2 : 3;
    // Zero-filled so that z stays 0 when just x and y are solved.
    std::vector<double> Q(static_cast<std::size_t>(3 * (n + 2)), 0.0);
    auto q = [&](int i) { return &Q[static_cast<std::size_t>(3 * i)]; };
    // A clamped cubic's end derivative is 3 (Q_1 - Q_0) / (u[1] - u[0]), hence the third. The
    // tangents are derivatives in the final parameters, so their lengths affect the shape.
    const double h0 = (u[1] - u[0]) / 3.0;
    const double h1 = (u[static_cast<std::size_t>(n - 1)] - u[static_cast<std::size_t>(n - 2)]) / 3.0;
    for (int c = 0; c < dims; ++c) {
        q(0)[c] = points[0][c];
        q(1)[c] = points[0][c] + h0 * start_tangent[c];
        q(n)[c] = points[n - 1][c] - h1 * end_tangent[c];
        q(n + 1)[c] = points[n - 1][c];
    }
    // Interior: N_k Q_k + N_{k+1} Q_{k+1} + N_{k+2} Q_{k+2} = P_k for k = 1 ... n - 2, a
    // tridiagonal system in Q_2 ... Q_{n-1}, by forward elimination and back substitution.
    if (n >= 3) {
        // Two points have no interior equation; the four control points already set make a single
        // Bezier segment.
        const int m = n - 2;
        std::vector<double> a(static_cast<std::size_t>(m)), b(static_cast<std::size_t>(m)),
            c(static_cast<std::size_t>(m)), r(static_cast<std::size_t>(3 * m), 0.0);
        for (int k = 1; k <= n - 2; ++k) {
            double N[4];
            // At a simple knot the fourth cubic basis function of the span vanishes, so N[0..2]
            // are the whole row.
            gdx__BasisFunsAndDerivs(U, k + 3, 3, u[static_cast<std::size_t>(k)], 0, N);
            const std::size_t e = static_cast<std::size_t>(k - 1);
            a[e] = N[0];
            b[e] = N[1];
            c[e] = N[2];
            for (int d3 = 0; d3 < dims; ++d3) {
                double rhs = points[k][d3];
                // Q_1 and Q_n are already known and move to the right-hand side; with n = 3 both
                // corrections fall on the single row.
                if (k == 1)
                    rhs -= N[0] * q(1)[d3];
                if (k == n - 2)
                    rhs -= N[2] * q(n)[d3];
                r[3 * e + static_cast<std::size_t>(d3)] = rhs;
            }
        }
        // Elimination needs no pivoting because a B-spline interpolation matrix is totally
        // positive.
        for (std::size_t e = 1; e < static_cast<std::size_t>(m); ++e) {
            const double f = a[e] / b[e - 1];
            b[e] -= f * c[e - 1];
            for (int d3 = 0; d3 < dims; ++d3)
                r[3 * e + static_cast<std::size_t>(d3)] -= f * r[3 * (e - 1) + static_cast<std::size_t>(d3)];
        }
        // Row e solves for Q_{e+2}, so going backwards Q_{e+3} is already known.
        for (int e = m - 1; e >= 0; --e)
            for (int d3 = 0; d3 < dims; ++d3) {
                double x = r[3 * static_cast<std::size_t>(e) + static_cast<std::size_t>(d3)];
                if (e + 1 < m)
                    x -= c[static_cast<std::size_t>(e)] * q(e + 3)[d3];
                q(e + 2)[d3] = x / b[static_cast<std::size_t>(e)];
            }
    }
    for (int i = 0; i < n + 2; ++i) {
        double *P = rec->ctrl_pts + 4 * i;
        P[0] = q(i)[0];
        P[1] = q(i)[1];
        P[2] = q(i)[2];
        P[3] = 1.0;
    }
    // The caller owns this array and releases it with free. It is allocated before the entity is
    // stored, so running out of memory leaves no entity behind.
    if (params != nullptr && !params_given) {
        auto *out = static_cast<double *>(std::malloc(sizeof(double) * static_cast<std::size_t>(n)));
        if (out == nullptr)
            return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        std::copy(u.begin(), u.end(), out);
        *params = out;
    }
    db_ptr handle = MDA_NULL_PTR;
    if (const int status =
            mda_AddEntity((flags & GDX_CONV_KEEP_LOCK) ? MDA_ADD_KEEP_LOCKED : 0, record.get(), &handle)) {
        // After a failed store the caller gets no array to free; parameters the caller supplied
        // are left alone.
        if (params != nullptr && !params_given) {
            std::free(*params);
            *params = nullptr;
        }
        return status;
    }
    // The stored entity now owns the record, so the holder must let go before it goes out of
    // scope.
    record.release();
    *curve = handle;
    return 0;
}
