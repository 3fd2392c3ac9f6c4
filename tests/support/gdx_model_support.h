// gdx_model_support.h - the library core and GDX started for one test in a scratch
// folder of its own, and GDX models opened the way the host opens them.
#pragma once

#include <gtest/gtest.h>

#include "gdx.h"
#include "mda.h"
#include "scratch_folder.h"
#include "zox.h"

namespace gdx_model_test {

// Opens a GDX model the way the host does; 0 on failure.
inline int OpenGdxModel(int flags = 0)
{
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    if (gdx_SetModelTypeDefaults(0, &parms) != 0)
        return 0;
    int model = 0;
    return mda_OpenModel(flags, &parms, &model) == 0 ? model : 0;
}

// The core and GDX started for the test with ZOLLIB_TMP naming a folder of its own;
// afterwards every model is closed, GDX (however often started) and the core are
// stopped, and the folder is removed.
template <class Base = testing::Test>
class GdxLibrary : public Base {
protected:
    explicit GdxLibrary(const char *prefix) : folder_(prefix) {}
    void SetUp() override
    {
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(gdx_Init(0), 0);
    }
    void TearDown() override
    {
        mda_CloseAllModels(0);
        while (gdx_Tolerances)
            gdx_Terminate(0);
        zox_Terminate(0);
    }

    zolqa_test::ScratchFolder folder_;
};

} // namespace gdx_model_test
