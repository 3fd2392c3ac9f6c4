// gdx__ConvertTrimArcToArc - the trimmed piece of a circular arc: a copy with the trimmed
// angles, a range through angle 0 continued past 2 pi.
#include "gcv_private.h"

namespace {
// Locks the base arc, copies its record and gives the copy the trimmed angles, stored in rising
// order whatever the trim's direction. A trim against the arc's direction is passed on as a flag
// when the piece is handed back. The lock is held until the worker is done.
constexpr const char *kSourceName = "gdx__ConvertTrimArcToArc";
constexpr int kCleanupLine = 176;
constexpr double kTwoPi = 6.283185307179586;

int trim_piece(int flags, const gdx_arc *rec, double t0, double t1, int sense, int model, void *out)
{
    double a = t0;
    double b = t1;
    // From 5.5 to 0.5 forward, b becomes about 6.78; equal ends give a full turn.
    if (sense != 0 && b <= a)
        b += kTwoPi;
    else if (sense == 0 && b >= a)
        a += kTwoPi;
    gdx_arc *copy = nullptr;
    if (const int status = mda_CopyEntityMem(0, model, rec, &copy))
        return status;
    gcv__Record<void> piece(copy);
    copy->start_angle = std::min(a, b);
    copy->end_angle = std::max(a, b);
    return gcv__OrientAndHandBack(flags, piece, b < a || sense == 0, false, out);
}
} // namespace

int gdx__ConvertTrimArcToArc(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, base, &record))
        return status;
    const int status = trim_piece(flags, static_cast<const gdx_arc *>(record), t0, t1, sense, model, out);
    return lock.Release(status, 0, kSourceName, kCleanupLine);
}
