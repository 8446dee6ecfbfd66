// The 1-gigabit overheating-alarm test through the library's dispatcher:
// the sensor override walks the temperature through the three thresholds
// and back, and the emulator's alarms must rise and fall exactly there.
#include <gtest/gtest.h>

#include <string>

#include "broxtestids.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "olvidiag_fixture.h"

namespace {

constexpr uint16_t kQ73 = 0x1F10; // MAC id 67
constexpr uint16_t kQ74 = 0x1F20; // MAC id 69
constexpr uint32_t kFirstThreshold = 0x8104;
constexpr uint32_t kOverride = 0x811C;
constexpr uint32_t kOverrideOn = 0x80000000u;

// clang-format off
constexpr OlviDiagCase kCases[] = {
    {"Q73", kQ73, "", KEP_SUCCESS, "Thermal state : 6\t099\tFALSE \tFALSE \tFALSE \n"},
    {"Q74", kQ74, "", KEP_SUCCESS, "Thermal state : 3\t121\t TRUE \t TRUE \t TRUE \n"},
    // The sensor keeps reading the die: no alarm ever rises.
    {"Q73SensorStuck", kQ73, "thermal_sensor_stuck = yes", BROX_STATUS_INCORRECT_FAILURE_REPORTING,
     "Thermal state : 1\t111\tFALSE \tFALSE \tFALSE \n"},
    // The first alarm rises one degree early.
    {"Q74AlarmEarly", kQ74, "thermal_alarm_early = yes", BROX_STATUS_INCORRECT_FAILURE_REPORTING,
     "Thermal state : 1\t110\t TRUE \tFALSE \tFALSE \n"},
    // The firmware holds the semaphore.
    {"Q73SemaphoreHeld", kQ73, "smbi_held = always", BROX_STATUS_INCORRECT_FAILURE_REPORTING, nullptr},
    // Too hot to test: no threshold is written.
    {"Q73Overheated", kQ73, "thermal_overheat = 91", BROX_STATUS_OVERHEATED, nullptr},
};
// clang-format on

class OlviThermalTest : public OlviDiagTest, public ::testing::WithParamInterface<OlviDiagCase> {
protected:
    uint32_t Register(uint32_t Offset)
    {
        uint32_t value = 0;
        EXPECT_EQ(KEP_SUCCESS, KepReadMacRegister32(node_->AdapterHandle, Offset, &value));
        return value;
    }
};

TEST_P(OlviThermalTest, PassesHealthyAndFailsUnderItsFault)
{
    const OlviDiagCase &row = GetParam();
    ASSERT_NE(nullptr, StartWithFault(row.DeviceId, "", row.Faults));
    RunExpecting(BROX_TEST_HW_ALARMS, row.Expected, row.Message);
    // The override is off again on every path; an overheated adapter gets no threshold.
    EXPECT_EQ(0u, Register(kOverride) & kOverrideOn);
    if (row.Expected == BROX_STATUS_OVERHEATED) {
        EXPECT_EQ(0u, Register(kFirstThreshold));
    } else if (row.Expected == KEP_SUCCESS) {
        EXPECT_EQ(0x030A006Eu, Register(kFirstThreshold));
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, OlviThermalTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OlviDiagCase> &info) { return info.param.Name; });

// A temperature of 90 is still tested.
TEST_F(OlviDiagTest, TheOverheatingTestRunsAtNinetyDegrees)
{
    ASSERT_NE(nullptr, StartWithFault(kQ73, "", "thermal_overheat = 90"));
    RunExpecting(BROX_TEST_HW_ALARMS, KEP_SUCCESS, "Thermal state : 0\t090\tFALSE \tFALSE \tFALSE \n");
}

} // namespace
