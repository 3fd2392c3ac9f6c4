// mth_Identity - identity matrix of any shape.
#include "mth.h"

void mth_Identity(int rows, int cols, double *m)
{
    if (rows <= 0 || cols <= 0)
        return;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m[static_cast<std::ptrdiff_t>(i) * cols + j] = i == j ? 1.0 : 0.0;
}
