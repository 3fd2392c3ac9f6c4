// gdx_TransformConstants - the two placements the geometry code keeps as constants.
#include "gdx.h"

const mth_Matrix34 gdx_IdentityTransform = {{1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0}};
const mth_Matrix34 gdx_HalfTurnXTransform = {{1.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0}};
