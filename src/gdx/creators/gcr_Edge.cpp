// gcr_Edge - creates an edge between two vertices along an edge curve.
#include "gcr_surf_private.h"

// Stores an edge record that links two vertices and an edge curve with a sense. Apart from a null
// edge pointer only the model is tested, and GCR_SKIP_CHECKS drops that too; handles and sense are
// recorded as given, so the caller answers for them.
int gcr_Edge(int flags, db_ptr origin, db_ptr start_vertex, db_ptr end_vertex, db_ptr edge_curve, char sense,
             int model, db_ptr *edge)
{
    constexpr int kLine = 181;
    gcr__Owned owned("gcr_Edge");
    if (edge == nullptr)
        return gcr__Refuse(GCR_NULL_MEMPTR);
    *edge = MDA_NULL_PTR;
    if (!(flags & GCR_SKIP_CHECKS))
        if (int status = gcr__CheckModel(model))
            return status;
    if (int status = gcr__AllocRecord(owned, model, GDX_EDGE))
        return owned.Fail(status, kLine);
    auto *rec = static_cast<gdx_edge *>(owned.record);
    rec->start_vertex = start_vertex;
    rec->end_vertex = end_vertex;
    rec->edge_curve = edge_curve;
    rec->sense = sense;
    if (int status = owned.Store(2, origin, edge))
        return owned.Fail(status, kLine);
    return 0;
}
