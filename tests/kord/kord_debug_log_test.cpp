// The port tool's debug log: categories against the mask of KORD_DEBUG_LOG,
// the lines in kord.log, and the echo on standard output under bit 30.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kord_device.h"
#include "program_runner.h"

namespace {

// Runs in a private working directory with KORD_DEBUG_LOG set, and puts
// the directory, the variable and the log back afterwards.
class KordDebugLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(m_previous, sizeof(m_previous)), nullptr);
        ASSERT_EQ(chdir(m_work.Path().c_str()), 0);
        unsetenv("MOX_DEBUG_LOG");
    }
    void TearDown() override
    {
        KordCloseDebugLog();
        unsetenv("KORD_DEBUG_LOG");
        EXPECT_EQ(chdir(m_previous), 0);
    }

    TempDirectory m_work;
    char m_previous[PATH_MAX] = {};
};

TEST_F(KordDebugLog, CategoriesOfTheMaskReachTheLogAndTheEcho)
{
    setenv("KORD_DEBUG_LOG", "0x40000001", 1);
    ASSERT_EQ(KordOpenDebugLog(), KORD_SUCCESS);
    EXPECT_EQ(_KordGetDebugMask(), 0x40000001u);
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    KordDebugPrint(KORD_DEBUG_FAILURE, "%s:%s:%d: %s [0x%X,%d]\n", "kord", "KordMain", 7, "failed", 11u, 11);
    KordDebugPrint(KORD_DEBUG_COMMAND_DUMP, "not logged\n");
    // Bit 30 selects the echo, not a category.
    KordDebugPrint(KORD_DEBUG_ECHO, "not logged either\n");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kord:KordMain:7: failed [0xB,11]\n");
    KordCloseDebugLog();
    EXPECT_EQ(_KordGetDebugMask(), 0u);
    EXPECT_EQ(m_work.Read("kord.log"),
              "---------- Opening debug log file ----------\n"
              "kord:KordMain:7: failed [0xB,11]\n"
              "---------- Closing debug log file ----------\n\n");
}

TEST_F(KordDebugLog, WithoutTheEchoBitLinesGoToTheLogOnly)
{
    setenv("KORD_DEBUG_LOG", "82", 1);  // categories 128 and 2
    ASSERT_EQ(KordOpenDebugLog(), KORD_SUCCESS);
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    KordDebugPrint(KORD_DEBUG_COMMAND_FAILURE, "command %u failed\n", 5u);
    KordDebugPrint(KORD_DEBUG_FAILURE, "not logged\n");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    KordCloseDebugLog();
    EXPECT_EQ(m_work.Read("kord.log"),
              "---------- Opening debug log file ----------\n"
              "command 5 failed\n"
              "---------- Closing debug log file ----------\n\n");
}

TEST_F(KordDebugLog, UnsetVariableOpensNothing)
{
    unsetenv("KORD_DEBUG_LOG");
    EXPECT_EQ(KordOpenDebugLog(), KORD_SUCCESS);
    EXPECT_EQ(_KordGetDebugMask(), 0u);
    KordDebugPrint(KORD_DEBUG_FAILURE, "nowhere\n");
    KordCloseDebugLog();
    EXPECT_FALSE(m_work.Exists("kord.log"));
}

}  // namespace
