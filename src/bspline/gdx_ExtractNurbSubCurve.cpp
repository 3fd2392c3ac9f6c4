// gdx_ExtractNurbSubCurve - the piece of a NURB curve between two parameters, as a
// clamped curve with exactly that knot range.
#include <cmath>

#include "bsp_private.h"

namespace {
// Frees a record on every path unless released.
struct RecordGuard {
    void *record = nullptr;
    ~RecordGuard()
    {
        if (record != nullptr)
            mda_FreeMem(0, record);
    }
};
} // namespace

int gdx_ExtractNurbSubCurve(int flags, int model, const gdx_nurb_curve *rec, double s0, double s1, double tol,
                            void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (int rc = bsp__CheckCurve(rec))
        return rc;
    const int p = rec->degree;
    if (p < 1)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double ktol = gdx__Tol(&gdx_TolRecord::KNOT_TOL);
    // The range must run forward by more than KNOT_TOL and lie inside the domain.
    const double lo = rec->knots[p];
    const double hi = rec->knots[rec->num_of_ctrl_pts];
    if (!(s1 > s0 + ktol) || !(s0 >= lo - ktol) || !(s1 <= hi + ktol))
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, rec->header.self);

    RecordGuard copy_guard;
    gdx_nurb_curve *C = nullptr;
    if (int rc = gdx__CopyNurbCurveRecord(0, model, rec, &C))
        return rc;
    copy_guard.record = C;
    if (!bsp__IsClamped(C->knots, C->num_of_knots, p))
        if (int rc = gdx__ClampNurbCurve(0, C))
            return rc;
    const double first = C->knots[0];
    const double last = C->knots[C->num_of_knots - 1];
    const bool cut_start = std::fabs(s0 - first) > ktol;
    const bool cut_end = std::fabs(s1 - last) > ktol;
    if (cut_start)
        if (int rc = gdx__InsertNurbCurveKnot(0, C, s0, p, nullptr))
            return rc;
    if (cut_end)
        if (int rc = gdx__InsertNurbCurveKnot(0, C, s1, p, nullptr))
            return rc;
    if (!cut_start && !cut_end) {
        // The whole curve: the clamped copy itself.
        C->periodic = 0;
        mda_SetOrigPtr(1, C, rec->header.origin);
        copy_guard.record = nullptr;
        return bsp__HandBack(flags, C, out);
    }

    // The knots and points between the two ends, each end with p + 1 copies (even when
    // the ends were knots of full multiplicity already and nothing had to be inserted).
    const double *U = C->knots;
    int b = 0, e = 0;
    if (int rc = bsp__SubRangeIndices(U, C->num_of_knots, p, s0, s1, &b, &e))
        return rc;
    const int num_knots = e - b + p + 2;
    const int num_pts = e - b + 1;
    gdx_nurb_curve *R = nullptr;
    if (int rc = bsp__NewCurve(model, p, num_knots, num_pts, &R))
        return rc;
    RecordGuard result_guard;
    result_guard.record = R;
    R->knots[0] = U[b];
    std::memcpy(R->knots + 1, U + b, sizeof(double) * static_cast<std::size_t>(e + p - b));
    R->knots[num_knots - 1] = U[e];
    std::memcpy(R->ctrl_pts, C->ctrl_pts + 4 * (b - 1), sizeof(double) * 4 * static_cast<std::size_t>(num_pts));
    R->type = rec->type;
    R->rational = rec->rational;
    R->planar = rec->planar;
    R->xy_planar = rec->xy_planar;
    if (rec->planar)
        std::memcpy(R->plane_normal, rec->plane_normal, sizeof R->plane_normal);
    R->periodic = 0;
    R->bounds[0] = rec->bounds[0] > R->knots[0] ? rec->bounds[0] : R->knots[0];
    R->bounds[1] = rec->bounds[1] < R->knots[num_knots - 1] ? rec->bounds[1] : R->knots[num_knots - 1];
    mda_SetOrigPtr(1, R, rec->header.origin);

    // Equal weights everywhere: not rational.
    if (R->rational) {
        const double w = R->ctrl_pts[3];
        bool equal = true;
        for (int i = 1; i < num_pts && equal; ++i)
            equal = R->ctrl_pts[4 * i + 3] == w;
        if (equal) {
            R->rational = 0;
            if (w != 1.0)
                for (int i = 0; i < num_pts; ++i) {
                    for (int c = 0; c < 3; ++c)
                        R->ctrl_pts[4 * i + c] /= w;
                    R->ctrl_pts[4 * i + 3] = 1.0;
                }
        }
    }
    if (int rc = gdx__SetNurbCurveClosed(0, R, tol))
        return rc;
    if (int rc = gdx__SetNurbCurvePlanar(0, R, gdx__Tol(&gdx_TolRecord::COPLANAR_TOL)))
        return rc;
    result_guard.record = nullptr;
    return bsp__HandBack(flags, R, out);
}
