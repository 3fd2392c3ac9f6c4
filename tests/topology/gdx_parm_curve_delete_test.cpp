// Deletion of the parameter curves of edge curves, composite edge curves and
// curve-bounded surfaces: what goes, what stays, and that nothing points at a deleted curve.
#include <gtest/gtest.h>

#include <vector>

#include "gcr.h"
#include "topology_support.h"
#include "mda_lock.h"
#include "topology_private.h"

namespace {

using gdx_surf_test::NurbDesc;

// Builds edge curves on two flat patches, deletes their parameter curves through the library
// calls, and compares the face entries and the validity of the old handles with what is expected.
// The fixture creates the patches before each test, and its helpers create edge curves and read
// their entries back under a lock. Tests run from a single edge curve, through a composite, to a
// surface with two bounds. Handles are saved before a deletion, because afterwards the entries
// hold only null.
NurbDesc Flat(double z)
{
    NurbDesc d;
    d.U = d.V = {0, 0, 1, 1};
    d.nu = d.nv = 2;
    d.pts = {{0, 0, z, 1}, {1, 0, z, 1}, {0, 1, z, 1}, {1, 1, z, 1}};
    return d;
}

class ParmCurveDeletion : public topology_test::TopologyModel {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up returns here, so no surface is created on top of a
        // failed set-up.
        ASSERT_NO_FATAL_FAILURE(TopologyModel::SetUp());
        s_ = NurbSurf(Flat(0));
        t_ = NurbSurf(Flat(1));
    }
    // Entry i pairs surfs[i] with parms[i], and the model curve is passed as null. EXPECT is used
    // because ASSERT cannot return from a function with a result, so a failed creation still
    // returns ec.
    db_ptr Edge(std::vector<db_ptr> surfs, std::vector<db_ptr> parms)
    {
        db_ptr ec = 0;
        EXPECT_EQ(gcr_EdgeCurve2(0, 0, 0, static_cast<int>(surfs.size()), surfs.data(),
                                 static_cast<int>(parms.size()), parms.data(), 0, model_, &ec),
                  0);
        return ec;
    }
    // Copies the handles in face order while the record is locked, so callers can compare them
    // after the guard has released it.
    std::vector<db_ptr> Parms(db_ptr ec)
    {
        void *record = nullptr;
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, ec, &record), 0);
        const auto *rec = static_cast<const gdx_edge_curve *>(record);
        std::vector<db_ptr> out;
        for (int i = 0; i < rec->num_faces; ++i)
            out.push_back(rec->faces[i].parm);
        return out;
    }
    // Every parameter curve an edge curve of the model names is a live entity, and the
    // recorded back-references agree with the pointer fields.
    void ExpectNoDanglingReferences()
    {
        // Static so that the lambda can count without a capture. The value outlives the call,
        // hence the reset on the next line.
        static int bad;
        bad = 0;
        ASSERT_EQ(mda_ForEachEntity(0, model_, [](db_ptr h) {
                      if (gdx_TypeCode(mda_GetEntityTF(h)) != GDX_EDGE_CURVE)
                          return 0;
                      void *record = nullptr;
                      if (mda_Lock(0, h, &record) != 0)
                          return 1;
                      const auto *rec = static_cast<const gdx_edge_curve *>(record);
                      // A null entry is legal, being what a deletion leaves behind. Only a
                      // non-null handle to a dead entity counts as bad.
                      for (int i = 0; i < rec->num_faces; ++i)
                          if (rec->faces[i].parm != MDA_NULL_PTR && !mda_IsValidPtr(rec->faces[i].parm))
                              ++bad;
                      return mda_Unlock(0, h);
                  }),
                  0);
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(mda_DbgCheckBackPtrs(0, model_), 0);
    }
    db_ptr s_ = 0, t_ = 0;
};

