// CZolQaImpl::makeTrimCurve - one trimming curve of the input as a parameter-space NURB
// curve of the interface object's model.
#include <cstring>

#include "gcr.h"
#include "zolqa_private.h"

namespace {
constexpr int kIndependent = 0x10000;    // a block without an owner, for a creator to take over
constexpr int kParmSpaceCurve = 0x20000; // closure judged with PARM_SPACE_PNT_TOL
} // namespace

db_ptr CZolQaImpl::makeTrimCurve(const zolqa_TrimCurveDesc *desc, const double *data)
{
    const int32_t order = desc->order;
    const int32_t n = desc->n;
    const double *in_knots = data + desc->knots;
    const double *in_points = data + desc->points;

    double *knots = nullptr;
    if (mda_AllocMem(kIndependent, nullptr, static_cast<int32_t>((order + n) * sizeof(double)), &knots) != 0)
        return MDA_NULL_PTR;
    std::memcpy(knots, in_knots, static_cast<std::size_t>(order + n) * sizeof(double));
    const double range[2] = {knots[0], knots[order + n - 1]};

    double *points = nullptr;
    if (mda_AllocMem(kIndependent, nullptr, static_cast<int32_t>(4 * n * sizeof(double)), &points) != 0) {
        mda_FreeMem(0, knots);
        return MDA_NULL_PTR;
    }
    for (int32_t i = 0; i < n; ++i) {
        double *p = points + 4 * i;
        if (desc->dim == 3) {
            const double *q = in_points + 3 * i;
            p[0] = q[0] * q[2];
            p[1] = q[1] * q[2];
            p[2] = 0.0;
            p[3] = q[2];
        } else {
            const double *q = in_points + 2 * i;
            p[0] = q[0];
            p[1] = q[1];
            p[2] = 0.0;
            p[3] = 1.0;
        }
    }
    // The creator owns both blocks from here on; a refusal is issued by it and leaves no
    // curve, and a repair that it reports still gives one: the handle is the result.
    db_ptr curve = MDA_NULL_PTR;
    gcr_NurbCurve(kParmSpaceCurve, MDA_NULL_PTR, 0, order - 1, n, knots, points, range, model, &curve);
    return curve;
}
