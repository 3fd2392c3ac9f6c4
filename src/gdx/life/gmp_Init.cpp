// gmp_Init - registers the GMP catalog and defines the approximation options in the
// mapping-parameter table, each set to its default first.
#include "gmp_private.h"
#include "map.h"
#include "map_private.h"
#include "otm.h"
#include "zox.h"

int gmp_Init(int /*flags*/)
{
    zox_RegisterCatalog(&gmp_Catalog);
    for (const gmp__Option &option : gmp__OptionTable) {
        if (option.type == MAP_TYPE_DOUBLE)
            *static_cast<double *>(option.address) = option.double_value;
        else
            *static_cast<int32_t *>(option.address) = option.int_value;
        // A table that kept the options from an earlier start already points at these
        // variables; defining them again would only queue a refusal for each.
        int32_t key = option.key;
        if (map_ParameterTable && otm_Find(OTM_SILENT, map_ParameterTable, &key))
            continue;
        map_DefineParameter(0, option.key, option.type, option.address);
    }
    return 0;
}
