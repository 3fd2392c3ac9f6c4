// mth.h - math utilities: vectors, angles, lines, planes, frames and matrices, band and
// small linear systems, 2D polygons and crossings, sorting helpers, angular ranges.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t MTH_MODULE_ID = 11;

// ---- vectors and angles ----

// ---- lines, planes and fitting ----

// ---- frames, matrices and transforms ----

// ---- band and small linear systems ----

// ---- 2D polygons and crossings ----

// ---- sorting helpers ----

// ---- angular ranges about the origin ----
