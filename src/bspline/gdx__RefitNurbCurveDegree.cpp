// gdx__RefitNurbCurveDegree - the refit loop for a family of curves sharing their knots:
// the sample parameters, knots and control count with which one curve of the family is
// fitted within a tolerance at a degree.
#include <algorithm>

#include "bsp_private.h"

int gdx__RefitNurbCurveDegree(int, int model, const gdx_nurb_curve *curve, double **params, int *count,
                              double **knots, int degree, int *ncp, double tol, int limit)
{
    if (params == nullptr || count == nullptr || knots == nullptr || ncp == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckCurve(curve))
        return rc;
    if (*ncp == 2)
        return 0;
    if (degree < 1 || degree > GDX_MAX_DEG || *ncp < degree + 1 || *count < 2 || *params == nullptr ||
        *knots == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);

    const int p = curve->degree;
    const int m = std::max(p, degree);
    const int stations = std::min(m % 2 == 0 ? m + 1 : m + 2, 7);
    bsp__RefitState st;
    st.U = *params;
    st.n = *count;
    st.Z = *knots;
    st.N = *ncp;
    st.knot_mode = 1;
    const double a = curve->knots[0], b = curve->knots[curve->num_of_knots - 1];
    const bsp__RefitSettings rs{curve, a, b, degree, stations, tol, limit, model, true};
    const int rc = bsp__RefitLoop(rs, &st);
    if (st.fit != nullptr)
        mda_FreeMem(0, st.fit);
    *params = st.U;
    *count = st.n;
    *knots = st.Z;
    *ncp = st.N;
    return rc;
}
