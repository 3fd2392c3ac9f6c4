// gdx__ExtractSubCompCurve - the piece of a composite curve between two composite
// parameters: the member pieces it covers, as a composite, or the one member piece.
#include <cmath>
#include <vector>

#include "gcr.h"
#include "gcv_private.h"

namespace {
// The entities made on the way, deleted unless handed on.
struct Made {
    std::vector<db_ptr> handles;
    ~Made()
    {
        for (db_ptr h : handles)
            if (h != MDA_NULL_PTR)
                gdx_DeleteEntityTree(0, h);
    }
    void Keep(db_ptr h)
    {
        for (db_ptr &x : handles)
            if (x == h)
                x = MDA_NULL_PTR;
    }
};

// One end of the piece: the member index, the member (or its reversed copy) and its
// range, the local parameter on it, and whether the member was replaced by a copy.
struct End {
    int index = 0;
    db_ptr member = MDA_NULL_PTR;
    double range[2] = {0.0, 0.0};
    double u = 0.0;
    bool replaced = false;
};

// A stored copy of a member, with everything it references.
int copy_member(int model, db_ptr member, Made &made, db_ptr *copy)
{
    if (const int status = gdx_CopyEntity(0, model, member, copy))
        return status;
    made.handles.push_back(*copy);
    return 0;
}

// Replaces a reversed end member by a stored copy that runs forward, carrying the local
// parameter over onto the copy (the copy's start is the member's end).
int forward_copy(int model, End &end, Made &made)
{
    db_ptr copy = MDA_NULL_PTR;
    if (const int status = copy_member(model, end.member, made, &copy))
        return status;
    if (const int status = gdx_ReverseCurve(0, copy))
        return status;
    gdx_CurveRange range;
    if (const int status = gdx_GetCurveRange(0, copy, range))
        return status;
    const double length = end.range[1] - end.range[0];
    const double s = length > 0.0 ? (end.range[1] - end.u) / length : 0.0;
    end.u = range[0] + s * (range[1] - range[0]);
    end.member = copy;
    end.range[0] = range[0];
    end.range[1] = range[1];
    end.replaced = true;
    return 0;
}

int sub_member(int model, db_ptr member, double u0, double u1, double tol, Made &made, db_ptr *piece)
{
    if (const int status = gdx_ExtractSubCurve(GDX_CONV_STORE, member, model, u0, u1, tol, piece))
        return status;
    made.handles.push_back(*piece);
    return 0;
}

// One piece of the result: its handle and the member it came from.
struct Piece {
    db_ptr handle;
    int index;
    bool forward; // the member was replaced by a forward copy
};
} // namespace

