// gdx__EvalEdgeCurve - the model-space point of an edge curve, from its model-space curve
// projected onto its surfaces or from its parameter-space curves on them.
#include "gpj.h"
#include "topology_private.h"

namespace {
// The model curve's point at t (mirrored for a reversed use), projected onto the surface
// of every use that names one; the mean of the feet.
int model_point(int flags, const gdx_edge_curve *ec, double t, double point[3])
{
    if (flags & GDX_EC_REVERSED) {
        gdx_CurveRange r;
        if (flags & GDX_EC_NORMALISED)
            t = 1.0 - t;
        else if (int status = gdx_GetCurveRange(0, ec->mod_curve, r))
            return status;
        else
            t = r[0] + r[1] - t;
    }
    double c[1][3];
    if (int status = gdx_EvalCurveDerivs(flags & GDX_EC_NORMALISED, ec->mod_curve, t, 0, c))
        return status;
    double sum[3] = {0.0, 0.0, 0.0};
    int used = 0;
    for (int i = 0; i < ec->num_faces && ec->faces; ++i) {
        if (ec->faces[i].surf == MDA_NULL_PTR)
            continue;
        double foot[3], u = 0.0, v = 0.0;
        const int status =
            gdx__ProjectPointSurfGridFree(GDX_PROJ_SEARCH, ec->faces[i].surf, c[0], 0.0, 0.0, 20, foot, &u, &v);
        // A projection that did not settle still gives the best foot found.
        if (status != 0 && status != GDX_NOCONVERGE)
            return status;
        for (int k = 0; k < 3; ++k)
            sum[k] += foot[k];
        ++used;
    }
    // Without a surface the model curve's own point stands.
    for (int k = 0; k < 3; ++k)
        point[k] = used ? sum[k] / used : c[0][k];
    return 0;
}
} // namespace

int gdx__EvalEdgeCurve(int flags, db_ptr edge_curve, double t, double point[3])
{
    if (point == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (gdx_TypeCode(mda_GetEntityTF(edge_curve)) != GDX_EDGE_CURVE || mda_GetEntityTF(edge_curve) == MDA_NO_TYPE)
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    void *record = nullptr;
    if (int status = mda_Lock(0, edge_curve, &record))
        return status;
    const auto *ec = static_cast<const gdx_edge_curve *>(record);
    int status = 0;
    if (ec->mod_pref_flag && ec->mod_curve != MDA_NULL_PTR) {
        status = model_point(flags, ec, t, point);
    } else {
        double sum[3] = {0.0, 0.0, 0.0};
        int used = 0;
        // Parameter curves already run the way their use runs: they are not mirrored.
        for (int i = 0; status == 0 && i < ec->num_faces && ec->faces; ++i) {
            const gdx_edge_curve_face &face = ec->faces[i];
            if (face.parm == MDA_NULL_PTR || face.surf == MDA_NULL_PTR)
                continue;
            gdx_CurveRange crange;
            gdx_SurfRange srange;
            if ((status = gdx_GetCurveRange(0, face.parm, crange)) != 0 ||
                (status = gdx_GetSurfaceRange(0, face.surf, srange)) != 0)
                break;
            const double s = (flags & GDX_EC_NORMALISED) ? crange[0] + t * (crange[1] - crange[0]) : t;
            double uv[2], p[3];
            if ((status = gdx__ParmCurvePointOnSurf(0, face.surf, &srange, face.parm, s, uv, p)) != 0)
                break;
            for (int k = 0; k < 3; ++k)
                sum[k] += p[k];
            ++used;
        }
        if (status == 0 && used == 0)
            status = mpm_IssueMessage(0, GDX_EC_MISSING_PARM, MPM_ERROR);
        if (status == 0)
            for (int k = 0; k < 3; ++k)
                point[k] = sum[k] / used;
    }
    const int unlocked = mda_Unlock(0, edge_curve);
    return status != 0 ? status : unlocked;
}
