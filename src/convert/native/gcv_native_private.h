// gcv_native_private.h - internals of the conversion of NURB curves to native curves:
// the record workers behind the handle-taking converters and the reproduction check.
#pragma once

#include "gcv_private.h"

// One conversion to a native curve: the caller's flags and model, the source curve (its
// handle, and the origin its results carry), the tolerance of the data analysis, and the
// tolerance within which a native result must reproduce the curve it was made from.
struct gcv__NativeCall {
    int flags;
    int model;
    db_ptr source;
    db_ptr origin;
    double tol;
    double fit_tol;
    bool allow_composite;                // false while the pieces of a composite are converted
    const gdx_nurb_curve *reference;     // the curve a result must reproduce; null: the
                                         // record converted
    const gdx_nurb_curve *Reference(const gdx_nurb_curve *rec) const { return reference ? reference : rec; }
};

// The workers on a NURB curve record, which they never change (arguments and results as
// the converters of the same name). A not-this-form answer is issued unless
// GDX_CONV_SILENT_NOT_FORM is set.
int gcv__NurbToPolyline(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out);
int gcv__NurbToArc(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out);
// GDX_INVALIDNURBCONIC (unissued) also when the analysis finds a parabola, ellipse or
// hyperbola that does not reproduce the curve: *kind is then GDX_CONICKIND_NONE.
int gcv__NurbToConic(const gcv__NativeCall &call, const gdx_nurb_curve *rec, gdx_ConicKind *kind, void *out);
int gcv__NurbByData(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out);
int gcv__NurbToComp(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out);
// An unchanged copy of the record, carrying the call's origin.
int gcv__NurbCopy(const gcv__NativeCall &call, const gdx_nurb_curve *rec, void *out);

// Whether a native curve record (a polyline, arc or conic) reproduces the NURB curve
// within tol: at dense samples over the NURB curve's bounds (24 per knot span) every
// point lies within tol of the native curve at the parameter found for it (clamped into
// the native range), the two curves start and end together, and a circle or ellipse is
// swept as far as the NURB curve goes (the parameters found, followed through the turns,
// end within a quarter turn of the native end). *fits receives the answer; the codes of
// the evaluations.
int gcv__NativeReproduces(const gdx_nurb_curve *nurb, const void *native, double tol, bool *fits);

// The Cartesian point of a homogeneous control point.
inline void gcv__Dehomog(const double *h, double out[3])
{
    const double w = h[3] != 0.0 ? h[3] : 1.0;
    out[0] = h[0] / w;
    out[1] = h[1] / w;
    out[2] = h[2] / w;
}

// The tolerance of a reproduction check: tol, but never below MODEL_SPACE_PNT_TOL.
inline double gcv__FitTol(double tol)
{
    return std::max(tol, gdx__Tol(&gdx_TolRecord::MODEL_SPACE_PNT_TOL));
}

// Issues a not-this-form code unless GDX_CONV_SILENT_NOT_FORM is set; returns the code.
inline int gcv__NotForm(int flags, int code)
{
    return (flags & GDX_CONV_SILENT_NOT_FORM) ? code : mpm_IssueMessage(0, code, MPM_ERROR);
}

// Locks a stored NURB curve and runs work on its record (GDX_ENTITYNOTCURVE for another
// type); the call's source and origin are the curve's.
template <class F>
int gcv__WithNativeSource(int flags, int model, db_ptr curve, double tol, const char *name, F work)
{
    return gcv__WithLockedRecord<gdx_nurb_curve>(curve, GDX_NURB_CURVE, name, [&](const gdx_nurb_curve *rec) {
        const gcv__NativeCall call{flags, model, curve, rec->header.origin, tol, gcv__FitTol(tol), true, nullptr};
        return work(call, rec);
    });
}
