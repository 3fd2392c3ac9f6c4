// fmt__OrigDesc - the %<OrigDesc> extension: where an entity came from.
#include <cstdarg>

#include "fmt_private.h"
#include "mda.h"

// To come with the model database, for the entity handle E taken here: lock E and read
// its header's origin handle O (E not lockable: add nothing); remember the current
// model and make O's model current (failure: skip to the end); from O's type form in
// its model's entity table and the current data definition take its entity name and
// title; by the definition name of O's model append FMT IGES_ORIG ("iges": O's type
// form, the title, the first int field of O's record), FMT DXFI_ORIG ("dxfi") or FMT
// VDAF_ORIG ("vdaf") (the title and the text at the start of O's fields), FMT
// STEP_ORIG ("AUTOMOTIVE_DESIGN_CC1", "AUTOMOTIVE_DESIGN_CC2",
// "CONFIG_CONTROL_DESIGN": the entity name and the first int field), otherwise FMT
// MDA_ORIG (the entity name and O); the first four lock O to read its field and
// release it, and add nothing when O cannot be locked or released or the model
// information cannot be read; at the end make the remembered model current again and
// release E. Until then the handle is taken and nothing is added.
int fmt__OrigDesc(int /*flags*/, fmt_Directive * /*directive*/, va_list *args)
{
    (void)va_arg(*args, db_ptr);
    return 0;
}
