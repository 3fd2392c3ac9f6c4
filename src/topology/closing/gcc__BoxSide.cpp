// gcc__BoxSide - the next corner of the parameter box clockwise from a point on it.
#include <cmath>

#include "topology_private.h"

int gcc__BoxSide(int, const double point[3], const double box[4], double tol, int *corner)
{
    const double a = std::fabs(box[0] - point[0]);
    const double b = std::fabs(box[2] - point[1]);
    const double width = box[1] - box[0], height = box[3] - box[2];
    if (a < tol)
        *corner = std::fabs(b - height) < tol ? 1 : 0; // side u = u0, or its top corner
    else if (std::fabs(width - a) < tol)
        *corner = b < tol ? 3 : 2; // side u = u1, or its bottom corner
    else
        *corner = std::fabs(height - b) < tol ? 1 : 3; // top or bottom side
    return 0;
}
