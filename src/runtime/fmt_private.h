// fmt_private.h - internals of the library formatter.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <ctime>

#include "fmt.h"

// Expands an extended format (without its marker) with the arguments, which are
// consumed in ascending position order. Returns a new heap text, or null when memory
// ran out (the memory handler has then been called).
char *fmt__Expand(int flags, const char *format, va_list *args);
