// gmp.h - the mapping-options sub-module of GDX: its message codes and catalog, and the
// 69 approximation options it defines in the mapping-parameter table.
#pragma once

#include <cstdint>
#include "gdx.h"
#include "mpm.h"

struct zox_MsgCatalog;

constexpr int32_t GMP_MODULE_ID = 20;

// GMP catalog (module 20). Messages 1-10 and 85 are real messages; every other one
// names an option or one of the choices of an option whose value is a message code.
constexpr mpm_MsgCode GMP_NULL_MEMPTR = 0x140001;
constexpr mpm_MsgCode GMP_MALLOC_ERR = 0x140002;
constexpr mpm_MsgCode GMP_REALLOC_ERR = 0x140003;
constexpr mpm_MsgCode GMP_INVALID_ARG = 0x140004;
constexpr mpm_MsgCode GMP_INVALID_OPTIONS = 0x140005;
constexpr mpm_MsgCode GMP_INVALID_PARAMETER = 0x140006;
constexpr mpm_MsgCode GMP_INTERNAL_ERR = 0x140007;
constexpr mpm_MsgCode GMP_WARN_MAX_CTRL = 0x140008;
constexpr mpm_MsgCode GMP_NO_REDUCE = 0x140009;
constexpr mpm_MsgCode GMP_OPEN_MODEL_LOOP = 0x14000A;
constexpr mpm_MsgCode GMP_TOLER = 0x14000B;
constexpr mpm_MsgCode GMP_DEGREE = 0x14000C;
constexpr mpm_MsgCode GMP_U_DEGREE = 0x14000D;
constexpr mpm_MsgCode GMP_V_DEGREE = 0x14000E;
constexpr mpm_MsgCode GMP_METHOD = 0x14000F;
constexpr mpm_MsgCode GMP_PNTS_PER_SEG = 0x140010;
constexpr mpm_MsgCode GMP_NUM_OF_PNTS = 0x140011;
constexpr mpm_MsgCode GMP_U_MESH_CURVES = 0x140012;
constexpr mpm_MsgCode GMP_V_MESH_CURVES = 0x140013;
constexpr mpm_MsgCode GMP_UV_DATA = 0x140014;
constexpr mpm_MsgCode GMP_UNNORM = 0x140015;
constexpr mpm_MsgCode GMP_WARNINGS = 0x140016;
constexpr mpm_MsgCode GMP_TOLERANCE = 0x140017;
constexpr mpm_MsgCode GMP_NUM_OF_POINTS = 0x140018;
constexpr mpm_MsgCode GMP_NUM_OF_POINTS_OR_LINEAR = 0x140019;
constexpr mpm_MsgCode GMP_NUM_OF_POINTS_PER_SEG = 0x14001A;
constexpr mpm_MsgCode GMP_MAX_ITERS = 0x14001B;
constexpr mpm_MsgCode GMP_USE_BASE_DEG = 0x14001C;
constexpr mpm_MsgCode GMP_TOREV = 0x14001D;
constexpr mpm_MsgCode GMP_MAPCURVE = 0x14001E;
constexpr mpm_MsgCode GMP_MAKEPLANAR = 0x14001F;
constexpr mpm_MsgCode GMP_REVERSEU = 0x140020;
constexpr mpm_MsgCode GMP_REVERSEV = 0x140021;
constexpr mpm_MsgCode GMP_ZERO_TOL = 0x140022;
constexpr mpm_MsgCode GMP_MODEL_SPACE_PNT_TOL = 0x140023;
constexpr mpm_MsgCode GMP_PARM_SPACE_PNT_TOL = 0x140024;
constexpr mpm_MsgCode GMP_ISO_PARM_TOL = 0x140025;
constexpr mpm_MsgCode GMP_CONVERGE_TOL = 0x140026;
constexpr mpm_MsgCode GMP_KNOT_TOL = 0x140027;
constexpr mpm_MsgCode GMP_INTERSECT_TOL = 0x140028;
constexpr mpm_MsgCode GMP_PARALLEL_LINES_TOL = 0x140029;
constexpr mpm_MsgCode GMP_ANGLE_TOL = 0x14002A;
constexpr mpm_MsgCode GMP_PNT_PROJ_TOL = 0x14002B;
constexpr mpm_MsgCode GMP_COLLINEAR_TOL = 0x14002C;
constexpr mpm_MsgCode GMP_COPLANAR_TOL = 0x14002D;
constexpr mpm_MsgCode GMP_NORMAL_MAG_TOL = 0x14002E;
constexpr mpm_MsgCode GMP_SINGULAR_TOL = 0x14002F;
constexpr mpm_MsgCode GMP_TANGENT_TOL = 0x140030;
constexpr mpm_MsgCode GMP_CURVATURE_TOL = 0x140031;
constexpr mpm_MsgCode GMP_DERIVATIVE_TOL = 0x140032;
constexpr mpm_MsgCode GMP_REMDUPEDGE = 0x140033;
constexpr mpm_MsgCode GMP_CHKSENSE = 0x140034;
constexpr mpm_MsgCode GMP_NEWPARMCRV = 0x140035;
constexpr mpm_MsgCode GMP_NEWMODELCRV = 0x140036;
constexpr mpm_MsgCode GMP_USEUDEG = 0x140037;
constexpr mpm_MsgCode GMP_OPENCLOSED = 0x140038;
constexpr mpm_MsgCode GMP_SPLITDISC = 0x140039;
constexpr mpm_MsgCode GMP_G0_TOL = 0x14003A;
constexpr mpm_MsgCode GMP_G1_TOL = 0x14003B;
constexpr mpm_MsgCode GMP_G2_TOL = 0x14003C;
constexpr mpm_MsgCode GMP_NORM_DERV_TOL = 0x14003D;
constexpr mpm_MsgCode GMP_CONT_DEG = 0x14003E;
constexpr mpm_MsgCode GMP_KEEPRAT = 0x14003F;
constexpr mpm_MsgCode GMP_MAX_CONTROL_POINTS = 0x140040;
constexpr mpm_MsgCode GMP_KEEPLINEAR = 0x140041;
constexpr mpm_MsgCode GMP_REDUCE_ALG = 0x140042;
constexpr mpm_MsgCode GMP_REMOVE_DEGEN = 0x140043;
constexpr mpm_MsgCode GMP_ORDER_SENSE = 0x140044;
constexpr mpm_MsgCode GMP_CC_ADD_SEGS = 0x140045;
constexpr mpm_MsgCode GMP_ADD_MISS_MODELCRV = 0x140046;
constexpr mpm_MsgCode GMP_ADD_MISS_PARMCRV = 0x140047;
constexpr mpm_MsgCode GMP_MODEL_PARM_AGREE = 0x140048;
constexpr mpm_MsgCode GMP_MODEL_ORDER_SENSE = 0x140049;
constexpr mpm_MsgCode GMP_SPLIT_PARM_CC = 0x14004A;
constexpr mpm_MsgCode GMP_INNER_OUTER_LOOPS = 0x14004B;
constexpr mpm_MsgCode GMP_REMOVE_IMPLICIT = 0x14004C;
constexpr mpm_MsgCode GMP_CBS_FIX_ALL = 0x14004D;
constexpr mpm_MsgCode GMP_ADD_MISS_VERTICES = 0x14004E;
constexpr mpm_MsgCode GMP_REBOUND_SURF = 0x14004F;
constexpr mpm_MsgCode GMP_SOLID_IMPROVE_ALL = 0x140050;
constexpr mpm_MsgCode GMP_PARM_CURVE_CC = 0x140051;
constexpr mpm_MsgCode GMP_MODEL_CURVE_CC = 0x140052;
constexpr mpm_MsgCode GMP_EXACT = 0x140053;
constexpr mpm_MsgCode GMP_APPROX = 0x140054;
constexpr mpm_MsgCode GMP_INVALID_TF = 0x140055;
constexpr mpm_MsgCode GMP_KEEPNORMAL = 0x140056;

