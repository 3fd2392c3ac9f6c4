// gdx__ConvertNurbSurfByForm - the native surface of a stored NURB surface, chosen by the
// form its conversion recorded; data that do not fit the form are recognised instead.
#include "gcv_private.h"

int gdx__ConvertNurbSurfByForm(int flags, db_ptr surface, int model, void *out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    if (gdx__IsGdxModel(model) != ZOX_TRUE)
        return mpm_IssueMessage(0, GDX_INVALIDMODEL, MPM_ERROR);
    int form = 0;
    if (const int status = gcv__WithNurbSurf(surface, [&](const gdx_nurb_surf *rec) {
            form = static_cast<signed char>(rec->type);
            return 0;
        }))
        return status;
    if (form == GDX_NSURF_GENERAL || form == GDX_NSURF_AS_GENERAL)
        return gdx__ConvertNurbSurfByData(flags, surface, model, out);
    if (!gdx_IsNurbSurfFormKnown(form))
        return mpm_IssueMessage(0, GDX_INVALIDENTITYTYPE, MPM_ERROR);
    if (form == GDX_NSURF_SPLINE_DATA)
        return gcv__ConvertNurbSurfByFormCode(flags, form, surface, model, out);
    const int status = gcv__ConvertNurbSurfByFormCode(flags | GDX_CONV_SILENT_NOT_FORM, form, surface, model, out);
    if (gcv__IsNurbNotSurfForm(status))
        return gdx__ConvertNurbSurfByData(flags | GDX_CONV_SILENT_NOT_FORM, surface, model, out);
    return status;
}
