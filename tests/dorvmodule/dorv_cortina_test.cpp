// The Cortina PHY's operations on a simulated 40-gigabit adapter: the
// detection that keeps an earlier result or finds no port leading to the
// PHY, and the EEPROM image operations, which refuse bad arguments before
// taking anything and always give the PHY flash ownership back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dorv_ext_phy.h"
#include "dorv_module_fixture.h"
#include "dorv_phy.h"
#include "sim_device.h"
#include "sim_fw_common.h"
#include "sim_host.h"

namespace {
constexpr uint32_t kAdminQueueFlags = 0x10000000u;
constexpr uint32_t kFullFlags = 0x70000000u; // the PHY flash ownership needs the flash's

class DorvCortinaTest : public DorvModuleTest {
protected:
    uint16_t DeviceId() const override { return 0x37D3; }
    std::string AdapterLines() const override { return "external_phy = cortina_i2c\nphy_address = 0xBE\n"; }
    uint64_t DebugCommands()
    {
        return SimFwCommandCount(SimDeviceOf(SimHostCurrent().adapters.at(0)), DORV_AQC_OPC_SET_PHY_DEBUG);
    }
};

TEST_F(DorvCortinaTest, DetectionKeepsAnEarlierResult)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    Record()->ApiState.PhyEepromInfo.Detected = 1;
    Hw()->cortina_port = 2;
    uint64_t before = DebugCommands();
    EXPECT_EQ(0u, _KepDorvCortinaDetectI2CPhyEeprom(Handle()));
    EXPECT_EQ(2u, Hw()->cortina_port);
    EXPECT_EQ(before, DebugCommands()); // the PHY interface was not taken
}

TEST_F(DorvCortinaTest, DetectionWithoutAPortLeadingToThePhy)
{
    ASSERT_EQ(0u, Open(kAdminQueueFlags));
    Hw()->cortina_port = 1;
    uint64_t before = DebugCommands();
    EXPECT_EQ(0u, _KepDorvCortinaDetectI2CPhyEeprom(Handle()));
    EXPECT_EQ(1u, Hw()->cortina_port);
    EXPECT_EQ(before + 2, DebugCommands()); // taken and given back
    EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
}

TEST_F(DorvCortinaTest, ImageOperationsRefuseBadArgumentsAndGiveTheOwnershipBack)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    std::vector<uint8_t> image(64, 0x5A);
    const struct {
        const char *Name;
        bool Write;
        void *Data;
        uint32_t Length;
        KEP_STATUS Status;
    } rows[] = {
        {"write without an image", true, nullptr, 64, 1},
        {"write of no bytes", true, image.data(), 0, 1},
        {"read without a buffer", false, nullptr, 64, 1},
        // No route to the PHY's registers answers: the image-write mode
        // register is tried a hundred times.
        {"write the PHY does not take", true, image.data(), 64, KEP_STATUS_TIMEOUT},
        {"read the PHY does not answer", false, image.data(), 64, KEP_STATUS_TIMEOUT},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        KEP_STATUS status = row.Write ? _KepDorvCortinaWritePhyEepromImage(Handle(), row.Data, row.Length, 0, nullptr)
                                      : _KepDorvCortinaReadPhyEepromImage(Handle(), row.Data, row.Length, nullptr);
        EXPECT_EQ(row.Status, status);
        EXPECT_EQ(0u, Record()->ApiState.PhyFlashOwned);
        EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
    }
}
} // namespace
