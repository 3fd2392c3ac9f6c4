// gdx__ProjectPointTrimCurve - point projection onto a trim curve through the piece of its base that it stands for.
#include "gcv.h"
#include "gdx_eval_private.h"
#include "gdx_private.h"
#include "gpj.h"
#include "mda.h"
#include "mda_lock.h"

namespace {

// MODEL_SPACE_PNT_TOL halved for the guard's lifetime.
class HalvedTol {
public:
    // Does nothing when no tolerance record is set; held_ then stays false, so the destructor
    // restores nothing.
    HalvedTol()
    {
        if (gdx_Tolerances != nullptr) {
            saved_ = gdx_Tolerances->MODEL_SPACE_PNT_TOL;
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_ / 2.0;
            held_ = true;
        }
    }
    ~HalvedTol()
    {
        if (held_)
            gdx_Tolerances->MODEL_SPACE_PNT_TOL = saved_;
    }
    // A copy would write saved_ back a second time, at a moment of its own, so copying is ruled
    // out.
    HalvedTol(const HalvedTol &) = delete;
    HalvedTol &operator=(const HalvedTol &) = delete;

private:
    double saved_ = 0.0;
    bool held_ = false;
};

} // namespace

// Projects twice: P onto a temporary curve converted from the trim, which keeps the foot on the
// trimmed piece, then that foot onto the whole base curve to get a base parameter. That parameter
// is finally mapped to the trim's own.
int gdx__ProjectPointTrimCurve(int flags, db_ptr trim, const double P[3], int limit, double out_point[3],
                               double *out_t)
{
    mda_LockGuard lock;
    void *record = nullptr;
    if (int status = lock.Lock(0, trim, &record))
        return status;
    const auto *rec = static_cast<const gdx_trim_curve *>(record);
    const char *const name = "gdx__ProjectPointTrimCurve";
    db_ptr piece = MDA_NULL_PTR;
    if (int status = gdx_ConvertTrimCurve(GDX_CONV_STORE, trim, mda_PtrModel(trim), &piece))
        return lock.Release(status, 0, name, __LINE__);
    int status = 0;
    double t = 0.0;
    {
        // The inner scope ends the halving before the piece is deleted. Both projections and the
        // parameter mapping run under the tighter tolerance.
        HalvedTol halved;
        double foot[3], tp = 0.0, tb = 0.0;
        status = gdx_ProjectPointCurve(GDX_PROJ_SEARCH, piece, P, 0.0, limit, foot, &tp);
        if (status == 0 || status == GDX_NOCONVERGE)
            status = gdx_ProjectPointCurve(GDX_PROJ_SEARCH, rec->curve, foot, 0.0, limit, out_point, &tb);
        if (status == 0 || status == GDX_NOCONVERGE) {
            // Kept aside because the calls below overwrite status; a GDX_NOCONVERGE from the
            // projection still has to reach the caller.
            const int projected = status;
            int closed = 0;
            gdx_CurveRange base;
            // With GDX_PROJ_OPEN the test is skipped and the base counts as open.
            status = (flags & GDX_PROJ_OPEN) ? 0 : gdx_IsCurveClosed(0, rec->curve, &closed);
            if (status == 0)
                status = gdx_GetCurveRange(0, rec->curve, base);
            const double trim_range[2] = {rec->t0, rec->t1};
            if (status == 0)
                status = gdx__BaseToTrimParm(0, tb, closed, rec->sense, trim_range, base, &t);
            if (status == 0 && (flags & GDX_PROJ_NORMALISED)) {
                double length = 0.0;
                status = gdx__BaseToTrimParm(0, rec->t1, closed, rec->sense, trim_range, base, &length);
                // The length is the trim parameter of the far end. t1 is tried first, and t0 takes
                // over when t1 does not map to a positive value.
                if (status == 0 && !(length > 0.0))
                    status = gdx__BaseToTrimParm(0, rec->t0, closed, rec->sense, trim_range, base, &length);
                if (status == 0)
                    t = length > 0.0 ? gdx__ProjNorm(t, 0.0, length) : 0.0;
            }
            if (status == 0)
                status = projected;
        }
    }
    // A failed deletion is reported only if nothing worse has happened, so an earlier error keeps
    // its code.
    if (int deleted = gdx_DeleteEntityTree(0, piece); deleted != 0 && (status == 0 || status == GDX_NOCONVERGE))
        status = mda_CleanupError(name, __LINE__);
    if (status == 0 || status == GDX_NOCONVERGE)
        *out_t = t;
    return lock.Release(status, 0, name, __LINE__);
}
