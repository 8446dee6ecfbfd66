// The option-ROM region against an in-memory adapter: flash support, start
// and maximum size, writing with progress, the LAN-on-motherboard bit, the
// 4-part device ID, enable bits and the EEPROM-control handshake.
#include <gtest/gtest.h>

#include <vector>

#include "wyx_fake_adapter.h"
#include "wyxeeprom.h"
#include "wyxflash.h"

namespace {

std::vector<uint32_t> gProgress;
void RecordProgress(uint32_t Percent) { gProgress.push_back(Percent); }

class WyxFlash : public ::testing::Test {
protected:
    void SetUp() override
    {
        _WyxResetEepromStateForTest();
        gProgress.clear();
        fake.Eeprom[3] = 0;     // bit 11 clear: flash in use
        fake.Eeprom[0x10] = 0;  // likewise for the newer families
    }
    KEP_ADAPTER_HANDLE h() const { return fake.Handle(); }
    WyxFakeAdapter fake;
};

TEST(WyxFlashTable, SixteenRowsInOrder)
{
    ASSERT_EQ(16u, WyxFlashSupportTableRowCount);
    EXPECT_EQ(0x1000, WyxFlashSupportTable[0].DeviceId);
    EXPECT_EQ(71u, WyxFlashSupportTable[1].MacType);
    EXPECT_EQ(51u, WyxFlashSupportTable[5].MacType);
    EXPECT_EQ(69u, WyxFlashSupportTable[12].MacType);
    EXPECT_EQ(0x157C, WyxFlashSupportTable[14].DeviceId);
    EXPECT_EQ(0u, WyxFlashSupportTable[15].MacType);
}

TEST_F(WyxFlash, SupportInformation)
{
    bool supported = true;
    fake.Kind(51, 0, 0x10A7);
    EXPECT_EQ(WYX_STATUS_OPROM_AREA_UNSUPPORTED, WyxGetFlashSupportInformation(h(), &supported));
    EXPECT_FALSE(supported);
    fake.Kind(0x30004, 3, 0x1528);
    fake.Eeprom[5] = 0xFFFF;
    EXPECT_EQ(WYX_STATUS_OPROM_AREA_UNSUPPORTED, WyxGetFlashSupportInformation(h(), &supported));
    EXPECT_FALSE(supported);
    fake.Eeprom[5] = 0x8004;
    ASSERT_EQ(0u, WyxGetFlashSupportInformation(h(), &supported));
    EXPECT_TRUE(supported);
    fake.FlashSize = 0;
    EXPECT_EQ(WYX_STATUS_FLASH_UNSUPPORTED, WyxGetFlashSupportInformation(h(), &supported));
    EXPECT_FALSE(supported);
    fake.Eeprom[0x10] = 0x0800;  // flash not in use
    EXPECT_EQ(WYX_STATUS_OPROM_AREA_UNSUPPORTED, WyxGetFlashSupportInformation(h(), &supported));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetFlashSupportInformation(h(), nullptr));
}

TEST_F(WyxFlash, OptionRomStart)
{
    uint32_t start = 1;
    fake.Kind(0x50001, 5, 0x1572);
    fake.Eeprom[5] = 0x8004;
    ASSERT_EQ(0u, WyxGetOpRomStart(h(), &start));
    EXPECT_EQ(0x4000u, start);
    fake.Eeprom[5] = 0x0800;
    ASSERT_EQ(0u, WyxGetOpRomStart(h(), &start));
    EXPECT_EQ(0x800u, start);
    fake.Kind(0x70002, 7, 0x1592);
    fake.Eeprom[0x44] = 0x8010;
    fake.Eeprom[0] = 0x0008;
    ASSERT_EQ(0u, WyxGetOpRomStart(h(), &start));
    EXPECT_EQ(0x10000u + 0x40000u, start);  // the second bank's option ROM
    fake.Kind(70, 0, 0x1533);
    ASSERT_EQ(0u, WyxGetOpRomStart(h(), &start));
    EXPECT_EQ(0x2000u, start);
    fake.Kind(51, 0, 0x10A7);
    EXPECT_EQ(WYX_STATUS_OPROM_AREA_UNSUPPORTED, WyxGetOpRomStart(h(), &start));
    EXPECT_EQ(0u, start);
    fake.Kind(0x50001, 5, 0x1572);
    fake.ReadFails.insert(5);
    EXPECT_EQ(WYX_STATUS_EEPROM_READ_FAILED, WyxGetOpRomStart(h(), &start));
}

