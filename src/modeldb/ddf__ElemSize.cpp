// ddf__ElemSize - bytes of one element of a field.
#include "ddf_private.h"

int32_t ddf__ElemSize(const ddf_FieldDesc *desc)
{
    switch (desc->type) {
    case DDF_T_FSTRING: return desc->ndims >= 1 && desc->ndims <= 4 ? desc->dims[desc->ndims - 1].a : 0;
    case DDF_T_STRUCT: return desc->key;
    default: return desc->type < DDF_NUM_FIELD_TYPES ? ddf_FieldTypes[desc->type].size : 0;
    }
}
