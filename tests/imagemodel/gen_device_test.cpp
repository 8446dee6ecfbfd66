// The generic device operations over an in-memory adapter: word and flash
// access, the NVM version text and image word, the ETrack ID, the flash and
// MAC answers, the option-ROM offset, the PBA readers and the small
// defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "kepos_memory.h"
#include "vud_gen_device.h"
#include "../vud/vud_test_support.h"

namespace {

std::string g_versionText;
KEP_STATUS g_versionStatus = 0;
KEP_STATUS g_macStatus = 0;
KEP_STATUS g_flashSizeStatus = 0;

class GenDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        adapter_ = std::make_unique<NvmFakeAdapter>(KEP_MAC_TYPE_1G_66);
        function_ = devices_.Add("0000:18:00.0");
        function_->AdapterNode->AdapterHandle = adapter_->Handle();
        device_ = devices_.Device(0);
        KEP_ADAPTER_FUNCTION_TABLE &table = adapter_->Record->FunctionTable;
        table.GetNvmVersionString = [](KEP_ADAPTER_HANDLE, char *Text) {
            std::memcpy(Text, g_versionText.data(), g_versionText.size());
            return g_versionStatus;
        };
        table.ReadMacAddressFromEeprom = [](KEP_ADAPTER_HANDLE, uint32_t, uint8_t *Address) {
            std::memset(Address, 0xAB, 6);
            return g_macStatus;
        };
        table.ReadETrackId = [](KEP_ADAPTER_HANDLE, uint32_t *ETrackId) {
            *ETrackId = 0x80001234u;
            return KEP_STATUS(0);
        };
        g_versionStatus = 0;
        g_macStatus = 0;
    }
    void TearDown() override { function_->AdapterNode->AdapterHandle = nullptr; }

    HandMadeDevices devices_;
    std::unique_ptr<NvmFakeAdapter> adapter_;
    VUD_FUNCTION *function_ = nullptr;
    VUD_DEVICE *device_ = nullptr;
};

TEST_F(GenDevice, WordAndFlashAccessMapFailuresToDeviceError)
{
    adapter_->PutWord(0x10, 0xBEEF);
    adapter_->PutFlashWord(0x20, 0x1234);
    uint16_t value = 0;
    EXPECT_EQ(_VudGenReadEeprom16(device_, 0x10, &value), 0u);
    EXPECT_EQ(value, 0xBEEF);
    EXPECT_EQ(_VudGenReadFlash16(device_, 0x40, &value), 0u);
    EXPECT_EQ(value, 0x1234);
    uint16_t words[2] = {};
    EXPECT_EQ(_VudGenReadEepromBuffer16(device_, 0x10, 2, words, 0, 0), 0u);
    EXPECT_EQ(words[0], 0xBEEF);
    EXPECT_EQ(_VudGenWriteEeprom16(device_, 0x11, 0x4321), 0u);
    EXPECT_EQ(adapter_->Eeprom[0x11], 0x4321);
    adapter_->FailingWords.insert(0x12);
    vudtest::LogCapture log(0xFFFFFFFFu);
    EXPECT_EQ(_VudGenReadEeprom16(device_, 0x12, &value), 8u);
    EXPECT_EQ(_VudGenWriteEeprom16(device_, 0x12, 1), 8u);
    EXPECT_TRUE(log.Contains("adapters/vud_gen_device.c:_VudGenReadEeprom16:")) << log.Text();
    EXPECT_TRUE(log.Contains("KepWriteEeprom16 error")) << log.Text();
    EXPECT_EQ(_VudGenReadEeprom16(nullptr, 0, &value), 101u);
    function_->AdapterNode->AdapterHandle = nullptr;
    EXPECT_EQ(_VudGenReadEeprom16(device_, 0x10, &value), 8u);
    EXPECT_TRUE(log.Contains("VudGetKepAdapterHandle error [0x0]")) << log.Text();
}

