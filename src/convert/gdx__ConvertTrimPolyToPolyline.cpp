// gdx__ConvertTrimPolyToPolyline - the trimmed piece of a polyline; on a closed polyline a
// range through the seam is cut in two and the pieces chained.
#include "gcv_private.h"

namespace {
// Trims by vertex parameter: a polyline of n points runs from 0 to n - 1. A range that misses the
// seam takes one cut; one that crosses it takes up to two, which chain merges into one point list.
// Plane and closure are settled on the finished list, then the piece is handed back with its
// direction mark.
constexpr const char *kSourceName = "gdx__ConvertTrimPolyToPolyline";
constexpr int kCleanupLine = 249;

int cut(int model, const gdx_polyline *rec, double s0, double s1, double tol, gcv__Record<void> &piece)
{
    void *raw = nullptr;
    if (const int status = gdx__ExtractSubPolyline(0, rec, model, s0, s1, tol, &raw))
        return status;
    piece.reset(raw);
    return 0;
}

// The points of a followed by those of b after its first (b starts where a ends).
int chain(int model, const gdx_polyline *a, const gdx_polyline *b, gcv__Record<void> &piece)
{
    gdx_polyline *rec = nullptr;
    if (const int status = mda_CopyEntityMem(0, model, a, &rec))
        return status;
    piece.reset(rec);
    // The seam point is in both pieces and is kept once: 2 and 3 points give 4.
    const int count = a->num_of_pnts + b->num_of_pnts - 1;
    double(*points)[3] = nullptr;
    if (const int status =
            mda_ReallocMem(0, rec, rec->points, static_cast<int32_t>(sizeof(double[3]) * count), &points))
        return status;
    std::memcpy(points + a->num_of_pnts, b->points + 1, sizeof(double[3]) * (b->num_of_pnts - 1));
    // Set only after the reallocation succeeds; until then the record, already owned by piece,
    // keeps its old array.
    rec->points = points;
    rec->num_of_pnts = count;
    return 0;
}

int trim_piece(int flags, const gdx_polyline *rec, double t0, double t1, int sense, int model, void *out)
{
    if (rec->points == nullptr || rec->num_of_pnts < 2)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    const double tol = gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL);
    const double last = rec->num_of_pnts - 1.0;
    const bool wraps = gcv__TrimWraps(rec->closed, sense, t0, t1);
    gcv__Record<void> piece;
    if (wraps) {
        // With 5 points, last = 4: forward from 3 to 1 gives x = 3, y = 1, hence the cuts 3 to 4
        // and 0 to 1.
        const double x = sense != 0 ? t0 : t1;
        const double y = sense != 0 ? t1 : t0;
        const double ptol = gdx__Tol(&gdx_TolRecord::PARM_SPACE_PNT_TOL);
        // An end on the seam leaves out its empty cut, and at least one cut remains.
        const bool has_second = y > ptol;
        const bool has_first = x < last - ptol || !has_second;
        gcv__Record<void> first, second;
        if (has_first)
            if (const int status = cut(model, rec, x, last, tol, first))
                return status;
        if (has_second)
            if (const int status = cut(model, rec, 0.0, y, tol, second))
                return status;
        if (has_first && has_second) {
            if (const int status = chain(model, static_cast<const gdx_polyline *>(first.get()),
                                         static_cast<const gdx_polyline *>(second.get()), piece))
                return status;
        } else
            piece = has_first ? std::move(first) : std::move(second);
    } else if (const int status = cut(model, rec, std::min(t0, t1), std::max(t0, t1), tol, piece))
        return status;
    auto *poly = static_cast<gdx_polyline *>(piece.get());
    // A planar source's piece lies in the same plane; a piece of a non-planar one may still be
    // planar, so its plane is worked out afresh.
    if (!rec->planar && !rec->xy_planar)
        gcv__SetPolylinePlane(poly);
    // Tested on the piece's own end points: an open piece of a closed source must not stay marked
    // closed.
    poly->closed = mth_Distance(3, poly->points[0], poly->points[poly->num_of_pnts - 1]) <= tol ? 1 : 0;
    return gcv__OrientAndHandBack(flags, piece, gcv__TrimMarked(wraps, sense, t0, t1), false, out);
}
} // namespace

int gdx__ConvertTrimPolyToPolyline(int flags, db_ptr base, double t0, double t1, int sense, int model, void *out)
{
    void *record = nullptr;
    mda_LockGuard lock;
    if (const int status = lock.Lock(0, base, &record))
        return status;
    const int status = trim_piece(flags, static_cast<const gdx_polyline *>(record), t0, t1, sense, model, out);
    return lock.Release(status, 0, kSourceName, kCleanupLine);
}
