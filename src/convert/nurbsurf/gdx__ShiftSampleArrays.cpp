// gdx__ShiftSampleArrays - moves the v-contracted net columns of a grid evaluation to
// another u knot span, computing only the columns the new span adds.
#include "gcv_private.h"

namespace {

// Column c of the net contracted with the v basis of the span (values and derivatives).
void Contract(const double *const *rows, int c, int v_order, int v_span, const double *v_basis, double *sum,
              double *dsum)
{
    for (int k = 0; k < 4; ++k)
        sum[k] = dsum[k] = 0.0;
    const int first = v_span - v_order + 1;
    for (int l = 0; l < v_order; ++l) {
        const double *p = rows[first + l] + 4 * c;
        for (int k = 0; k < 4; ++k) {
            sum[k] += v_basis[l] * p[k];
            dsum[k] += v_basis[v_order + l] * p[k];
        }
    }
}

} // namespace

int gdx__ShiftSampleArrays(int, const double *const *rows, int u_order, int v_order, int old_span, int new_span,
                           int v_span, const double *v_basis, double *col_sums, double *col_dsums)
{
    const int shift = new_span - old_span;
    int keep_from = 0, keep_to = 0; // new slots [keep_from, keep_to) taken from old slot + shift
    if (old_span >= 0 && shift > -u_order && shift < u_order) {
        if (shift >= 0) {
            keep_from = 0;
            keep_to = u_order - shift;
            for (int k = keep_from; k < keep_to; ++k)
                for (int c = 0; c < 4; ++c) {
                    col_sums[4 * k + c] = col_sums[4 * (k + shift) + c];
                    col_dsums[4 * k + c] = col_dsums[4 * (k + shift) + c];
                }
        } else {
            keep_from = -shift;
            keep_to = u_order;
            for (int k = keep_to - 1; k >= keep_from; --k)
                for (int c = 0; c < 4; ++c) {
                    col_sums[4 * k + c] = col_sums[4 * (k + shift) + c];
                    col_dsums[4 * k + c] = col_dsums[4 * (k + shift) + c];
                }
        }
    }
    const int first_column = new_span - u_order + 1;
    for (int k = 0; k < u_order; ++k)
        if (k < keep_from || k >= keep_to)
            Contract(rows, first_column + k, v_order, v_span, v_basis, col_sums + 4 * k, col_dsums + 4 * k);
    return 0;
}
