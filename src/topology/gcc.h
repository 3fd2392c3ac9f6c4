// gcc.h - the curve-chain module of the topology (a sub-module of GDX): its message codes
// and catalog, and its start.
#pragma once

#include <cstdint>
#include "mda.h"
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

// ---- curve chains ----
// Plain heap records (std::malloc, std::realloc, std::free), never stored in a model. A
// list owns its chains and a chain its cells; appending copies a chain deeply.

// One curve piece of a chain. start and end follow the chain's running direction; curve
// is the edge curve's model curve (model chain) or its parameter curve on the base surface
// (parameter chain); sense 1 while the cell runs the way it was taken from its composite
// edge curve (every reversal of the chain toggles it); cec_sense the sense byte of the
// source entry.
struct CCO_CELL {
    double start[3];
    double end[3];
    db_ptr curve;
    int sense;
    db_ptr edge_curve;
    int cec_sense;
};

// One chain: owner the origin handle of its composite edge curve; start and end those of
// the first and the last cell; count 0 for an empty chain (cells null).
struct CCO {
    db_ptr owner;
    int count;
    double start[3];
    double end[3];
    CCO_CELL *cells;
};

// The chains of one curve-bounded surface: owner its origin handle.
struct CCO_LIST {
    db_ptr owner;
    int count;
    CCO *ccos;
};

// Chain kinds: model-space points, or the (u, v, 0) points of parameter curves.
constexpr int GCC_MODEL_CHAIN = 1;
constexpr int GCC_PARM_CHAIN = 2;

// Options of gcc__CCOCopyCells.
constexpr int GCC_CELLS_APPEND = 1;
constexpr int GCC_CELLS_PREPEND = 2;
constexpr int GCC_CELLS_COPY = 4;

// Results of gcc__CellEndMatch: which ends of chains a and b meet.
constexpr int GCC_END_START = 0;   // a.end with b.start
constexpr int GCC_END_END = 1;     // a.end with b.end
constexpr int GCC_START_START = 2; // a.start with b.start
constexpr int GCC_START_END = 3;   // a.start with b.end
constexpr int GCC_NO_MATCH = 4;
