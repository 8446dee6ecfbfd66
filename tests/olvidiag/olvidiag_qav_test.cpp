// The 1-gigabit QAV tests through the library's dispatcher on emulated Q70
// and Q72 ports: each passes on a healthy shaper, its bandwidth within the
// configured share, and answers its own failure status when the emulated
// shaper or scheduler is broken.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "broxtestids.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvi_d_qav.h"
#include "olvidiag_fixture.h"

namespace {

constexpr uint16_t kQ70 = 0x1F30;
constexpr uint16_t kQ72 = 0x1F50;

class OlviQavTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {};

TEST_P(OlviQavTest, AnswersItsStatus)
{
    const OlviDiagCase &c = GetParam();
    ASSERT_NE(nullptr, StartWithFault(c.DeviceId, c.Keys, c.Faults));
    ASSERT_NE(nullptr, node_->Functions.FuncTestQav);
    uint64_t test = 0;
    std::sscanf(c.Name + 4, "%lu", &test);
    // The shaper's registers the test changes are put back on every road.
    const uint32_t kRestored[] = {0x355C, 0x3570, 0x3574, 0x3404, 0x3004, 0x300C};
    uint32_t before[6] = {};
    for (size_t i = 0; i < 6; i++) {
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node_->AdapterHandle, kRestored[i], &before[i]));
    }
    RunExpecting(test, c.Expected, c.Message);
    for (size_t i = 0; i < 6; i++) {
        uint32_t after = 0;
        ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node_->AdapterHandle, kRestored[i], &after));
        EXPECT_EQ(before[i], after) << std::hex << kRestored[i];
    }
}

TEST(OlviQavWindow, AQueueFailsOutsideItsWindowOrWhenItSwingsMoreThanFivePercentWithinIt)
{
    // 25 % of a gigabit: 237.5 to 262.5 Mb/s; 12.5 Mb/s of swing at the most.
    const struct {
        uint64_t Smallest, Largest;
        bool Holds;
    } rows[] = {{249000000, 251000000, true}, {237500000, 250000000, true}, {237499999, 240000000, false},
                {255000000, 262500001, false}, {240000000, 260000000, false}, {240000000, 252500000, true}};
    for (const auto &row : rows) {
        BROX_QAV_BANDWIDTH_WINDOW w = {250000000, 237500000, 262500000, row.Largest, row.Smallest, row.Largest};
        EXPECT_EQ(row.Holds, _BroxOlviQavWindowHolds(&w)) << row.Smallest << "-" << row.Largest;
    }
}

TEST_F(OlviDiagTest, OnlyMacIds70And72HaveTheQavTestsAndAnUnknownIdIsRefusedUnchanged)
{
    ASSERT_NE(nullptr, Start(0x1F10));
    EXPECT_EQ(nullptr, node_->Functions.FuncTestQav);
    TearDown();
    ASSERT_NE(nullptr, Start(kQ70));
    uint32_t control = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node_->AdapterHandle, 0x3570, &control));
    // Another id: the configuration refuses it (1) before the shaper is programmed.
    EXPECT_EQ(1u, _BroxQ70QavTestsEngine(node_, 50, 0, nullptr));
    uint32_t after = 0;
    ASSERT_EQ(KEP_SUCCESS, KepReadMacRegister32(node_->AdapterHandle, 0x3570, &after));
    EXPECT_EQ(control, after);
}

const OlviDiagCase kCases[] = {
    {"test51_q70", kQ70, "", KEP_SUCCESS, nullptr},
    {"test51_q70_no_shaping", kQ70, "qav_no_shaping = yes", 0xC86B8025u, nullptr},
    {"test52_q72", kQ72, "", KEP_SUCCESS, nullptr},
    {"test52_q70_no_shaping", kQ70, "qav_no_shaping = yes", 0xC86B8026u, nullptr},
    {"test53_q70", kQ70, "", KEP_SUCCESS, "Entering _BroxQ70QavPriorityTest function"},
    {"test53_q72_no_priority", kQ72, "qav_no_priority = yes", 0xC86B8027u, "QAV Priority Test FAILED"},
    {"test54_q70", kQ70, "", KEP_SUCCESS, nullptr},
    {"test54_q72", kQ72, "", KEP_SUCCESS, nullptr},
    {"test54_q70_no_shaping", kQ70, "qav_no_shaping = yes", 0xC86B8028u, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Qav, OlviQavTest, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.Name); });

} // namespace
