// gdx__ExtractSubPolyline - the piece of a polyline between two vertex parameters,
// numbered from 0 again.
#include <cmath>

#include "gcv_private.h"

// A parameter's whole part names a vertex and its fraction the place on the segment after it. The
// piece is an interpolated start, the vertices passed on the way and, if needed, an interpolated
// end.
int gdx__ExtractSubPolyline(int flags, const gdx_polyline *rec, int model, double s0, double s1, double tol,
                            void *out)
{
    if (rec == nullptr || out == nullptr || rec->num_of_pnts < 1 || rec->points == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int n = rec->num_of_pnts;
    // A polyline of one point has the range 0 to 0, so no pair with s1 > s0 fits it and it ends
    // here.
    if (!gcv__SnapIntoRange(s0, 0.0, n - 1.0) || !gcv__SnapIntoRange(s1, 0.0, n - 1.0) || !(s1 > s0))
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, rec->header.self);
    const int i0 = static_cast<int>(std::floor(s0));
    const int i1 = static_cast<int>(std::floor(s1));
    const double f = s0 - i0;
    const double g = s1 - i1;
    // For s0 = 1.25 and s1 = 3.5, i0 = 1, i1 = 3, f = 0.25 and g = 0.5, so count is 3 - 1 + 1 + 1
    // = 4: the points at 1.25, 2, 3 and 3.5.
    const int count = i1 - i0 + 1 + (g > 0.0 ? 1 : 0);

    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_POLYLINE), &raw))
        return status;
    gcv__Record<void> result(raw);
    auto *piece = static_cast<gdx_polyline *>(raw);
    if (const int status = mda_AllocMem(0, piece, static_cast<int32_t>(sizeof(double[3]) * count), &piece->points))
        return status;
    piece->num_of_pnts = count;
    const double(*P)[3] = rec->points;
    int k = 0;
    for (int c = 0; c < 3; ++c)
        piece->points[k][c] = f > 0.0 ? (1.0 - f) * P[i0][c] + f * P[i0 + 1][c] : P[i0][c];
    ++k;
    for (int i = i0 + 1; i <= i1; ++i, ++k)
        for (int c = 0; c < 3; ++c)
            piece->points[k][c] = P[i][c];
    // At s1 = n - 1 the fraction g is 0, so P[i1 + 1], which would lie past the last vertex, is
    // not read.
    if (g > 0.0)
        for (int c = 0; c < 3; ++c)
            piece->points[k][c] = (1.0 - g) * P[i1][c] + g * P[i1 + 1][c];

    // A piece of a planar polyline lies in the same plane, so the normal is copied; a piece of a
    // non-planar one may still be planar and is examined afresh.
    if (rec->planar || rec->xy_planar) {
        piece->planar = rec->planar;
        piece->xy_planar = rec->xy_planar;
        for (int c = 0; c < 3; ++c)
            piece->plane_normal[c] = rec->plane_normal[c];
    } else
        gcv__SetPolylinePlane(piece);
    piece->closed = mth_Distance(3, piece->points[0], piece->points[count - 1]) <= tol ? 1 : 0;
    return gcv__HandBack(flags, result, rec->header.origin, out);
}
