// gdx__TolDefaults - the tolerances, their names and defaults in field order; the heap
// hooks of the module.
#include <cstdlib>

#include "gdx_private.h"

// Each row ties a name to a pointer to member and a default, so code can loop over the tolerances
// and reach each one as record.*field. Every field is a double, so a row naming the wrong field
// would still compile. Missing rows would compile as well, leaving null names at the end of the
// array; surplus rows would not.
const gdx__TolDefault gdx__TolDefaults[GDX_NUM_TOLERANCES] = {
    {"ZERO_TOL", &gdx_TolRecord::ZERO_TOL, GDX_DEFAULT_ZERO_TOL},
    {"MODEL_SPACE_PNT_TOL", &gdx_TolRecord::MODEL_SPACE_PNT_TOL, GDX_DEFAULT_MODEL_SPACE_PNT_TOL},
    {"PARM_SPACE_PNT_TOL", &gdx_TolRecord::PARM_SPACE_PNT_TOL, GDX_DEFAULT_PARM_SPACE_PNT_TOL},
    {"ISO_PARM_TOL", &gdx_TolRecord::ISO_PARM_TOL, GDX_DEFAULT_ISO_PARM_TOL},
    {"CONVERGE_TOL", &gdx_TolRecord::CONVERGE_TOL, GDX_DEFAULT_CONVERGE_TOL},
    {"KNOT_TOL", &gdx_TolRecord::KNOT_TOL, GDX_DEFAULT_KNOT_TOL},
    {"INTERSECT_TOL", &gdx_TolRecord::INTERSECT_TOL, GDX_DEFAULT_INTERSECT_TOL},
    {"PARALLEL_LINES_TOL", &gdx_TolRecord::PARALLEL_LINES_TOL, GDX_DEFAULT_PARALLEL_LINES_TOL},
    {"ANGLE_TOL", &gdx_TolRecord::ANGLE_TOL, GDX_DEFAULT_ANGLE_TOL},
    {"PNT_PROJ_TOL", &gdx_TolRecord::PNT_PROJ_TOL, GDX_DEFAULT_PNT_PROJ_TOL},
    {"COLLINEAR_TOL", &gdx_TolRecord::COLLINEAR_TOL, GDX_DEFAULT_COLLINEAR_TOL},
    {"COPLANAR_TOL", &gdx_TolRecord::COPLANAR_TOL, GDX_DEFAULT_COPLANAR_TOL},
    {"NORMAL_MAG_TOL", &gdx_TolRecord::NORMAL_MAG_TOL, GDX_DEFAULT_NORMAL_MAG_TOL},
    {"SINGULAR_TOL", &gdx_TolRecord::SINGULAR_TOL, GDX_DEFAULT_SINGULAR_TOL},
    {"TANGENT_TOL", &gdx_TolRecord::TANGENT_TOL, GDX_DEFAULT_TANGENT_TOL},
    {"CURVATURE_TOL", &gdx_TolRecord::CURVATURE_TOL, GDX_DEFAULT_CURVATURE_TOL},
    {"DERIVATIVE_TOL", &gdx_TolRecord::DERIVATIVE_TOL, GDX_DEFAULT_DERIVATIVE_TOL},
};

// A replacement must return memory that std::free accepts, or null to signal failure, which
// gdx__Scratch reports as GDX_NOMEMORY.
void *(*gdx__HeapAlloc)(std::size_t bytes) = std::malloc;
// On failure std::realloc returns null and keeps the old block allocated, so callers must hold on
// to the old pointer until the result is checked.
void *(*gdx__HeapRealloc)(void *block, std::size_t bytes) = std::realloc;
