// The shared code's debug print: printed with its category on, and with
// the category off neither printed nor formatted.
#include <gtest/gtest.h>

#include <string>

#include "cpu_time.h"
#include "debug_capture.h"
#include "dorv_osdep.h"
#include "kepdebugcategories.h"

namespace {

TEST(DorvDebugPrint, PrintsWithItsCategoryOn)
{
    DebugCapture capture(KEP_DEBUG_SHARED_CODE);
    dorv_debug_print(nullptr, 0, "AQ CMD: opcode 0x%04X\n", 0x0701u);
    EXPECT_NE(std::string::npos, capture.Text().find("AQ CMD: opcode 0x0701\n"));
}

TEST(DorvDebugPrint, CostsNothingWhileItsCategoryIsOff)
{
    DebugCapture capture(0);
    const std::string word(400, 'w');
    const uint64_t before = ProcessCpuNanoseconds();
    for (int i = 0; i < 200000; ++i) {
        dorv_debug_print(nullptr, 0, "%s %d %s\n", word.c_str(), i, word.c_str());
    }
    const uint64_t cpu = ProcessCpuNanoseconds() - before;
    EXPECT_LT(cpu, 20000000ull) << "processor time " << cpu << " ns";
    EXPECT_EQ(std::string::npos, capture.Text().find("www"));
}

} // namespace
