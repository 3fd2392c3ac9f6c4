// bsp__ChordParams - chord-length parameters of a point sequence.
#include <cmath>

#include "bsp_private.h"

// Sums the distances between neighbouring points, then divides by the total: steps of 3 and 1 give
// 0, 0.75, 1. When the total is zero the parameters stay 0.
int bsp__ChordParams(const double *pts, int count, int stride, int dim, double mintol, double *params,
                     double *total)
{
    params[0] = 0.0;
    const double min2 = mintol * mintol;
    for (int i = 1; i < count; ++i) {
        double d2 = 0.0;
        for (int c = 0; c < dim; ++c) {
            const double d = pts[static_cast<std::size_t>(i) * stride + c] - pts[static_cast<std::size_t>(i - 1) * stride + c];
            d2 += d * d;
        }
        // A negative mintol turns this test off; zero rejects only exact repeats.
        if (mintol >= 0.0 && d2 <= min2)
            return GDX_COINPNTS;
        params[i] = params[i - 1] + std::sqrt(d2);
    }
    *total = params[count - 1];
    if (*total > 0.0) {
        for (int i = 1; i < count; ++i)
            params[i] /= *total;
        params[count - 1] = 1.0;
    }
    return 0;
}
