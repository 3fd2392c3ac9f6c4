// gdx__IsoCurveParms - the parameter lists that the swept iso curves are drawn at: the
// normalised parameters of a curve's approximation in a nested workspace, one curve
// alone or two rails merged, and the walk over such a list between two values.
#include <cstdlib>
#include <new>

#include "gdx_approx_private.h"
#include "gdx_iso_private.h"
#include "gdx_private.h"

namespace {
// A nested workspace that is popped on every path.
class NestedWorkspace {
public:
    NestedWorkspace() = default;
    NestedWorkspace(const NestedWorkspace &) = delete;
    NestedWorkspace &operator=(const NestedWorkspace &) = delete;
    ~NestedWorkspace() { Pop(); }
    // Opens it with aux_flag 0 and point type 2.
    int Push()
    {
        if (int status = gdx__PushApproxWorkspace())
            return status;
        open_ = true;
        gdx_SetApproxAuxFlag(0);
        return gdx_SetApproxPointType(GDX_POINTS_AND_PARMS);
    }
    void Pop()
    {
        if (open_)
            gdx_FreeApproxWorkspace();
        open_ = false;
    }

private:
    bool open_ = false;
};

// Approximates curve into the (nested) current workspace after emptying it.
int approximate_into_current(db_ptr curve)
{
    gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    ws->num_points = 0;
    ws->num_chains = 0;
    ws->chain_start = 0;
    if (int status = gdx__ApproxCurveEntity(0, curve))
        return status;
    if (ws->num_points > 0 && ws->parms == nullptr)
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    return 0;
}
} // namespace

int gdx__IsoCurveParms(db_ptr curve, bool drop_close, std::vector<double> *parms)
{
    NestedWorkspace nested;
    if (int status = nested.Push())
        return status;
    if (int status = approximate_into_current(curve))
        return status;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const double zero_tol = gdx__Tol(&gdx_TolRecord::ZERO_TOL);
    try {
        parms->clear();
        parms->reserve(static_cast<std::size_t>(ws->num_points));
        for (int i = 0; i < ws->num_points; ++i) {
            const double t = ws->parms[i][0];
            // Compared with the parameter stored before it, whether that one was kept or not.
            if (drop_close && i > 0 && !(t - ws->parms[i - 1][0] > zero_tol))
                continue;
            parms->push_back(t);
        }
    } catch (const std::bad_alloc &) {
        nested.Pop();
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    return 0;
}

int gdx__IsoRailParms(db_ptr first, bool mirror_first, db_ptr second, std::vector<double> *parms)
{
    NestedWorkspace nested;
    if (int status = nested.Push())
        return status;
    if (int status = approximate_into_current(first))
        return status;
    const gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack;
    const int m0 = ws->num_points;
    double *list = static_cast<double *>(gdx__HeapAlloc(sizeof(double) * static_cast<std::size_t>(m0 > 0 ? m0 : 1)));
    if (list == nullptr) {
        nested.Pop();
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    // A first rail that runs backwards is met at 1 - t, so its list is mirrored.
    for (int i = 0; i < m0; ++i)
        list[i] = mirror_first ? 1.0 - ws->parms[m0 - 1 - i][0] : ws->parms[i][0];
    int m = m0;
    int status = approximate_into_current(second);
    if (status == 0)
        status = gdx__MergeParmList(ws->num_points, ws->parms, 1, &m, &list);
    nested.Pop();
    if (status == 0) {
        try {
            parms->assign(list, list + m);
        } catch (const std::bad_alloc &) {
            status = mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
        }
    }
    std::free(list);
    return status;
}

int gdx__IsoListWalk(const std::vector<double> &list, double start, double end, std::vector<double> *visited)
{
    double lo = 0.0, hi = 1.0;
    if (list.size() >= 2) {
        lo = list.front();
        hi = list.back();
    }
    if (start < lo)
        start = lo;
    if (end > hi)
        end = hi;
    try {
        visited->clear();
        visited->reserve(list.size() + 2);
        visited->push_back(start);
        for (double t : list) {
            if (t >= end)
                break;
            if (t > visited->back())
                visited->push_back(t);
        }
        visited->push_back(end);
    } catch (const std::bad_alloc &) {
        return mpm_IssueMessage(0, GDX_NOMEMORY, MPM_FATAL);
    }
    return 0;
}
