// map.h - the mapping module: the table of mapping parameters (the geometry's
// approximation options are defined in it) and its dump.
#pragma once

#include <cstdint>

struct zox_MsgCatalog;
extern const zox_MsgCatalog map_Catalog;

constexpr int32_t MAP_MODULE_ID = 19;

// MAP catalog (module 19). The mapping engine is not part of the library; most of its
// messages are registered but never issued.
constexpr int32_t MAP_INVALID_PTR = 0x130001;
constexpr int32_t MAP_NULL_MEMPTR = 0x130002;
constexpr int32_t MAP_MALLOC_ERR = 0x130003;
constexpr int32_t MAP_REALLOC_ERR = 0x130004;
constexpr int32_t MAP_INVALID_ARG = 0x130005;
constexpr int32_t MAP_INVALID_OPTIONS = 0x130006;
constexpr int32_t MAP_ALREADY_DEFINED = 0x130007;
constexpr int32_t MAP_UNDEFINED = 0x130008;
constexpr int32_t MAP_LIST_TOO_LONG = 0x130009;
constexpr int32_t MAP_TOO_MANY_PARAMS = 0x13000A;
constexpr int32_t MAP_EMPTY_PARAM = 0x13000B;
constexpr int32_t MAP_UNKNOWN_TOKEN = 0x13000C;
constexpr int32_t MAP_SYNTAX_ERR = 0x13000D;
constexpr int32_t MAP_TREE_ERR = 0x13000E;
constexpr int32_t MAP_LIST_ERR = 0x13000F;
constexpr int32_t MAP_NO_MAPPING = 0x130010;
constexpr int32_t MAP_EMPTY_LIST = 0x130011;
constexpr int32_t MAP_NOT_DEFINED = 0x130012;
constexpr int32_t MAP_INCORRECT_TYPE = 0x130013;
constexpr int32_t MAP_NO_FORMS = 0x130014;
constexpr int32_t MAP_PARAM_ALREADY_DEFINED = 0x130015;
constexpr int32_t MAP_UNDEFINED_PARAM = 0x130016;
constexpr int32_t MAP_INTERNAL_ERR = 0x130017;
constexpr int32_t MAP_FILE_DOES_NOT_EXIST = 0x130018;
constexpr int32_t MAP_OPEN_ERR = 0x130019;
constexpr int32_t MAP_READ_ERR = 0x13001A;
constexpr int32_t MAP_PARSE_ERR = 0x13001B;
constexpr int32_t MAP_NO_MODEL = 0x13001C;
constexpr int32_t MAP_FILE_ERR = 0x13001D;
constexpr int32_t MAP_NOT_LISTABLE = 0x13001E;
constexpr int32_t MAP_CONDITIONAL_NO_MATCH = 0x13001F;
constexpr int32_t MAP_HAS_PARENTS = 0x130020;
constexpr int32_t MAP_UNEXPECTED_DTF = 0x130021;
constexpr int32_t MAP_NON_GENERAL_MAP = 0x130022;
constexpr int32_t MAP_NO_TARGET_DDF = 0x130023;
constexpr int32_t MAP_NO_PROCESS_CONDITIONAL = 0x130024;
constexpr int32_t MAP_INVOKE_NONCONDITIONAL = 0x130025;
constexpr int32_t MAP_CNDTL_NEST_TOO_DEEP = 0x130026;

// Parameter types.
constexpr int MAP_TYPE_LONG = 0;    // int32 variable
constexpr int MAP_TYPE_DOUBLE = 1;  // double variable
constexpr int MAP_TYPE_MSGCODE = 2; // int32 variable holding a message code
constexpr int MAP_TYPE_BOOLEAN = 3; // int32 variable, 0 false

// One mapping parameter. The value stays in its owner's variable.
struct map_Parameter {
    int32_t key; // the code of the catalog message whose full name names the parameter
    int32_t type;
    void *address;
};

int map_Init(int flags);
int map_Terminate(int flags);
int map_DefineParameter(int flags, int32_t key, int type, void *address);
int map_DbgDumpParameters(int flags);
int map_SetDebugLevel(int level);
// Dumps of the mapping engine's tables, which this library never builds: with no table
// they print nothing.
int map_DbgDumpTable(int flags, void *table);
int map_DbgDumpMapping(int flags, void *table, const char *name);