TEST_F(GenDevice, NvmVersionTextIsTwoHexadecimalNumbers)
{
    struct Case {
        const char *Text;
        KEP_STATUS Read;
        uint32_t Status;
        uint32_t Major;
        uint32_t Minor;
    } cases[] = {
        {"1.2a", 0, 0, 1, 0x2A},
        {"12", 0, 8, 0x12, 0},
        {"", 0, 8, 0, 0x77},  // the minor is left as it was
        {"0x4.05", 0, 0, 4, 5},
        {"3.", 0, 8, 3, 0},
        {"1.2", 0xC86A0003u, 8, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        g_versionText = std::string(c.Text) + '\0';
        g_versionStatus = c.Read;
        device_->Eeprom.Versions.DeviceNvmVersion[0] = 0x77;
        device_->Eeprom.Versions.DeviceNvmVersion[1] = 0x77;
        EXPECT_EQ(_VudGenGetNvmVersion(device_), c.Status);
        EXPECT_EQ(device_->Eeprom.Versions.DeviceNvmVersion[0], c.Major);
        EXPECT_EQ(device_->Eeprom.Versions.DeviceNvmVersion[1], c.Minor);
    }
}

uint32_t CachedImage(VUD_DEVICE *Device, VUD_LIST *, VUD_IMAGE_HANDLE *Image)
{
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(32));
    std::memset(buffer, 0, 32);
    buffer[6] = 0x05;  // word 3 = 0x4B05
    buffer[7] = 0x4B;
    return _VudInitializeImageHandle(Device, VUD_IMAGE_FLASH, buffer, 32, Image);
}

TEST_F(GenDevice, ImageVersionWordAndETrackId)
{
    std::strcpy(device_->Nvm.ImagePath, "image.bin");
    device_->Tdi.VudFuncCreateNvmImage = CachedImage;
    uint32_t version[2] = {};
    ASSERT_EQ(_VudGenGetNvmVersionFromImage(device_, 3, version), 0u);
    EXPECT_EQ(version[0], 4u);
    EXPECT_EQ(version[1], 5u);
    EXPECT_EQ(_VudGenGetNvmVersionFromImage(device_, 16, version), 109u);
    EXPECT_EQ(_VudGenGetNvmVersionFromImage(device_, 3, nullptr), 101u);

    EXPECT_EQ(_VudGenReadETrackId(device_, 1), 102u);  // the inactive bank
    ASSERT_EQ(_VudGenReadETrackId(device_, 0), 0u);
    EXPECT_EQ(device_->Eeprom.Versions.DeviceETrackId, 0x80001234u);
    device_->Flags |= VUD_FLAG_RECOVERY_MODE;  // from the secure area, whose slot is empty here
    EXPECT_EQ(_VudGenReadETrackId(device_, 0), 100u);
    device_->Nvm.Action.ActionComment = 16;  // the recovery update was written
    EXPECT_EQ(_VudGenReadETrackId(device_, 0), 0u);
}

TEST_F(GenDevice, FlashAndMacAddressAnswers)
{
    bool supported = false;
    EXPECT_EQ(_VudGenIsFlashSupported(device_, &supported), 0u);
    EXPECT_TRUE(supported);
    adapter_->Record->FunctionTable.GetFlashSize = [](KEP_ADAPTER_HANDLE, uint32_t *) { return g_flashSizeStatus; };
    struct Case {
        KEP_STATUS Answer;
        uint32_t Status;
    } flash[] = {{0xC86A200Du, 0}, {0xC86A2052u, 8}};
    for (const Case &c : flash) {
        SCOPED_TRACE(c.Answer);
        g_flashSizeStatus = c.Answer;
        supported = true;
        EXPECT_EQ(_VudGenIsFlashSupported(device_, &supported), c.Status);
        EXPECT_FALSE(supported);
    }
    uint8_t mac[6] = {};
    const Case macs[] = {{0, 0}, {1, 102}, {0xC86A2026u, 102}, {0xC86A2052u, 8}};
    for (const Case &c : macs) {
        SCOPED_TRACE(c.Answer);
        g_macStatus = c.Answer;
        EXPECT_EQ(_VudGenReadMacAddress(function_, 0, mac), c.Status);
    }
    EXPECT_EQ(_VudGenReadMacAddress(function_, 0, nullptr), 101u);
}

TEST_F(GenDevice, OptionRomOffsetFromPointerWordFive)
{
    adapter_->PutWord(5, 0x0200);
    uint32_t offset = 0;
    ASSERT_EQ(_VudGenGetOromOffset(device_, nullptr, &offset), 0u);
    EXPECT_EQ(offset, 0x400u);
    adapter_->PutWord(5, 0x7FFF);  // not set: logged, the offset the walk left is stored
    offset = 0x55;
    EXPECT_EQ(_VudGenGetOromOffset(device_, nullptr, &offset), 110u);
    EXPECT_EQ(offset, 0u);
    uint8_t bytes[32] = {};
    bytes[10] = 0x08;  // word 5 = 8
    VUD_IMAGE_HANDLE image{};
    image.Kind = VUD_IMAGE_FLASH;
    image.Data = bytes;
    image.DataSize = sizeof(bytes);
    ASSERT_EQ(_VudGenGetOromOffset(device_, &image, &offset), 0u);
    EXPECT_EQ(offset, 0x10u);
    bytes[10] = 0;
    offset = 0x55;
    EXPECT_EQ(_VudGenGetOromOffset(device_, &image, &offset), 110u);
    EXPECT_EQ(offset, 0x55u);  // nothing stored
}

