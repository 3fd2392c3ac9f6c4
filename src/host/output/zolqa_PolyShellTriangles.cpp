// zolqa_PolyShellTriangles - the triangles of a polygon shell of triangles and
// quadrilaterals, in the host's list.
#include "zolqa_private.h"

namespace {

// The corner indices of a polygon's triangles (two for a closed quadrilateral): the
// number of triangles, 0 for a list too short to hold one.
int polygon_triangles(const gdx_polygon &polygon, int reverse, int32_t corners[2][3])
{
    const int32_t n = polygon.num_polygon_pnts;
    const int32_t *p = polygon.polygon_pnts;
    if (n < 4 || !p)
        return 0;
    corners[0][0] = p[0];
    corners[0][1] = reverse ? p[2] : p[1];
    corners[0][2] = reverse ? p[1] : p[2];
    if (n != 5)
        return 1;
    corners[1][0] = p[0];
    corners[1][1] = reverse ? p[3] : p[2];
    corners[1][2] = reverse ? p[2] : p[3];
    return 2;
}

} // namespace

int zolqa_PolyShellTriangles(const gdx_poly_shell *shell, int reverse, zolqa_Triangle **list, int *count, int *made)
{
    *made = 0;
    const int32_t num_points = shell->num_points;
    // Every index is checked before the host is asked for the first triangle.
    for (int32_t i = 0; i < shell->num_polygons; ++i) {
        int32_t corners[2][3];
        const int n = polygon_triangles(shell->polygons[i], reverse, corners);
        for (int t = 0; t < n; ++t)
            for (const int32_t k : corners[t])
                if (k < 0 || k >= num_points || !shell->points)
                    return ZOLQA_NO_FACETS;
    }
    for (int32_t i = 0; i < shell->num_polygons; ++i) {
        int32_t corners[2][3];
        const int n = polygon_triangles(shell->polygons[i], reverse, corners);
        for (int t = 0; t < n; ++t) {
            zolqa_Triangle *triangle = zolqa_NewTriangle(list, count);
            if (!triangle)
                return ZOLQA_NO_MEMORY;
            ++*made;
            for (int c = 0; c < 3; ++c)
                for (int k = 0; k < 3; ++k)
                    triangle->corner[c][k] = shell->points[corners[t][c]][k];
            zolqa_TriangleNormal(triangle);
        }
    }
    return 0;
}
