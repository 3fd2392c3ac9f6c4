// gdx__ConvertTrimConicToConic - the trimmed piece of a conic: a copy with the trimmed
// parameter range, an ellipse's range through its seam unwrapped by a full turn.
#include "gcv_private.h"

namespace {
// Copies the locked conic's record and changes only its parameter range, which is stored in rising
// order. The direction travels apart from it, as the mark given to gcv__OrientAndHandBack. Only an
// ellipse's range is continued through the seam; for the other types falling ends are swapped.
constexpr const char *kSourceName = "gdx__ConvertTrimConicToConic";
constexpr int kCleanupLine = 192;
constexpr double kTwoPi = 6.283185307179586;

int trim_piece(int flags, const gdx_conic *rec, double t0, double t1, int sense, int model, void *out)
{
    double a = t0;
    double b = t1;
    bool mark = sense == 0;
    if (rec->crvtyp == GDX_CONIC_ELLIPSE) {
        // Forward from 6 to 1 becomes 6 to about 7.28; backward from 1 to 6 gives the same range
        // with mark set.
        if (sense != 0 && b <= a)
            b += kTwoPi;
        else if (sense == 0 && b >= a)
            a += kTwoPi;
    } else if (b < a) {
        std::swap(a, b);
        mark = true;
    }
    gdx_conic *copy = nullptr;
    if (const int status = mda_CopyEntityMem(0, model, rec, &copy))
        return status;
    gcv__Record<void> piece(copy);
    copy->t0 = std::min(a, b);
    copy->t1 = std::max(a, b);
    return gcv__OrientAndHandBack(flags, piece, mark, false, out);
}
} // namespace

int gdx__ConvertTrimConicToConic(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, base, &record))
        return status;
    const int status = trim_piece(flags, static_cast<const gdx_conic *>(record), t0, t1, sense, model, out);
    return lock.Release(status, 0, kSourceName, kCleanupLine);
}