TEST_F(ParmCurveDeletion, EntriesOnTheSurfaceOrEveryEntry)
{
    // A seam edge curve: two uses of s, one of t.
    const db_ptr p0 = ParmLine(0, 0, 0, 1), p1 = ParmLine(1, 0, 1, 1), p2 = ParmLine(0, 0, 1, 0);
    const db_ptr ec = Edge({s_, s_, t_}, {p0, p1, p2});
    // Both entries on s_ match, so p0 and p1 go in one call while p2, on t_, stays.
    ASSERT_EQ(gdx__ECDeleteParmCurves(0, s_, ec), 0);
    EXPECT_EQ(Parms(ec), (std::vector<db_ptr>{0, 0, p2}));
    EXPECT_FALSE(mda_IsValidPtr(p0));
    EXPECT_FALSE(mda_IsValidPtr(p1));
    // Matching entries without a curve are no error.
    EXPECT_EQ(gdx__ECDeleteParmCurves(0, s_, ec), 0);
    // A null surface matches every entry, including the two already emptied.
    ASSERT_EQ(gdx__ECDeleteParmCurves(0, MDA_NULL_PTR, ec), 0);
    EXPECT_EQ(Parms(ec), (std::vector<db_ptr>{0, 0, 0}));
    EXPECT_FALSE(mda_IsValidPtr(p2));
    ExpectNoDanglingReferences();
}

TEST_F(ParmCurveDeletion, ASharedCurveIsOnlyDetached)
{
    const db_ptr p = ParmLine(0, 0, 1, 1);
    const db_ptr a = Edge({s_}, {p}), b = Edge({s_}, {p});
    // Edge curve b still holds p, so only a's entry is cleared and the parent count drops from two
    // to one.
    ASSERT_EQ(gdx__ECDeleteParmCurves(0, s_, a), 0);
    EXPECT_EQ(Parms(a), (std::vector<db_ptr>{0}));
    EXPECT_EQ(Parms(b), (std::vector<db_ptr>{p}));
    EXPECT_TRUE(mda_IsValidPtr(p));
    int parents = 0;
    ASSERT_EQ(mda_GetParentCount(0, p, &parents), 0);
    EXPECT_EQ(parents, 1);
    ExpectNoDanglingReferences();
}

TEST_F(ParmCurveDeletion, AnEdgeCurveOffTheSurfaceStopsTheWalk)
{
    const db_ptr on_t = Edge({t_}, {ParmLine(0.2, 0.2, 0.8, 0.2)});
    const db_ptr ps = ParmLine(0.8, 0.2, 0.2, 0.2);
    const db_ptr on_s = Edge({s_}, {ps});
    EXPECT_EQ(gdx__ECDeleteParmCurves(0, s_, on_t), GDX_EC_SURF_NOT_FOUND_DEL_PARM);
    // on_t comes first in the loop, so the walk fails before it reaches on_s, whose curve ps must
    // survive.
    const db_ptr loop = Loop({on_t, on_s}, {1, 1});
    EXPECT_EQ(gdx__CECDeleteParmCurves(0, s_, loop), GDX_EC_SURF_NOT_FOUND_DEL_PARM);
    EXPECT_EQ(Parms(on_s), (std::vector<db_ptr>{ps}));
}

TEST_F(ParmCurveDeletion, EveryBoundOfACurveBoundedSurface)
{
    const std::vector<db_ptr> outer = SquareEdges(s_, 0.1, 0.1, 0.9, 0.9);
    const std::vector<db_ptr> inner = SquareEdges(s_, 0.4, 0.4, 0.6, 0.6);
    db_ptr loops[2] = {Loop(outer, {1, 1, 1, 1}), Loop(inner, {1, 1, 1, 1})};
    db_ptr cbs = 0;
    ASSERT_EQ(gcr_CurveBoundedSurf2(0, 0, s_, 0, 1, 2, loops, model_, &cbs), 0);
    std::vector<db_ptr> old;
    // Collects eight handles, four per loop, while the entries still name them.
    for (const auto *set : {&outer, &inner})
        for (db_ptr ec : *set)
            old.push_back(Parms(ec)[0]);
    ASSERT_EQ(gdx_CBSDeleteParmCurves(0, cbs), 0);
    for (const auto *set : {&outer, &inner})
        for (db_ptr ec : *set)
            EXPECT_EQ(Parms(ec), (std::vector<db_ptr>{0}));
    for (db_ptr p : old)
        EXPECT_FALSE(mda_IsValidPtr(p));
    EXPECT_TRUE(mda_IsValidPtr(cbs));
    EXPECT_TRUE(mda_IsValidPtr(s_));
    ExpectNoDanglingReferences();
    // Again: every entry is matched and already empty.
    EXPECT_EQ(gdx_CBSDeleteParmCurves(0, cbs), 0);
}

} // namespace
