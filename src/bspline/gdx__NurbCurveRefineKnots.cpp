// gdx__NurbCurveRefineKnots - inserts a sorted list of knots into a NURB curve in one
// pass, in place.
#include <cmath>

#include "bsp_private.h"
#include "gdx_private.h"

int gdx__NurbCurveRefineKnots(int, gdx_nurb_curve *rec, const double *X, double tol, int r)
{
    if (rec == nullptr || r < -1 || (r >= 0 && X == nullptr))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckKnotVector(rec->degree, rec->order, rec->num_of_knots, rec->num_of_ctrl_pts, rec->knots,
                                      rec->ctrl_pts))
        return rc;
    if (r < 0)
        return 0;
    const int p = rec->degree;
    const int n = rec->num_of_ctrl_pts - 1;
    const int m = rec->num_of_knots - 1;
    const double *U = rec->knots;
    const double *P = rec->ctrl_pts;

    // The values must rise, lie in the domain, and leave no value with more than p + 1
    // occurrences: otherwise the knot vector would decrease or lose a basis function.
    // Both lists rise, so one walk over the knots counts the occurrences.
    int u = 0;
    for (int j = 0; j <= r; ++j) {
        if (!std::isfinite(X[j]) || X[j] < U[p] || X[j] > U[n + 1] || (j > 0 && X[j] < X[j - 1]))
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
        if (j > 0 && X[j] == X[j - 1])
            continue;
        int count = 0;
        for (int i = j; i <= r && X[i] == X[j]; ++i)
            ++count;
        while (u <= m && U[u] < X[j])
            ++u;
        for (int i = u; i <= m && U[i] == X[j]; ++i)
            ++count;
        if (count > p + 1)
            return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    }

    const std::size_t new_pts = static_cast<std::size_t>(n + r + 2);
    const std::size_t new_knots = static_cast<std::size_t>(m + r + 2);
    if (new_pts * 4 * sizeof(double) > 0x7fffffff)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    bsp__HeapDoubles Qb(static_cast<double *>(gdx__HeapAlloc(sizeof(double) * 4 * new_pts)));
    if (!Qb)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    bsp__HeapDoubles Vb(static_cast<double *>(gdx__HeapAlloc(sizeof(double) * new_knots)));
    if (!Vb)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    double *V = Vb.get();
    auto Q = [&](int j) { return Qb.get() + 4 * static_cast<std::size_t>(j); };
    auto Pt = [&](int j) { return P + 4 * static_cast<std::size_t>(j); };

    // a: the last index in p ... n with U[a] <= X[0]; b: one past the last index in
    // p ... n with U[b] <= X[r].
    int a = p;
    while (a < n && U[a + 1] <= X[0])
        ++a;
    int b = n;
    while (b > p && X[r] < U[b])
        --b;
    ++b;
    for (int j = 0; j <= a - p; ++j)
        std::memcpy(Q(j), Pt(j), sizeof(double) * 4);
    for (int j = b - 1; j <= n; ++j)
        std::memcpy(Q(j + r + 1), Pt(j), sizeof(double) * 4);
    for (int j = 0; j <= a; ++j)
        V[j] = U[j];
    for (int j = b + p; j <= m; ++j)
        V[j + r + 1] = U[j];

    int i = b + p - 1;
    int k = b + p + r;
    for (int j = r; j >= 0; --j) {
        while (X[j] <= U[i] && i > a) {
            std::memcpy(Q(k - p - 1), Pt(i - p - 1), sizeof(double) * 4);
            V[k] = U[i];
            --k;
            --i;
        }
        std::memcpy(Q(k - p - 1), Q(k - p), sizeof(double) * 4);
        for (int l = 1; l <= p; ++l) {
            const int ind = k - p + l;
            double alpha = V[k + l] - X[j];
            if (std::fabs(alpha) <= tol) {
                std::memcpy(Q(ind - 1), Q(ind), sizeof(double) * 4);
            } else {
                alpha = alpha / (V[k + l] - U[i - p + l]);
                for (int c = 0; c < 4; ++c)
                    Q(ind - 1)[c] = alpha * Q(ind - 1)[c] + (1.0 - alpha) * Q(ind)[c];
            }
        }
        V[k] = X[j];
        --k;
    }

    // Both blocks get their new sizes before the record changes, so a failure leaves the
    // curve as it was.
    double *knots = nullptr;
    if (int rc = mda_ReallocMem(0, rec, rec->knots, static_cast<int32_t>(sizeof(double) * new_knots), &knots))
        return rc;
    rec->knots = knots;
    double *pts = nullptr;
    if (int rc = mda_ReallocMem(0, rec, rec->ctrl_pts, static_cast<int32_t>(sizeof(double) * 4 * new_pts), &pts))
        return rc;
    rec->ctrl_pts = pts;
    std::memcpy(rec->knots, V, sizeof(double) * new_knots);
    std::memcpy(rec->ctrl_pts, Qb.get(), sizeof(double) * 4 * new_pts);
    rec->num_of_knots = static_cast<int32_t>(new_knots);
    rec->num_of_ctrl_pts = static_cast<int32_t>(new_pts);
    return 0;
}
