// gdx__NewUVPolyNode - a parameter-space run of n samples in heap blocks of the C library, with or without curve data.
#include <cstdlib>

#include "gpj_private.h"

gdx_UVPolyNode *gdx__NewUVPolyNode(int n, int with_curve_data)
{
    if (n < 1)
        return nullptr;
    auto *node = static_cast<gdx_UVPolyNode *>(std::calloc(1, sizeof(gdx_UVPolyNode)));
    if (node == nullptr)
        return nullptr;
    const std::size_t doubles = static_cast<std::size_t>(n) * (with_curve_data ? 7 : 2);
    node->uv = static_cast<double *>(std::calloc(doubles, sizeof(double)));
    if (node->uv == nullptr) {
        std::free(node);
        return nullptr;
    }
    node->count = n;
    if (with_curve_data) {
        node->t = node->uv + 2 * n;
        node->s = node->t + n;
        node->xyz = node->s + n;
    }
    return node;
}