TEST_F(WyxFlash, MaximumOptionRomSize)
{
    uint32_t size = 1;
    fake.Kind(70, 0, 0x1533);
    fake.Eeprom[0x10] = 0x8002;
    ASSERT_EQ(0u, WyxGetMaximumOpRomSize(h(), &size));
    EXPECT_EQ(0u, size);
    fake.Eeprom[0x10] = 0;
    ASSERT_EQ(0u, WyxGetMaximumOpRomSize(h(), &size));
    EXPECT_EQ(0x80000u, size);  // flash 1 MB minus 0x2000, capped at 512 KB
    fake.FlashSize = 0x4000;
    ASSERT_EQ(0u, WyxGetMaximumOpRomSize(h(), &size));
    EXPECT_EQ(0x2000u, size);
    fake.FlashSize = 0x1000;  // a start past the flash end leaves no room
    ASSERT_EQ(0u, WyxGetMaximumOpRomSize(h(), &size));
    EXPECT_EQ(0u, size);

    fake.Kind(0x50003, 5, 0x1572);
    fake.Eeprom[5] = 0x8004;
    fake.FlashSize = 0x800000;
    ASSERT_EQ(0u, WyxGetMaximumOpRomSize(h(), &size));
    EXPECT_EQ(0x40000u, size);  // the option-ROM module
    fake.Kind(0x30004, 3, 0x1528);
    fake.Eeprom[0x41] = 0x20;
    ASSERT_EQ(0u, WyxGetMaximumOpRomSize(h(), &size));
    EXPECT_EQ(0x20000u, size);
    fake.FlashSizeStatus = KEP_STATUS_NOT_IMPLEMENTED;
    EXPECT_EQ(WYX_STATUS_OPROM_AREA_UNSUPPORTED, WyxGetMaximumOpRomSize(h(), &size));
}

TEST_F(WyxFlash, IdentifiedPartLimitsTheFlashSize)
{
    uint32_t size = 0;
    // MAC type 66: limit 0x10000 << bits 10-8 of word 0x0F, force bit 5.
    fake.Kind(66, 0, 0x1521);
    fake.PartIdentified = true;
    fake.FlashSize = 0x40000;
    fake.PartSize = 0x100000;
    fake.Eeprom[0x0F] = 0x0400;  // limit 0x100000, no force
    ASSERT_EQ(0u, WyxGetMaximumOpRomSize(h(), &size));
    EXPECT_EQ(0xE0000u, size);  // min(L - 0x20000, P), start 0
    fake.Eeprom[0x0F] = 0x0420;  // forced
    ASSERT_EQ(0u, WyxGetMaximumOpRomSize(h(), &size));
    EXPECT_EQ(0x100000u, size);
    fake.PartSize = 0x10000;  // part smaller than F
    fake.Eeprom[0x0F] = 0x0100;  // limit 0x20000: F + 0x20000 > L
    ASSERT_EQ(0u, WyxGetMaximumOpRomSize(h(), &size));
    EXPECT_EQ(0x20000u, size);  // L not above 0x20000: F = L
    fake.ReadFails.insert(0x0F);
    EXPECT_EQ(WYX_STATUS_FLASH_OPERATION_FAILED, WyxGetMaximumOpRomSize(h(), &size));
}

