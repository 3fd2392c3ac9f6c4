// started_library.h - the fixture of tests that need the library core and nothing else:
// zox_Init before each test (which must succeed), zox_Terminate after it.
#pragma once

#include <gtest/gtest.h>

#include "zox.h"

namespace zolqa_test {

class StartedLibrary : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zox_Init(0), 0); }
    void TearDown() override { zox_Terminate(0); }
};

} // namespace zolqa_test
