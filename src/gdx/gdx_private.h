// gdx_private.h - internals of the GDX module's life cycle shared by the geometry
// folders: the GDX model test, the tolerance defaults and their publication, the model
// callbacks, and the heap hook of the module's own allocations.
#pragma once

#include <cstddef>

#include "gdx.h"

// The GDX model test: ZOX_TRUE when the model is open in a slot whose data definition is
// the GDX one and GDX is started, else ZOX_FALSE. Entry points that take a handle pass
// mda_PtrModel(handle). The caller reports a failure (creators: GCR_INVALID_MODEL;
// deletion and approximation: GDX_INVALIDMODEL; both ERROR).
int gdx__IsGdxModel(int model);

// Writes the 17 defaults into the tolerance record (nothing while GDX is not started).
void gdx__SetDefaultTolerances();
// Resets the tolerance record and defines the 17 tolerances as named double parameters
// of the model; failures are ignored. 0.
int gdx__PublishTolerances(int flags, int model);
// The open and close callbacks of a GDX model. 0.
int gdx__ModelOpened(int flags, int model);
int gdx__ModelClosing(int flags, int model);
// The after-restore check of a GDX model: every record read back keeps the creators'
// rules (finite numbers, degrees, counts, knots, bounds, weights, member counts) and no
// entity reaches itself through its references; the first that fails is refused with
// FILE_READ_ERR at the line of its statement, and the read is rolled back.
int gdx__ModelRestored(int flags, int model);

// One tolerance: its name (the field's and the model parameter's), its field, and its
// default.
struct gdx__TolDefault {
    const char *name;
    double gdx_TolRecord::*field;
    double value;
};
constexpr int GDX_NUM_TOLERANCES = 17;
// The tolerances in the record's field order.
extern const gdx__TolDefault gdx__TolDefaults[GDX_NUM_TOLERANCES];

// The allocator behind the module's own heap blocks (the derivative workspaces, the
// tolerance record, the approximation workspaces); tests replace it to make an
// allocation fail. Blocks are released with std::free.
extern void *(*gdx__HeapAlloc)(std::size_t bytes);
extern void *(*gdx__HeapRealloc)(void *block, std::size_t bytes);
