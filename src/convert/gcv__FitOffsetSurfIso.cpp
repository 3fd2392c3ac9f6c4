// gcv__FitOffsetSurfIso - a cubic fitted to an offset surface along an iso line over an
// interval of its running direction, carrying the surface parameter; the fit's callback.
#include <cfloat>
#include <cmath>

#include "gcv_private.h"

namespace {

// The fit context that the evaluation callback reads: one fit at a time.
struct OffsetIsoContext {
    int flags = 0;
    double value = 0.0;
    const gdx_offset_surf *surface = nullptr;
};
OffsetIsoContext g_context;

// Sets the context for one fit and puts the previous one back afterwards.
class ContextScope {
public:
    ContextScope(int flags, double value, const gdx_offset_surf *surface) : saved_(g_context)
    {
        g_context = {flags, value, surface};
    }
    ~ContextScope() { g_context = saved_; }
    ContextScope(const ContextScope &) = delete;
    ContextScope &operator=(const ContextScope &) = delete;

private:
    OffsetIsoContext saved_;
};

} // namespace

int gdx__OffsetSurfIsoFitEval(double t, int order, double out[6])
{
    if (g_context.surface == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const bool along_v = (g_context.flags & GDX_CONV_ISO_ALONG_V) != 0;
    const double u = along_v ? g_context.value : t, v = along_v ? t : g_context.value;
    const int n = order > 0 ? 1 : 0;
    double table[GDX_SURF_STRIDE + 2][3];
    if (const int status = gdx__EvalOffsetSurfDerivs(0, g_context.surface, n, u, v, table))
        return status;
    std::copy(table[0], table[0] + 3, out);
    if (n > 0) {
        const double *d = table[along_v ? gdx_SurfIndex(0, 1) : gdx_SurfIndex(1, 0)];
        std::copy(d, d + 3, out + 3);
    }
    return 0;
}

int gcv__FitOffsetSurfIso(int flags, const gdx_offset_surf *rec, int model, double value, double t0, double t1,
                          double tol, void **result)
{
    ContextScope scope(flags, value, rec);
    const double point_tol = std::min(tol, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL));
    db_ptr curve = MDA_NULL_PTR;
    if (const int status =
            gdx__FitNurbCurveToFunc(0, model, gdx__OffsetSurfIsoFitEval, t0, t1, 3, tol, point_tol, 1, &curve))
        return status;
    if (!(t0 == 0.0 && t1 == 1.0)) {
        void *raw = nullptr;
        int status = mda_Lock(0, curve, &raw);
        if (status == 0) {
            status = gdx__ReparmNurbCurveKnots(0, static_cast<gdx_nurb_curve *>(raw), t0, t1);
            const int unlocked = mda_Unlock(status == 0 ? MDA_UNLOCK_MODIFIED : 0, curve);
            if (status == 0 && unlocked != 0)
                status = mda_CleanupError("gdx__ExtractOffsetSurfIsoFit", __LINE__);
        }
        if (status != 0) {
            mda_DeleteEntity(0, curve);
            return status;
        }
    }
    if (flags & GDX_CONV_STORE) {
        *reinterpret_cast<db_ptr *>(result) = curve;
        return 0;
    }
    return gcv__HandBackStored(0, curve, result);
}