TEST_F(GenDevice, BoardPartNumberReaders)
{
    struct Case {
        const char *Name;
        uint16_t First;
        uint16_t Second;
        uint16_t BlockLength;
        uint32_t Status;
        const char *Text;
    } cases[] = {
        {"legacy", 0xE123, 0x4503, 0, 0, "E12345-003"},
        {"no PBA", 0xFFFF, 0xFFFF, 0, 102, ""},
        {"new format", 0xFAFA, 0x0100, 6, 0, "K12345-678"},
        {"new format, block too long", 0xFAFA, 0x0100, 7, 8, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        vudtest::LogCapture log;
        std::memset(device_->Pba, 0, sizeof(device_->Pba));
        adapter_->PutWord(8, c.First);
        adapter_->PutWord(9, c.Second);
        adapter_->PutWord(0x100, c.BlockLength);
        const char text[] = "K12345-678";
        for (uint32_t i = 0; i < 6; i++) {
            uint16_t word = static_cast<uint16_t>(text[2 * i] << 8 | (2 * i + 1 < 10 ? text[2 * i + 1] : 0));
            adapter_->PutWord(0x101 + i, i < 5 ? word : 0);
        }
        EXPECT_EQ(_VudGenReadPbaFromDevice(device_, {0, 8, 0, 0, 0}), c.Status);
        EXPECT_STREQ(device_->Pba, c.Text);
        EXPECT_EQ(log.Contains("PBA doesn't exist in this adapter.\n"), c.Status == 102) << log.Text();
    }
    char text[VUD_PBA_SIZE] = {};
    EXPECT_EQ(_VudGenReadNewPbaFromDevice(device_, 0x101, 6, text), 101u);
    EXPECT_EQ(_VudGenReadLegacyPbaFromDevice(device_, 8, nullptr), 101u);
}

TEST_F(GenDevice, SmallDefaults)
{
    uint32_t size = 0;
    EXPECT_EQ(_VudGenGetCssHeaderSize(device_, &size), 0u);
    EXPECT_EQ(size, 330u);
    EXPECT_EQ(_VudGenGetCssHeaderSize(nullptr, &size), 101u);
    EXPECT_FALSE(_VudGenFalse(device_));
    EXPECT_TRUE(_VudGenTrue(device_));
    EXPECT_EQ(_VudGenCheckNumberOfPhysOne(function_), 1u);
    adapter_->Record->FunctionTable.IsFlashModuleSigned = [](KEP_ADAPTER_HANDLE, uint32_t Module) {
        return Module != 3;
    };
    EXPECT_EQ(_VudGenGetMaskForExtendedSecurityModule(device_, 5), 1ull << 5);
    EXPECT_EQ(_VudGenGetMaskForExtendedSecurityModule(device_, 3), 0u);
    EXPECT_EQ(_VudGenGetMaskForExtendedSecurityModule(nullptr, 5), 0u);
    uint32_t five[5] = {1, 2, 3, 4, 5};
    char buffer[32] = {};
    EXPECT_STREQ(_VudGenFormatPhyNvmVersion(function_, five, buffer, sizeof(buffer)), "1.2.3.4.5");
    char small[4] = "xx";
    EXPECT_STREQ(_VudGenFormatPhyNvmVersion(function_, five, small, sizeof(small)), "1.2");
    VUD_FUNCTION *other = devices_.Add("0000:18:00.1", 0x1573);
    bool differs = true;
    EXPECT_EQ(_VudGenIsSamePhy(function_, function_, &differs), 0u);
    EXPECT_FALSE(differs);
    EXPECT_EQ(_VudGenIsSamePhy(function_, other, &differs), 0u);
    EXPECT_TRUE(differs);
    EXPECT_EQ(_VudGenIsSamePhy(function_, nullptr, &differs), 101u);
}

}  // namespace
