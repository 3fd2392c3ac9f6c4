// gdx__IsNurbPolylineForm - whether the control polygon of a NURB curve is one straight
// run from its first point to its last.
#include <cmath>

#include "gcv_native_private.h"

int gdx__IsNurbPolylineForm(const gdx_nurb_curve *rec)
{
    if (rec == nullptr || rec->closed)
        return 0;
    const int n = rec->num_of_ctrl_pts;
    if (n == 2)
        return 1;
    if (n < 2)
        return 0;
    const int dim = rec->xy_planar ? 2 : 3;
    auto point = [&](int i, double p[3]) {
        gcv__Dehomog(rec->ctrl_pts + 4 * i, p);
        if (dim == 2)
            p[2] = 0.0;
    };
    double first[3], last[3];
    point(0, first);
    point(n - 1, last);
    if (!(mth_Distance(3, first, last) > gdx__Tol(&gdx_TolRecord::ZERO_TOL)))
        return 0;
    // Every interior point sees the first and the last point in opposite directions; one
    // on an end point lies on the run.
    const double zero = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    const double limit = -std::cos(gdx__Tol(&gdx_TolRecord::ANGLE_TOL));
    for (int i = 1; i < n - 1; ++i) {
        double p[3], a[3], b[3];
        point(i, p);
        mth_Sub(3, first, p, a);
        mth_Sub(3, last, p, b);
        const double la = mth_Length(3, a);
        const double lb = mth_Length(3, b);
        if (la <= zero || lb <= zero)
            continue;
        if (!(mth_Dot(3, a, b) / (la * lb) <= limit))
            return 0;
    }
    return 1;
}
