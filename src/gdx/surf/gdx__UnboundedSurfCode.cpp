// gdx__UnboundedSurfCode - whether a surface record is unbounded in a direction, and
// the message that refuses a normalised evaluation or a sampled test of it.
#include "gdx.h"
#include "mda_lock.h"

int gdx__UnboundedSurfCode(const void *record, int *code)
{
    *code = 0;
    switch (gdx_RecordType(record)) {
    case GDX_PLANE:
        if (static_cast<const gdx_plane *>(record)->u_parm < 0.0)
            *code = GDX_UNBOUNDEDPLANE;
        return 0;
    case GDX_CYLINDER:
        if (static_cast<const gdx_cylinder *>(record)->top_parm < 0.0)
            *code = GDX_UNBOUNDEDCYLINDER;
        return 0;
    case GDX_CONE:
        if (static_cast<const gdx_cone *>(record)->top_parm < 0.0)
            *code = GDX_UNBOUNDEDCONE;
        return 0;
    case GDX_EXT_SURF:
        // An extrusion of unlimited length is a general cylinder without an end.
        if (static_cast<const gdx_ext_surf *>(record)->v_parm <= 0.0)
            *code = GDX_UNBOUNDEDCYLINDER;
        return 0;
    case GDX_OFFSET_SURF: {
        const db_ptr base = static_cast<const gdx_offset_surf *>(record)->surface;
        void *base_rec = nullptr;
        mda_LockGuard lock;
        if (int status = lock.Lock(0, base, &base_rec))
            return status;
        return lock.Release(gdx__UnboundedSurfCode(base_rec, code));
    }
    default:
        return 0;
    }
}
