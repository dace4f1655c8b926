/*
 * Checks that a failed TB_VERIFY ends the process with a message holding the condition, its file
 * and line, and the given text.
 */
#include "engine/core/Verify.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

int Checked(int value) {
    TB_VERIFY(value > 0, "a count is positive");
    return value;
}

TEST(VerifyDeathTest, AbortsWithTheConditionMessageAndPlace) {
    EXPECT_EQ(Checked(3), 3);
    EXPECT_DEATH((void)Checked(0),
                 "VERIFY\\(value > 0\\) failed at .*VerifyTest.cpp:[0-9]+: a "
                 "count is positive");
}

}  // namespace
}  // namespace engine
