// gmp_private.h - the table of the approximation options.
#pragma once

#include <cstdint>

#include "gmp.h"

// One option: its key (the GMP code naming it), its mapping-parameter type, its variable,
// and its default (an int option's default in int_value, a double's in double_value).
struct gmp__Option {
    int32_t key;
    int type;
    void *address;
    int32_t int_value;
    double double_value;
};
// The options in definition order.
extern const gmp__Option gmp__OptionTable[GMP_NUM_OPTIONS];
