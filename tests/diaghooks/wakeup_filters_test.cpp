// The generic wake-up filter test through the dispatcher on the 1- and
// 10-gigabit ports, whose emulators match the frames they receive against
// the wake-up filters: each port passes, and a port whose filters report a
// match for every frame (wol_false_match) fails with the wake-up status; the
// wake-up status each step leaves is the one its frame raises.
#include <gtest/gtest.h>

#include <string>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "broxtests.h"
#include "debug_capture.h"
#include "diaghooks_fixture.h"
#include "kepstatus.h"
#include "keptxrx.h"
#include "sim_device.h"
#include "sim_host.h"

namespace {

constexpr uint64_t kWakeUpFiltersTest = 46;
// Two 1-gigabit ports of MAC id 66, the first with the wake-up filter test.
constexpr uint8_t kBusOlviQ64 = 0x5F;
constexpr uint8_t kBusOlviQ64Faulty = 0x5D;
constexpr uint32_t kWakeUpStatus = 0x5810;
constexpr uint32_t kWakeUpFilters = 0x5808;

// The hooks' host with two more 1-gigabit ports; one of them and the J63
// port have every wake-up filter report a match.
class WakeUpFiltersTest : public DiagHooksTest {
protected:
    std::string MoreAdapters() const override
    {
        return DiagAdapterSection("olvi64", "1g", kBusOlviQ64, "0x1F00", "xoln") +
               DiagAdapterSection("olvi64f", "1g", kBusOlviQ64Faulty, "0x1F00", "xoln") +
               "\n[faults]\nolvi64f.wol_false_match = yes\nj63.wol_false_match = yes\n";
    }

public:
    BROX_ADAPTER_NODE *OpenPort(uint8_t Bus) { return Open(Bus); }
};

SimDevice *DeviceOnBus(uint8_t Bus)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bus == Bus) {
            return SimDeviceOf(adapter);
        }
    }
    return nullptr;
}

struct Port {
    const char *Name;
    uint8_t Bus;
    bool Faulty;  // wol_false_match is on
};
constexpr Port k1gPorts[] = {{"olvi64", kBusOlviQ64, false}, {"olvi64f", kBusOlviQ64Faulty, true}};
constexpr Port k10gPorts[] = {{"j23", kBusTeskJ23, false}, {"j63", kBusTeskJ63, true}};

template <size_t N>
void ExpectWakeUpFilterTests(WakeUpFiltersTest *Test, const Port (&Ports)[N])
{
    for (const Port &port : Ports) {
        SCOPED_TRACE(port.Name);
        BROX_ADAPTER_NODE *node = Test->OpenPort(port.Bus);
        ASSERT_NE(nullptr, node);
        ASSERT_EQ(BroxTestWakeUpFilters, node->Functions.FuncTestWakeUpFilters);
        node->PreferredLoopbackMode = static_cast<int32_t>(KEP_LOOPBACK_MAC);
        DebugCapture capture(BROX_DEBUG_ENGINE | BROX_DEBUG_ENGINE_FAILURE);
        const KEP_STATUS status =
            BroxPerformDiagnosticTest(node, nullptr, 0, kWakeUpFiltersTest, nullptr, nullptr, nullptr);
        const std::string text = capture.Text();
        SimDevice *device = DeviceOnBus(port.Bus);
        ASSERT_NE(nullptr, device);
        // The filters stay programmed.
        EXPECT_EQ(0x000F00FFu, SimDeviceStoredRegister(device, kWakeUpFilters));
        if (!port.Faulty) {
            EXPECT_EQ(KEP_SUCCESS, status) << text;
            for (const char *line : {"BroxTestWakeUpFilters: Filter check for MAG / MC / BC passed!\n",
                                     "BroxTestWakeUpFilters: Filter check for MAG / EX passed!\n",
                                     "BroxTestWakeUpFilters: Filter check for BC / MC passed!\n"}) {
                EXPECT_NE(std::string::npos, text.find(line)) << line << text;
            }
            // The last frame, a plain broadcast one, raised the broadcast filter alone.
            EXPECT_EQ(0x10u, SimDeviceStoredRegister(device, kWakeUpStatus));
        } else {
            EXPECT_EQ(BROX_STATUS_WAKE_UP_PACKET_NOT_DETECTED, status) << text;
            EXPECT_NE(std::string::npos,
                      text.find("BroxTestWakeUpFilters: Error, filter check fail for MAG / MC / BC.\n"))
                << text;
            EXPECT_EQ(std::string::npos, text.find("MAG / EX passed")) << text;
        }
        EXPECT_EQ(0u, BroxReleaseAdapter(node));
    }
}

TEST_F(WakeUpFiltersTest, PassesOnThe1gPortAndFailsWhenEveryFilterReportsAMatch)
{
    ExpectWakeUpFilterTests(this, k1gPorts);
}

TEST_F(WakeUpFiltersTest, PassesOnThe10gPortAndFailsWhenEveryFilterReportsAMatch)
{
    ExpectWakeUpFilterTests(this, k10gPorts);
}

} // namespace