TEST_F(WyxFlash, WritesByFamily)
{
    std::vector<uint8_t> image(0x1000, 0x55);
    // Forty-gigabit: progress 0, 50 and 100, and success whatever the OEM step answers.
    fake.Kind(0x50001, 5, 0x1572);
    fake.OperationStatus["oem post update"] = 0xC86A0001u;
    ASSERT_EQ(0u, WyxWriteFlashImageEx(h(), image.data(), 0x1000, 0, RecordProgress));
    EXPECT_EQ((std::vector<uint32_t>{0, 50, 100}), gProgress);
    EXPECT_EQ((std::vector<std::string>{"update module 7 4096", "oem post update"}), fake.Calls);
    fake.OperationStatus["update module"] = KEP_STATUS_FLASH_AUTHENTICATION_FAILED;
    EXPECT_EQ(WYX_STATUS_FLASH_AUTHENTICATION_FAILED,
              WyxWriteFlashImageEx(h(), image.data(), 0x1000, 0, RecordProgress));
    fake.OperationStatus["update module"] = 0xC86A0001u;
    EXPECT_EQ(WYX_STATUS_FLASH_OPERATION_FAILED, WyxWriteFlashImageEx(h(), image.data(), 0x1000, 0, RecordProgress));

    // Hundred-gigabit: the flags reach the module update.
    fake.Calls.clear();
    fake.Kind(0x70001, 7, 0x1592);
    ASSERT_EQ(0u, WyxWriteFlashImage(h(), image.data(), 0x1000, RecordProgress));
    EXPECT_EQ((std::vector<std::string>{"update module ex 7 4096 8192"}), fake.Calls);

    // Region write: erase the whole area, write the image at its start.
    fake.Calls.clear();
    fake.Kind(70, 0, 0x1533);
    fake.FlashSize = 0x12000;
    ASSERT_EQ(0u, WyxWriteFlashImage(h(), image.data(), 0x1000, RecordProgress));
    EXPECT_EQ((std::vector<std::string>{"erase region 8192 65536", "write region 4096 at 8192"}), fake.Calls);
    // An image larger than the area is refused before anything is erased.
    fake.Calls.clear();
    std::vector<uint8_t> big(0x10001, 1);
    EXPECT_EQ(WYX_STATUS_FIRMWARE_IMAGE_TOO_BIG,
              WyxWriteFlashImage(h(), big.data(), (uint32_t)big.size(), RecordProgress));
    EXPECT_TRUE(fake.Calls.empty());

    // Whole flash.
    fake.Calls.clear();
    fake.Kind(6, 0, 0x1008);
    ASSERT_EQ(0u, WyxWriteFlashImage(h(), image.data(), 0x1000, RecordProgress));
    EXPECT_EQ((std::vector<std::string>{"erase image", "write image 4096"}), fake.Calls);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxWriteFlashImage(h(), image.data(), 0x1000, nullptr));
}

TEST_F(WyxFlash, LomBitOfAnImage)
{
    std::vector<uint16_t> image(17, 0);
    bool set = false;
    fake.Kind(0x30002, 3, 0x10FB);
    image[0x10] = 0xFFFF;
    ASSERT_EQ(0u, WyxIsLomBitSetInImage(h(), image.data(), 17, &set));
    EXPECT_FALSE(set);
    fake.Kind(0x50001, 5, 0x1572);
    ASSERT_EQ(0u, WyxIsLomBitSetInImage(h(), image.data(), 17, &set));
    EXPECT_TRUE(set);
    fake.Kind(0x30007, 3, 0x1563);  // word 3
    image[3] = 0x0800;
    image[0x10] = 0;
    ASSERT_EQ(0u, WyxIsLomBitSetInImage(h(), image.data(), 17, &set));
    EXPECT_TRUE(set);
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxIsLomBitSetInImage(h(), image.data(), 16, &set));
}

TEST_F(WyxFlash, FourPartDeviceId)
{
    WYX_4PART_DEVICE_ID id = {};
    fake.Kind(0x50001, 5, 0x1572);
    fake.Location.DeviceFunction = 1 << 5;
    fake.Registers[0xBE100] = 0xABCD1234;
    ASSERT_EQ(0u, WyxGet4PartDeviceId(h(), &id));
    EXPECT_EQ(0x1572, id.DeviceId);
    EXPECT_EQ(0x1234, id.SubsystemDeviceId);
    fake.Location.DeviceFunction = 0;
    ASSERT_EQ(0u, WyxGet4PartDeviceId(h(), &id));
    EXPECT_EQ(0x0001, id.SubsystemDeviceId);
    fake.VendorFails = true;
    EXPECT_EQ(WYX_STATUS_WYX_ERROR, WyxGet4PartDeviceId(h(), &id));
}

