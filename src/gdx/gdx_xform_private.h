// gdx_xform_private.h - internals shared by the placement helpers and the entity copy
// and tree deletion.
#pragma once

#include "gdx.h"

// The zero tolerance of the geometry code: the tolerance record's, or its default while
// GDX is not started.
inline double gdx__ZeroTol()
{
    return gdx_Tolerances ? gdx_Tolerances->ZERO_TOL : GDX_DEFAULT_ZERO_TOL;
}

// Entry (row, col) of a placement: col 0..2 the linear part, col 3 the translation.
inline double &gdx__M34(mth_Matrix34 &m, int row, int col) { return m.m[4 * row + col]; }
inline double gdx__M34(const mth_Matrix34 &m, int row, int col) { return m.m[4 * row + col]; }
