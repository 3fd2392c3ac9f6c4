// gdx__PublishTolerances - resets the tolerance record and writes the 17 tolerances into
// a model as named double parameters.
#include "gdx_private.h"

namespace {
// The order in which a model receives its tolerances.
constexpr double gdx_TolRecord::*gdx__PublishOrder[GDX_NUM_TOLERANCES] = {
    &gdx_TolRecord::ZERO_TOL,           &gdx_TolRecord::NORMAL_MAG_TOL,     &gdx_TolRecord::ANGLE_TOL,
    &gdx_TolRecord::MODEL_SPACE_PNT_TOL, &gdx_TolRecord::PARM_SPACE_PNT_TOL, &gdx_TolRecord::INTERSECT_TOL,
    &gdx_TolRecord::ISO_PARM_TOL,       &gdx_TolRecord::KNOT_TOL,           &gdx_TolRecord::PNT_PROJ_TOL,
    &gdx_TolRecord::CONVERGE_TOL,       &gdx_TolRecord::PARALLEL_LINES_TOL, &gdx_TolRecord::COLLINEAR_TOL,
    &gdx_TolRecord::COPLANAR_TOL,       &gdx_TolRecord::SINGULAR_TOL,       &gdx_TolRecord::TANGENT_TOL,
    &gdx_TolRecord::CURVATURE_TOL,      &gdx_TolRecord::DERIVATIVE_TOL,
};
} // namespace

int gdx__PublishTolerances(int /*flags*/, int model)
{
    gdx__SetDefaultTolerances();
    for (double gdx_TolRecord::*field : gdx__PublishOrder) {
        for (const gdx__TolDefault &t : gdx__TolDefaults) {
            if (t.field != field)
                continue;
            // The record has just been reset, so its values are the defaults; a model
            // opened while GDX is stopped (no record) gets the same.
            mda_DefineModelParm(model, t.name, t.value);
            break;
        }
    }
    return 0;
}
