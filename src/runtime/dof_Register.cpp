// dof_Register.cpp - registers the DOF catalog.
#include "dof.h"

#include "zox.h"

int dof_Register(int /*flags*/)
{
    zox_RegisterCatalog(&dof_Catalog);
    return 0;
}
