// gcv__NurbToComp - a NURB curve record as the composite of its pieces between its
// break parameters, each piece converted to its simplest native curve.
#include "gcv_native_private.h"

namespace {
// The stored pieces made so far, deleted unless kept.
struct Pieces {
    std::vector<db_ptr> handles;
    bool keep = false;
    ~Pieces()
    {
        // Until keep is set, an early return from the conversion takes the pieces already stored
        // out again.
        if (!keep)
            for (const db_ptr h : handles)
                mda_DeleteEntity(0, h);
    }
};
} // namespace

// Cuts the curve at its inner breaks, has gcv__NurbByData store each piece, and lists the handles
// in curve order in a composite. With no inner break the answer is GDX_NURBNOTCOMPOSITE.
int gcv__NurbToComp(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out)
{
    double *raw_parms = nullptr;
    int count = 0;
    if (const int status = gdx__NurbCurveBreakParms(0, rec, call.tol, &raw_parms, &count))
        return status;
    std::vector<double> cuts{rec->bounds[0]};
    // Breaks on the bounds are dropped, as they would give empty pieces: bounds 0 to 2 with breaks
    // 0 and 1 give cuts 0, 1, 2, hence two pieces.
    for (int i = 0; i < count; ++i)
        if (raw_parms[i] > rec->bounds[0] && raw_parms[i] < rec->bounds[1])
            cuts.push_back(raw_parms[i]);
    std::free(raw_parms);
    if (cuts.size() < 2)
        return gcv__NotForm(call.flags, GDX_NURBNOTCOMPOSITE);
    cuts.push_back(rec->bounds[1]);

    Pieces pieces;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        void *raw = nullptr;
        if (const int status = gdx_ExtractNurbSubCurve(0, call.model, rec, cuts[i], cuts[i + 1], call.fit_tol, &raw))
            return status;
        gcv__Record<void> piece(raw);
        gcv__NativeCall piece_call = call;
        // Each piece must be stored, whatever the caller asked for the composite, since the
        // composite refers to it by handle.
        piece_call.flags = GDX_CONV_STORE | (call.flags & GDX_CONV_PREFER_SPLINE);
        // Keeps gcv__NurbByData from calling back into this function for a piece.
        piece_call.allow_composite = false;
        // A piece is checked against its own record; the caller's reference is the whole curve,
        // which no single piece could reproduce.
        piece_call.reference = nullptr;
        db_ptr handle = MDA_NULL_PTR;
        if (const int status = gcv__NurbByData(piece_call, static_cast<gdx_nurb_curve *>(raw), &handle))
            return status;
        pieces.handles.push_back(handle);
    }

    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, call.model, gdx_MakeTF(GDX_COMP_CURVE), &raw))
        return status;
    gcv__Record<void> result(raw);
    auto *comp = static_cast<gdx_comp_curve *>(raw);
    const int m = static_cast<int>(pieces.handles.size());
    if (const int status = mda_AllocMem(0, comp, static_cast<int32_t>(sizeof(db_ptr) * m), &comp->curves))
        return status;
    std::copy(pieces.handles.begin(), pieces.handles.end(), comp->curves);
    comp->num_of_curves = m;
    comp->sense = nullptr;
    comp->trans_code = nullptr;
    comp->parm_range = nullptr;
    comp->planar = rec->planar;
    comp->xy_planar = rec->xy_planar;
    comp->closed = rec->closed;
    for (int c = 0; c < 3; ++c)
        comp->plane_normal[c] = rec->plane_normal[c];
    const gdx_ContTolerances tolerances{call.tol, gdx__Tol(&gdx_TolRecord::TANGENT_TOL),
                                        gdx__Tol(&gdx_TolRecord::CURVATURE_TOL),
                                        gdx__Tol(&gdx_TolRecord::DERIVATIVE_TOL)};
    int order = 0;
    // Continuity is measured on the stored source curve, not on rec, which may be a degree-reduced
    // work copy. A negative order also clears the closed flag below.
    if (const int status = gdx_GetCurveContinuity(GDX_CONT_GEOMETRIC, call.source, &tolerances, &order))
        return status;
    comp->continuity = static_cast<char>(order);
    if (order < 0)
        comp->closed = 0;
    if (const int status = gcv__HandBack(call.flags, result, call.origin, out))
        return status;
    // Only now does the composite stand; a failed hand-back above still deletes the pieces.
    pieces.keep = true;
    return 0;
}
