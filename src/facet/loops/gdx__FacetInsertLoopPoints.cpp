// gdx__FacetInsertLoopPoints - points inserted into the joined loop arrays of the facetting, which grow to hold them.
#include <cstdlib>
#include <cstring>

#include "gdx_facet_private.h"
#include "mpm.h"

// Opens a gap of n points before point at and fills it. Only *total is updated: the caller must
// add n to the count of the loop concerned.
int gdx__FacetInsertLoopPoints(int at, int n, const double *xyz, const double *uv, int *total, double **xyz_all,
                               double **uv_all)
{
    if (n <= 0)
        return 0;
    // at equal to *total is allowed and appends.
    if (at < 0 || at > *total)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const size_t grown = static_cast<size_t>(*total) + static_cast<size_t>(n);
    auto *x = static_cast<double *>(std::realloc(*xyz_all, grown * 3 * sizeof(double)));
    if (!x)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    *xyz_all = x;
    // *xyz_all is already stored, so if this fails both pointers are still valid and *total still
    // fits them.
    auto *p = static_cast<double *>(std::realloc(*uv_all, grown * 2 * sizeof(double)));
    if (!p)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    *uv_all = p;
    const size_t behind = static_cast<size_t>(*total - at);
    std::memmove(x + 3 * (at + n), x + 3 * at, behind * 3 * sizeof(double));
    std::memmove(p + 2 * (at + n), p + 2 * at, behind * 2 * sizeof(double));
    // The source must not lie inside the joined arrays, which realloc may have moved.
    std::memcpy(x + 3 * at, xyz, static_cast<size_t>(n) * 3 * sizeof(double));
    std::memcpy(p + 2 * at, uv, static_cast<size_t>(n) * 2 * sizeof(double));
    *total += n;
    return 0;
}