extern const zox_MsgCatalog gmp_Catalog;

// The values of the approximation options, one variable per option, named by the
// option. Integer, message-code and boolean options are 32-bit ints (a message-code
// option holds the GMP code of its choice, a boolean 0 or 1); the rest are doubles.
// Only the mapping code's parameter dump reads them.
struct gmp_OptionValues {
    int32_t METHOD;
    double TOLER;
    int32_t PNTS_PER_SEG;
    int32_t NUM_OF_PNTS;
    int32_t U_MESH_CURVES;
    int32_t V_MESH_CURVES;
    int32_t UV_DATA;
    int32_t WARNINGS;
    int32_t MAX_ITERS;
    int32_t UNNORM;
    int32_t U_DEGREE;
    int32_t V_DEGREE;
    int32_t DEGREE;
    int32_t TOREV;
    int32_t MAPCURVE;
    int32_t MAKEPLANAR;
    int32_t USE_BASE_DEG;
    int32_t REMDUPEDGE;
    int32_t CHKSENSE;
    int32_t KEEPNORMAL;
    int32_t NEWPARMCRV;
    int32_t NEWMODELCRV;
    int32_t USEUDEG;
    int32_t OPENCLOSED;
    int32_t SPLITDISC;
    double G0_TOL;
    double G1_TOL;
    double G2_TOL;
    double NORM_DERV_TOL;
    int32_t CONT_DEG;
    int32_t KEEPRAT;
    int32_t KEEPLINEAR;
    int32_t MAX_CONTROL_POINTS;
    int32_t REDUCE_ALG;
    int32_t REVERSEU;
    int32_t REVERSEV;
    int32_t REMOVE_DEGEN;
    int32_t ORDER_SENSE;
    int32_t CC_ADD_SEGS;
    int32_t ADD_MISS_MODELCRV;
    int32_t ADD_MISS_PARMCRV;
    int32_t MODEL_PARM_AGREE;
    int32_t MODEL_ORDER_SENSE;
    int32_t SPLIT_PARM_CC;
    int32_t INNER_OUTER_LOOPS;
    int32_t REMOVE_IMPLICIT;
    int32_t CBS_FIX_ALL;
    int32_t ADD_MISS_VERTICES;
    int32_t REBOUND_SURF;
    int32_t SOLID_IMPROVE_ALL;
    int32_t PARM_CURVE_CC;
    int32_t MODEL_CURVE_CC;
    // The tolerances, in the order of the tolerance record.
#define GMP__TOL_FIELD(name, value) double name;
    GDX_TOLERANCES(GMP__TOL_FIELD)
#undef GMP__TOL_FIELD
};
extern gmp_OptionValues gmp_Options;

// The number of approximation options.
constexpr int GMP_NUM_OPTIONS = 69;

// Registers the GMP catalog, sets every option to its default and defines it in the
// mapping-parameter table (a definition that the table refuses is ignored); 0.
int gmp_Init(int flags);
