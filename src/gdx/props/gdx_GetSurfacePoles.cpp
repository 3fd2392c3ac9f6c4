// gdx_GetSurfacePoles - which sides of a surface's parameter rectangle collapse to one
// point.
#include "gdx_props_private.h"
#include "mda_lock.h"

// Tells which sides of a surface's parameter rectangle shrink to a point by evaluating each side's
// start, middle and end and comparing them in model space. gdx_GetSurfacePoles locks the surface
// and hands its record over; the result is a set of side bits in *poles, 0 when no side collapses.
int gdx__FindSurfacePoles(int, const void *record, int *poles)
{
    *poles = 0;
    gdx_SurfRange r;
    if (int status = gdx__SurfaceRangeByType(0, record, r))
        return status;
    const double u0 = r[0], u1 = r[1], v0 = r[2], v1 = r[3];
    const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
    // Each side from its start through its middle to its end; a side's end is the next
    // side's start.
    struct Side {
        int bit;
        double mid[2], end[2];
    };
    // The rows must stay in this order, a closed walk from (u0, v0), because each side takes its
    // start from the row before it.
    const Side sides[4] = {{GDX_POLE_V0, {um, v0}, {u1, v0}},
                           {GDX_POLE_U1, {u1, vm}, {u1, v1}},
                           {GDX_POLE_V1, {um, v1}, {u0, v1}},
                           {GDX_POLE_U0, {u0, vm}, {u0, v0}}};
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    double start[3];
    if (int status = gdx__EvalSurfPointByType(0, record, u0, v0, start))
        return status;
    for (const Side &side : sides) {
        double mid[3], end[3];
        if (int status = gdx__EvalSurfPointByType(0, record, side.mid[0], side.mid[1], mid))
            return status;
        if (int status = gdx__EvalSurfPointByType(0, record, side.end[0], side.end[1], end))
            return status;
        // The middle is needed because a closed side also ends where it starts: the full circle of
        // a cylinder has equal ends, but its middle lies a diameter away.
        if (mth_Distance(3, start, mid) <= tol && mth_Distance(3, start, end) <= tol)
            *poles |= side.bit;
        std::memcpy(start, end, sizeof start);
    }
    return 0;
}

int gdx_GetSurfacePoles(int flags, db_ptr surface, int *poles)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    const int status = gdx__FindSurfacePoles(flags, record, poles);
    return lock.Release(status, 0, "gdx_GetSurfacePoles", __LINE__);
}
