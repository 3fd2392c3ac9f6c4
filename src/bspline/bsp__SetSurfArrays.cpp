// bsp__SetSurfArrays - replaces a surface record's knot blocks and net, new blocks first.
#include "bsp_private.h"

// All three blocks are allocated unchained and filled before the record is touched, so each early
// return only has to release the new blocks obtained so far.
int bsp__SetSurfArrays(gdx_nurb_surf *rec, const double *u_knots, int num_of_u_knots, const double *v_knots,
                       int num_of_v_knots, const double *net, int nu, int nv)
{
    // A point takes 32 bytes, and the net's byte size has to fit a 32-bit signed integer. The
    // product is formed in 64 bits so that it cannot wrap first: 8192 x 8192 points are one too
    // many and are refused.
    if (num_of_u_knots < 1 || num_of_v_knots < 1 || nu < 1 || nv < 1 ||
        static_cast<long long>(nu) * nv > 0x7fffffffLL / 32)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    double *uk = nullptr;
    double *vk = nullptr;
    double **rows = nullptr;
    if (int rc = mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(double) * num_of_u_knots), &uk))
        return rc;
    if (int rc = mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(double) * num_of_v_knots), &vk)) {
        mda_FreeMem(0, uk);
        return rc;
    }
    if (int rc = mda_AllocArray(0, nullptr, static_cast<int32_t>(sizeof(double)), &rows, 2, nv, 4 * nu)) {
        mda_FreeMem(0, uk);
        mda_FreeMem(0, vk);
        return rc;
    }
    // Copying comes before the release below, so the knots passed in may be the record's own.
    std::memcpy(uk, u_knots, sizeof(double) * static_cast<std::size_t>(num_of_u_knots));
    std::memcpy(vk, v_knots, sizeof(double) * static_cast<std::size_t>(num_of_v_knots));
    // Row j starts 4 j nu doubles into the flat net; with nu = 5, row 2 begins at 40.
    for (int j = 0; j < nv; ++j)
        std::memcpy(rows[j], net + 4 * static_cast<std::size_t>(j) * nu, sizeof(double) * 4 * static_cast<std::size_t>(nu));
    if (rec->u_knots != nullptr)
        mda_FreeMemBlock(0, rec, rec->u_knots);
    rec->u_knots = nullptr;
    if (rec->v_knots != nullptr)
        mda_FreeMemBlock(0, rec, rec->v_knots);
    rec->v_knots = nullptr;
    if (rec->ctrl_pts != nullptr)
        mda_FreeMemBlock(2, rec, rec->ctrl_pts);
    rec->ctrl_pts = nullptr;
    mda_AddMemory(0, rec, uk, &rec->u_knots);
    mda_AddMemory(0, rec, vk, &rec->v_knots);
    mda_AddMemory(1, rec, rows, &rec->ctrl_pts);
    rec->num_of_u_knots = num_of_u_knots;
    rec->num_of_v_knots = num_of_v_knots;
    rec->num_of_u_ctrl_pts = nu;
    rec->num_of_v_ctrl_pts = nv;
    // This is the row length in doubles, which has to change together with nu because
    // bsp__CheckSurf compares the two.
    rec->u_coords = 4 * nu;
    return 0;
}
