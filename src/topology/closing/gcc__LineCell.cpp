// gcc__LineCell - a one-cell chain of a straight line between two parameter points.
#include <cstring>

#include "topology_private.h"

int gcc__LineCell(int, const double from[3], const double to[3], CCO *out)
{
    CCO_CELL cell{};
    std::memcpy(cell.start, from, sizeof cell.start);
    std::memcpy(cell.end, to, sizeof cell.end);
    cell.curve = MDA_NULL_PTR;
    cell.sense = 1;
    cell.edge_curve = MDA_NULL_PTR;
    cell.cec_sense = 1;
    return gcc__CCOFromCells(0, MDA_NULL_PTR, 1, &cell, out);
}