TEST_F(WyxFlash, EnableBits)
{
    bool enabled = false;
    fake.Kind(63, 0, 0x10C9);  // family 13: bit 7 for device 0x10C9
    fake.Eeprom[0x24] = 0x0080;
    ASSERT_EQ(0u, WyxIsFlashFirmwareEnabled(h(), &enabled));
    EXPECT_FALSE(enabled);
    ASSERT_EQ(0u, WyxSetFlashFirmwareEnabled(h(), true));
    EXPECT_EQ(0x0000, fake.Eeprom[0x24]);
    EXPECT_EQ(1u, fake.ChecksumUpdates);
    (void)WyxSetChecksumUpdate(0);
    ASSERT_EQ(0u, WyxSetFlashFirmwareEnabled(h(), false));
    EXPECT_EQ(0x0080, fake.Eeprom[0x24]);
    EXPECT_EQ(1u, fake.ChecksumUpdates);

    fake.Kind(6, 0, 0x1008);  // family 5: the area's own signature
    fake.Flash[0] = 0x55;
    fake.Flash[1] = 0xAA;
    ASSERT_EQ(0u, WyxIsFlashFirmwareEnabled(h(), &enabled));
    EXPECT_TRUE(enabled);
    fake.FlashSize = 0x100;
    fake.Flash.resize(0x100);
    ASSERT_EQ(0u, WyxSetFlashFirmwareEnabled(h(), false));
    EXPECT_EQ(0x00, fake.Flash[0]);
    EXPECT_EQ(0x00, fake.Flash[1]);

    fake.Kind(0x70001, 7, 0x1592);  // family 17: the feature configuration
    fake.FamilyPort = 1;
    fake.FeatureValues[0x117] = 2;
    ASSERT_EQ(0u, WyxIsFlashFirmwareEnabled(h(), &enabled));
    EXPECT_FALSE(enabled);
    fake.FeatureValues[0x117] = 5;
    EXPECT_EQ(WYX_STATUS_EEPROM_READ_FAILED, WyxIsFlashFirmwareEnabled(h(), &enabled));
    ASSERT_EQ(0u, WyxSetFlashFirmwareEnabled(h(), true));
    ASSERT_EQ(1u, fake.FeatureWrites.size());
    EXPECT_EQ((std::vector<uint8_t>{0x17, 0x01, 0, 0, 1, 0}), fake.FeatureWrites[0]);

    fake.Kind(40, 0, 0x10C9);  // family 10 keeps no bit
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxIsFlashFirmwareEnabled(h(), &enabled));
    fake.Kind(7, 0, 0x10B5);  // family 6 on PCI device 6
    fake.Location.DeviceFunction = 6;
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxSetFlashFirmwareEnabled(h(), true));
}

TEST_F(WyxFlash, FirmwareAccessCheck)
{
    fake.Kind(0x30002, 3, 0x10FB);
    fake.Eeprom[7] = 0x100;
    fake.Eeprom[0x101] = 0x0100;  // bit 8: disabled
    EXPECT_EQ(WYX_STATUS_FIRMWARE_ACCESS_DISABLED, WyxCheckFlashFirmwareAccess(h()));
    fake.Eeprom[0x101] = 0;
    EXPECT_EQ(0u, WyxCheckFlashFirmwareAccess(h()));
    fake.FlashIdStatus = KEP_STATUS_FLASH_DOES_NOT_EXIST;
    EXPECT_EQ(WYX_STATUS_OPROM_AREA_UNSUPPORTED, WyxCheckFlashFirmwareAccess(h()));
    fake.Kind(51, 0, 0x10A7);
    EXPECT_EQ(WYX_STATUS_OPROM_AREA_UNSUPPORTED, WyxCheckFlashFirmwareAccess(h()));
}

TEST_F(WyxFlash, EepromControlHandshake)
{
    EXPECT_EQ(WYX_STATUS_INVALID_ADAPTER, WyxHandshakeEepromControl(h()));
    fake.EepromKind = 2;
    fake.QueuedReads[0x10] = {0x1, 0x1 | 1u << 18, 0x1};
    ASSERT_EQ(0u, WyxHandshakeEepromControl(h()));
    ASSERT_EQ(2u, fake.RegisterWrites.size());
    EXPECT_EQ(0x1 | 1u << 18, fake.RegisterWrites[0].second);
    EXPECT_EQ(0x1 | 1u << 21, fake.RegisterWrites[1].second);
    EXPECT_EQ(1u, fake.Delays);
    // The fake keeps bit 18 as written, so the second write is never reached.
    fake.RegisterWrites.clear();
    fake.Delays = 0;
    fake.Registers[0x10] = 0;
    EXPECT_EQ(WYX_STATUS_BAD_EEPROM_IMAGE, WyxHandshakeEepromControl(h()));
    EXPECT_EQ(10000u, fake.Delays);
    EXPECT_EQ(1u, fake.RegisterWrites.size());
}

}  // namespace
