// bsp__ScratchCurve - work copies of NURB curve records, and handing their arrays back
// to the records they were made from.
#include <algorithm>

#include "bsp_private.h"
#include "mda.h"

// The result is handed out only once both arrays are filled, so a caller never receives a
// half-built copy.
int bsp__ScratchCurve(const gdx_nurb_curve *rec, gdx_nurb_curve **copy)
{
    *copy = nullptr;
    gdx_nurb_curve *c = nullptr;
    if (int rc = mda_AllocMem(0, nullptr, static_cast<int32_t>(sizeof(gdx_nurb_curve)), &c))
        return rc;
    std::memcpy(static_cast<void *>(c), rec, sizeof(gdx_nurb_curve));
    // The byte copy also brought over the source's array pointers. They are cleared so that the
    // copy never refers to blocks belonging to rec.
    c->knots = nullptr;
    c->ctrl_pts = nullptr;
    const int32_t knot_bytes = static_cast<int32_t>(sizeof(double) * rec->num_of_knots);
    const int32_t point_bytes = static_cast<int32_t>(sizeof(double) * 4 * rec->num_of_ctrl_pts);
    int rc = mda_AllocMem(0, c, knot_bytes, &c->knots);
    if (rc == 0)
        rc = mda_AllocMem(0, c, point_bytes, &c->ctrl_pts);
    if (rc != 0) {
        // A knot block that was already allocated is chained to c and goes with it, so it needs no
        // release of its own.
        mda_FreeMem(0, c);
        return rc;
    }
    std::memcpy(c->knots, rec->knots, static_cast<std::size_t>(knot_bytes));
    std::memcpy(c->ctrl_pts, rec->ctrl_pts, static_cast<std::size_t>(point_bytes));
    *copy = c;
    return 0;
}

// A smaller request does not shrink anything: asking for 6 knots on a record with 8 keeps room for
// 8.
int bsp__ReserveCurveArrays(gdx_nurb_curve *rec, int num_of_knots, int num_of_ctrl_pts)
{
    // Blocks only grow here, so that the old values stay in place until they are
    // overwritten.
    const int knots = std::max(num_of_knots, rec->num_of_knots);
    const int pts = std::max(num_of_ctrl_pts, rec->num_of_ctrl_pts);
    double *block = nullptr;
    if (int rc = mda_ReallocMem(0, rec, rec->knots, static_cast<int32_t>(sizeof(double) * knots), &block))
        return rc;
    // The new address is stored before the points are tried, because the reallocation may have
    // moved the block. If the second call fails, the record still points at valid knots.
    rec->knots = block;
    if (int rc = mda_ReallocMem(0, rec, rec->ctrl_pts, static_cast<int32_t>(sizeof(double) * 4 * pts), &block))
        return rc;
    rec->ctrl_pts = block;
    return 0;
}

// Nothing is allocated here, so this step has no failure path, but the room must have been
// reserved beforehand. Fields of rec that are not assigned below keep their values.
void bsp__TakeCurveShape(gdx_nurb_curve *rec, const gdx_nurb_curve *work)
{
    std::memcpy(rec->knots, work->knots, sizeof(double) * static_cast<std::size_t>(work->num_of_knots));
    std::memcpy(rec->ctrl_pts, work->ctrl_pts, sizeof(double) * 4 * static_cast<std::size_t>(work->num_of_ctrl_pts));
    rec->degree = work->degree;
    rec->order = work->order;
    rec->num_of_knots = work->num_of_knots;
    rec->num_of_ctrl_pts = work->num_of_ctrl_pts;
    rec->periodic = work->periodic;
    rec->bounds[0] = work->bounds[0];
    rec->bounds[1] = work->bounds[1];
}
