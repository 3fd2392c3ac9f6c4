// cfg.h - the configuration module: its catalog and its shut-down step, which closes
// the configuration models left open. The configuration-file parser is not part of the
// library; most messages of the catalog are registered but never issued.
#pragma once

#include <cstdint>

// Defines the numeric codes under which the configuration module reports its messages, and
// declares the calls that register its catalog and shut it down. The code carries the module
// number in its upper 16 bits and the message number in the lower 16. The catalog type is only
// forward declared, so users of the codes need not include zox.h.
struct zox_MsgCatalog;
extern const zox_MsgCatalog cfg_Catalog;

// 17 is 0x11, the upper half of the codes below: message 5 is 0x11 << 16 | 5 = 0x110005. Changing
// it means changing the codes as well.
constexpr int32_t CFG_MODULE_ID = 17;

// CFG catalog (module 17).
constexpr int32_t CFG_BINARY_UNSUPPORTED = 0x110001;
constexpr int32_t CFG_CB_EXP = 0x110002;
constexpr int32_t CFG_CB_INVAL = 0x110003;
constexpr int32_t CFG_CEQ_EXP = 0x110004;
constexpr int32_t CFG_CLOSE_ERROR = 0x110005;
constexpr int32_t CFG_COP_EXP = 0x110006;
constexpr int32_t CFG_DATA_IGNORED = 0x110007;
constexpr int32_t CFG_D_TO_I = 0x110008;
constexpr int32_t CFG_ENT_NOT_FOUND = 0x110009;
constexpr int32_t CFG_ENT_WO_SECTION = 0x11000A;
constexpr int32_t CFG_IDEN_EXP = 0x11000B;
constexpr int32_t CFG_INVALID_DDF = 0x11000C;
constexpr int32_t CFG_INVALID_DEFAULT = 0x11000D;
constexpr int32_t CFG_INVALID_COMBO = 0x11000E;
constexpr int32_t CFG_INVALID_COUNT = 0x11000F;
// Issued by cfg__ReleaseModel when mda_GetModelInfo fails for a model number.
constexpr int32_t CFG_INVALID_MODEL = 0x110010;
constexpr int32_t CFG_INVALID_NAME = 0x110011;
constexpr int32_t CFG_INVALID_SECTION = 0x110012;
constexpr int32_t CFG_I_TO_D = 0x110013;
constexpr int32_t CFG_LOCK_ERROR = 0x110014;
constexpr int32_t CFG_MALLOC_ERROR = 0x110015;
constexpr int32_t CFG_MODEL_INIT_ERROR = 0x110016;
constexpr int32_t CFG_MODEL_ALLOC_ERROR = 0x110017;
constexpr int32_t CFG_MULT_DIM_ARRAY = 0x110018;
constexpr int32_t CFG_NESTED_COMMENT = 0x110019;
constexpr int32_t CFG_NEWLINE_STRING = 0x11001A;
constexpr int32_t CFG_NO_ENTITIES = 0x11001B;
constexpr int32_t CFG_NOT_SUPPORTED = 0x11001C;
constexpr int32_t CFG_NOT_UNIQUE = 0x11001D;
constexpr int32_t CFG_OB_EXP = 0x11001E;
constexpr int32_t CFG_OB_INVAL = 0x11001F;
constexpr int32_t CFG_OPEN_ERROR = 0x110020;
constexpr int32_t CFG_PARAM_REDEC = 0x110021;
constexpr int32_t CFG_PARSE_ERROR = 0x110022;
constexpr int32_t CFG_PRINT_USAGE = 0x110023;
constexpr int32_t CFG_PS_ERROR = 0x110024;
constexpr int32_t CFG_PVAL_EXP = 0x110025;
constexpr int32_t CFG_RANGE_ERROR = 0x110026;
constexpr int32_t CFG_READ_ERROR = 0x110027;
constexpr int32_t CFG_SECTION_MISSING = 0x110028;
constexpr int32_t CFG_ST_ARRAY = 0x110029;
constexpr int32_t CFG_TRAVERSE_ENT_ERROR = 0x11002A;
constexpr int32_t CFG_TRAVERSE_MODEL_ERROR = 0x11002B;
constexpr int32_t CFG_UNEXPECTED_EOF = 0x11002C;
constexpr int32_t CFG_UNDEFINED_SYMBOL = 0x11002D;
constexpr int32_t CFG_UNKNOWN_OPTION = 0x11002E;
// Issued by cfg__ReleaseModel, with the entity's handle as argument, when an entity cannot be
// unlocked; the model's tree is then kept.
constexpr int32_t CFG_UNLOCK_ERROR = 0x11002F;
constexpr int32_t CFG__ARRAY_ERROR = 0x110030;
constexpr int32_t CFG__ADDL_ERROR = 0x110031;
constexpr int32_t CFG__ADDT_ERROR = 0x110032;
// Reported through cfg__SyntaxError when cfg_Terminate cannot delete the model list; it becomes
// the return value only if no model failed before.
constexpr int32_t CFG__DELETEL_ERROR = 0x110033;
// Issued by cfg__ReleaseModel when the tree cannot be deleted, at which point its entities are
// already unlocked.
constexpr int32_t CFG__DELETET_ERROR = 0x110034;
constexpr int32_t CFG__DIM_ERROR = 0x110035;
constexpr int32_t CFG__ERROR_RECORD = 0x110036;
constexpr int32_t CFG__ERROR_PTR = 0x110037;
constexpr int32_t CFG__GETL_ERROR = 0x110038;
constexpr int32_t CFG__INVALID_TYPE = 0x110039;
constexpr int32_t CFG__LIST_ERROR = 0x11003A;
// Issued by cfg__ReleaseModel when a model's user data is null, so that there is no tree to
// release.
constexpr int32_t CFG__MOD_UDATA_ERROR = 0x11003B;
constexpr int32_t CFG__RESETL_ERROR = 0x11003C;
constexpr int32_t CFG__RESETT_ERROR = 0x11003D;
constexpr int32_t CFG__STRUCT_COUNT_ERROR = 0x11003E;
constexpr int32_t CFG__TREE_ERROR = 0x11003F;
// Message numbers run without a gap from 1 to 0x40, that is 64 codes; a new one would continue at
// 0x110041.
constexpr int32_t CFG__UNKNOWN_TYPE = 0x110040;

// Returned by cfg__SyntaxError for code 0.
constexpr int32_t CFG_NO_CODE = 0x11FFFF;

// Ignores flags, hands cfg_Catalog to zox_RegisterCatalog and returns 0.
int cfg_Register(int flags);
// Releases and closes every model of the configuration-model list, then deletes the list.
int cfg_Terminate(int flags);
