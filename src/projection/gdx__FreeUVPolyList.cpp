// gdx__FreeUVPolyList - frees a list of parameter-space runs with their sample blocks.
#include <cstdlib>

#include "gpj_private.h"

void gdx__FreeUVPolyList(gdx_UVPolyNode *node)
{
    while (node != nullptr) {
        gdx_UVPolyNode *next = node->next;
        std::free(node->uv);
        std::free(node);
        node = next;
    }
}
