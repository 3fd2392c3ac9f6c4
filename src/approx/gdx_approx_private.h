// gdx_approx_private.h - internals of the approximation workspaces: the settings list
// descriptor, opening, and the arrays of the current workspace.
#pragma once

#include "eam.h"
#include "gdx_approx.h"

// Fills the descriptor of a new workspace's settings list: word 0, element size 4, a
// callback that answers 0, and a process-wide 4-byte zero as the initial element. 0.
int gdx__ApproxListSpec(int flags, eam_Desc *desc);
// The settings list's callback; never called by the library. 0.
int gdx__ApproxListCallback();

// A settings record with the defaults (no list yet); GDX_NOMEMORY (FATAL).
int gdx__NewApproxSettings(gdx_ApproxSettings **settings);
// Pops the current workspace unless flags has GDX_APPROX_NESTED; a capacity > 0 and a
// growth >= 0 replace those of the settings; then gdx__InitApproxWorkspace. The
// settings (with their list) are the new workspace's, or freed when the opening fails.
int gdx__BeginApproxWorkspace(int flags, int capacity, int growth, gdx_ApproxSettings *settings);
// Allocates a workspace, pushes it, fills it from the settings and allocates its point
// arrays. On failure the stack is as it was and the settings are freed.
int gdx__InitApproxWorkspace(gdx_ApproxSettings *settings);
// Frees a settings record and its list.
void gdx__FreeApproxSettings(gdx_ApproxSettings *settings);

// Allocates the point arrays of the current workspace when it has none: capacity
// points, capacity/2 chain ends and room for one strip group. GDX_NOMEMORY (FATAL)
// leaves the workspace without arrays.
int gdx__ApproxAllocPoints();
// Allocates the parameter array (capacity entries, zeroed) of the current workspace
// when it has none; GDX_NOMEMORY (FATAL).
int gdx__AllocApproxUV();
// Frees the strip-group arrays of the current workspace (each group's block first) and
// zeroes their counts.
void gdx__FreeApproxCurveArrays();
