// gdx__FreePointNet - frees the data, the point pointers and the rows of a point net.
#include <cstdlib>

#include "bsp.h"

void gdx__FreePointNet(gdx_PointNet net)
{
    if (net == nullptr)
        return;
    if (net[0] != nullptr) {
        std::free(net[0][0]);
        std::free(net[0]);
    }
    std::free(net);
}
