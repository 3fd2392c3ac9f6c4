// mda_test_support.h - a small data definition for the model-database tests, a folder
// of its own for paging files, and helpers to open models and read entity state.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ddf.h"
#include "dof.h"
#include "mda.h"
#include "mda_private.h"
#include "mpm.h"
#include "scratch_folder.h"
#include "zox.h"

namespace mda_test {

// The records of the test definition. A "holder" keeps up to eight member blocks whose
// pointers lie in the record, so that its memory chain can take any shape.
constexpr int kSlots = 8;
struct Holder {
    mda_EntityHeader header;
    int32_t id;
    int32_t spare;
    void *members[kSlots];
    db_ptr refs[4];
};
struct Point {
    mda_EntityHeader header;
    double xyz[3];
};

constexpr TF kPointTF = mda_MakeTF(2, 0);
constexpr TF kHolderTF = mda_MakeTF(5, 0);
constexpr TF kMissingTF = mda_MakeTF(3, 0);

// Only what the model database reads: the types, their record sizes and an endent each.
inline const TF test_typeforms[] = {kPointTF, kHolderTF};
inline const uint16_t test_sizes[] = {sizeof(Point), sizeof(Holder)};
inline const uint8_t test_info[] = {0, 0};
inline const char *const test_names[] = {"tst_point", "tst_holder"};
inline const char *const test_titles[] = {"Test point", "Test holder"};
inline const uint16_t test_fld_counts[] = {1, 1};
inline const uint16_t test_fld_indices[] = {0, 1};
inline const ddf_FieldDesc test_fields[] = {
    {0, -1, 0, -1, 0, 0, 0, -1, DDF_T_ENDENT, 0, 0, 0, 0, {}},
    {0, -1, 0, -1, 0, 0, 0, -1, DDF_T_ENDENT, 0, 0, 0, 0, {}},
};

inline DDF MakeDefinition(const char *name, int num_types)
{
    DDF d{};
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.version = 4;
    d.release = 2;
    d.num_types = num_types;
    d.typeforms = test_typeforms;
    d.fld_data = test_fields;
    d.fld_indices = test_fld_indices;
    d.ent_names = test_names;
    d.ent_fldcnts = test_fld_counts;
    d.ent_descs = test_titles;
    d.ent_sizes = test_sizes;
    d.ent_info = test_info;
    return d;
}
inline const DDF test_ddf = MakeDefinition("tst", 2);

inline int PointIndex() { return 0; }
inline int HolderIndex() { return 1; }

// A fresh folder for the paging files of one test, named by ZOLLIB_TMP; removed (with
// anything left in it) at the end.
class TempFolder : public zolqa_test::ScratchFolder {
public:
    TempFolder() : ScratchFolder("mda_test") {}
};

// The library started for one test, with a folder of its own for paging files.
class Library : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
    }
    void TearDown() override
    {
        mda_CloseAllModels(0);
        zox_Terminate(0);
    }
    // Opens a model of the test definition; 0 on failure.
    static int Open(int flags = 0, int page_buffers = 16, int block_size = 4096, char keep_backptrs = 0)
    {
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        std::snprintf(parms.name, sizeof parms.name, "test");
        parms.ddf = &test_ddf;
        parms.page_buffers = page_buffers;
        parms.block_size = block_size;
        parms.keep_backptrs = keep_backptrs;
        int model = 0;
        return mda_OpenModel(flags, &parms, &model) == 0 ? model : 0;
    }
    static mda_EntityEntry *Entry(db_ptr handle) { return mda__HandleEntry(handle); }
    static uint32_t Status(db_ptr handle) { return Entry(handle)->status; }
    static uint32_t Locks(db_ptr handle) { return mda_LockCount(Status(handle)); }
    static dof_File *File(int model) { return mda_Models[model].paging_file; }

    TempFolder folder_;
};

// A stored point with the given coordinates.
inline db_ptr AddPoint(int model, double x, double y = 0, double z = 0, int flags = 0)
{
    void *record = nullptr;
    if (mda_AllocEntityMem(0, model, kPointTF, &record) != 0)
        return MDA_NULL_PTR;
    auto *p = static_cast<Point *>(record);
    p->xyz[0] = x;
    p->xyz[1] = y;
    p->xyz[2] = z;
    db_ptr handle = MDA_NULL_PTR;
    if (mda_AddEntity(flags, record, &handle) != 0) {
        mda_FreeMem(0, record);
        return MDA_NULL_PTR;
    }
    return handle;
}

// The x coordinate of a stored point (NaN when it cannot be locked).
inline double PointX(db_ptr handle)
{
    void *record = nullptr;
    if (mda_Lock(0, handle, &record) != 0)
        return std::nan("");
    const double x = static_cast<Point *>(record)->xyz[0];
    mda_Unlock(0, handle);
    return x;
}

} // namespace mda_test
