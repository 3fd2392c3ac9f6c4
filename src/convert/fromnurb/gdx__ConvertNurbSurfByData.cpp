// gdx__ConvertNurbSurfByData - the native surface of a stored NURB surface, chosen by
// recognising its form from the data, or else a copy of the NURB surface.
#include "gcv_private.h"

namespace {

// A copy of the NURB surface record, stored under GDX_CONV_STORE.
int CopyNurb(int flags, db_ptr surface, int model, void *out)
{
    return gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) {
        void *copy = nullptr;
        if (const int status = mda_CopyEntityMem(0, model, rec, &copy))
            return status;
        gcv__Record<void> record(copy);
        return gcv__StoreOrHandBack(flags, record, out);
    });
}

} // namespace

int gdx__ConvertNurbSurfByData(int flags, db_ptr surface, int model, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    int form = 0;
    if (const int status = gdx__NurbSurfFormFromData(flags, surface, &form))
        return status;
    if (form >= GDX_NSURF_PLANE && form <= GDX_NSURF_SPLINE_DATA) {
        // A recognised form that does not reproduce the surface ends in the copy.
        const int status = gcv__ConvertNurbSurfByFormCode(flags | GDX_CONV_SILENT_NOT_FORM, form, surface, model, out);
        if (!gcv__IsNurbNotSurfForm(status))
            return status;
    }
    return CopyNurb(flags, surface, model, out);
}
