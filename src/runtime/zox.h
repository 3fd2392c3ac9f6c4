// zox.h - library core: start-up and shut-down of the base modules, the catalog
// registry through which every status code resolves to a message, and the start clock.
#pragma once

#include <cstdint>
#include <ctime>

constexpr int ZOX_TRUE = 1;
constexpr int ZOX_FALSE = 0;

// One entry of a catalog's names table: entry n - 1 describes message number n.
struct zox_MsgName {
    const char *name;   // upper-case NAME, e.g. "NOMEMORY"
    int32_t kind;       // exception kind: 1 EXC_NONE, 2 EXC_MEMORY, 3 EXC_FILEIO
    int32_t text_index; // index into the catalog's texts
};

// A module's message catalog. Texts keep their format marker as first character:
// a blank for a plain printf format, '+' for the library's extended format.
struct zox_MsgCatalog {
    int16_t id;    // module id 0..255, the registry slot
    int16_t count; // messages 1..count
    const char *tag;
    const char *const *texts;
    const zox_MsgName *names;
};

constexpr int ZOX_REGISTRY_SLOTS = 256;

// Process-wide registry, one slot per module id; a slot with count 0 is empty.
extern zox_MsgCatalog zox_CatalogRegistry[ZOX_REGISTRY_SLOTS];

// The start clock: zero points of the elapsed-time format extensions.
extern std::clock_t zox_StartCPU;
extern std::time_t zox_StartTime;

// Copies the descriptor into the slot of its id (replacing what was there). A null
// descriptor, an id outside 0..255, a negative count, or messages without tag, texts or
// names are refused with MPM__INVALIDMESSAGE.
int zox_RegisterCatalog(const zox_MsgCatalog *catalog);

// Starts the modules of the base (runtime, model database, math) in their fixed order;
// when one fails to start, the modules started before it are stopped again and its
// status is returned. zox_Terminate stops them in shut-down order. Both are defined
// with their module tables in src/start, the one unit above every module they name.
int zox_Init(int flags);
int zox_Terminate(int flags);
int zox__StartClock(int flags);

// Core catalog (module 0). Messages 1..4 double as the exception kinds.
constexpr int32_t ZOX_MODULE_ID = 0;
constexpr int32_t ZOX_EXC_NONE = 0x1;
constexpr int32_t ZOX_EXC_MEMORY = 0x2;
constexpr int32_t ZOX_EXC_FILEIO = 0x3;
constexpr int32_t ZOX_EXC_MAXERROR = 0x4;
constexpr int32_t ZOX_BAD_MSG_NAME = 0x5;
constexpr int32_t ZOX_CLEANUP_ERR = 0x6;
constexpr int32_t ZOX_READ_ERROR = 0x7;
constexpr int32_t ZOX_BAD_FILENAME = 0x8;
constexpr int32_t ZOX_NOT_FOUND = 0x9;
constexpr int32_t ZOX_OPEN_ERROR = 0xA;
constexpr int32_t ZOX_CLOSE_ERROR = 0xB;
constexpr int32_t ZOX_BAD_EOL_DELIM = 0xC;
constexpr int32_t ZOX_UNKNOWN_FILETYPE = 0xD;

// Registering functions of the modules whose catalog is all they bring to start-up.
int osm_Register(int flags);
int oqm_Register(int flags);
int evm_Register(int flags);
int hdb_Init(int flags);

// Catalogs of the core and of the catalogs-only modules.
extern const zox_MsgCatalog zox_Catalog;
extern const zox_MsgCatalog osm_Catalog;
extern const zox_MsgCatalog oqm_Catalog;
extern const zox_MsgCatalog evm_Catalog;
extern const zox_MsgCatalog hdb_Catalog;

// Stack manager (catalog only).
constexpr int32_t OSM_MODULE_ID = 4;
constexpr int32_t OSM_NOMEMORY = 0x40001;
constexpr int32_t OSM_NULLPOINTER = 0x40002;
constexpr int32_t OSM_NOOBJECTS = 0x40003;
// Queue manager (catalog only).
constexpr int32_t OQM_MODULE_ID = 5;
constexpr int32_t OQM_NOMEMORY = 0x50001;
constexpr int32_t OQM_NULLPOINTER = 0x50002;
constexpr int32_t OQM_NOOBJECTS = 0x50003;
// Entity validation (catalog only).
constexpr int32_t EVM_MODULE_ID = 12;
constexpr int32_t EVM_INVALID_PTR = 0xC0001;
constexpr int32_t EVM_NULL_MEMPTR = 0xC0002;
constexpr int32_t EVM_CHECK_NOT_FOUND = 0xC0003;
// HDB (one placeholder message).
constexpr int32_t HDB_MODULE_ID = 16;
constexpr int32_t HDB__DUMMY = 0x100001;
