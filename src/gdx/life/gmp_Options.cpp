// gmp_Options - the values of the approximation options and their table: key, type,
// variable and default, in definition order.
#include "gdx.h"
#include "gmp_private.h"
#include "map.h"

// Keeps the approximation options in one struct and describes each of them in a constant table
// that code can loop over. A table row ties a key to the address of a field in the struct,
// together with a type tag and a default. gmp_Init walks the table, writes each default through
// the row's address and passes that same address on as a mapping parameter. The struct itself
// starts zeroed, so until gmp_Init has run TOLER reads 0.0 and not 0.001.
gmp_OptionValues gmp_Options = {};

namespace {
// gmp_Init reads double_value for MAP_TYPE_DOUBLE and int_value for every other type, so each
// helper fills the slot that matches its tag and leaves the other at 0.
constexpr gmp__Option int_option(int32_t key, int32_t *address, int32_t value)
{
    return {key, MAP_TYPE_LONG, address, value, 0.0};
}
// Differs from int_option in the type tag alone; the default is a code such as GMP_TOLERANCE, and
// gmp_Init stores it as a plain int32_t.
constexpr gmp__Option code_option(int32_t key, int32_t *address, int32_t value)
{
    return {key, MAP_TYPE_MSGCODE, address, value, 0.0};
}
// Takes no default: a boolean option starts at 0. Its field has to be an int32_t, because gmp_Init
// writes through an int32_t pointer and would overrun anything narrower.
constexpr gmp__Option bool_option(int32_t key, int32_t *address)
{
    return {key, MAP_TYPE_BOOLEAN, address, 0, 0.0};
}
// The row keeps the address as void *, and gmp_Init casts it back by the tag. The typed parameter
// here is what makes the compiler reject a field of the wrong type.
constexpr gmp__Option double_option(int32_t key, double *address, double value)
{
    return {key, MAP_TYPE_DOUBLE, address, 0, value};
}
} // namespace

