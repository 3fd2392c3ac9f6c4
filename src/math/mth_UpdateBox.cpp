// mth_UpdateBox - bounding box of points, compared in pairs.
#include "mth.h"

// Takes points two at a time, so each coordinate pair costs three comparisons instead of four: the
// smaller value is tested only against min, the larger only against max. With extend set, min and
// max must already hold a box. Without points or dimensions both stay untouched.
void mth_UpdateBox(int extend, int dim, int n, const double *pts, double *min, double *max)
{
    if (n <= 0 || dim <= 0)
        return;
    auto point = [&](int k) { return pts + static_cast<std::ptrdiff_t>(k) * dim; };
    int k = 0;
    if (!extend) {
        if (n == 1) {
            for (int c = 0; c < dim; ++c)
                min[c] = max[c] = pts[c];
            return;
        }
        const double *a = point(0), *b = point(1);
        for (int c = 0; c < dim; ++c) {
            if (a[c] < b[c]) {
                min[c] = a[c];
                max[c] = b[c];
            } else {
                min[c] = b[c];
                max[c] = a[c];
            }
        }
        // The first pair has set the box, so the loop goes on with point 2.
        k = 2;
    }
    for (; k + 1 < n; k += 2) {
        const double *a = point(k), *b = point(k + 1);
        for (int c = 0; c < dim; ++c) {
            const double lo = a[c] < b[c] ? a[c] : b[c];
            const double hi = a[c] < b[c] ? b[c] : a[c];
            if (hi > max[c])
                max[c] = hi;
            if (lo < min[c])
                min[c] = lo;
        }
    }
    // An odd count leaves one point.
    if (k < n) {
        const double *a = point(k);
        for (int c = 0; c < dim; ++c) {
            if (a[c] > max[c])
                max[c] = a[c];
            if (a[c] < min[c])
                min[c] = a[c];
        }
    }
}
