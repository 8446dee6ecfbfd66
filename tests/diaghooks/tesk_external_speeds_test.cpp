// The 10-gigabit external loopback test on a J23 fibre port with a
// dual-rate module: each step's link reset sets the MAC's link mode to the
// step's speed, so the frames of the 1 Gb/s step go over the plug at 1 Gb/s
// and those of the 10 Gb/s step at 10 Gb/s. A port whose PHY keeps one
// speed links at no other and the test fails at the step it cannot run.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "broxtestids.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepstatus.h"
#include "sim_device.h"
#include "sim_fw10_i.h"

namespace {

constexpr uint8_t kBusDualRate = 0x27;
constexpr uint8_t kBusStuck = 0x28;
// A dual-rate SR/SX module in the cage and a plug in it.
constexpr char kDualRatePlugged[] = "module_eeprom = sfp_sr_sx\nloopback_plug = yes\n";
// The J23's serial path to the module (AUTOC2 bits 17-16 binary 10), as the
// board's NVM sets it up.
constexpr uint32_t kAutoc2 = 0x042A8u;
constexpr uint32_t kSerialPathModule = 0x00020000u;

class TeskExternalSpeedsTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("j23dual", "10g", kBusDualRate, "0x10FB", "teskn") + kDualRatePlugged +
               DiagAdapterSection("j23stuck", "10g", kBusStuck, "0x10FB", "teskn") + kDualRatePlugged +
               "\n[faults]\nj23stuck.link_speed_stuck = yes\n";
    }
    BROX_ADAPTER_NODE *OpenOnModulePath(uint8_t Bus)
    {
        SimDevice *device = DiagDeviceOnBus(Bus);
        if (device == nullptr || !SimDeviceStoreRegister(device, kAutoc2, kSerialPathModule)) {
            return nullptr;
        }
        return Open(Bus, kTestFlags);
    }
};

struct SpeedCase {
    const char *Name;
    uint8_t Bus;
    KEP_STATUS Expected;
    const char *Text;
    // Frames the port put on its wire by the speed its link showed.
    std::map<std::string, uint64_t> AtLeast;
    const char *Lines[2];
};

// Counts: 100 Mb/s half, full, 1, 2.5, 5, 10, 25, 40, 50, 100 Gb/s.
constexpr BROX_EXTERNAL_LOOPBACK_SETTINGS kOneAndTen = {{0, 0, 15, 0, 0, 20, 0, 0, 0, 0}};

const SpeedCase kCases[] = {
    {"dual rate", kBusDualRate, KEP_SUCCESS, "", {{"1g", 15}, {"10g", 20}},
     {"Performing Ext. Loopback @ 1000Mbps ...\n", "Performing Ext. Loopback @ 10000Mbps ...\n"}},
    // The PHY stays at 10 Gb/s: the 1 Gb/s step finds no link.
    {"speed stuck", kBusStuck, BROX_STATUS_EXTERNAL_LOOPBACK_FAILED,
     "External Loopback Test failed loopback at 1000Mbps.\n", {},
     {"Performing Ext. Loopback @ 1000Mbps ...\n", "Extlb returns: External loopback failed\n"}},
};

TEST_F(TeskExternalSpeedsTest, EachStepRunsOverThePlugAtItsOwnSpeed)
{
    for (const SpeedCase &row : kCases) {
        SCOPED_TRACE(row.Name);
        BROX_ADAPTER_NODE *node = OpenOnModulePath(row.Bus);
        ASSERT_NE(nullptr, node);
        BROX_EXTERNAL_LOOPBACK_SETTINGS settings = kOneAndTen;
        char text[128] = "left from before";
        int32_t stop = 0;
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        EXPECT_EQ(row.Expected,
                  BroxPerformDiagnosticTest(node, nullptr, 0, BROX_TEST_EXTERNAL_LOOPBACK, &stop, &settings, text));
        EXPECT_STREQ(row.Text, text);
        const std::string log = capture.Text();
        for (const char *line : row.Lines) {
            EXPECT_NE(std::string::npos, log.find(line)) << line;
        }
        // Each step's frames at its own speed, none at another.
        const std::map<std::string, uint64_t> &wire = SimFw10Of(DiagDeviceOnBus(row.Bus))->wireFramesBySpeed;
        for (const auto &[speed, frames] : wire) {
            SCOPED_TRACE(speed);
            const auto wanted = row.AtLeast.find(speed);
            ASSERT_NE(row.AtLeast.end(), wanted) << frames << " frames";
            EXPECT_GE(frames, wanted->second);
        }
        EXPECT_EQ(row.AtLeast.size(), wire.size());
        (void)BroxReleaseAdapter(node);
    }
}

} // namespace
