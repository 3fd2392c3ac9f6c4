// gdx__UVLoopSeamNeighbours - the other coordinate at the ends of a loop's run along a seam line.
#include "gdx_facet_private.h"

// Walks both ways from a point exactly on side 0 or 1 and stores the run ends' other coordinate,
// smaller first, in that side's slot; off the sides, lo and hi stay untouched.
int gdx__UVLoopSeamNeighbours(int /*flags*/, const double (*uv)[2], int n, int index, int c, double lo[2], double hi[2])
{
    if (n < 1 || index < 0 || index >= n)
        return 0;
    const double x = uv[index][c];
    int s;
    if (x == 0.0)
        s = 0;
    else if (x == 1.0)
        s = 1;
    else
        return 0;
    const int o = 1 - c;
    auto before = [n](int i) { return i == 0 ? n - 1 : i - 1; };
    auto after = [n](int i) { return i == n - 1 ? 0 : i + 1; };
    int j = before(index);
    // Stopping at index ends the walk when the whole loop lies on the side.
    while (j != index && uv[j][c] == x)
        j = before(j);
    lo[s] = uv[after(j)][o];
    j = after(index);
    while (j != index && uv[j][c] == x)
        j = after(j);
    hi[s] = uv[before(j)][o];
    if (lo[s] > 1.0) {
        lo[s] -= 1.0;
    } else if (hi[s] > 1.0) {
        hi[s] -= 1.0;
    } else {
        // An end at 0 or 1 switches to the other value: ends 1.0 and 0.3 become 0.0 and 0.3.
        if (lo[s] == 0.0 || lo[s] == 1.0)
            lo[s] = 1.0 - lo[s];
        if (hi[s] == 0.0 || hi[s] == 1.0)
            hi[s] = 1.0 - hi[s];
    }
    if (hi[s] < lo[s]) {
        const double t = lo[s];
        lo[s] = hi[s];
        hi[s] = t;
    }
    return 0;
}
