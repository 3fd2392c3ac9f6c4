// gdx__ClassifyCurveIntervals - cuts a curve's range into curved, straight and degenerate
// pieces: the straight intervals of its data and the pieces between them, each cut at
// its break or turn parameters and classified by samples.
#include <vector>

#include "bsp.h"
#include "gdx_props_private.h"
#include "mda_lock.h"

namespace {
// A joint outside a longer collinear run is cut when the cosine between its two chords is below
// this, so a turn of 45 degrees (0.707) cuts and one of 20 degrees (0.94) does not.
constexpr double kTurnCosLimit = 0.866;

// The class starts as the origin of the piece, curved or straight by its data, which picks the
// kind of cuts. Reclassify may overwrite it afterwards.
struct Piece {
    double a, b;
    char cls;
};

// A stored sub-curve, deleted on every path.
struct SubCurve {
    // Null means that there is nothing to delete. CutValues clears it before it deletes the
    // sub-curve itself.
    db_ptr handle = MDA_NULL_PTR;
    ~SubCurve()
    {
        if (handle != MDA_NULL_PTR)
            gdx_DeleteEntityTree(0, handle);
    }
};

// The sub-curve of the curve over [a, b], stored in the curve's model.
int ExtractPiece(db_ptr curve, double a, double b, db_ptr *out)
{
    *out = MDA_NULL_PTR;
    void *record = nullptr;
    // The record is read by the extraction below, so it stays locked until the release at the end.
    mda_LockGuard lock;
    if (int status = lock.Lock(0, curve, &record))
        return status;
    int status = 0;
    if (gdx_RecordType(record) == GDX_NURB_CURVE)
        status = gdx_ExtractNurbSubCurve(0x1, mda_PtrModel(curve), static_cast<const gdx_nurb_curve *>(record), a, b,
                                         gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), out);
    else
        // Pieces of the other curve types come from the general sub-curve extraction,
        // which this build does not have yet.
        status = mpm_IssueMessage(0, GDX_ENTITYNOTSUPPORTED, MPM_ERROR);
    return lock.Release(status, 0, "gdx__ClassifyCurveIntervals", __LINE__);
}

// The cut values of a piece, strictly inside it and ascending.
int CutValues(db_ptr curve, const gdx_CurveRange whole, const Piece &piece, std::vector<double> &cuts)
{
    db_ptr target = curve;
    SubCurve sub;
    // The exact comparison works because a piece over the full range copies both ends from it.
    // Such a piece is cut on the curve itself, with no sub-curve stored.
    if (piece.a != whole[0] || piece.b != whole[1]) {
        if (int status = ExtractPiece(curve, piece.a, piece.b, &sub.handle))
            return status;
        target = sub.handle;
    }
    double *list = nullptr;
    int n = 0;
    // Straight data can still have corners, as a degree-1 curve is taken whole as one interval, so
    // these pieces are cut where their chords turn. Curved pieces are cut at their breaks.
    const int status = piece.cls == GDX_PIECE_STRAIGHT_DATA
                           ? gdx__CurveTurnBreakParms(0, target, kTurnCosLimit, &list, &n)
                           : gdx_GetCurveBreakParms(0, target, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL), &list, &n);
    // The guard takes the list before the status is tested, so a failed call does not leak it.
    gdx__MallocGuard free_list(list);
    if (status)
        return status;
    // The range in which the cut values are expressed: the piece's own, unless a sub-curve brings
    // a different one.
    gdx_CurveRange s = {piece.a, piece.b};
    if (target != curve)
        if (int st = gdx_GetCurveRange(0, target, s))
            return st;
    for (int k = 0; k < n; ++k) {
        double q = list[k];
        // Values in the sub-curve's parameter are mapped linearly back to the curve's. For a piece
        // [2, 4] and a sub-curve range [0, 1], 0.25 becomes 2 + 2 * 0.25 = 2.5.
        if (s[0] != piece.a || s[1] != piece.b)
            q = piece.a + (piece.b - piece.a) * (q - s[0]) / (s[1] - s[0]);
        // Values on the piece's ends and repeated values are dropped, since they would produce
        // pieces of zero length.
        if (q > piece.a && q < piece.b && (cuts.empty() || q > cuts.back()))
            cuts.push_back(q);
    }
    // The sub-curve is deleted here rather than in the destructor so that a failed deletion is
    // reported. The handle is cleared first, or the destructor would delete it a second time.
    if (sub.handle != MDA_NULL_PTR) {
        const db_ptr h = sub.handle;
        sub.handle = MDA_NULL_PTR;
        if (int st = gdx_DeleteEntityTree(0, h))
            return st;
    }
    return 0;
}

