// gdb.h - the GDB sub-module of GDX: its one message and its start.
#pragma once

#include <cstdint>
#include "mpm.h"

struct zox_MsgCatalog;

constexpr int32_t GDB_MODULE_ID = 23;

// GDB catalog (module 23); NOMEMORY is defined but not issued.
constexpr mpm_MsgCode GDB_NOMEMORY = 0x170001;

extern const zox_MsgCatalog gdb_Catalog;

// Registers the GDB catalog; 0.
int gdb_Init(int flags);
