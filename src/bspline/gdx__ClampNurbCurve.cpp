// gdx__ClampNurbCurve - clamps the unclamped ends of a NURB curve in place, keeping its
// shape on the domain and its numbers of knots and points.
#include "bsp_private.h"

int gdx__ClampNurbCurve(int, gdx_nurb_curve *rec)
{
    if (int rc = bsp__CheckCurve(rec))
        return rc;
    const int p = rec->degree;
    const int K = rec->num_of_knots;
    const int N = rec->num_of_ctrl_pts;
    double *U = rec->knots;
    double *P = rec->ctrl_pts;
    const double a = U[p];
    const double b = U[N];
    rec->periodic = 0;
    if (p == 0)
        return 0;
    if (p == 1) {
        U[0] = a;
        U[K - 1] = b;
        return 0;
    }
    // The 2p - 2 points of a (p - 1)-fold insertion at an end.
    double buffer[4 * (2 * GDX_MAX_DEG - 2)];
    if (U[0] != a) {
        if (int rc = gdx__KnotInsertPoints(0, rec, a, p, p - 1, buffer))
            return rc;
        for (int i = 0; i < p; ++i)
            U[i] = a;
        std::memcpy(P, buffer + 4 * (p - 2), sizeof(double) * 4 * static_cast<std::size_t>(p - 1));
    }
    if (U[K - 1] != b) {
        if (int rc = gdx__KnotInsertPoints(0, rec, b, K - 1 - p, p - 1, buffer))
            return rc;
        for (int i = K - p; i < K; ++i)
            U[i] = b;
        std::memcpy(P + 4 * (N - p + 1), buffer, sizeof(double) * 4 * static_cast<std::size_t>(p - 1));
    }
    return 0;
}
