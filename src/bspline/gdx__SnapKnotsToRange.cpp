// gdx__SnapKnotsToRange - snaps knots within a tolerance onto the range ends and onto
// the first knot of their cluster.
#include <cmath>

#include "bsp_private.h"

int gdx__SnapKnotsToRange(int, int n, double *knots, const double range[2], double tol, int *modified)
{
    if (modified != nullptr)
        *modified = 0;
    if (knots == nullptr || range == nullptr || n <= 0)
        return 0;
    const double s0 = range[0];
    const double s1 = range[1];
    int changed = 0;
    auto set = [&](double &k, double v) {
        if (k != v) {
            k = v;
            changed = 1;
        }
    };
    // From the front: knots near s0 become s0; the scan passes knots below it and stops
    // at the first knot above it.
    for (int i = 0; i < n; ++i) {
        if (std::fabs(s0 - knots[i]) <= tol && knots[i] < s1)
            set(knots[i], s0);
        else if (knots[i] > s0)
            break;
    }
    // From the back, the same for s1.
    for (int i = n - 1; i >= 0; --i) {
        if (std::fabs(s1 - knots[i]) <= tol && knots[i] > s0)
            set(knots[i], s1);
        else if (knots[i] < s1)
            break;
    }
    // Clusters of knots within tol of their first knot take its value (not at the ends).
    for (int c = 0; c < n;) {
        const double v = knots[c];
        int last = c;
        while (last + 1 < n && std::fabs(v - knots[last + 1]) <= tol)
            ++last;
        if (v != s0 && v != s1 && knots[last] != v)
            for (int i = c; i <= last; ++i)
                set(knots[i], v);
        c = last + 1;
    }
    if (modified != nullptr)
        *modified = changed;
    return 0;
}
