// topology_private.h - the services of edge curves and composite edge curves that the
// creators and the curve-bounded-surface code share.
#pragma once

#include "gdx.h"

// Flags of gdx__EvalEdgeCurve.
constexpr int GDX_EC_NORMALISED = 0x1; // t in [0, 1] over the parameter range
constexpr int GDX_EC_REVERSED = 0x10;  // the edge curve taken reversed: t = 0 gives its end

// The model-space point of an edge curve at t: the average of the surface points at the
// parameter-space points of every surface use that has a parameter curve (each point's
// (u, v) kept inside its surface's range). When the model-space curve is the preferred
// geometry its point would be projected onto the surfaces, which this build cannot do
// yet: GDX_ENTITYNOTSUPPORTED (ERROR). GDX_EC_MISSING_PARM (ERROR) when no surface use
// has a parameter curve, GDX_INVALIDENTITYTYPE (ERROR) for a handle that is no edge curve;
// lock and evaluation codes are returned.
int gdx__EvalEdgeCurve(int flags, db_ptr edge_curve, double t, double point[3]);

// The axis box {xmin, ymin, zmin, xmax, ymax, zmax} of points sampled along the members
// of the n composite edge curves: model-space points (gdx__EvalEdgeCurve), or with
// parm_space the (u, v, 0) points of each member's first parameter curve. extend 0
// starts the box afresh. Codes of the locks and evaluations.
int gdx__LoopsSampleBox(int n, const db_ptr *loops, int parm_space, double box[6]);
