// gcc.h - the curve-chain module of the topology (a sub-module of GDX): its message codes
// and catalog, and its start.
#pragma once

#include <cstdint>
#include "mpm.h"

struct zox_MsgCatalog;

constexpr int32_t GCC_MODULE_ID = 22;

// GCC catalog (module 22).
constexpr mpm_MsgCode GCC_INVALID_OPTION = 0x160001;
constexpr mpm_MsgCode GCC_NOMEMORY = 0x160002;
constexpr mpm_MsgCode GCC_INVALID_CCOLIST_INDEX = 0x160003;
constexpr mpm_MsgCode GCC_EMPTY_CCO = 0x160004;
constexpr mpm_MsgCode GCC_EMPTY_GDX_FACE = 0x160005;
constexpr mpm_MsgCode GCC_EMPTY_GDX_LOOP = 0x160006;
constexpr mpm_MsgCode GCC_EMPTY_GDX_CEC = 0x160007;
constexpr mpm_MsgCode GCC_EMPTY_GDX_CC = 0x160008;
constexpr mpm_MsgCode GCC_BAD_GDX_CC_DATA = 0x160009;
constexpr mpm_MsgCode GCC_COUNT_NOT_MATCH = 0x16000A;
constexpr mpm_MsgCode GCC_EDGE_SENSE_NOT_SET = 0x16000B;
constexpr mpm_MsgCode GCC_EDGE_USE_SENSE_NOT_SET = 0x16000C;
constexpr mpm_MsgCode GCC_CC_SENSE_NOT_SET = 0x16000D;
constexpr mpm_MsgCode GCC_CEC_SENSE_NOT_SET = 0x16000E;
constexpr mpm_MsgCode GCC_NO_ECSURFPARM = 0x16000F;
constexpr mpm_MsgCode GCC_NO_ECPARM = 0x160010;
constexpr mpm_MsgCode GCC_NO_ECMODEL = 0x160011;
constexpr mpm_MsgCode GCC_CURVEAPPROX = 0x160012;
constexpr mpm_MsgCode GCC_NOPARENT = 0x160013;
constexpr mpm_MsgCode GCC_EMPTY_CCO_CC = 0x160014;
constexpr mpm_MsgCode GCC_LOOP_ON_AXIS = 0x160015;
constexpr mpm_MsgCode GCC_PARM_OUT_OF_BOUNDS = 0x160016;
constexpr mpm_MsgCode GCC_CCO_INTERNAL_DISCONT = 0x160017;

extern const zox_MsgCatalog gcc_Catalog;

// Registers the GCC catalog; 0.
int gcc_Init(int flags);
