// gdx_ExtractIsoCurve - the whole iso-parameter curve of a surface at a fixed value.
#include "bsp.h"
#include "gcv_private.h"
#include "mda_lock.h"

int gdx__ExtractIsoCurve(int flags, const void *surface, int model, double value, double, int, void **result)
{
    if (surface == nullptr || result == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const int type = gdx_TypeCode(static_cast<const mda_EntityHeader *>(surface)->tf);
    switch (type) {
    case GDX_NURB_SURF:
        return gdx_NurbSurfIsoCurve(flags & (GDX_CONV_ISO_ALONG_V | GDX_CONV_STORE),
                                    static_cast<const gdx_nurb_surf *>(surface), model, value, result);
    case GDX_SPLINE_SURF:
    case GDX_RULED_SURF:
    case GDX_REV_SURF:
    case GDX_EXT_SURF:
    case GDX_PLANE:
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS:
    case GDX_OFFSET_SURF:
    case GDX_RECT_TRIM_SURF:
        // Only the NURB surface's iso curves are extracted so far.
        return mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    default:
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    }
}

int gdx_ExtractIsoCurve(int flags, db_ptr surface, int model, double value, double tol, int limit, void **result)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (int status = lock.Lock(0, surface, &record))
        return status;
    return lock.Release(gdx__ExtractIsoCurve(flags, record, model, value, tol, limit, result));
}
