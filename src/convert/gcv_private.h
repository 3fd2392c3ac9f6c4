// gcv_private.h - internals shared by the conversion routines: the handing back of a
// result record, and owned work records.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "zox.h"

#include "bsp.h"
#include "gcv.h"
#include "gdx_private.h"
#include "mda_lock.h"

// Frees an unstored record's memory chain.
struct gcv__RecordDeleter {
    void operator()(void *record) const
    {
        if (record != nullptr)
            mda_FreeMem(0, record);
    }
};
template <class R>
using gcv__Record = std::unique_ptr<R, gcv__RecordDeleter>;

// Frees a change-of-basis matrix.
struct gcv__MatrixDeleter {
    void operator()(double **rows) const { gdx__FreeBasisMatrix(0, rows); }
};
using gcv__Matrix = std::unique_ptr<double *, gcv__MatrixDeleter>;

// Hands back a finished result record: gives it the source's origin handle, then with
// GDX_CONV_STORE adds it to the model (its references recorded) and writes its handle
// to out (a db_ptr *), otherwise writes the record to out (a void **). The record is
// taken over on success; on failure it stays with the caller. 0 or the model database's
// code.
int gcv__HandBack(int flags, gcv__Record<void> &record, db_ptr origin, void *out);

// h^k for k = 0 ... p into pw.
inline void gcv__Powers(double h, int p, double *pw)
{
    pw[0] = 1.0;
    for (int k = 1; k <= p; ++k)
        pw[k] = pw[k - 1] * h;
}

// Locks a stored entity of the type, runs convert on its record and unlocks it:
// GDX_ENTITYNOTCURVE (ERROR) for another type, the lock's code, convert's code, or
// ZOX_CLEANUP_ERR with the caller's name when the unlock fails.
template <class R, class F>
int gcv__WithLockedRecord(db_ptr entity, int code, const char *name, F convert)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, entity, &record))
        return status;
    const int status = gdx_RecordType(record) == code ? convert(static_cast<const R *>(record))
                                                      : mpm_IssueMessage(0, GDX_ENTITYNOTCURVE, MPM_ERROR);
    return lock.Release(status, 0, name, __LINE__);
}

// One knot direction being brought into Bezier form: its degree, its knots and control
// point count (read again after every insertion), and the insertion of a value a number
// of times.
struct gcv__KnotDirection {
    int degree;
    std::function<const double *()> knots;
    std::function<int()> num_ctrl_pts;
    std::function<int(double value, int times)> insert;
};
// Raises every interior knot value of the direction to multiplicity degree (knots within
// KNOT_TOL of a value count as that value; a value within KNOT_TOL of the domain end is
// the end), then collects the breakpoints: the domain start, one per interior value (the
// first knot of its run), the domain end. 0 or the insertion's code; GDX_BADDATA (ERROR)
// when the direction is then not in Bezier form (num_ctrl_pts != segments * degree + 1).
int gcv__BezierBreaks(const gcv__KnotDirection &dir, std::vector<double> &breaks);
