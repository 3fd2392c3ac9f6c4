// gcc__CCOUVDetermineStart - from which end a single chain across the parameter box is
// closed along it.
#include <cmath>
#include <cstdlib>

#include "mth.h"
#include "topology_private.h"

namespace {
bool near(double a, double b, double tol) { return std::fabs(a - b) < tol; }

// Whether one of the two values lies on lo and the other on hi.
bool across(double a, double b, double lo, double hi, double tol)
{
    return (near(a, lo, tol) && near(b, hi, tol)) || (near(a, hi, tol) && near(b, lo, tol));
}
} // namespace

int gcc__CCOUVDetermineStart(int, const double box[4], CCO *chain, CCO_LIST *others, double tol, int *reverse)
{
    *reverse = 0;
    if (chain->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_FATAL);
    const double u0 = box[0], u1 = box[1], v0 = box[2], v1 = box[3];
    const double *s = chain->start, *e = chain->end;
    const bool have_other = others != nullptr && others->count > 0;
    const int linear = gcc__IsCCOLinear(0, tol, chain);
    if (linear != 0 && linear != 1)
        return linear;
    if (linear == 1) {
        // A straight chain keeps the other chain on the side it closes.
        if (!have_other)
            return 0;
        const double *o = others->ccos[0].start;
        if (near(s[1], e[1], tol) && across(s[0], e[0], u0, u1, tol))
            *reverse = o[1] < s[1] ? near(s[0], u0, tol) : near(s[0], u1, tol);
        if (!*reverse && near(s[0], e[0], tol) && across(s[1], e[1], v0, v1, tol))
            *reverse = o[0] > s[0] ? near(s[1], v0, tol) : near(s[1], v1, tol);
        return 0;
    }

    // Which end comes first clockwise round the box.
    CCO_LIST alone{};
    auto finish = [&](int status) {
        gcc__CCOListFree(0, &alone);
        return status;
    };
    if (int status = gcc__CCOListAppendCCO(0, chain->owner, chain, &alone))
        return finish(status);
    double ends[2][3];
    if (int status = gcc__CCOCollectEnds(0, box, &alone, tol, ends))
        return finish(status);
    const bool first_is_start = std::hypot(ends[0][0] - s[0], ends[0][1] - s[1]) < tol;

    // The orientation of the chain closed by its chord.
    double *pts = nullptr;
    int n = 0;
    if (int status = gcc__CCOLinearApprox(0, chain, 0.01, &pts, &n))
        return finish(status);
    const int orientation = mth_PolygonArea(n, 3, pts) < 0.0 ? 1 : 2;
    if (!have_other) {
        std::free(pts);
        *reverse = first_is_start && orientation == 1;
        return finish(0);
    }
    double *other = nullptr;
    int m = 0;
    if (int status = gcc__CCOLinearApprox(0, &others->ccos[0], 0.1, &other, &m)) {
        std::free(pts);
        return finish(status);
    }
    int result = 0;
    const int status = mth_PolygonContainment(0, 3, n, pts, m, other, &result);
    std::free(pts);
    std::free(other);
    if (status)
        return finish(status);
    if (result == 1) // the other loop lies inside the closed chain
        *reverse = first_is_start && orientation == 1;
    else if (result == 2)
        *reverse = first_is_start && orientation == 2;
    return finish(0);
}
