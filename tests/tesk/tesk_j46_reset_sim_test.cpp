// The J46 MAC reset, which J47 keeps, through the access layer's adapter
// reset on simulated adapters: the device reset bit goes out under the PHY's
// semaphore, the simulated MAC comes back with its power-on registers and
// the reset writes its receive packet buffer after it; a reset that never
// completes (reset_stuck) is reported as the reset's failure and leaves the
// registers as they were. The start and the link capabilities the same
// generations install answer too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "devicegen_i.h"
#include "kepadapter.h"
#include "kepbringup.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "sim_fw10.h"
#include "tesk_api.h"
#include "tesk_init_test_host.h"
#include "tesk_opened_adapter.h"
#include "tesk_sim_writes.h"

namespace {

constexpr uint8_t kJ46Bus = 0x4A;
constexpr uint8_t kJ47Bus = 0x4B;
constexpr char kHost[] = "[host]\nsysname = VMkernel\nvirtual_clock = yes\n"
                         "\n[adapter j46]\nfamily = 10g\nlocation = 0000:4a:00.0\ndevice = 0x1528\ndriver = teskn\n"
                         "register_write_log = yes\n"
                         "\n[adapter j47]\nfamily = 10g\nlocation = 0000:4b:00.0\ndevice = 0x1563\ndriver = teskn\n"
                         "register_write_log = yes\n";

constexpr uint32_t kCtrl = 0x00000;
constexpr uint32_t kCtrlDeviceReset = 0x04000000u;
constexpr uint32_t kMacc = 0x04330;
constexpr uint32_t kMaccForceLinkUp = 0x00070001u;
constexpr uint32_t kRxPacketBuffer0 = 0x03C00;
constexpr uint32_t kRxPacketBuffer7 = 0x03C1C;
constexpr uint32_t kRxPacketBufferAfterReset = 0x60000u;
constexpr uint32_t kRxPacketBufferPowerOn = 0x80000u;

class TeskJ46ResetTest : public TeskOnSimHost {
protected:
    TeskJ46ResetTest() : TeskOnSimHost(kHost) {}
};

struct Generation {
    const char *Name;
    const char *Adapter;
    uint8_t Bus;
};
const Generation kGenerations[] = {{"J46", "j46", kJ46Bus}, {"J47", "j47", kJ47Bus}};

// Leaves state behind that a reset must take away: the link forced up and
// other receive packet buffers.
void Dirty(KEP_ADAPTER_HANDLE Handle)
{
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(Handle, kMacc, kMaccForceLinkUp));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(Handle, kRxPacketBuffer0, 0x1000u));
    ASSERT_EQ(KEP_SUCCESS, KepWriteMacRegister32(Handle, kRxPacketBuffer7, 0x2000u));
}

TEST_F(TeskJ46ResetTest, TheDeviceResetBringsThePowerOnRegistersBack)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        TeskOpenedAdapter adapter(g.Bus);
        ASSERT_EQ(0u, adapter.Status);
        Dirty(adapter.Handle);
        KEP_STATUS status = KEP_STATUS_NOT_IMPLEMENTED;
        const std::vector<SimFw10RegisterWrite> writes =
            TeskWritesOf(g.Bus, [&] { status = KepResetAdapter(adapter.Handle); });
        EXPECT_EQ(KEP_SUCCESS, status);
        // The device reset, then the receive packet buffer of class 0.
        const auto reset = std::find_if(writes.begin(), writes.end(), [](const SimFw10RegisterWrite &w) {
            return w.offset == kCtrl && (w.value & kCtrlDeviceReset) != 0;
        });
        ASSERT_NE(writes.end(), reset) << TeskDescribeWrites(writes);
        EXPECT_NE(std::find(reset, writes.end(), SimFw10RegisterWrite{kRxPacketBuffer0, kRxPacketBufferAfterReset}),
                  writes.end())
            << TeskDescribeWrites(writes);
        SimDevice *device = TeskSimDevice(g.Bus);
        EXPECT_EQ(0u, SimFw10Peek(device, kCtrl) & kCtrlDeviceReset);
        EXPECT_EQ(0u, SimFw10Peek(device, kMacc));
        EXPECT_EQ(kRxPacketBufferAfterReset, SimFw10Peek(device, kRxPacketBuffer0));
        EXPECT_EQ(kRxPacketBufferPowerOn, SimFw10Peek(device, kRxPacketBuffer7));
    }
}

TEST_F(TeskJ46ResetTest, AResetThatNeverCompletesIsReportedAndChangesNothing)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        SetFault(std::string(g.Adapter) + ".reset_stuck", "yes");
        TeskOpenedAdapter adapter(g.Bus);
        ASSERT_EQ(0u, adapter.Status);
        Dirty(adapter.Handle);
        EXPECT_EQ(KEP_STATUS_ADAPTER_RESET_FAILED, KepResetAdapter(adapter.Handle));
        // The reset bit stays set and the MAC kept what it held.
        SimDevice *device = TeskSimDevice(g.Bus);
        EXPECT_NE(0u, SimFw10Peek(device, kCtrl) & kCtrlDeviceReset);
        EXPECT_EQ(kMaccForceLinkUp, SimFw10Peek(device, kMacc));
        EXPECT_EQ(0x2000u, SimFw10Peek(device, kRxPacketBuffer7));
        EXPECT_EQ(TESK_ERR_RESET_FAILED, tesk_reset_hw(adapter.Hw()));
    }
}

TEST_F(TeskJ46ResetTest, StartAndLinkCapabilitiesOfTheCopperPhy)
{
    for (const Generation &g : kGenerations) {
        SCOPED_TRACE(g.Name);
        TeskOpenedAdapter adapter(g.Bus);
        ASSERT_EQ(0u, adapter.Status);
        tesk_hw *hw = adapter.Hw();
        EXPECT_EQ(TESK_SUCCESS, tesk_start_hw(hw));
        EXPECT_FALSE(hw->adapter_stopped);
        uint32_t speed = 0;
        bool autoneg = false;
        ASSERT_EQ(TESK_SUCCESS, tesk_get_link_capabilities(hw, &speed, &autoneg));
        EXPECT_TRUE(autoneg);
        EXPECT_NE(0u, speed & TESK_LINK_SPEED_10GB_FULL);
        // The FPGA platform has 1 Gb/s without autonegotiation.
        hw->mac.fpga_platform = true;
        ASSERT_EQ(TESK_SUCCESS, tesk_get_link_capabilities(hw, &speed, &autoneg));
        EXPECT_EQ(static_cast<uint32_t>(TESK_LINK_SPEED_1GB_FULL), speed);
        EXPECT_FALSE(autoneg);
        hw->mac.fpga_platform = false;
    }
}

} // namespace
