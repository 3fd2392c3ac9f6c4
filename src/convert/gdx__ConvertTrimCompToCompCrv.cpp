// gdx__ConvertTrimCompToCompCrv - the trimmed piece of a composite curve; on a closed
// composite a range through the seam is cut in two and the members of both listed in one
// composite.
#include <vector>

#include "gcv_private.h"

namespace {
// Trims a composite either with one extraction or, when the range crosses the seam, with two that
// are joined into a new composite. The seam pieces are stored first, because collect reads them
// through handles and the new record lists its members by handle. collect gathers both pieces'
// members into parallel arrays, and join_pieces copies those into the record. trim_piece then
// deletes the intermediate composites but keeps their members; on failure it drops the new record
// and deletes the stored pieces with their trees.
constexpr const char *kSourceName = "gdx__ConvertTrimCompToCompCrv";
constexpr int kCleanupLine = 334;

// The members of one seam piece: a composite's members with their senses, lengths and
// joint codes, or the piece itself as one forward member.
struct Members {
    // One entry per member in each of the four arrays, so a single index serves them all; collect
    // must push to all four together.
    std::vector<db_ptr> curves;
    std::vector<char> senses;
    std::vector<double> lengths;
    std::vector<int32_t> codes;
    // The flags start opposite ways: one piece without joint codes rules them out for the whole,
    // while one piece with stored lengths is enough, as missing lengths can be taken from the
    // members' ranges.
    bool has_codes = true;
    bool has_lengths = false;
};

int collect(db_ptr piece, Members &members)
{
    if (gdx_TypeCode(mda_GetEntityTF(piece)) != GDX_COMP_CURVE) {
        gdx_CurveRange range;
        if (const int status = gdx_GetCurveRange(0, piece, range))
            return status;
        members.curves.push_back(piece);
        members.senses.push_back(1);
        members.lengths.push_back(range[1] - range[0]);
        // Placeholder that keeps the arrays in step; has_codes stops it from being written.
        members.codes.push_back(0);
        members.has_codes = false;
        return 0;
    }
    void *raw = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, piece, &raw))
        return status;
    const auto *rec = static_cast<const gdx_comp_curve *>(raw);
    for (int i = 0; i < rec->num_of_curves; ++i) {
        double length = 0.0;
        if (rec->parm_range != nullptr)
            length = rec->parm_range[i];
        else {
            gdx_CurveRange range;
            if (const int status = gdx_GetCurveRange(0, rec->curves[i], range))
                return lock.Release(status);
            length = range[1] - range[0];
        }
        members.curves.push_back(rec->curves[i]);
        members.senses.push_back(rec->sense != nullptr ? rec->sense[i] : 1);
        members.lengths.push_back(length);
        members.codes.push_back(rec->trans_code != nullptr ? rec->trans_code[i] : 0);
    }
    if (rec->trans_code == nullptr)
        members.has_codes = false;
    if (rec->parm_range != nullptr)
        members.has_lengths = true;
    return lock.Release(0);
}

// The composite of the members of the two seam pieces (both stored; a composite piece
// is deleted once its members are listed, a single curve becomes a member).
int join_pieces(int model, db_ptr first, db_ptr second, bool any_sense, double tol, gcv__Record<void> &piece)
{
    // First, then second: the result must run up to the seam and on from it.
    Members members;
    if (const int status = collect(first, members))
        return status;
    if (const int status = collect(second, members))
        return status;
    void *raw = nullptr;
    if (const int status = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_COMP_CURVE), &raw))
        return status;
    // Held by the caller's record from here, so a failed allocation below leaves nothing to free
    // in this function.
    piece.reset(raw);
    auto *comp = static_cast<gdx_comp_curve *>(raw);
    const int m = static_cast<int>(members.curves.size());
    comp->num_of_curves = m;
    if (const int status = mda_AllocMem(0, comp, static_cast<int32_t>(sizeof(db_ptr) * m), &comp->curves))
        return status;
    std::memcpy(comp->curves, members.curves.data(), sizeof(db_ptr) * m);
    // The sense array is optional: it is written when the source had one or a collected member is
    // reversed.
    bool reversed_member = false;
    for (char s : members.senses)
        reversed_member = reversed_member || s == 0;
    if (any_sense || reversed_member) {
        if (const int status = mda_AllocMem(0, comp, m, &comp->sense))
            return status;
        std::memcpy(comp->sense, members.senses.data(), m);
    }
    if (members.has_codes) {
        if (const int status = mda_AllocMem(0, comp, static_cast<int32_t>(sizeof(int32_t) * m), &comp->trans_code))
            return status;
        std::memcpy(comp->trans_code, members.codes.data(), sizeof(int32_t) * m);
    }
    if (members.has_lengths) {
        if (const int status = mda_AllocMem(0, comp, static_cast<int32_t>(sizeof(double) * m), &comp->parm_range))
            return status;
        std::memcpy(comp->parm_range, members.lengths.data(), sizeof(double) * m);
    }
    return gcv__FinishCompCurve(comp, tol);
}

