// topology_support.h - a GDX model with the pieces of trimmed surfaces: parameter lines,
// edge curves of a parameter square, and composite edge curves.
#pragma once

#include <vector>

#include "gcr.h"
#include "gdx_surf_support.h"

namespace topology_test {

class TopologyModel : public gdx_surf_test::SurfModel {
protected:
    // A parameter-space line from (ax, ay) to (bx, by) (degree 1, [0, 1]).
    db_ptr ParmLine(double ax, double ay, double bx, double by)
    {
        return Nurb(1, {0, 0, 1, 1}, {{ax, ay, 0, 1}, {bx, by, 0, 1}}, false, true);
    }
    // The square (u0, v0) .. (u1, v1) counter-clockwise as four edge curves on surface,
    // each holding only its parameter line.
    std::vector<db_ptr> SquareEdges(db_ptr surface, double u0, double v0, double u1, double v1)
    {
        const double c[5][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
        std::vector<db_ptr> edges;
        for (int i = 0; i < 4; ++i) {
            const db_ptr parm = ParmLine(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1]);
            db_ptr ec = 0;
            EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, 1, &surface, 1, &parm, 0, model_, &ec), 0);
            edges.push_back(ec);
        }
        return edges;
    }
    db_ptr Loop(const std::vector<db_ptr> &edges, const std::vector<int> &senses)
    {
        db_ptr loop = 0;
        EXPECT_EQ(gcr_CompEdgeCurve2(0, 0, static_cast<int>(edges.size()), senses.data(), edges.data(), model_,
                                     &loop),
                  0);
        return loop;
    }
};

} // namespace topology_test
