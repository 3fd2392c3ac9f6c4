// gdx_surf_private.h - what the surface evaluators share about rectangular trimmed
// surfaces: the base's closed flags, its ranges and the trim lengths, looked up once per
// evaluation.
#pragma once

#include "gdx.h"

struct gdx_RectTrimBase {
    int u_closed;        // the base's closed flags
    int v_closed;
    gdx_SurfRange range; // the base's ranges
    double Lu;           // the trim lengths: the trim parameter ranges are [0, Lu], [0, Lv]
    double Lv;
};

// The closed test and the range of the base of rec, and the trim lengths. The codes of
// the base's lookups are returned unchanged.
int gdx__EvalRectTrimSurfBase(const gdx_rect_trim_surf *rec, gdx_RectTrimBase *base);
// The base parameters of the trim parameters (u, v); with GDX_NORMALISED u and v are
// first mapped onto [0, Lu] and [0, Lv]. 0.
int gdx__EvalRectTrimSurfParms(int flags, const gdx_rect_trim_surf *rec, const gdx_RectTrimBase *base, double u,
                               double v, double *bu, double *bv);
