// gdx_FaceGenerateParmCurves - gives every edge of a face its parameter curve on the
// face's surface, then splits the edges whose curves came out composite.
#include "gdx.h"
#include "topology_private.h"

int gdx_FaceGenerateParmCurves(int, double tol, int limit, int degree, db_ptr face)
{
    if (face == MDA_NULL_PTR)
        return 0;
    const int status = gdx__VisitFaceEdges(
        face, "gdx_FaceGenerateParmCurves", 175,
        [&](const gdx_face &f, int l, const gdx_loop &loop, int e, const gdx_edge &edge) {
            const char sense = loop.edges[e].sense == edge.sense ? 1 : 0;
            return gdx__ECGenerateParmCurve(0, f.surf, sense, f.loops[l].sense, tol, limit, degree, edge.edge_curve);
        });
    if (status)
        return status;
    return gdx_FaceSplitCCParmCurves(0, face, tol, limit, degree);
}
