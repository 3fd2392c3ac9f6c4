// gcc__CCOListToUVClosedCCOList - the closed parameter loops of the chains of a
// curve-bounded surface: seams and poles settled, chains that end on the parameter box
// closed along it.
#include <cmath>

#include "gdx.h"
#include "topology_private.h"

namespace {
double gap(const CCO &chain) { return std::hypot(chain.start[0] - chain.end[0], chain.start[1] - chain.end[1]); }
// Closed as the single chain is tested: ends closer than tol.
bool closed(const CCO &chain, double tol) { return chain.count > 0 && gap(chain) < tol; }
// Closed as the joining meets ends: at most tol apart.
bool meets(const CCO &chain, double tol) { return chain.count > 0 && gap(chain) <= tol; }
} // namespace

int gcc__CCOListToUVClosedCCOList(int, CCO_LIST *in, db_ptr surface, double tol, CCO_LIST *out)
{
    *out = CCO_LIST{};
    if (in->count <= 0)
        return mpm_IssueMessage(0, GCC_EMPTY_CCO, MPM_ERROR);
    CCO_LIST work{}, crossing{}, loops{}, stray{}, pieces{};
    auto finish = [&](int status) {
        gcc__CCOListFree(0, &work);
        gcc__CCOListFree(0, &crossing);
        gcc__CCOListFree(0, &loops);
        gcc__CCOListFree(0, &stray);
        gcc__CCOListFree(0, &pieces);
        if (status)
            gcc__CCOListFree(0, out);
        return status;
    };
    int dropped = 0, shifted = 0;
    if (int status = gcc__CCOListRemoveSeamPole(GCC_DROP_POLE_PARTIAL, in, surface, tol, &work, &dropped))
        return finish(status);
    if (int status = gcc__CCOListShiftSeamCurves(0, &work, surface, tol, &shifted))
        return finish(status);
    if (!dropped && !shifted)
        if (int status = gcc__CCOListFormContCCO(0, &work, tol))
            return finish(status);
    if (work.count == 1 && closed(work.ccos[0], tol))
        return finish(0);

    gdx_SurfRange box;
    if (int status = gdx_GetSurfaceRange(0, surface, box))
        return finish(status);
    if (int status = gcc__CCOListClassifyBounds(0, box, &work, tol, &crossing, &loops, &stray))
        return finish(status);
    if (stray.count > 0)
        return finish(mpm_IssueMessage(0, GCC_CCO_INTERNAL_DISCONT, MPM_ERROR));
    // A chain that touches the box nowhere must close by itself: a gap inside the box is
    // never taken for a closed loop.
    for (int i = 0; i < loops.count; ++i)
        if (!meets(loops.ccos[i], tol))
            return finish(mpm_IssueMessage(0, GCC_CCO_INTERNAL_DISCONT, MPM_ERROR));
    if (crossing.count == 0)
        return finish(0);

    if (int status = gcc__CCOListCloseOnBounds(0, box, &crossing, &loops, tol, &pieces))
        return finish(status);
    for (int i = 0; i < pieces.count; ++i)
        if (int status = gcc__CCOListAppendCCO(0, MDA_NULL_PTR, &pieces.ccos[i], out))
            return finish(status);
    for (int i = 0; i < crossing.count; ++i)
        if (int status = gcc__CCOListAppendCCO(0, MDA_NULL_PTR, &crossing.ccos[i], out))
            return finish(status);
    if (int status = gcc__CCOListJoin(0, out, tol))
        return finish(status);
    // Every loop of the result must close: a closing that leaves an end open is an error,
    // never a result.
    for (int i = 0; i < out->count; ++i)
        if (!meets(out->ccos[i], tol))
            return finish(mpm_IssueMessage(0, GCC_CCO_INTERNAL_DISCONT, MPM_ERROR));
    for (int i = 0; i < loops.count; ++i)
        if (int status = gcc__CCOListAppendCCO(0, MDA_NULL_PTR, &loops.ccos[i], out))
            return finish(status);
    return finish(0);
}
