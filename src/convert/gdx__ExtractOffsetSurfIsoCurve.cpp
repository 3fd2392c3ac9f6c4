// gdx__ExtractOffsetSurfIsoCurve - the iso curve of an offset surface, fitted.
#include "gcv_private.h"

int gdx__ExtractOffsetSurfIsoCurve(int flags, const gdx_offset_surf *rec, int model, double value, double tol, int,
                                   void **result)
{
    return gdx__ExtractOffsetSurfIsoFit(flags & (GDX_CONV_ISO_ALONG_V | GDX_CONV_STORE), rec, model, value, tol,
                                        result);
}
