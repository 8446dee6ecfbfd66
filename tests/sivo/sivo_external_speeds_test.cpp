// The 100-gigabit external loopback test walks the speeds the port's PHY
// types give: each step's link reset sends a PHY configuration of that
// speed alone, the emulated port links at it and the frames of the step go
// over the plug at that speed. A backplane part or a module whose identifier
// byte reads 0x11 leaves 10 Gb/s out; a port whose PHY keeps one speed
// links at no other and the test fails at the first step it cannot run.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "kepstatus.h"
#include "sim_fw100_linkspeed.h"
#include "sivo_d_loopback.h"
#include "sivo_txrx_fixture.h"

namespace {

// PHY types (low word): 10GBASE-SR, 25GBASE-SR, 40GBASE-SR4, 50GBASE-SR, 100GBASE-SR4.
constexpr char k25GPort[] = "phy_types = 0x804000\n";
constexpr char k100GPort[] = "phy_types = 0x10200080804000\n";
constexpr char kPlug[] = "loopback_plug = yes\n";
// A 25-gigabit port whose module is the dongle that cannot run 10 Gb/s.
constexpr char k25GDongle[] = "phy_types = 0x804000\nmodule_identifier = 0x11\n";
constexpr char kStuck[] = "port0.link_speed_stuck = yes\n";
constexpr char kBackplane[] = "0x1591";
constexpr char kCabled[] = "0x1592";

using Counts = BROX_EXTERNAL_LOOPBACK_SETTINGS;
// 100 Mb/s half, full, 1, 2.5, 5, 10, 25, 40, 50, 100 Gb/s.
constexpr Counts kEverySpeed = {{0, 0, 0, 0, 0, 10, 10, 10, 10, 10}};

struct SpeedCase {
    const char *Name;
    const char *Device;
    const char *Keys;
    const char *Faults;
    KEP_STATUS Expected;
    // The firmware's link-speed bits the frames went over the wire at, in
    // the order the walk runs them; the advertised speed bits it logs.
    std::map<uint16_t, bool> Carried;
    const char *Lines[3];
    const char *Absent;
};

const SpeedCase kCases[] = {
    {"25G port", kCabled, k25GPort, "", KEP_SUCCESS,
     {{SIM_FW100_LINK_SPEED_10G, true}, {SIM_FW100_LINK_SPEED_25G, true}},
     {"Running external loopback with speed 0x80\n", "Running external loopback with speed 0x1000\n", nullptr},
     "Disabling 10G speed"},
    // 100 Gb/s present: the speeds below 25 Gb/s are not offered.
    {"100G port", kCabled, k100GPort, "", KEP_SUCCESS,
     {{SIM_FW100_LINK_SPEED_25G, true},
      {SIM_FW100_LINK_SPEED_40G, true},
      {SIM_FW100_LINK_SPEED_50G, true},
      {SIM_FW100_LINK_SPEED_100G, true}},
     {"Running external loopback with speed 0x1000\n", "Running external loopback with speed 0x200\n",
      "Running external loopback with speed 0x4000\n"},
     "speed 0x80\n"},
    {"backplane", kBackplane, k25GPort, "", KEP_SUCCESS, {{SIM_FW100_LINK_SPEED_25G, true}},
     {"Disabling 10G speed\n", "Running external loopback with speed 0x1000\n", nullptr}, "speed 0x80\n"},
    {"dongle without 10G", kCabled, k25GDongle, "", KEP_SUCCESS,
     {{SIM_FW100_LINK_SPEED_25G, true}},
     {"Disabling 10G speed\n", "Running external loopback with speed 0x1000\n", nullptr}, "speed 0x80\n"},
    // The PHY stays at 25 Gb/s: no link at 10 Gb/s, nothing goes out, and
    // the walk stops there.
    {"speed stuck", kCabled, k25GPort, kStuck, BROX_STATUS_EXTERNAL_LOOPBACK_FAILED,
     {{SIM_FW100_LINK_SPEED_10G, false}, {SIM_FW100_LINK_SPEED_25G, false}},
     {"Running external loopback with speed 0x80\n", "External Loopback test failed: ", nullptr},
     "speed 0x1000\n"},
};

class SivoExternalSpeeds : public SivoTxRx, public ::testing::WithParamInterface<SpeedCase> {
protected:
    std::string DeviceId() const override { return GetParam().Device; }
    std::string ExtraAdapterKeys() const override
    {
        return std::string(kPlug) + GetParam().Keys + FaultLines(GetParam().Faults);
    }
};

TEST_P(SivoExternalSpeeds, EachStepRunsOverThePlugAtItsOwnSpeed)
{
    const SpeedCase &row = GetParam();
    BROX_ADAPTER_NODE *node = DiagNode();
    ASSERT_NE(nullptr, node);
    Counts settings = kEverySpeed;
    char text[128] = "left from before";
    int32_t stop = 0;
    DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
    EXPECT_EQ(row.Expected,
              BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_EXTERNAL_LOOPBACK, &stop, &settings, text));
    EXPECT_STREQ("", text);
    const std::string log = capture.Text();
    for (const char *line : row.Lines) {
        if (line != nullptr) {
            EXPECT_NE(std::string::npos, log.find(line)) << line;
        }
    }
    EXPECT_EQ(std::string::npos, log.find(row.Absent)) << row.Absent;
    // What the port put on its wire, by the speed its link ran at: each
    // step's frames at that step's speed and at no other.
    const std::map<uint16_t, uint64_t> &wire = SimFw100Of(SivoSimDevice())->link.wireFramesBySpeed;
    for (const auto &[speed, carried] : row.Carried) {
        SCOPED_TRACE(speed);
        const auto found = wire.find(speed);
        const uint64_t frames = found != wire.end() ? found->second : 0;
        if (carried) {
            EXPECT_GE(frames, SIVO_DIAG_LOOPBACK_PACKETS);
        } else {
            EXPECT_EQ(0u, frames);
        }
    }
    for (const auto &[speed, frames] : wire) {
        EXPECT_EQ(1u, row.Carried.count(speed)) << "frames at link speed 0x" << std::hex << speed;
    }
    if (row.Expected == KEP_SUCCESS) {
        EXPECT_EQ(0u, node->Statistics.Counters[BROX_STATISTIC_VERIFICATION_ERRORS]);
    }
    EXPECT_FALSE(SimFw100Of(SivoSimDevice())->macLoopback);
}

INSTANTIATE_TEST_SUITE_P(Cases, SivoExternalSpeeds, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SpeedCase> &Info) {
                             std::string name = Info.param.Name;
                             for (char &c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name;
                         });

} // namespace
