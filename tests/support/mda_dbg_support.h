// mda_dbg_support.h - the library started for one dump test, a model of the field-walk
// test definition, entities of it, and helpers to capture the dumps' output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ddf_testdef.h"
#include "../modeldb/mda_test_support.h"
#include "mda.h"
#include "mpm.h"
#include "zox.h"

namespace mda_dbg {

using namespace ddf_test;

// "%#.16g" of a few values, written out.
inline const char *const kZero = "0.000000000000000";
inline const char *const kOne = "1.000000000000000";
inline const char *const kTwo = "2.000000000000000";

// The text of a handle as the formatter shows it in the dumps: "#m:n (0x...)".
inline std::string Ptr(db_ptr p)
{
    char text[64];
    std::snprintf(text, sizeof text, "#%d:%d (0x%x)", static_cast<int>(p >> 27), static_cast<int>(p & 0x7FFFFFF),
                  static_cast<unsigned>(p));
    return text;
}

// Replaces what follows "Mloc:        " up to the end of its line by "ADDR".
inline std::string MaskMloc(std::string text)
{
    const std::string key = "Mloc:        ";
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
        const size_t from = at + key.size();
        const size_t end = text.find('\n', from);
        text.replace(from, end - from, "ADDR");
    }
    return text;
}

class DbgTest : public testing::Test {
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
    // A model of the test definition (back-references kept unless told); 0 on failure.
    static int Open(char keep_backptrs = 1, int flags = 0, const char *name = "dbg", const DDF *ddf = &definition)
    {
        mda_ModelParms parms;
        mda_InitModelParms(0, &parms);
        std::snprintf(parms.name, sizeof parms.name, "%s", name);
        parms.ddf = ddf;
        parms.keep_backptrs = keep_backptrs;
        int model = 0;
        return mda_OpenModel(flags, &parms, &model) == 0 ? model : 0;
    }

    // A stored point.
    static db_ptr AddPoint(int model, double x, double y)
    {
        TPoint *p = nullptr;
        if (mda_AllocEntityMem(0, model, T_POINT, reinterpret_cast<void **>(&p)) != 0)
            return MDA_NULL_PTR;
        p->x = x;
        p->y = y;
        db_ptr h = MDA_NULL_PTR;
        return mda_AddEntity(0, p, &h) == 0 ? h : MDA_NULL_PTR;
    }

    // A stored curve of degree 1 with knots {0, 0, 1, 1}, two control points
    // (0, 0, 0, 1) and (2, 0, 0, 1), bounds {0, 1}, normal (0, 0, 1).
    static db_ptr AddCurve(int model)
    {
        TCurve *c = nullptr;
        if (mda_AllocEntityMem(0, model, T_CURVE, reinterpret_cast<void **>(&c)) != 0)
            return MDA_NULL_PTR;
        c->type = 3;
        c->degree = 1;
        c->num_knots = 4;
        c->num_ctrl = 2;
        c->planar = 1;
        if (mda_TraverseEntity(1, c, nullptr) != 0)
            return MDA_NULL_PTR;
        const double knots[] = {0, 0, 1, 1};
        const double ctrl[] = {0, 0, 0, 1, 2, 0, 0, 1};
        std::memcpy(c->knots, knots, sizeof knots);
        std::memcpy(c->ctrl_pts, ctrl, sizeof ctrl);
        c->bounds[1] = 1;
        c->normal[2] = 1;
        db_ptr h = MDA_NULL_PTR;
        return mda_AddEntity(0, c, &h) == 0 ? h : MDA_NULL_PTR;
    }

    // A stored loop whose surface and edges reference the given entities, recorded as
    // their parent.
    static db_ptr AddLoop(int model, db_ptr surf, const std::vector<db_ptr> &edges)
    {
        TLoop *l = nullptr;
        if (mda_AllocEntityMem(0, model, T_LOOP, reinterpret_cast<void **>(&l)) != 0)
            return MDA_NULL_PTR;
        l->num_edges = static_cast<int32_t>(edges.size());
        if (mda_TraverseEntity(1, l, nullptr) != 0)
            return MDA_NULL_PTR;
        l->surf = surf;
        for (size_t i = 0; i < edges.size(); ++i) {
            l->edges[i].sense = 1;
            l->edges[i].edge = edges[i];
        }
        l->weights[0] = 0.5;
        l->pair[1].k = 7;
        db_ptr h = MDA_NULL_PTR;
        return mda_AddEntity(MDA_ADD_BACKPTRS, l, &h) == 0 ? h : MDA_NULL_PTR;
    }

    // The parents recorded for an entity.
    static std::vector<db_ptr> Parents(db_ptr h)
    {
        int count = 0;
        db_ptr *parents = nullptr;
        std::vector<db_ptr> out;
        if (mda_GetParents(0, h, &count, &parents) == 0)
            out.assign(parents, parents + count);
        std::free(parents);
        return out;
    }

    mda_test::TempFolder folder_;
};

// Runs f with standard output captured; gives what it printed.
template <class F>
std::string Captured(F f)
{
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace mda_dbg
