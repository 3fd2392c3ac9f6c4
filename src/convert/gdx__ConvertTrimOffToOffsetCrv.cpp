// gdx__ConvertTrimOffToOffsetCrv - the trimmed piece of an offset curve: an offset curve
// over a copy of the base with the trimmed range, or over the trimmed piece of a closed
// base when the range runs through its seam.
#include "gcv_private.h"

namespace {
constexpr const char *kSourceName = "gdx__ConvertTrimOffToOffsetCrv";
constexpr int kCleanupLine = 209;

int trim_piece(int flags, const gdx_offset_curve *rec, double t0, double t1, int sense, int model, void *out)
{
    int closed = 0;
    if (const int status = gdx_IsCurveClosed(0, rec->curve, &closed))
        return status;
    if (gcv__TrimWraps(closed, sense, t0, t1)) {
        gdx_offset_curve *copy = nullptr;
        if (const int status = mda_CopyEntityMem(0, model, rec, &copy))
            return status;
        gcv__Record<void> piece(copy);
        db_ptr base = MDA_NULL_PTR;
        if (const int status = gdx__ConvertTrimCurve(GDX_CONV_STORE, rec->curve, t0, t1, sense, model, &base))
            return status;
        gdx_CurveRange range;
        if (const int status = gdx_GetCurveRange(0, base, range)) {
            gdx_DeleteEntityTree(0, base);
            return status;
        }
        copy->curve = base;
        copy->t0 = range[0];
        copy->t1 = range[1];
        // The base piece already runs in the trim's direction; a base that runs the other
        // way keeps the offset on its side only with the normal turned round.
        if (sense == 0)
            for (double &c : copy->plane_normal)
                c = -c;
        return gcv__OrientAndHandBack(flags, piece, false, true, out);
    }
    gdx_offset_curve *copy = nullptr;
    if (const int status = mda_CopyEntity(0, model, nullptr, rec, &copy))
        return status;
    gcv__Record<void> piece(copy);
    copy->t0 = std::min(t0, t1);
    copy->t1 = std::max(t0, t1);
    return gcv__OrientAndHandBack(flags, piece, gcv__TrimMarked(false, sense, t0, t1), true, out);
}
} // namespace

int gdx__ConvertTrimOffToOffsetCrv(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, base, &record))
        return status;
    const int status = trim_piece(flags, static_cast<const gdx_offset_curve *>(record), t0, t1, sense, model, out);
    return lock.Release(status, 0, kSourceName, kCleanupLine);
}
