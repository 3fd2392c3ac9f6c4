// gdx__KnotRemovalErrors - the table of knot-removal error bounds of a NURB curve.
#include <cfloat>
#include <cmath>

#include "bsp_private.h"

namespace {

// The smallest weight a removal may need.
constexpr double MIN_REMOVAL_WEIGHT = 0.008;

double squared_distance4(const double *a, const double *b)
{
    double e = 0.0;
    for (int c = 0; c < 4; ++c)
        e += (a[c] - b[c]) * (a[c] - b[c]);
    return e;
}

double squared_distance3(const double *a, const double *b)
{
    double e = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double d = a[c] / a[3] - b[c] / b[3];
        e += d * d;
    }
    return e;
}

// The error bound of removing one occurrence of u, whose last occurrence is r and which
// occurs s times.
double removal_error(const gdx_nurb_curve *rec, double u, int r, int s)
{
    const int p = rec->degree;
    // More than p + 1 occurrences leave no points to compare.
    if (s > p + 1)
        return DBL_MAX;
    const double *U = rec->knots;
    const double *P = rec->ctrl_pts;
    auto point = [&](int i) { return P + 4 * i; };
    const int f = r - p;
    const int l = r - s;
    const int off = f - 1;
    double temp[GDX_MAX_DEG + 3][4];
    std::memcpy(temp[0], point(f - 1), sizeof temp[0]);
    std::memcpy(temp[l + 1 - off], point(l + 1), sizeof temp[0]);
    int i = f;
    int j = l;
    int ii = 1;
    int jj = l - off;
    double w_min = DBL_MAX;
    while (j - i > 0) {
        const double ai = (u - U[i]) / (U[i + p + 1] - U[i]);
        const double aj = (u - U[j]) / (U[j + p + 1] - U[j]);
        for (int c = 0; c < 4; ++c) {
            temp[ii][c] = (point(i)[c] - (1.0 - ai) * temp[ii - 1][c]) / ai;
            temp[jj][c] = (point(j)[c] - aj * temp[jj + 1][c]) / (1.0 - aj);
        }
        if (rec->rational)
            w_min = std::fmin(w_min, std::fmin(temp[ii][3], temp[jj][3]));
        ++i;
        ++ii;
        --j;
        --jj;
    }
    if (w_min <= MIN_REMOVAL_WEIGHT)
        return DBL_MAX;
    const double *A;
    const double *B;
    double X[4];
    if (j < i) {
        A = temp[ii - 1];
        B = temp[jj + 1];
    } else {
        const double a = (u - U[i]) / (U[i + p + 1] - U[i]);
        for (int c = 0; c < 4; ++c)
            X[c] = a * temp[ii + 1][c] + (1.0 - a) * temp[ii - 1][c];
        A = point(i);
        B = X;
    }
    const double e_h = squared_distance4(A, B);
    if (!rec->rational)
        return std::sqrt(e_h);
    const double e_e = squared_distance3(A, B);
    return std::sqrt(e_e > e_h ? e_e : (e_h + e_e) / 2.0);
}

} // namespace

int gdx__KnotRemovalErrors(int, const gdx_nurb_curve *rec, int first, int last, gdx_KnotRemovalError *out,
                           int *count)
{
    if (count != nullptr)
        *count = 0;
    if (rec == nullptr || out == nullptr || count == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckKnotVector(rec->degree, rec->order, rec->num_of_knots, rec->num_of_ctrl_pts, rec->knots,
                                      rec->ctrl_pts))
        return rc;
    const double *U = rec->knots;
    const int n = rec->num_of_ctrl_pts - 1;
    // Both indices must be the last occurrence of an interior knot value.
    if (first < rec->order || last < first || last > n || U[first + 1] == U[first] || U[last + 1] == U[last])
        return GDX_BADDATA;

    int r = first;
    double u = U[r];
    int s = 0;
    for (int i = r; i >= 0 && U[i] == u; --i)
        ++s;
    int entries = 0;
    for (;;) {
        gdx_KnotRemovalError &e = out[entries++];
        e.value = u;
        e.last_index = r;
        e.multiplicity = s;
        e.error = removal_error(rec, u, r, s);
        if (r >= last)
            break;
        u = U[r + 1];
        s = 0;
        for (int i = r + 1; i <= last && U[i] == u; ++i)
            ++s;
        if (s == 0) // a value equal to nothing (not a number): no run to take
            break;
        r += s;
    }
    *count = entries;
    return 0;
}