int trim_piece(int flags, const gdx_comp_curve *rec, double t0, double t1, int sense, int model, void *out)
{
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const bool wraps = gcv__TrimWraps(rec->closed, sense, t0, t1);
    const bool mark = gcv__TrimMarked(wraps, sense, t0, t1);
    if (!wraps) {
        void *raw = nullptr;
        if (const int status =
                gdx__ExtractSubCompCurve(0, rec, model, std::min(t0, t1), std::max(t0, t1), tol, &raw))
            return status;
        gcv__Record<void> piece(raw);
        return gcv__OrientAndHandBack(flags, piece, mark, true, out);
    }
    gdx_CurveRange range;
    if (const int status = gdx__CompCurveRange(0, rec, range))
        return status;
    // x is where the piece starts in the composite's own direction, y where it ends. On range 0 to
    // 10, a forward trim from 8 to 3 and a backward one from 3 to 8 both give x = 8, y = 3, hence
    // the pieces 8 to 10 and 0 to 3.
    const double x = sense != 0 ? t0 : t1;
    const double y = sense != 0 ? t1 : t0;
    const double ptol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
    // An end on the seam would give an empty piece, which is left out. With x = y = 0 on that
    // range only the first is cut, from 0 to 10; the last condition keeps at least one piece.
    const bool has_second = y > range[0] + ptol;
    const bool has_first = x < range[1] - ptol || !has_second;
    db_ptr first = MDA_NULL_PTR;
    db_ptr second = MDA_NULL_PTR;
    int status = 0;
    if (has_first)
        status = gdx__ExtractSubCompCurve(GDX_CONV_STORE, rec, model, x, range[1], tol, &first);
    if (status == 0 && has_second)
        status = gdx__ExtractSubCompCurve(GDX_CONV_STORE, rec, model, range[0], y, tol, &second);
    gcv__Record<void> piece;
    if (status == 0 && first != MDA_NULL_PTR && second != MDA_NULL_PTR)
        status = join_pieces(model, first, second, rec->sense != nullptr, tol, piece);
    else if (status == 0) {
        // One seam piece only: it is the piece.
        const db_ptr only = first != MDA_NULL_PTR ? first : second;
        // Both handles are cleared, so neither cleanup loop below touches the entity whose record
        // is taken over here; if that fails, it is deleted through only.
        first = second = MDA_NULL_PTR;
        void *raw = nullptr;
        if ((status = gcv__UnstoreEntity(only, &raw)) != 0) {
            gdx_DeleteEntityTree(0, only);
            return status;
        }
        piece.reset(raw);
    }
    if (status == 0) {
        // The intermediate composites go; their members stay with the new composite.
        for (db_ptr h : {first, second})
            if (h != MDA_NULL_PTR && gdx_TypeCode(mda_GetEntityTF(h)) == GDX_COMP_CURVE)
                mda_DeleteEntity(0, h);
        return gcv__OrientAndHandBack(flags, piece, mark, true, out);
    }
    // The new record goes first, since it may list members that the tree deletions below remove.
    piece.reset();
    for (db_ptr h : {first, second})
        if (h != MDA_NULL_PTR)
            gdx_DeleteEntityTree(0, h);
    return status;
}
} // namespace

int gdx__ConvertTrimCompToCompCrv(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, base, &record))
        return status;
    const int status = trim_piece(flags, static_cast<const gdx_comp_curve *>(record), t0, t1, sense, model, out);
    return lock.Release(status, 0, kSourceName, kCleanupLine);
}
