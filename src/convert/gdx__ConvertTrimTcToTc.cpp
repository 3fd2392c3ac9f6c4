// gdx__ConvertTrimTcToTc - the trimmed piece of a trim curve: a trim curve of a copy of
// the inner base with the outer range mapped onto it.
#include "gcv_private.h"

namespace {
// Flattens a trim of a trim curve into a single trim curve. The entry point locks the inner record
// for as long as trim_piece reads it, and the resulting status leaves through the lock's release.
constexpr const char *kSourceName = "gdx__ConvertTrimTcToTc";
constexpr int kCleanupLine = 142;

int trim_piece(int flags, const gdx_trim_curve *inner, double t0, double t1, int sense, int model, void *out)
{
    int closed = 0;
    // Closedness and range are read before the copy is made, so a failure here leaves no copy
    // behind.
    if (const int status = gdx_IsCurveClosed(0, inner->curve, &closed))
        return status;
    gdx_CurveRange range;
    if (const int status = gdx_GetCurveRange(0, inner->curve, range))
        return status;
    gdx_trim_curve *copy = nullptr;
    if (const int status = mda_CopyEntity(0, model, nullptr, inner, &copy))
        return status;
    gcv__Record<void> piece(copy);
    const double trim[2] = {inner->t0, inner->t1};
    // Both limits are mapped with the inner curve's own t0, t1 and sense, taken from inner because
    // the copy's limits are being overwritten.
    gdx__TrimToBaseParm(0, t0, closed, inner->sense, trim, range, &copy->t0);
    gdx__TrimToBaseParm(0, t1, closed, inner->sense, trim, range, &copy->t1);
    // Two reversals cancel: senses 0 and 0 give 1, while 1 and 0 give 0.
    copy->sense = (sense != 0) == (inner->sense != 0) ? 1 : 0;
    return gcv__OrientAndHandBack(flags, piece, false, true, out);
}
} // namespace

int gdx__ConvertTrimTcToTc(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, base, &record))
        return status;
    const int status = trim_piece(flags, static_cast<const gdx_trim_curve *>(record), t0, t1, sense, model, out);
    return lock.Release(status, 0, kSourceName, kCleanupLine);
}
