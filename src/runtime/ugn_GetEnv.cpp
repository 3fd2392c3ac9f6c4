// ugn_GetEnv.cpp - environment lookup through the alias table.
#include "ugn_private.h"

#include "otm.h"
#include "plt.h"

// Looks a name up in the alias table and then in the environment, following one alias at most:
// this helper reads the stored value of the aliased name but not that entry's own alias, so two
// names that alias each other cannot loop.
char *ugn__AliasValue(const char *name)
{
    if (ugn_AliasTable != nullptr) {
        const ugn_EnvAlias *entry = static_cast<const ugn_EnvAlias *>(otm_Find(OTM_SILENT, ugn_AliasTable, name));
        // Handed out uncopied: ugn_Terminate frees this text, so the caller must not.
        if (entry != nullptr && entry->value != nullptr)
            return entry->value;
    }
    return plt_GetEnv(name);
}

int ugn_GetEnv(int /*flags*/, const char *name, char **value)
{
    if (value == nullptr)
        return 0;
    *value = nullptr;
    if (name == nullptr)
        return 0;
    const ugn_EnvAlias *entry = nullptr;
    if (ugn_AliasTable != nullptr)
        entry = static_cast<const ugn_EnvAlias *>(otm_Find(OTM_SILENT, ugn_AliasTable, name));
    // The alias first, then the name's own stored value, then the environment's.
    if (entry != nullptr && entry->alias[0] != '\0') {
        *value = ugn__AliasValue(entry->alias);
        // An alias to an unset variable falls through to the name's own value.
        if (*value != nullptr)
            return 0;
    }
    *value = entry != nullptr && entry->value != nullptr ? entry->value : plt_GetEnv(name);
    return 0;
}
