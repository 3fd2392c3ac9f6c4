// Tests of the GDX model type: the model-creation record, the tolerances published as
// named parameters at every opening of a GDX model, the close callback, and the GDX
// model test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ddf.h"
#include "gdx.h"
#include "gdx_model_support.h"
#include "gdx_private.h"
#include "mda.h"
#include "mda_private.h"
#include "mpm.h"
#include "otm.h"
#include "zox.h"

namespace {

using gdx_model_test::OpenGdxModel;

// A definition that is not the GDX one: one type, only what the model database reads.
struct OtherRecord {
    mda_EntityHeader header;
    double value;
};
const TF kOtherTypeforms[] = {mda_MakeTF(1, 0)};
const uint16_t kOtherSizes[] = {sizeof(OtherRecord)};
const uint8_t kOtherInfo[] = {0};
const char *const kOtherNames[] = {"oth_record"};
const char *const kOtherTitles[] = {"Other record"};
const uint16_t kOtherFieldCounts[] = {1};
const uint16_t kOtherFieldIndices[] = {0};
const ddf_FieldDesc kOtherFields[] = {{0, -1, 0, -1, 0, 0, 0, -1, DDF_T_ENDENT, 0, 0, 0, 0, {}}};
DDF MakeOther()
{
    DDF d{};
    std::snprintf(d.name, sizeof d.name, "oth");
    d.version = 1;
    d.num_types = 1;
    d.typeforms = kOtherTypeforms;
    d.fld_data = kOtherFields;
    d.fld_indices = kOtherFieldIndices;
    d.ent_names = kOtherNames;
    d.ent_fldcnts = kOtherFieldCounts;
    d.ent_descs = kOtherTitles;
    d.ent_sizes = kOtherSizes;
    d.ent_info = kOtherInfo;
    return d;
}
const DDF kOther = MakeOther();

// The 17 tolerances and their defaults.
struct Tolerance {
    const char *name;
    double value;
    double gdx_TolRecord::*field;
};
const Tolerance kTolerances[] = {
    {"ZERO_TOL", 1e-13, &gdx_TolRecord::ZERO_TOL},
    {"MODEL_SPACE_PNT_TOL", 1e-3, &gdx_TolRecord::MODEL_SPACE_PNT_TOL},
    {"PARM_SPACE_PNT_TOL", 1e-8, &gdx_TolRecord::PARM_SPACE_PNT_TOL},
    {"ISO_PARM_TOL", 1e-8, &gdx_TolRecord::ISO_PARM_TOL},
    {"CONVERGE_TOL", 1e-12, &gdx_TolRecord::CONVERGE_TOL},
    {"KNOT_TOL", 1e-10, &gdx_TolRecord::KNOT_TOL},
    {"INTERSECT_TOL", 1e-12, &gdx_TolRecord::INTERSECT_TOL},
    {"PARALLEL_LINES_TOL", 1e-7, &gdx_TolRecord::PARALLEL_LINES_TOL},
    {"ANGLE_TOL", 1e-7, &gdx_TolRecord::ANGLE_TOL},
    {"PNT_PROJ_TOL", 1e-10, &gdx_TolRecord::PNT_PROJ_TOL},
    {"COLLINEAR_TOL", 1e-7, &gdx_TolRecord::COLLINEAR_TOL},
    {"COPLANAR_TOL", 1e-8, &gdx_TolRecord::COPLANAR_TOL},
    {"NORMAL_MAG_TOL", 1e-6, &gdx_TolRecord::NORMAL_MAG_TOL},
    {"SINGULAR_TOL", 1e-10, &gdx_TolRecord::SINGULAR_TOL},
    {"TANGENT_TOL", 1e-4, &gdx_TolRecord::TANGENT_TOL},
    {"CURVATURE_TOL", 1e-4, &gdx_TolRecord::CURVATURE_TOL},
    {"DERIVATIVE_TOL", 1e-3, &gdx_TolRecord::DERIVATIVE_TOL},
};

// The library core and GDX started for one test, with a folder of its own for paging
// files.
class GdxModel : public gdx_model_test::GdxLibrary<> {
protected:
    GdxModel() : GdxLibrary("gdx_model_test") {}
    static int OpenOther()
    {
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        std::snprintf(parms.name, sizeof parms.name, "other");
        parms.ddf = &kOther;
        int model = 0;
        return mda_OpenModel(MDA_OPEN_MEMORY_MODEL, &parms, &model) == 0 ? model : 0;
    }
    static int ParmCount(int model) { return mda_Models[model].parms ? mda_Models[model].parms->count : -1; }
};

TEST_F(GdxModel, ModelTypeDefaultsFillTheGdxType)
{
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    parms.user_data = &parms;
    parms.user_words[0] = 5;
    parms.user_words[1] = 6;
    parms.user_word = 77;
    parms.set_current_cb = [](int) { return 0; };
    ASSERT_EQ(gdx_SetModelTypeDefaults(0, &parms), 0);
    EXPECT_STREQ(parms.name, "GDX");
    ASSERT_NE(parms.ddf, nullptr);
    EXPECT_EQ(parms.ddf, gdx_ModelDDF);
    EXPECT_STREQ(parms.ddf->name, "gdx");
    EXPECT_EQ(parms.ddf->version, 3);
    EXPECT_EQ(parms.ddf->release, 0);
    EXPECT_EQ(parms.keep_backptrs, 1);
    EXPECT_NE(parms.open_cb, nullptr);
    EXPECT_NE(parms.close_cb, nullptr);
    EXPECT_EQ(parms.set_current_cb, nullptr);
    // What a model reads back from saved-model text is checked.
    EXPECT_EQ(parms.after_restore_cb, gdx__ModelRestored);
    EXPECT_EQ(parms.user_words[0], 0) << "the first user word";
    EXPECT_EQ(parms.user_words[1], 6);
    EXPECT_EQ(parms.user_word, 77);
    // What the model type does not set stays as the database's defaults left it.
    EXPECT_EQ(parms.page_buffers, 16);
    EXPECT_EQ(parms.block_size, 4096);
    EXPECT_EQ(parms.user_data, &parms);
    EXPECT_EQ(parms.before_restore_cb, nullptr);
    EXPECT_EQ(parms.paging_stats, 0);
}

TEST_F(GdxModel, NullCreationRecordIsRefused)
{
    EXPECT_EQ(gdx_SetModelTypeDefaults(0, nullptr), GDX_BADDATA);
    EXPECT_EQ(mpm_LastSeverity(), MPM_ERROR);
}

TEST_F(GdxModel, OpeningPublishesExactlyTheSeventeenTolerances)
{
    const int model = OpenGdxModel();
    ASSERT_NE(model, 0);
    for (const Tolerance &t : kTolerances)
        EXPECT_EQ(mda_GetModelParm(model, t.name), t.value) << t.name;
    EXPECT_EQ(ParmCount(model), 17) << "no other parameter";
    EXPECT_EQ(mda_GetModelParm(model, "TOLER"), MDA_DEFAULT_PARM);
    EXPECT_EQ(mpm_PendingCount(), 0);
    mda_ModelInfo info;
    ASSERT_EQ(mda_GetModelInfo(model, &info), 0);
    EXPECT_STREQ(info.name, "GDX");
    EXPECT_EQ(info.keep_backptrs, 1);
    EXPECT_EQ(mda_CloseModel(0, model), 0);
}

TEST_F(GdxModel, EveryOpeningResetsTheRecordAndPublishesTheDefaults)
{
    const int first = OpenGdxModel();
    ASSERT_NE(first, 0);
    for (const Tolerance &t : kTolerances)
        gdx_Tolerances->*t.field = 0.25;
    mda_DefineModelParm(first, "KNOT_TOL", 0.5);

    const int second = OpenGdxModel(MDA_OPEN_MEMORY_MODEL);
    ASSERT_NE(second, 0);
    ASSERT_NE(second, first);
    for (const Tolerance &t : kTolerances) {
        EXPECT_EQ(gdx_Tolerances->*t.field, t.value) << t.name;
        EXPECT_EQ(mda_GetModelParm(second, t.name), t.value) << t.name;
    }
    // Nothing is copied back from a model into the record or into another model.
    EXPECT_EQ(mda_GetModelParm(first, "KNOT_TOL"), 0.5);
    EXPECT_EQ(gdx_Tolerances->KNOT_TOL, 1e-10);
}

TEST_F(GdxModel, CloseCallbackRunsAndTheModelCloses)
{
    const int model = OpenGdxModel();
    ASSERT_NE(model, 0);
    EXPECT_EQ(gdx__ModelClosing(0, model), 0);
    EXPECT_EQ(mda_CloseModel(0, model), 0);
    EXPECT_EQ(mpm_PendingCount(), 0);
    // The slot is free again and a new GDX model gets the tolerances afresh.
    const int again = OpenGdxModel();
    EXPECT_EQ(again, model);
    EXPECT_EQ(mda_GetModelParm(again, "MODEL_SPACE_PNT_TOL"), 1e-3);
}

// ---- the GDX model test ----

TEST_F(GdxModel, ModelTest)
{
    const int gdx = OpenGdxModel();
    const int other = OpenOther();
    ASSERT_NE(gdx, 0);
    ASSERT_NE(other, 0);
    EXPECT_EQ(gdx__IsGdxModel(gdx), ZOX_TRUE);
    EXPECT_EQ(gdx__IsGdxModel(mda_PtrModel(mda_MakePtr(gdx, 12))), ZOX_TRUE);
    EXPECT_EQ(gdx__IsGdxModel(other), ZOX_FALSE);
    // Numbers outside the database's slots, as a handle's five model bits can carry.
    for (int model : {0, -1, MDA_MAX_MODELS + 1, 31})
        EXPECT_EQ(gdx__IsGdxModel(model), ZOX_FALSE) << model;
    // A free slot.
    int free_slot = 1;
    while (free_slot == gdx || free_slot == other)
        ++free_slot;
    EXPECT_EQ(gdx__IsGdxModel(free_slot), ZOX_FALSE);
    ASSERT_EQ(mda_CloseModel(0, gdx), 0);
    EXPECT_EQ(gdx__IsGdxModel(gdx), ZOX_FALSE) << "a closed model";
}

TEST_F(GdxModel, ModelTestFailsWhileGdxIsStopped)
{
    const int model = OpenGdxModel(MDA_OPEN_MEMORY_MODEL);
    ASSERT_NE(model, 0);
    ASSERT_EQ(gdx_Terminate(0), 0);
    ASSERT_EQ(gdx_Tolerances, nullptr);
    // Geometry code would read the tolerance record, which is gone.
    EXPECT_EQ(gdx__IsGdxModel(model), ZOX_FALSE);
    ASSERT_EQ(gdx_Init(0), 0);
    EXPECT_EQ(gdx__IsGdxModel(model), ZOX_TRUE);
}

TEST_F(GdxModel, OpeningAGdxModelWhileGdxIsStoppedStillPublishesTheDefaults)
{
    ASSERT_EQ(gdx_Terminate(0), 0);
    ASSERT_EQ(gdx_Tolerances, nullptr);
    const int model = OpenGdxModel(MDA_OPEN_MEMORY_MODEL);
    ASSERT_NE(model, 0);
    for (const Tolerance &t : kTolerances)
        EXPECT_EQ(mda_GetModelParm(model, t.name), t.value) << t.name;
    EXPECT_EQ(gdx_Tolerances, nullptr);
}

TEST_F(GdxModel, BeforeTheFirstStartThereIsNoGdxDefinitionToOpen)
{
    // A fresh process: GDX stopped for this test and its noted definition forgotten.
    ASSERT_EQ(gdx_Terminate(0), 0);
    const DDF *noted = gdx_ModelDDF;
    gdx_ModelDDF = nullptr;
    mda_ModelParms parms;
    mda_InitModelParms(0, &parms);
    ASSERT_EQ(gdx_SetModelTypeDefaults(0, &parms), 0);
    EXPECT_EQ(parms.ddf, nullptr);
    int model = -1;
    EXPECT_EQ(mda_OpenModel(MDA_OPEN_MEMORY_MODEL, &parms, &model), MDA_NO_DDF);
    EXPECT_EQ(model, 0);
    gdx_ModelDDF = noted;
}

TEST_F(GdxModel, PublicationToAModelThatIsNotOpenIsIgnored)
{
    EXPECT_EQ(gdx__PublishTolerances(0, 5), 0);
    EXPECT_EQ(gdx__ModelOpened(0, 5), 0);
    EXPECT_EQ(gdx_Tolerances->MODEL_SPACE_PNT_TOL, 1e-3);
}

} // namespace
