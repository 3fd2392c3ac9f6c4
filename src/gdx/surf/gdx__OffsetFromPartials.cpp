// gdx__OffsetFromPartials - the offset point S + d n from a base point and its first
// partials, with the short-normal rule of the base type.
#include "gdx_offset_private.h"
#include "mth.h"

void gdx__OffsetFromPartials(int mode, const double S[3], const double Su[3], const double Sv[3], double d,
                             double point[3])
{
    double a[3] = {Su[0], Su[1], Su[2]};
    double b[3] = {Sv[0], Sv[1], Sv[2]};
    if (mode == GDX__OFFSET_UNIT_PARTIALS) {
        // A zero partial stays zero, and so does the normal.
        mth_Normalize(3, a, a);
        mth_Normalize(3, b, b);
    }
    double N[3];
    mth_Cross(a, b, N);
    double n[3] = {0.0, 0.0, 0.0};
    if (mth_Length(3, N) > gdx__Tol(&gdx_TolRecord::NORMAL_MAG_TOL))
        mth_Normalize(3, N, n);
    else if (mode == GDX__OFFSET_ANALYTIC)
        mth_Scale(3, N, 1.0, n);
    const double base[3] = {S[0], S[1], S[2]};
    for (int c = 0; c < 3; ++c)
        point[c] = base[c] + d * n[c];
}
