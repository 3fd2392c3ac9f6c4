// gdx__JoinNurbSurfs - one NURB surface made of two that meet along a row or a column
// of their nets.
#include <cmath>

#include "bsp_private.h"
#include "mda.h"

namespace {

// One direction of a surface: degree, knots and point count.
struct Direction {
    int degree;
    int num_knots;
    int num_pts;
    const double *knots;
    const double *bounds;
};

Direction DirectionOf(const gdx_nurb_surf *s, bool u)
{
    return u ? Direction{s->u_degree, s->num_of_u_knots, s->num_of_u_ctrl_pts, s->u_knots, s->u_bounds}
             : Direction{s->v_degree, s->num_of_v_knots, s->num_of_v_ctrl_pts, s->v_knots, s->v_bounds};
}

bool Clamped(const Direction &d)
{
    const double *U = d.knots;
    const int last = d.num_knots - 1;
    return U[0] == U[d.degree] && U[last] == U[last - d.degree];
}

// Net point (i along u, j along v).
const double *Pt(const gdx_nurb_surf *s, int i, int j) { return s->ctrl_pts[j] + 4 * i; }

} // namespace

int gdx__JoinNurbSurfs(int flags, const gdx_nurb_surf *a, const gdx_nurb_surf *b, double tol, int model,
                       double *joint, gdx_nurb_surf **out)
{
    if (out == nullptr)
        return mpm_IssueMessage(0, GDX_BADDATA, MPM_ERROR);
    *out = nullptr;
    if (int rc = bsp__CheckSurf(a))
        return rc;
    if (int rc = bsp__CheckSurf(b))
        return rc;
    const bool along_u = (flags & GDX_JOIN_ALONG_U) != 0;
    const Direction ja = DirectionOf(a, along_u), jb = DirectionOf(b, along_u);
    const Direction ca = DirectionOf(a, !along_u), cb = DirectionOf(b, !along_u);

    // The checks return BADDATA without a message, and build nothing.
    if (a->u_degree != b->u_degree || a->v_degree != b->v_degree)
        return GDX_BADDATA;
    if (along_u ? (a->u_periodic || b->u_periodic) : (a->v_periodic || b->v_periodic))
        return GDX_BADDATA;
    // Both pieces are whole in the joined direction: clamped, their ranges their knot
    // ranges, so that a's last line and b's first are the borders that meet.
    if (!Clamped(ja) || !Clamped(jb) || ja.knots[ja.num_knots - 1] != ja.bounds[1] || ja.knots[0] != ja.bounds[0] ||
        jb.knots[0] != jb.bounds[0] || jb.knots[jb.num_knots - 1] != jb.bounds[1])
        return GDX_BADDATA;
    if (ca.num_knots != cb.num_knots || !std::equal(ca.knots, ca.knots + ca.num_knots, cb.knots))
        return GDX_BADDATA;
    // The border lines coincide, and their weights differ by one factor f at most, by
    // which b's points are scaled (the same surface) so that the two pieces join.
    const int cross = ca.num_pts;
    auto a_border = [&](int k) { return along_u ? Pt(a, ja.num_pts - 1, k) : Pt(a, k, ja.num_pts - 1); };
    auto b_border = [&](int k) { return along_u ? Pt(b, 0, k) : Pt(b, k, 0); };
    const double f = a_border(0)[3] / b_border(0)[3];
    for (int k = 0; k < cross; ++k) {
        const double *pa = a_border(k), *pb = b_border(k);
        double d2 = 0.0;
        for (int c = 0; c < 3; ++c) {
            const double d = pa[c] / pa[3] - pb[c] / pb[3];
            d2 += d * d;
        }
        if (!(d2 <= tol * tol) || !(std::fabs(pa[3] - f * pb[3]) <= 1e-12 * std::fabs(pa[3])))
            return GDX_BADDATA;
    }

    const int q = ja.degree;
    const double alen = ja.bounds[1] - ja.bounds[0];
    const double blen = jb.bounds[1] - jb.bounds[0];
    const double r = alen / (alen + blen);
    const int num_knots = ja.num_knots + jb.num_knots - q - 2;
    const int num_pts = ja.num_pts + jb.num_pts - 1;
    const int nu = along_u ? num_pts : a->num_of_u_ctrl_pts;
    const int nv = along_u ? a->num_of_v_ctrl_pts : num_pts;

    gdx_nurb_surf *s = nullptr;
    if (int rc = mda_AllocEntityMem(0, model, gdx_MakeTF(GDX_NURB_SURF), reinterpret_cast<void **>(&s)))
        return rc;
    auto fail = [&](int rc) {
        mda_FreeMem(0, s);
        return rc;
    };
    if (int rc = mda_SetOrigPtr(1, s, a->header.origin))
        return fail(rc);
    s->type = GDX_NSURF_GENERAL;
    s->u_degree = a->u_degree;
    s->v_degree = a->v_degree;
    s->u_order = a->u_degree + 1;
    s->v_order = a->v_degree + 1;
    s->num_of_u_ctrl_pts = nu;
    s->num_of_v_ctrl_pts = nv;
    s->u_coords = 4 * nu;
    s->num_of_u_knots = along_u ? num_knots : a->num_of_u_knots;
    s->num_of_v_knots = along_u ? a->num_of_v_knots : num_knots;
    s->rational = (a->rational || b->rational) ? 1 : 0;
    s->u_periodic = s->v_periodic = 0;
    int rc = mda_AllocMem(0, s, static_cast<int32_t>(sizeof(double) * s->num_of_u_knots), &s->u_knots);
    if (rc == 0)
        rc = mda_AllocMem(0, s, static_cast<int32_t>(sizeof(double) * s->num_of_v_knots), &s->v_knots);
    if (rc == 0)
        rc = mda_AllocArray(0, s, static_cast<int32_t>(sizeof(double)), &s->ctrl_pts, 2, nv, 4 * nu);
    if (rc != 0)
        return fail(rc);

    // The joined direction's knots: q + 1 zeros, a's interior knots on [0, r], q copies
    // of r, b's interior knots on [r, 1], q + 1 ones.
    double *J = along_u ? s->u_knots : s->v_knots;
    double *C = along_u ? s->v_knots : s->u_knots;
    std::memcpy(C, ca.knots, sizeof(double) * static_cast<std::size_t>(ca.num_knots));
    int k = 0;
    for (int i = 0; i <= q; ++i)
        J[k++] = 0.0;
    for (int i = q + 1; i < ja.num_knots - q - 1; ++i)
        J[k++] = r * (ja.knots[i] - ja.bounds[0]) / alen;
    for (int i = 0; i < q; ++i)
        J[k++] = r;
    for (int i = q + 1; i < jb.num_knots - q - 1; ++i)
        J[k++] = r + (1.0 - r) * (jb.knots[i] - jb.bounds[0]) / blen;
    for (int i = 0; i <= q; ++i)
        J[k++] = 1.0;

    // The net: a's lines, then b's without its first (a's last stands for it).
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const int along = along_u ? i : j;
            const int across = along_u ? j : i;
            double *dst = s->ctrl_pts[j] + 4 * i;
            if (along < ja.num_pts) {
                std::memcpy(dst, along_u ? Pt(a, along, across) : Pt(a, across, along), sizeof(double) * 4);
            } else {
                const int m = along - ja.num_pts + 1;
                const double *src = along_u ? Pt(b, m, across) : Pt(b, across, m);
                for (int c = 0; c < 4; ++c)
                    dst[c] = f * src[c];
            }
        }

    double *jbounds = along_u ? s->u_bounds : s->v_bounds;
    double *cbounds = along_u ? s->v_bounds : s->u_bounds;
    jbounds[0] = 0.0;
    jbounds[1] = 1.0;
    cbounds[0] = ca.bounds[0];
    cbounds[1] = ca.bounds[1];

    // Closed in u when in every row the first and the last point coincide within tol;
    // closed in v when in every column the points of the first and the last row do.
    auto near = [&](const double *p, const double *o) {
        double d2 = 0.0;
        for (int c = 0; c < 3; ++c) {
            const double d = p[c] / p[3] - o[c] / o[3];
            d2 += d * d;
        }
        return d2 <= tol * tol;
    };
    bool uc = true, vc = true;
    for (int j = 0; j < nv && uc; ++j)
        uc = near(Pt(s, 0, j), Pt(s, nu - 1, j));
    for (int i = 0; i < nu && vc; ++i)
        vc = near(Pt(s, i, 0), Pt(s, i, nv - 1));
    s->u_closed = uc ? 1 : 0;
    s->v_closed = vc ? 1 : 0;
    if (joint != nullptr)
        *joint = r;
    *out = s;
    return 0;
}
