// gmp_Options - the values of the approximation options and their table: key, type,
// variable and default, in definition order.
#include "gdx.h"
#include "gmp_private.h"
#include "map.h"

gmp_OptionValues gmp_Options = {};

namespace {
constexpr gmp__Option Int(int32_t key, int32_t *address, int32_t value) { return {key, MAP_TYPE_LONG, address, value, 0.0}; }
constexpr gmp__Option Code(int32_t key, int32_t *address, int32_t value) { return {key, MAP_TYPE_MSGCODE, address, value, 0.0}; }
constexpr gmp__Option Bool(int32_t key, int32_t *address) { return {key, MAP_TYPE_BOOLEAN, address, 0, 0.0}; }
constexpr gmp__Option Double(int32_t key, double *address, double value) { return {key, MAP_TYPE_DOUBLE, address, 0, value}; }
} // namespace

const gmp__Option gmp__OptionTable[GMP_NUM_OPTIONS] = {
    Code(GMP_METHOD, &gmp_Options.METHOD, GMP_TOLERANCE),
    Double(GMP_TOLER, &gmp_Options.TOLER, 0.001),
    Int(GMP_PNTS_PER_SEG, &gmp_Options.PNTS_PER_SEG, 10),
    Int(GMP_NUM_OF_PNTS, &gmp_Options.NUM_OF_PNTS, 100),
    Int(GMP_U_MESH_CURVES, &gmp_Options.U_MESH_CURVES, 5),
    Int(GMP_V_MESH_CURVES, &gmp_Options.V_MESH_CURVES, 5),
    Bool(GMP_UV_DATA, &gmp_Options.UV_DATA),
    Bool(GMP_WARNINGS, &gmp_Options.WARNINGS),
    Int(GMP_MAX_ITERS, &gmp_Options.MAX_ITERS, 10),
    Bool(GMP_UNNORM, &gmp_Options.UNNORM),
    Int(GMP_U_DEGREE, &gmp_Options.U_DEGREE, 3),
    Int(GMP_V_DEGREE, &gmp_Options.V_DEGREE, 3),
    Int(GMP_DEGREE, &gmp_Options.DEGREE, 3),
    Bool(GMP_TOREV, &gmp_Options.TOREV),
    Bool(GMP_MAPCURVE, &gmp_Options.MAPCURVE),
    Bool(GMP_MAKEPLANAR, &gmp_Options.MAKEPLANAR),
    Bool(GMP_USE_BASE_DEG, &gmp_Options.USE_BASE_DEG),
    Bool(GMP_REMDUPEDGE, &gmp_Options.REMDUPEDGE),
    Bool(GMP_CHKSENSE, &gmp_Options.CHKSENSE),
    Bool(GMP_KEEPNORMAL, &gmp_Options.KEEPNORMAL),
    Bool(GMP_NEWPARMCRV, &gmp_Options.NEWPARMCRV),
    Bool(GMP_NEWMODELCRV, &gmp_Options.NEWMODELCRV),
    Bool(GMP_USEUDEG, &gmp_Options.USEUDEG),
    Bool(GMP_OPENCLOSED, &gmp_Options.OPENCLOSED),
    Bool(GMP_SPLITDISC, &gmp_Options.SPLITDISC),
    Double(GMP_G0_TOL, &gmp_Options.G0_TOL, 0.001),
    Double(GMP_G1_TOL, &gmp_Options.G1_TOL, 0.0001),
    Double(GMP_G2_TOL, &gmp_Options.G2_TOL, 0.0001),
    Double(GMP_NORM_DERV_TOL, &gmp_Options.NORM_DERV_TOL, 0.001),
    Int(GMP_CONT_DEG, &gmp_Options.CONT_DEG, 1),
    Bool(GMP_KEEPRAT, &gmp_Options.KEEPRAT),
    Bool(GMP_KEEPLINEAR, &gmp_Options.KEEPLINEAR),
    Int(GMP_MAX_CONTROL_POINTS, &gmp_Options.MAX_CONTROL_POINTS, 100),
    Code(GMP_REDUCE_ALG, &gmp_Options.REDUCE_ALG, GMP_EXACT),
    Bool(GMP_REVERSEU, &gmp_Options.REVERSEU),
    Bool(GMP_REVERSEV, &gmp_Options.REVERSEV),
    Bool(GMP_REMOVE_DEGEN, &gmp_Options.REMOVE_DEGEN),
    Bool(GMP_ORDER_SENSE, &gmp_Options.ORDER_SENSE),
    Bool(GMP_CC_ADD_SEGS, &gmp_Options.CC_ADD_SEGS),
    Bool(GMP_ADD_MISS_MODELCRV, &gmp_Options.ADD_MISS_MODELCRV),
    Bool(GMP_ADD_MISS_PARMCRV, &gmp_Options.ADD_MISS_PARMCRV),
    Bool(GMP_MODEL_PARM_AGREE, &gmp_Options.MODEL_PARM_AGREE),
    Bool(GMP_MODEL_ORDER_SENSE, &gmp_Options.MODEL_ORDER_SENSE),
    Bool(GMP_SPLIT_PARM_CC, &gmp_Options.SPLIT_PARM_CC),
    Bool(GMP_INNER_OUTER_LOOPS, &gmp_Options.INNER_OUTER_LOOPS),
    Bool(GMP_REMOVE_IMPLICIT, &gmp_Options.REMOVE_IMPLICIT),
    Bool(GMP_CBS_FIX_ALL, &gmp_Options.CBS_FIX_ALL),
    Bool(GMP_ADD_MISS_VERTICES, &gmp_Options.ADD_MISS_VERTICES),
    Bool(GMP_REBOUND_SURF, &gmp_Options.REBOUND_SURF),
    Bool(GMP_SOLID_IMPROVE_ALL, &gmp_Options.SOLID_IMPROVE_ALL),
    Bool(GMP_PARM_CURVE_CC, &gmp_Options.PARM_CURVE_CC),
    Bool(GMP_MODEL_CURVE_CC, &gmp_Options.MODEL_CURVE_CC),
    // The tolerances, with the defaults of the tolerance record.
#define GMP__TOL_OPTION(name, value) Double(GMP_##name, &gmp_Options.name, GDX_DEFAULT_##name),
    GDX_TOLERANCES(GMP__TOL_OPTION)
#undef GMP__TOL_OPTION
};
