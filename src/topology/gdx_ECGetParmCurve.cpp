// gdx_ECGetParmCurve - the parameter curve of an edge curve on a surface, choosing
// between the two parameter curves of a seam edge curve by its model curve.
#include <cfloat>
#include <cmath>

#include "gdx_private.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {
// Model-curve samples used to tell in which half of the model curve a point lies.
constexpr int kHalfSamples = 64;

double dist(const double a[3], const double b[3])
{
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

int surface_point(db_ptr surface, const gdx_SurfRange &sr, db_ptr parm, double s, double p[3])
{
    double uv[2];
    return gdx__ParmCurvePointOnSurf(0, surface, &sr, parm, s, uv, p);
}

// 1 when the point's nearest sample of the model curve lies in the curve's first half.
int in_first_half(db_ptr model_curve, const double p[3], int *first)
{
    double best = DBL_MAX;
    for (int i = 0; i <= kHalfSamples; ++i) {
        const double s = static_cast<double>(i) / kHalfSamples;
        double c[1][3];
        if (int status = gdx_EvalCurveDerivs(GDX_NORMALISED, model_curve, s, 0, c))
            return status;
        const double d = dist(c[0], p);
        if (d < best) {
            best = d;
            *first = s < 0.5 ? 1 : 0;
        }
    }
    return 0;
}
} // namespace

int gdx_ECGetParmCurve(int, db_ptr surface, int sense, db_ptr edge_curve, db_ptr *parm, int *index)
{
    if (parm == nullptr || index == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *parm = MDA_NULL_PTR;
    *index = -1;
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, edge_curve, &record))
        return status;
    const auto *ec = static_cast<const gdx_edge_curve *>(record);
    int on = 0, last = -1;
    for (int i = 0; i < ec->num_faces && ec->faces; ++i)
        if (ec->faces[i].surf == surface) {
            ++on;
            last = i;
        }
    auto release = [&](int status) { return lock.Release(status, 0, "gdx_ECGetParmCurve", 269); };
    if (on == 0)
        return release(0);
    if (on == 1) {
        if (ec->faces[last].parm != MDA_NULL_PTR) {
            *parm = ec->faces[last].parm;
            *index = last;
        }
        return release(0);
    }
    const db_ptr model_curve = ec->mod_curve;
    if (model_curve == MDA_NULL_PTR)
        return release(mpm_IssueMessage(0, GDX_EC_MISSING_MOD_CURVE, MPM_ERROR, edge_curve));
    gdx_CurveRange mr;
    gdx_SurfRange sr;
    int closed = 0;
    if (int status = gdx_GetCurveRange(0, model_curve, mr))
        return release(status);
    if (int status = gdx_IsCurveClosed(0, model_curve, &closed))
        return release(status);
    if (int status = gdx_GetSurfaceRange(0, surface, sr))
        return release(status);
    double best = DBL_MAX;
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 compares the starts of the uses, pass 1 their ends; on a closed model
        // curve, where start and end coincide, a probe a quarter into the parameter curve
        // tells whether it runs along the model curve or against it, which must agree with
        // the sense of the use.
        const bool at_start = pass == 0;
        double R[1][3];
        const double tr = (at_start == (sense != 0)) ? mr[0] : mr[1];
        if (int status = gdx_EvalCurveDerivs(0, model_curve, tr, 0, R))
            return release(status);
        for (int i = 0; i <= last; ++i) {
            const gdx_edge_curve_face &face = ec->faces[i];
            if (face.surf != surface || face.parm == MDA_NULL_PTR)
                continue;
            gdx_CurveRange pr;
            if (int status = gdx_GetCurveRange(0, face.parm, pr))
                return release(status);
            double d = 0.0;
            double p[3];
            if (!closed) {
                if (int status = surface_point(surface, sr, face.parm, at_start ? pr[0] : pr[1], p))
                    return release(status);
                d = dist(R[0], p);
            } else {
                const double f = at_start ? 0.25 : 0.75;
                if (int status = surface_point(surface, sr, face.parm, pr[0] + f * (pr[1] - pr[0]), p))
                    return release(status);
                int first = 0;
                if (int status = in_first_half(model_curve, p, &first))
                    return release(status);
                const bool along = at_start ? first != 0 : first == 0;
                d = along == (sense != 0) ? 0.0 : 1.0;
            }
            if (d < best) {
                best = d;
                *parm = face.parm;
                *index = i;
            }
        }
    }
    return release(0);
}
