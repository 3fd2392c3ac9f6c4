// zolqa_ReadTrimCurves - the loop counts and trim-curve descriptors of a checked input
// array, written into the host's blocks.
#include "zolqa_private.h"

// Walks the array with one running element index, so the order of the loops is the array's layout:
// loop counts, curve pairs, all knot vectors, then all control points.
void zolqa_ReadTrimCurves(const double *data, const zolqa_InputLayout &in, int32_t *loop_counts,
                          zolqa_TrimCurveDesc *descs)
{
    const int32_t C = in.num_curves;
    // Rounds up: 3 loops give 2 pairs, so 4 ints are written, one past the loop count.
    const int32_t P = (in.num_loops + 1) / 2;
    for (int32_t i = 0; i < P; ++i)
        zolqa_IntPair(data + 1 + i, &loop_counts[2 * i], &loop_counts[2 * i + 1]);
    uint32_t at = static_cast<uint32_t>(1 + P);
    for (int32_t k = 0; k < C; ++k, at += 2) {
        zolqa_IntPair(data + at, &descs[k].order, &descs[k].reserved);
        zolqa_IntPair(data + at + 1, &descs[k].dim, &descs[k].n);
    }
    // Knots begin at element 1 + P + 2C; each curve takes order + n of them.
    for (int32_t k = 0; k < C; ++k) {
        descs[k].knots = at;
        at += static_cast<uint32_t>(descs[k].order + descs[k].n);
    }
    for (int32_t k = 0; k < C; ++k) {
        descs[k].points = at;
        at += static_cast<uint32_t>(descs[k].dim * descs[k].n);
    }
}
