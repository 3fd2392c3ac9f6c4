// mda__DbgPrintHeader - the handle, origin and type lines of an entity dump.
#include "fmt.h"
#include "mda_dbg_private.h"

void mda__DbgPrintHeader(const void *record)
{
    const auto *header = static_cast<const mda_EntityHeader *>(record);
    FILE *out = mda__DbgOut();
    fmt_Print(out, "db_ptr %<PTR> (%<PTR2>)\n", header->self, header->self);
    fmt_Print(out, "orig db_ptr %<PTR> (%<PTR2>)\n", header->origin, header->origin);
    // Name and title of the type in the definition of the entity's model.
    const char *name = "";
    const char *title = "";
    const mda_Model *m = mda__ModelRec(mda_PtrModel(header->self));
    if (const DDF *ddf = m ? m->ddf : ddf_CurDDF) {
        const int index = mda__RecordTypeIndex(ddf, header);
        if (index >= 0) {
            if (ddf->ent_names && ddf->ent_names[index])
                name = ddf->ent_names[index];
            if (ddf->ent_descs && ddf->ent_descs[index])
                title = ddf->ent_descs[index];
        }
    }
    fmt_Print(out, "TF %<TF> (%s, \"%s\")\n", header->tf, name, title);
}
