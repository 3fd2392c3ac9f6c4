// gdx_approx_support.h - a test fixture with the library and GDX started and helpers to
// open approximation workspaces and read their chains.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "eam.h"
#include "gdx.h"
#include "gdx_approx.h"
#include "gdx_approx_private.h"
#include "gdx_private.h"
#include "zox.h"

class ApproxFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(zox_Init(0), 0);
        ASSERT_EQ(gdx_Init(0), 0);
    }
    void TearDown() override
    {
        gdx__HeapAlloc = std::malloc;
        gdx__HeapRealloc = std::realloc;
        while (gdx_ApproxWorkspaceStack)
            gdx_FreeApproxWorkspace();
        while (gdx_Tolerances)
            gdx_Terminate(0);
        zox_Terminate(0);
    }
    static int Open(int capacity = -1, int growth = -1)
    {
        eam_Desc desc{};
        gdx__ApproxListSpec(0, &desc);
        return gdx_NewApproxWorkspace(GDX_APPROX_NESTED, capacity, growth, 0, &desc);
    }
    static gdx_ApproxWorkspace *Top() { return gdx_ApproxWorkspaceStack; }
    static int Depth()
    {
        int n = 0;
        for (gdx_ApproxWorkspace *ws = gdx_ApproxWorkspaceStack; ws; ws = ws->previous)
            ++n;
        return n;
    }
    // The points of the current workspace as (x, y, z) triples.
    static std::vector<std::vector<double>> Points()
    {
        std::vector<std::vector<double>> out;
        for (int i = 0; i < Top()->num_points; ++i)
            out.push_back({Top()->points[i][0], Top()->points[i][1], Top()->points[i][2]});
        return out;
    }
};
