// Tests of the lock guard: the entity is unlocked on every path, and a failed unlock is
// reported as the core clean-up message naming this file and the line of the release.
#include <gtest/gtest.h>

#include <string>

#include "mda_lock.h"
#include "mda_test_support.h"

namespace {
using namespace mda_test;

class MdaLockGuard : public Library {
protected:
    void SetUp() override
    {
        Library::SetUp();
        model_ = Open();
        ASSERT_NE(model_, 0);
        point_ = AddPoint(model_, 2.5);
        ASSERT_NE(point_, MDA_NULL_PTR);
    }
    // Takes the entity away behind a guard's back, so that the guard's unlock fails.
    void PullOut(db_ptr handle)
    {
        ASSERT_EQ(mda_Unlock(0, handle), 0);
        ASSERT_EQ(mda_DeleteEntity(0, handle), 0);
    }
    // What the pending messages print, captured since CaptureStderr.
    static std::string Flushed()
    {
        mpm_FlushPending(MPM_FLUSH_ALL);
        return testing::internal::GetCapturedStderr();
    }
    int model_ = 0;
    db_ptr point_ = MDA_NULL_PTR;
};

TEST_F(MdaLockGuard, EveryPathUnlocks)
{
    void *record = nullptr;
    {
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, point_, &record), 0);
        EXPECT_EQ(static_cast<const Point *>(record)->xyz[0], 2.5);
        EXPECT_EQ(Locks(point_), 1u);
        EXPECT_EQ(lock.Release(MDA_INVALID_PTR), MDA_INVALID_PTR) << "the status passes through";
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(Locks(point_), 0u);
        EXPECT_EQ(lock.Release(7), 7) << "a second release does nothing";
    }
    EXPECT_EQ(Locks(point_), 0u);
    {
        // An early way out: the scope's end unlocks.
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, point_, &record), 0);
        ASSERT_EQ(lock.Lock(0, point_, &record), 0) << "a new lock releases the old one";
        EXPECT_EQ(Locks(point_), 1u);
    }
    EXPECT_EQ(Locks(point_), 0u);
    EXPECT_EQ(mpm_LastCode(), 0);

    // A failed lock holds nothing, and the end of the scope unlocks nothing.
    const db_ptr other = AddPoint(model_, 1.0);
    ASSERT_EQ(mda_Lock(0, other, &record), 0);
    {
        mda_LockGuard lock;
        EXPECT_EQ(lock.Lock(0, mda_MakePtr(model_, 4000), &record), MDA_INVALID_PTR);
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(lock.Release(0), 0);
    }
    EXPECT_EQ(Locks(other), 1u);
    EXPECT_EQ(mda_Unlock(0, other), 0);
}

TEST_F(MdaLockGuard, FailedUnlockIsTheCleanupErrorOfThisFileAndLine)
{
    struct Case {
        const char *what;
        int explicit_site; // 1: the release names the source and line itself
    };
    for (const Case c : {Case{"from the code", 0}, Case{"as given", 1}}) {
        SCOPED_TRACE(c.what);
        const db_ptr p = AddPoint(model_, 1.0);
        void *record = nullptr;
        mda_LockGuard lock;
        ASSERT_EQ(lock.Lock(0, p, &record), 0);
        PullOut(p);
        testing::internal::CaptureStderr();
        int line = 0;
        int status = 0;
        if (c.explicit_site) {
            line = 270;
            status = lock.Release(MDA_INVALID_PTR, 0, "gdx_EvalCurveDerivs", line);
        } else {
            line = __LINE__ + 1;
            status = lock.Release(MDA_INVALID_PTR);
        }
        EXPECT_EQ(status, ZOX_CLEANUP_ERR) << "in place of the status";
        EXPECT_EQ(mpm_LastCode(), ZOX_CLEANUP_ERR);
        const std::string printed = Flushed();
        const std::string source = c.explicit_site ? "gdx_EvalCurveDerivs" : "mda_lock_test";
        EXPECT_NE(printed.find("Cleanup error in " + source + " at line " + std::to_string(line) + "."),
                  std::string::npos)
            << printed;
        EXPECT_FALSE(lock.Held());
    }
}

TEST_F(MdaLockGuard, FailedUnlockAtTheScopesEndNamesTheLock)
{
    void *record = nullptr;
    testing::internal::CaptureStderr();
    int line = 0;
    {
        mda_LockGuard lock;
        line = __LINE__ + 1;
        ASSERT_EQ(lock.Lock(0, point_, &record), 0);
        PullOut(point_);
    }
    EXPECT_EQ(mpm_LastCode(), ZOX_CLEANUP_ERR);
    const std::string printed = Flushed();
    EXPECT_NE(printed.find("Cleanup error in mda_lock_test at line " + std::to_string(line) + "."), std::string::npos)
        << printed;
}

} // namespace
