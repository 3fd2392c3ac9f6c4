// gdx_restore_check_test.cpp - a GDX model read back from saved-model text is refused,
// with the line of the bad statement and the model left empty, when a record breaks the
// creators' rules or an entity refers to itself through its references.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "gcr.h"
#include "gdx_surf_support.h"
#include "mda_savedmodel_support.h"
#include "mpm_test_support.h"

namespace {

int mpm_test_count(mpm_MsgCode code)
{
    const mpm_MsgCount *c = mpm_test::CountRecord(code);
    return c ? c->issued : 0;
}

class RestoreCheck : public gdx_surf_test::SurfModel {
protected:
    int Live(int model)
    {
        mda_ModelInfo info{};
        EXPECT_EQ(mda_GetModelInfo(model, &info), 0);
        return info.live_count;
    }
    std::string Path(const char *name) const { return folder_.path() + "/" + name; }

    // A small GDX model saved: a clamped cubic NURB curve, a trim curve on it and a
    // bilinear NURB surface. Returns the text.
    std::string SaveSample()
    {
        gdx_surf_test::NurbDesc d;
        d.p = d.q = 1;
        d.U = d.V = {0, 0, 1, 1};
        d.nu = d.nv = 2;
        d.pts = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}};
        NurbSurf(d);
        curve_ = Nurb(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, -1, 0, 1}, {3, 0, 0, 1}}, false);
        trim_ = Trim(1, 0.2, 0.8, curve_);
        const std::string path = Path("sample.txt");
        EXPECT_EQ(mda_SaveModel(0, path.c_str(), 0, model_), 0);
        return savedmodel::ReadFile(path);
    }
    // Restores text into a fresh GDX model; the status.
    int Restore(const std::string &text, int *model)
    {
        const std::string path = Path("edited.txt");
        savedmodel::WriteFile(path, text);
        *model = gdx_model_test::OpenGdxModel();
        EXPECT_NE(*model, 0);
        return mda_RestoreModel(0, path.c_str(), 0, *model);
    }
    static int LineOf(const std::string &text, const std::string &needle)
    {
        const size_t at = text.find(needle);
        if (at == std::string::npos)
            return -1;
        int line = 1;
        for (size_t i = 0; i < at; ++i)
            line += text[i] == '\n';
        return line;
    }

    db_ptr curve_ = 0, trim_ = 0;
};

TEST_F(RestoreCheck, GoodTextIsRestored)
{
    int model = 0;
    ASSERT_EQ(Restore(SaveSample(), &model), 0) << savedmodel::NewestText();
    EXPECT_EQ(Live(model), 3);
}

TEST_F(RestoreCheck, BadRecordsAndCyclesAreRefusedWithTheirLine)
{
    const std::string text = SaveSample();
    struct Row {
        const char *name;
        const char *from, *to;
        const char *statement; // the refused statement's head
        mpm_MsgCode reason;    // the creator's message issued first (0: none)
    };
    const Row rows[] = {
        {"decreasing knots", "gdx_nurb_curve(0,3,8,4,0,0,0,0,0,0.0,0.0,0.0,0.0,1.0",
         "gdx_nurb_curve(0,3,8,4,0,0,0,0,0,0.0,0.0,0.0,0.5,0.25", "#2 =", GCR_INVALID_ARG},
        {"degree 31", "gdx_nurb_curve(0,3,", "gdx_nurb_curve(0,31,", "#2 =", GCR_NURB_DEGREE},
        {"reversed bounds", "3.0,0.0,0.0,1.0,0.0,1.0,", "3.0,0.0,0.0,1.0,1.0,0.0,", "#2 =", GCR_INVALID_ARG},
        {"zero weight", "\n   0.0,0.0,0.0,1.0,1.0", "\n   0.0,0.0,0.0,0.0,1.0", "#1 =", GCR_NURB_WEIGHT_ZERO},
        {"huge trim parameter", "gdx_trim_curve(1,0.2,", "gdx_trim_curve(1,1e308,", "", 0},
        {"a trim curve on itself", "gdx_trim_curve(1,0.2,0.8,1:2)", "gdx_trim_curve(1,0.2,0.8,1:3)", "#3 =", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::string edited = text;
        const size_t at = edited.find(row.from);
        ASSERT_NE(at, std::string::npos);
        edited.replace(at, std::strlen(row.from), row.to);
        int model = 0;
        const int reasons = row.reason ? (mpm_test_count(row.reason)) : 0;
        const int status = Restore(edited, &model);
        if (*row.statement == '\0') {
            // Finite numbers the creators accept are restored.
            EXPECT_EQ(status, 0) << savedmodel::NewestText();
            continue;
        }
        EXPECT_EQ(status, MDA_FILE_READ_ERR);
        const std::string message = savedmodel::NewestText();
        const std::string line = "Line " + std::to_string(LineOf(edited, row.statement)) + ": entity ";
        EXPECT_NE(message.find(line), std::string::npos) << message;
        EXPECT_EQ(Live(model), 0);
        if (row.reason) {
            EXPECT_EQ(mpm_test_count(row.reason), reasons + 1);
        }
    }

    // A cycle through two entities: a trim curve on a trim curve on the first.
    std::string two = text;
    const size_t end = two.find("END_MODEL");
    two.insert(end, "#4 = gdx_trim_curve(1,0.2,0.8,1:5);\n#5 = gdx_trim_curve(1,0.2,0.8,1:4);\n");
    int model = 0;
    EXPECT_EQ(Restore(two, &model), MDA_FILE_READ_ERR);
    EXPECT_NE(savedmodel::NewestText().find("refers to itself"), std::string::npos);
    EXPECT_EQ(Live(model), 0);
}

} // namespace
