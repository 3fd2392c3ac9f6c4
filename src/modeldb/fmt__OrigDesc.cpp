// fmt__OrigDesc - the %<OrigDesc> extension: where an entity came from.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "ddf.h"
#include "fmt.h"
#include "mda_private.h"

namespace {

// How the origin is described, by the definition name of its model.
enum class Kind { Iges, Dxfi, Vdaf, Step, Mda };

Kind kind_of(const char *definition)
{
    if (std::strcmp(definition, "iges") == 0)
        return Kind::Iges;
    if (std::strcmp(definition, "dxfi") == 0)
        return Kind::Dxfi;
    if (std::strcmp(definition, "vdaf") == 0)
        return Kind::Vdaf;
    if (std::strcmp(definition, "AUTOMOTIVE_DESIGN_CC1") == 0 || std::strcmp(definition, "AUTOMOTIVE_DESIGN_CC2") == 0 ||
        std::strcmp(definition, "CONFIG_CONTROL_DESIGN") == 0)
        return Kind::Step;
    return Kind::Mda;
}

// The first int field of the origin's record, or the text at the start of its fields
// (bounded by the record). False when the origin cannot be locked or released.
bool read_origin(db_ptr origin, int32_t record_size, bool text, long *number, std::string *label)
{
    void *record = nullptr;
    if (mda_Lock(0, origin, &record) != 0)
        return false;
    const char *fields = static_cast<const char *>(record) + sizeof(mda_EntityHeader);
    const int32_t room = record_size - static_cast<int32_t>(sizeof(mda_EntityHeader));
    if (text) {
        *label = room > 0 ? std::string(fields, strnlen(fields, static_cast<size_t>(room))) : std::string();
    } else {
        int32_t value = 0;
        if (room >= static_cast<int32_t>(sizeof value))
            std::memcpy(&value, fields, sizeof value);
        *number = value;
    }
    return mda_Unlock(0, origin) == 0;
}

// The description of origin, whose model is current.
int describe(fmt_Directive *directive, db_ptr origin)
{
    mda_ModelInfo info;
    if (mda_GetModelInfo(mda_PtrModel(origin), &info) != 0 || !info.ddf)
        return 0;
    const DDF *ddf = info.ddf;
    const TF tf = mda_GetEntityTF(origin);
    const int index = ddf_TypeIndex(ddf, tf);
    if (index < 0)
        return 0; // the origin is no entity of its model (any more)
    const char *name = ddf->ent_names && ddf->ent_names[index] ? ddf->ent_names[index] : "";
    const char *title = ddf->ent_descs && ddf->ent_descs[index] ? ddf->ent_descs[index] : "";
    const int32_t size = ddf->ent_sizes ? ddf->ent_sizes[index] : 0;
    long number = 0;
    std::string label;
    switch (kind_of(info.ddf_name)) {
    case Kind::Iges:
        if (!read_origin(origin, size, false, &number, &label))
            return 0;
        return fmt__Append(directive, FMT_IGES_ORIG, tf, title, number);
    case Kind::Dxfi:
        if (!read_origin(origin, size, true, &number, &label))
            return 0;
        return fmt__Append(directive, FMT_DXFI_ORIG, title, label.c_str());
    case Kind::Vdaf:
        if (!read_origin(origin, size, true, &number, &label))
            return 0;
        return fmt__Append(directive, FMT_VDAF_ORIG, title, label.c_str());
    case Kind::Step:
        if (!read_origin(origin, size, false, &number, &label))
            return 0;
        return fmt__Append(directive, FMT_STEP_ORIG, name, number);
    case Kind::Mda:
        break;
    }
    return fmt__Append(directive, FMT_MDA_ORIG, name, origin);
}

} // namespace

// The entity handle E taken here is locked for its header's origin handle O (nothing is
// added when E is no entity); O's model is made current for the description and the
// current model restored afterwards. Models translated from IGES, DXF, VDAFS and STEP
// files (by their definition names) describe O by fields of its record; every other
// model as the entity name and O. Nothing is added when O is no entity of an open
// model, or its record cannot be read.
int fmt__OrigDesc(int /*flags*/, fmt_Directive *directive, va_list *args)
{
    const db_ptr entity = va_arg(*args, db_ptr);
    // Checked first: the formatter issues no messages of its own.
    void *record = nullptr;
    if (!mda_IsValidPtr(entity) || mda_Lock(0, entity, &record) != 0)
        return 0;
    const db_ptr origin = static_cast<const mda_EntityHeader *>(record)->origin;
    int status = 0;
    const int saved = mda_CurrentModel;
    if (mda_IsValidPtr(origin) && mda_SetCurrentModel(mda_PtrModel(origin)) == 0) {
        status = describe(directive, origin);
        mda_SetCurrentModel(saved);
    }
    mda_Unlock(0, entity);
    return status;
}
