// gdx__DistinctKnots - the distinct values of a knot vector with their multiplicities.
#include "bsp_private.h"
#include "gdx_private.h"

int gdx__DistinctKnots(int, int n, const double *knots, int *count, double **values, int **multiplicities)
{
    if (count == nullptr || values == nullptr || multiplicities == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *count = 0;
    *values = nullptr;
    *multiplicities = nullptr;
    if (n <= 0)
        return 0;
    if (knots == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    // Handed over to the caller on success.
    gdx__Scratch<double> v;
    gdx__Scratch<int> m;
    if (int status = v.Alloc(static_cast<std::size_t>(n), MPM_ERROR))
        return status;
    if (int status = m.Alloc(static_cast<std::size_t>(n), MPM_ERROR))
        return status;
    const double tol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    int groups = 0;
    for (int i = 0; i < n; ++groups) {
        // Each knot is measured against the group's first knot.
        const double first = knots[i];
        v[groups] = first;
        m[groups] = 1;
        for (++i; i < n && knots[i] - first <= tol; ++i)
            ++m[groups];
    }
    *count = groups;
    *values = v.Release();
    *multiplicities = m.Release();
    return 0;
}