// The row count must equal GMP_NUM_OPTIONS. One row too many does not compile, but one too few
// leaves a zeroed row at the end, whose null address gmp_Init would write through.
const gmp__Option gmp__OptionTable[GMP_NUM_OPTIONS] = {
    code_option(GMP_METHOD, &gmp_Options.METHOD, GMP_TOLERANCE),
    double_option(GMP_TOLER, &gmp_Options.TOLER, 0.001),
    int_option(GMP_PNTS_PER_SEG, &gmp_Options.PNTS_PER_SEG, 10),
    int_option(GMP_NUM_OF_PNTS, &gmp_Options.NUM_OF_PNTS, 100),
    int_option(GMP_U_MESH_CURVES, &gmp_Options.U_MESH_CURVES, 5),
    int_option(GMP_V_MESH_CURVES, &gmp_Options.V_MESH_CURVES, 5),
    bool_option(GMP_UV_DATA, &gmp_Options.UV_DATA),
    bool_option(GMP_WARNINGS, &gmp_Options.WARNINGS),
    int_option(GMP_MAX_ITERS, &gmp_Options.MAX_ITERS, 10),
    bool_option(GMP_UNNORM, &gmp_Options.UNNORM),
    int_option(GMP_U_DEGREE, &gmp_Options.U_DEGREE, 3),
    int_option(GMP_V_DEGREE, &gmp_Options.V_DEGREE, 3),
    int_option(GMP_DEGREE, &gmp_Options.DEGREE, 3),
    bool_option(GMP_TOREV, &gmp_Options.TOREV),
    bool_option(GMP_MAPCURVE, &gmp_Options.MAPCURVE),
    bool_option(GMP_MAKEPLANAR, &gmp_Options.MAKEPLANAR),
    bool_option(GMP_USE_BASE_DEG, &gmp_Options.USE_BASE_DEG),
    bool_option(GMP_REMDUPEDGE, &gmp_Options.REMDUPEDGE),
    bool_option(GMP_CHKSENSE, &gmp_Options.CHKSENSE),
    bool_option(GMP_KEEPNORMAL, &gmp_Options.KEEPNORMAL),
    bool_option(GMP_NEWPARMCRV, &gmp_Options.NEWPARMCRV),
    bool_option(GMP_NEWMODELCRV, &gmp_Options.NEWMODELCRV),
    bool_option(GMP_USEUDEG, &gmp_Options.USEUDEG),
    bool_option(GMP_OPENCLOSED, &gmp_Options.OPENCLOSED),
    bool_option(GMP_SPLITDISC, &gmp_Options.SPLITDISC),
    double_option(GMP_G0_TOL, &gmp_Options.G0_TOL, 0.001),
    double_option(GMP_G1_TOL, &gmp_Options.G1_TOL, 0.0001),
    double_option(GMP_G2_TOL, &gmp_Options.G2_TOL, 0.0001),
    double_option(GMP_NORM_DERV_TOL, &gmp_Options.NORM_DERV_TOL, 0.001),
    int_option(GMP_CONT_DEG, &gmp_Options.CONT_DEG, 1),
    bool_option(GMP_KEEPRAT, &gmp_Options.KEEPRAT),
    bool_option(GMP_KEEPLINEAR, &gmp_Options.KEEPLINEAR),
    int_option(GMP_MAX_CONTROL_POINTS, &gmp_Options.MAX_CONTROL_POINTS, 100),
    code_option(GMP_REDUCE_ALG, &gmp_Options.REDUCE_ALG, GMP_EXACT),
    bool_option(GMP_REVERSEU, &gmp_Options.REVERSEU),
    bool_option(GMP_REVERSEV, &gmp_Options.REVERSEV),
    bool_option(GMP_REMOVE_DEGEN, &gmp_Options.REMOVE_DEGEN),
    bool_option(GMP_ORDER_SENSE, &gmp_Options.ORDER_SENSE),
    bool_option(GMP_CC_ADD_SEGS, &gmp_Options.CC_ADD_SEGS),
    bool_option(GMP_ADD_MISS_MODELCRV, &gmp_Options.ADD_MISS_MODELCRV),
    bool_option(GMP_ADD_MISS_PARMCRV, &gmp_Options.ADD_MISS_PARMCRV),
    bool_option(GMP_MODEL_PARM_AGREE, &gmp_Options.MODEL_PARM_AGREE),
    bool_option(GMP_MODEL_ORDER_SENSE, &gmp_Options.MODEL_ORDER_SENSE),
    bool_option(GMP_SPLIT_PARM_CC, &gmp_Options.SPLIT_PARM_CC),
    bool_option(GMP_INNER_OUTER_LOOPS, &gmp_Options.INNER_OUTER_LOOPS),
    bool_option(GMP_REMOVE_IMPLICIT, &gmp_Options.REMOVE_IMPLICIT),
    bool_option(GMP_CBS_FIX_ALL, &gmp_Options.CBS_FIX_ALL),
    bool_option(GMP_ADD_MISS_VERTICES, &gmp_Options.ADD_MISS_VERTICES),
    bool_option(GMP_REBOUND_SURF, &gmp_Options.REBOUND_SURF),
    bool_option(GMP_SOLID_IMPROVE_ALL, &gmp_Options.SOLID_IMPROVE_ALL),
    bool_option(GMP_PARM_CURVE_CC, &gmp_Options.PARM_CURVE_CC),
    bool_option(GMP_MODEL_CURVE_CC, &gmp_Options.MODEL_CURVE_CC),
    // The tolerances, with the defaults of the tolerance record.
#define GMP__TOL_OPTION(name, value) double_option(GMP_##name, &gmp_Options.name, GDX_DEFAULT_##name),
    GDX_TOLERANCES(GMP__TOL_OPTION)
#undef GMP__TOL_OPTION
};
