// fmt__NumberExt - the extensions that convert the model database's numbers: handles
// (%<PTR>, %<PTR2>), type forms (%<TF>) and data-definition types (%<DTF>).
#include <cstdarg>
#include <cstdio>

#include "fmt.h"
#include "mda_private.h"

namespace {

// One half of a type form in decimal, or "*" for "any".
void type_form_part(int value, char *out, size_t size)
{
    if (value == MDA_ANY)
        std::snprintf(out, size, "*");
    else
        std::snprintf(out, size, "%d", value);
}

// Type and form of a type-form id, both signed 16-bit halves.
void type_form(TF tf, char *type, char *form, size_t size)
{
    const auto bits = static_cast<uint32_t>(tf);
    type_form_part(static_cast<int16_t>(bits >> 16), type, size);
    type_form_part(static_cast<int16_t>(bits & 0xFFFF), form, size);
}

} // namespace

// %<PTR>: a handle as #model:entity.
int fmt__PTR(int /*flags*/, fmt_Directive *directive, va_list *args)
{
    const db_ptr handle = va_arg(*args, db_ptr);
    return fmt__Append(directive, FMT_PTR, static_cast<long>(mda_PtrModel(handle)),
                       static_cast<long>(mda_PtrNumber(handle)));
}

// %<PTR2>: a 32-bit word in lower-case hexadecimal behind "0x".
int fmt__PTR2(int /*flags*/, fmt_Directive *directive, va_list *args)
{
    const unsigned int word = va_arg(*args, unsigned int);
    return fmt__Append(directive, FMT_PTR2, static_cast<unsigned long>(word));
}

// %<TF>: type:form, each "*" when it stands for any.
int fmt__TF(int /*flags*/, fmt_Directive *directive, va_list *args)
{
    const TF tf = va_arg(*args, TF);
    char type[16], form[16];
    type_form(tf, type, form, sizeof type);
    return fmt__Append(directive, FMT_TF, type, form);
}

// %<DTF>: definition:type:form; "NULL" for a missing name (all three parts for a
// missing record).
int fmt__DTF(int /*flags*/, fmt_Directive *directive, va_list *args)
{
    const DTF *dtf = va_arg(*args, const DTF *);
    if (!dtf)
        return fmt__Append(directive, FMT_DTF, "NULL", "NULL", "NULL");
    char type[16], form[16];
    type_form(dtf->tf, type, form, sizeof type);
    return fmt__Append(directive, FMT_DTF, dtf->name ? dtf->name : "NULL", type, form);
}
