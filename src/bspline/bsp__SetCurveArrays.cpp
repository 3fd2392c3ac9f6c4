// bsp__SetCurveArrays - replaces a curve record's knot and point blocks, new blocks first.
#include "bsp_private.h"

int bsp__SetCurveArrays(gdx_nurb_curve *rec, const double *knots, int num_of_knots, const double *pts,
                        int num_of_ctrl_pts)
{
    if (num_of_knots < 1 || num_of_ctrl_pts < 1 || static_cast<long>(num_of_ctrl_pts) > 0x7fffffffL / 32)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double *k = nullptr;
    double *p = nullptr;
    if (int rc = mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(double) * num_of_knots), &k))
        return rc;
    if (int rc = mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(double) * 4 * num_of_ctrl_pts), &p)) {
        mda_FreeMem(0, k);
        return rc;
    }
    std::memcpy(k, knots, sizeof(double) * static_cast<std::size_t>(num_of_knots));
    std::memcpy(p, pts, sizeof(double) * 4 * static_cast<std::size_t>(num_of_ctrl_pts));
    // Releasing a chained block and chaining an independent one fail only on blocks that
    // are not blocks at all.
    if (rec->knots != nullptr)
        mda_FreeMemBlock(0, rec, rec->knots);
    rec->knots = nullptr;
    if (rec->ctrl_pts != nullptr)
        mda_FreeMemBlock(0, rec, rec->ctrl_pts);
    rec->ctrl_pts = nullptr;
    mda_AddMemory(0, rec, k, &rec->knots);
    mda_AddMemory(0, rec, p, &rec->ctrl_pts);
    rec->num_of_knots = num_of_knots;
    rec->num_of_ctrl_pts = num_of_ctrl_pts;
    return 0;
}
