// cfg_Register.cpp - registers the CFG catalog.
#include "cfg.h"

#include "zox.h"

int cfg_Register(int /*flags*/)
{
    zox_RegisterCatalog(&cfg_Catalog);
    return 0;
}