// The class of a piece from 9 samples of the curve.
int Reclassify(db_ptr curve, double tol, Piece &piece)
{
    double pts[9][3];
    for (int i = 0; i < 9; ++i) {
        // The last sample takes the end itself, so rounding cannot place it outside the piece.
        const double t = i < 8 ? piece.a + i * (piece.b - piece.a) / 8.0 : piece.b;
        if (int status = gdx_EvalCurveDerivs(0, curve, t, 0, &pts[i]))
            return status;
    }
    // Summing the chords rather than measuring end to end keeps a closed piece from counting as
    // degenerate.
    double length = 0.0;
    for (int i = 0; i < 8; ++i)
        length += mth_Distance(3, pts[i], pts[i + 1]);
    if (length <= tol)
        piece.cls = GDX_PIECE_DEGENERATE;
    else if (mth_IsPolylineLinear(&pts[0][0], 9, 3, tol, gdx__Tol(&gdx_TolRecord::ANGLE_TOL)))
        piece.cls = GDX_PIECE_STRAIGHT;
    // A piece that passes neither test keeps the class it came with, so straight data that fails
    // the linearity test stays GDX_PIECE_STRAIGHT_DATA.
    return 0;
}
} // namespace

// Works in three passes: lay out straight and curved pieces over the range, cut them, then
// classify the results by samples. The outputs are set after the last step that can fail, so an
// error leaves null arrays and a zero count. On success the caller owns both malloc'd arrays.
int gdx__ClassifyCurveIntervals(int, db_ptr curve, double tol, double (**pieces)[2], char **classes, int *count)
{
    *pieces = nullptr;
    *classes = nullptr;
    *count = 0;
    gdx_CurveRange r;
    if (int status = gdx_GetCurveRange(0, curve, r))
        return status;
    double(*straight)[2] = nullptr;
    int num_straight = 0;
    if (int status = gdx__CurveLinearIntervals(0, curve, &straight, &num_straight))
        return status;
    gdx__MallocGuard free_straight(straight);

    std::vector<Piece> initial;
    // The end of the range covered so far. With a range [0, 10] and one straight interval [2, 4],
    // the pieces are curved [0, 2], straight [2, 4] and curved [4, 10].
    double pos = r[0];
    for (int k = 0; k < num_straight; ++k) {
        if (straight[k][0] == straight[k][1])
            continue;
        if (pos < straight[k][0])
            initial.push_back({pos, straight[k][0], GDX_PIECE_CURVED});
        initial.push_back({straight[k][0], straight[k][1], GDX_PIECE_STRAIGHT_DATA});
        pos = straight[k][1];
    }
    // Also reached when the intervals found all had zero length.
    if (initial.empty())
        initial.push_back({r[0], r[1], GDX_PIECE_CURVED});
    else if (pos < r[1])
        initial.push_back({pos, r[1], GDX_PIECE_CURVED});

    std::vector<Piece> cut;
    for (const Piece &piece : initial) {
        std::vector<double> q;
        if (int status = CutValues(curve, r, piece, q))
            return status;
        // Cuts at 6 and 7 turn [4, 10] into [4, 6], [6, 7] and [7, 10], which inherit the class.
        // Without cuts the piece passes through whole.
        double a = piece.a;
        for (double v : q) {
            cut.push_back({a, v, piece.cls});
            a = v;
        }
        cut.push_back({a, piece.b, piece.cls});
    }
    for (Piece &piece : cut)
        if (int status = Reclassify(curve, tol, piece))
            return status;

    // There is at least one piece here, so neither allocation asks for zero bytes.
    auto *out = static_cast<double(*)[2]>(std::malloc(sizeof(double[2]) * cut.size()));
    auto *cls = static_cast<char *>(std::malloc(cut.size()));
    // One of the two may have succeeded. Freeing a null pointer does nothing, so both are freed.
    if (out == nullptr || cls == nullptr) {
        std::free(out);
        std::free(cls);
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    for (std::size_t k = 0; k < cut.size(); ++k) {
        out[k][0] = cut[k].a;
        out[k][1] = cut[k].b;
        cls[k] = cut[k].cls;
    }
    *pieces = out;
    *classes = cls;
    *count = static_cast<int>(cut.size());
    return 0;
}
