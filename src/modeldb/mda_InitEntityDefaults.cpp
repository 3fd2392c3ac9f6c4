// mda_InitEntityDefaults - give every field of a record its default value.
#include <cstring>

#include "ddf_private.h"
#include "mda.h"

namespace {

// The default of one element of a field of the type.
void ddf__FieldDefault(const ddf_FieldDesc *desc, int type, char *element)
{
    switch (type) {
    case DDF_T_SHORT: ddf__Store<int16_t>(element, desc->key); break;
    case DDF_T_INT:
    case DDF_T_LONG: ddf__Store<int32_t>(element, desc->key); break;
    case DDF_T_CHAR: *element = static_cast<char>(desc->key); break;
    // A non-zero key of a float or double would name an entry of a table of default
    // values that no definition carries: 0 for all.
    case DDF_T_FLOAT: ddf__Store<float>(element, 0.0f); break;
    case DDF_T_DOUBLE: ddf__Store<double>(element, 0.0); break;
    case DDF_T_VSTRING: ddf__Store<char *>(element, nullptr); break;
    case DDF_T_PTR: ddf__Store<db_ptr>(element, MDA_NULL_PTR); break;
    case DDF_T_COUNT: ddf__Store<int32_t>(element, 0); break;
    default: break;
    }
}

int mda__DefaultFieldCB(void * /*entity*/, int32_t count, int type, void *address, const ddf_FieldDesc *desc)
{
    if (address == nullptr || desc == nullptr)
        return 0;
    char *p = static_cast<char *>(address);
    switch (type) {
    case DDF_T_UNION: ddf__Store<int16_t>(p, 0); break; // the tag
    case DDF_T_FSTRING: {
        const int32_t length = ddf__ElemSize(desc); // every string empty, all its bytes 0
        if (length > 0)
            std::memset(p, 0, static_cast<std::size_t>(count) * static_cast<std::size_t>(length));
        break;
    }
    default:
        if (ddf__IsValueType(type) || type == DDF_T_COUNT) // every element its default
            ddf__ForEachElement(desc, count, p, [&](char *element, int64_t) {
                ddf__FieldDefault(desc, type, element);
                return 0;
            });
        break;
    }
    return 0;
}

} // namespace

int mda_InitEntityDefaults(int /*flags*/, void *entity)
{
    return mda_TraverseEntity(1, entity, mda__DefaultFieldCB);
}
