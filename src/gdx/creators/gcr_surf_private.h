// gcr_surf_private.h - what the surface and topology creators share beyond the common
// checks: the shape of the memory blocks they take over, the reference checks of their
// handle arguments, and the knot vectors they make themselves.
#pragma once

#include <cstdint>

#include "gcr_private.h"

// 1 when block looks like an independent memory block without followers (plain or
// array), which a creator may free; a pointer that is none is never freed.
int gcr__IsOwnableBlock(const void *block);

// 0 when net is an independent array block of two dimensions with at least rows rows of
// at least cols doubles; GCR_NULL_MEMPTR for a null net, GCR_INVALID_ARG otherwise.
int gcr__CheckNetBlock(const void *net, int rows, int cols);

// 0 when handle names a stored entity of model whose type is one of the types that
// accept (gdx_IsCurveType, gdx_IsSurfaceType, or the type code itself when accept is
// null and code >= 0); else GCR_INVALID_PTR (issued).
int gcr__CheckRef(int model, db_ptr handle, int (*accept)(int code), int code = -1);

// The default clamped knot vector of num_of_knots = n + degree + 1 values: order zeros,
// the interior values 1, 2, ... each degree times (the last group cut short where the
// interior has no room for all of it), then order copies of the next value.
void gcr__DefaultKnots(int degree, int n, double *knots);
