// ddf_test_support.h - the fixture of the tests that walk and fill records of the small
// test definition (ddf_testdef.h): the library started with the definition current, and
// records made for a test freed after it.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "ddf.h"
#include "ddf_testdef.h"
#include "mda.h"
#include "zox.h"

namespace ddf_test {

class DefinitionRecords : public testing::Test {
protected:
    void SetUp() override
    {
        zox_Init(0);
        zox_RegisterCatalog(&mda_Catalog);
        ddf_SetCurDDF(&definition);
    }
    void TearDown() override
    {
        for (void *r : records)
            mda_FreeMem(0, r);
        ddf_SetCurDDF(nullptr);
        zox_Terminate(0);
    }

    // A zeroed record of a type, its own chain's head.
    template <class T>
    T *New(Index index)
    {
        void *p = nullptr;
        EXPECT_EQ(mda_AllocMem(0, nullptr, sizes[index], &p), 0);
        records.push_back(p);
        T *r = static_cast<T *>(p);
        r->hdr.tf = typeforms[index];
        r->hdr.ddf_index = index;
        return r;
    }
    std::vector<void *> records;
};

} // namespace ddf_test
