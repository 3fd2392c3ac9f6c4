// ugn.h - general utilities: byte utilities, environment aliases, process id and
// temporary file names.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t UGN_MODULE_ID = 10;

// ---- byte utilities ----

// ---- environment, process id, temporary names ----
