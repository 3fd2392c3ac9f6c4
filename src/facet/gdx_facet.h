// gdx_facet.h - trimmed-surface facetting: the records the facetting of curve-bounded
// surfaces shares with its callers.
#pragma once

#include "gdx.h"

// One hit of a grid line on the boundary polygons: s the position on the line's segment
// (0 at its first end, 1 at its second); kind -1.0 for a plain crossing, 0.0 or 1.0 for a
// hit at a boundary vertex or at the end of a boundary run lying on the line (0.0 when
// the boundary runs along the line towards lower v, 1.0 towards higher v).
struct gdx_FacetHit {
    double s;
    double kind;
};
static_assert(sizeof(gdx_FacetHit) == 16);

// One boundary point of the trimmed-domain mesh as a sort key: its (u, v) in the
// normalised parameter square and its position in the joined loop arrays, held as a
// double and read back by truncation.
struct gdx_FacetKey {
    double u;
    double v;
    double index;
};
static_assert(sizeof(gdx_FacetKey) == 24);
