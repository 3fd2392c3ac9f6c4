// gdx_cont_private.h - internals of the continuity queries: the per-type scans and the
// one-sided evaluations they use.
#pragma once

#include "gdx.h"
#include "mda_lock.h"
#include "zox.h"

// The scan of one curve type on a locked record, and its Db form that locks the handle
// for the scan. The flags reach the joint tests (GDX_CONT_GEOMETRIC). *order starts from
// the type's highest order and drops at every joint as the scan rule says; the codes of
// the evaluations are returned.
int gdx__NurbCurveContinuity(int flags, const gdx_nurb_curve *rec, const gdx_ContTolerances *tol, int *order);
int gdx__SplineCurveContinuity(int flags, const gdx_spline_curve *rec, const gdx_ContTolerances *tol, int *order);
int gdx__PolylineContinuity(int flags, const gdx_polyline *rec, const gdx_ContTolerances *tol, int *order);
int gdx__NurbCurveContinuityDb(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order);
int gdx__SplineCurveContinuityDb(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order);
int gdx__PolylineContinuityDb(int flags, db_ptr curve, const gdx_ContTolerances *tol, int *order);

// Point and derivatives 1 ... count on one side of t (GDX_NORMALISED, GDX_LEFT_U): a
// polyline's segment (first derivative B - A, higher ones 0), a spline's segment.
int gdx__EvalPolylineSided(int flags, const gdx_polyline *rec, int count, double t, gdx_CurveDerivs out);
int gdx__EvalSplineCurveSided(int flags, const gdx_spline_curve *rec, int count, double t, gdx_CurveDerivs out);

// The scans of the NURB and spline surfaces of a stored handle (locked for the scan).
int gdx__NurbSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int *u_order, int *v_order);
int gdx__SplineSurfContinuity(int flags, db_ptr surface, const gdx_ContTolerances *tol, int *u_order, int *v_order);

// The scan rule at one curve joint: the levels 0 ... *order are tested in turn, and the
// first that fails sets *order to one below it.
inline void gdx__ScanJoint(int flags, const gdx_ContTolerances *tol, const double (*a)[3], const double (*b)[3],
                           int *order)
{
    for (int level = 0; level <= *order; ++level)
        if (!gdx__TestContinuity(flags, tol, level, a, b)) {
            *order = level - 1;
            return;
        }
}
// The same at one surface joint.
inline void gdx__ScanSurfJoint(int flags, const gdx_ContTolerances *tol, gdx_SurfDerivs a, gdx_SurfDerivs b,
                               int *order)
{
    for (int level = 0; level <= *order; ++level)
        if (!gdx__TestContinuityAtJoint(flags, tol, level, a, b)) {
            *order = level - 1;
            return;
        }
}

// Locks a stored record for a scan and unlocks it: the lock's code, the scan's code, or
// ZOX_CLEANUP_ERR with the name when the unlock fails.
template <class R, class F>
int gdx__ScanLocked(db_ptr handle, const char *name, F scan, int unlock_flags = 0)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, handle, &record))
        return status;
    const int status = scan(static_cast<R *>(record));
    return lock.Release(status, status == 0 ? unlock_flags : 0, name, __LINE__);
}
