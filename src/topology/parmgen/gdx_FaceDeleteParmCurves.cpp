// gdx_FaceDeleteParmCurves - deletes the parameter curves that the edges of a face hold on
// the face's surface.
#include "gdx.h"
#include "topology_private.h"

int gdx_FaceDeleteParmCurves(int, db_ptr face)
{
    return gdx__VisitFaceEdges(face, "gdx_FaceDeleteParmCurves", 138,
                               [](const gdx_face &f, int, const gdx_loop &, int, const gdx_edge &edge) {
                                   return gdx__ECDeleteParmCurves(0, f.surf, edge.edge_curve);
                               });
}
