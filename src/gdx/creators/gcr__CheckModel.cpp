// gcr__CheckModel - the creators' GDX model test.
#include "gcr_private.h"
#include "gdx_private.h"

int gcr__CheckModel(int model)
{
    return gdx__IsGdxModel(model) ? 0 : gcr__Refuse(GCR_INVALID_MODEL);
}