int gdx__ExtractSubCompCurve(int flags, const gdx_comp_curve *rec, int model, double s0, double s1, double tol,
                             void *out)
{
    if (rec == nullptr || out == nullptr || !gdx__CompCurveShapeOk(rec))
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    gdx_CurveRange total;
    if (const int status = gdx__CompCurveRange(0, rec, total))
        return status;
    const double ptol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    if (!(s0 >= total[0] - ptol && s1 <= total[1] + ptol && s1 > s0))
        return mpm_IssueMessage(0, GDX_BADSUBPARMS, MPM_ERROR, rec->header.self);
    s0 = std::max(s0, total[0]);
    s1 = std::min(s1, total[1]);

    // The members at the two ends; at a joint the member that ends there.
    End ends[2];
    const double at[2] = {s0, s1};
    int reversed[2] = {0, 0};
    for (int e = 0; e < 2; ++e) {
        if (const int status = gdx__LocateCompMember(GDX_LEFT_U, rec, at[e], &ends[e].index, &ends[e].u, &reversed[e]))
            return status;
        ends[e].member = rec->curves[ends[e].index];
        if (const int status = gdx_GetCurveRange(0, ends[e].member, ends[e].range))
            return status;
    }
    // At s0 the member that ends there adds nothing: take the next one from its start.
    Made made;
    const bool same = ends[0].index == ends[1].index;
    if (reversed[0]) {
        if (const int status = forward_copy(model, ends[0], made))
            return status;
        if (same) {
            const double length = ends[1].range[1] - ends[1].range[0];
            const double s = length > 0.0 ? (ends[1].range[1] - ends[1].u) / length : 0.0;
            ends[1].u = ends[0].range[0] + s * (ends[0].range[1] - ends[0].range[0]);
            ends[1].member = ends[0].member;
            ends[1].range[0] = ends[0].range[0];
            ends[1].range[1] = ends[0].range[1];
            ends[1].replaced = true;
        }
    }
    if (reversed[1] && !same)
        if (const int status = forward_copy(model, ends[1], made))
            return status;

    const End &a = ends[0];
    const End &b = ends[1];
    const bool u0_at_start = std::fabs(a.u - a.range[0]) <= ptol;
    const bool u0_at_end = std::fabs(a.u - a.range[1]) <= ptol;
    const bool u1_at_start = std::fabs(b.u - b.range[0]) <= ptol;
    const bool u1_at_end = std::fabs(b.u - b.range[1]) <= ptol;

    std::vector<Piece> pieces;
    // A whole end member: its forward copy, or a stored copy of it.
    auto whole = [&](const End &end) -> int {
        db_ptr h = end.member;
        if (!end.replaced)
            if (const int status = copy_member(model, end.member, made, &h))
                return status;
        pieces.push_back({h, end.index, end.replaced});
        return 0;
    };
    if (same && !(u0_at_start && u1_at_end)) {
        if (!(u0_at_end || u1_at_start) || b.u - a.u > ptol) {
            db_ptr h = MDA_NULL_PTR;
            if (const int status = sub_member(model, a.member, a.u, b.u, tol, made, &h))
                return status;
            pieces.push_back({h, a.index, a.replaced});
        }
    } else {
        if (u0_at_start) {
            if (const int status = whole(a))
                return status;
        } else if (!u0_at_end) {
            db_ptr h = MDA_NULL_PTR;
            if (const int status = sub_member(model, a.member, a.u, a.range[1], tol, made, &h))
                return status;
            pieces.push_back({h, a.index, a.replaced});
        }
        for (int i = a.index + 1; i < b.index; ++i) {
            db_ptr h = MDA_NULL_PTR;
            if (const int status = copy_member(model, rec->curves[i], made, &h))
                return status;
            pieces.push_back({h, i, false});
        }
        if (!same) {
            if (u1_at_end) {
                if (const int status = whole(b))
                    return status;
            } else if (!u1_at_start) {
                db_ptr h = MDA_NULL_PTR;
                if (const int status = sub_member(model, b.member, b.range[0], b.u, tol, made, &h))
                    return status;
                pieces.push_back({h, b.index, b.replaced});
            }
        }
    }

    if (pieces.empty()) {
        // The range lies within one joint's tolerance: the straight piece between its ends.
        double points[2][3];
        if (const int status = gdx__EvalCompCurve(0, rec, s0, 0, &points[0]))
            return status;
        if (const int status = gdx__EvalCompCurve(0, rec, s1, 0, &points[1]))
            return status;
        db_ptr h = MDA_NULL_PTR;
        if (const int status = gcr_Polyline2(0, MDA_NULL_PTR, 2, points, model, &h))
            return status;
        made.handles.push_back(h);
        pieces.push_back({h, a.index, true});
    }

    if (pieces.size() == 1) {
        const db_ptr h = pieces[0].handle;
        if (const int status = mda_SetEntityOrigPtr(1, h, rec->header.origin))
            return status;
        if (const int status = gcv__HandBackStored(flags, h, out)) {
            made.Keep(h); // gone already
            return status;
        }
        made.Keep(h);
        return 0;
    }

    // Several pieces: a new composite of them.
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_COMP_CURVE), &raw))
        return status;
    gcv__Record<void> result(raw);
    auto *comp = static_cast<gdx_comp_curve *>(raw);
    const int m = static_cast<int>(pieces.size());
    comp->num_of_curves = m;
    if (const int status = mda_AllocMem(0, comp, static_cast<int32_t>(sizeof(db_ptr) * m), &comp->curves))
        return status;
    if (rec->sense != nullptr)
        if (const int status = mda_AllocMem(0, comp, m, &comp->sense))
            return status;
    if (rec->trans_code != nullptr)
        if (const int status = mda_AllocMem(0, comp, static_cast<int32_t>(sizeof(int32_t) * m), &comp->trans_code))
            return status;
    if (rec->parm_range != nullptr)
        if (const int status = mda_AllocMem(0, comp, static_cast<int32_t>(sizeof(double) * m), &comp->parm_range))
            return status;
    for (int k = 0; k < m; ++k) {
        const Piece &piece = pieces[k];
        comp->curves[k] = piece.handle;
        if (comp->sense != nullptr)
            comp->sense[k] = piece.forward ? 1 : rec->sense[piece.index];
        if (comp->trans_code != nullptr)
            comp->trans_code[k] = rec->trans_code[piece.index];
        if (comp->parm_range != nullptr) {
            gdx_CurveRange range;
            if (const int status = gdx_GetCurveRange(0, piece.handle, range))
                return status;
            comp->parm_range[k] = range[1] - range[0];
        }
    }
    if (const int status = gcv__FinishCompCurve(comp, tol))
        return status;
    if (const int status = gcv__HandBack(flags, result, rec->header.origin, out))
        return status;
    for (const Piece &piece : pieces)
        made.Keep(piece.handle);
    return 0;
}
