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
#include "sim_phy.h"
#include "kepphyeeprom.h"
#include "kepphynvm.h"
#include "kepregister.h"

namespace {
std::vector<uint32_t> *g_progress = nullptr;
void Progress(uint32_t Percent) { g_progress->push_back(Percent); }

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

// A board of the Cortina device whose PHY is missing: no PHY register
// answers.
class DorvCortinaMissingTest : public DorvCortinaTest {
protected:
    std::string AdapterLines() const override { return ""; }
};

TEST_F(DorvCortinaMissingTest, ImageOperationsTimeOutAndGiveTheOwnershipBack)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    std::vector<uint8_t> image(64, 0x5A);
    const struct {
        const char *Name;
        bool Write;
    } rows[] = {
        // The image-write mode register (write) or byte 0 (read) is tried a
        // hundred times.
        {"write the PHY does not take", true},
        {"read the PHY does not answer", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Name);
        KEP_STATUS status = row.Write ? _KepDorvCortinaWritePhyEepromImage(Handle(), image.data(), 64, 0, nullptr)
                                      : _KepDorvCortinaReadPhyEepromImage(Handle(), image.data(), 64, nullptr);
        EXPECT_EQ(KEP_STATUS_TIMEOUT, status);
        EXPECT_EQ(0u, Record()->ApiState.PhyFlashOwned);
        EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
    }
}

// The PHY's lines lead to port 2: detection through the operation table
// finds it there, the PHY's registers answer through the firmware, and an
// image written through the slots is loaded by the PHY, whose firmware
// version then reads back from it.
class DorvCortinaBoardTest : public DorvCortinaTest {
protected:
    std::string AdapterLines() const override
    {
        return "external_phy = cortina_i2c\nphy_address = 0xBE\nphy_i2c_port = 2\nphy_firmware = 0x1104\n";
    }
};

TEST_F(DorvCortinaBoardTest, ImageWrittenThroughTheSlotsIsLoadedAndItsVersionReadBack)
{
    ASSERT_EQ(0u, Open(kFullFlags));
    uint16_t identifier = 0;
    ASSERT_EQ(0u, KepReadPhyRegister16Ex(Handle(), 0, 0, &identifier));
    EXPECT_EQ(0x03E5u, identifier);
    ASSERT_EQ(0u, KepWritePhyRegister16(Handle(), 0x5007, 0x0123));
    uint16_t kept = 0;
    ASSERT_EQ(0u, KepReadPhyRegister16(Handle(), 0x5007, &kept));
    EXPECT_EQ(0x0123u, kept);

    KEP_PHY_EEPROM_INFO information = {};
    ASSERT_EQ(0u, KepGetPhyEepromInfo(Handle(), &information));
    EXPECT_EQ(2u, Hw()->cortina_port);
    EXPECT_EQ(1u, information.Detected);
    uint16_t version = 0;
    ASSERT_EQ(0u, KepGetPhyFirmwareVersion(Handle(), &version));
    EXPECT_EQ(0x1104u, version); // nothing valid in the EEPROM yet

    std::vector<uint8_t> image(0x300);
    for (size_t i = 0; i < image.size(); i++) {
        image[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    image[0] = 0xA5;
    image[SIM_PHY_VERSION_OFFSET] = 0x07;
    image[SIM_PHY_VERSION_OFFSET + 1] = 0x22;
    std::vector<uint32_t> progress;
    g_progress = &progress;
    ASSERT_EQ(0u, KepWritePhyEepromImage(Handle(), image.data(), static_cast<uint32_t>(image.size()), 1, Progress));
    EXPECT_EQ((std::vector<uint32_t>{33, 66, 100}), progress);
    ASSERT_EQ(0u, KepGetPhyFirmwareVersion(Handle(), &version));
    EXPECT_EQ(0x2207u, version);
    char text[32] = {};
    ASSERT_EQ(0u, KepGetPhyFirmwareVersionExString(Handle(), 0, text, sizeof text));
    EXPECT_STREQ("2.2.7", text);

    std::vector<uint8_t> back(image.size());
    // (The public read wants a buffer for the whole 64 KiB; the slot reads
    // the image's part.)
    ASSERT_EQ(0u, _KepDorvCortinaReadPhyEepromImage(Handle(), back.data(), static_cast<uint32_t>(back.size()), nullptr));
    EXPECT_TRUE(back == image);
    uint8_t byte = 0;
    ASSERT_EQ(0u, KepWritePhyEeprom8(Handle(), 0x200, 0x3C));
    ASSERT_EQ(0u, KepReadPhyEeprom8(Handle(), 0x200, &byte));
    EXPECT_EQ(0x3Cu, byte);
    EXPECT_EQ(0u, Record()->ApiState.PhyFlashOwned);
    EXPECT_EQ(0u, Record()->ApiState.PhyInterfaceHeld);
}
} // namespace
