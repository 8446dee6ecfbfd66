// NVM layout of two-bank devices: pointer words, the banks of a module by
// NVM control word 1, the CSS header length and the shadow-RAM copy inside
// the NVM module, read from an image or from the device alike.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "vud_gen_device.h"
#include "vud_nvm_excluded.h"
#include "vud_nvm_layout.h"
#include "../vud/vud_test_support.h"

namespace {

// The NVM module of this layout: pointer word 0x42, size word 0x43, second
// bank active when bit 0x20 of control word 0 is set.
uint32_t Descriptor(VUD_DEVICE *, uint32_t Module, void *Out)
{
    if (Module != VUD_FLASH_MODULE_NVM) {
        return VUD_NO_OPERATION_TABLE;
    }
    *static_cast<VUD_NVM_MODULE_DESCRIPTOR *>(Out) = {0x42, 0x43, 0x20};
    return 0;
}

uint32_t ControlWord(VUD_DEVICE *, uint32_t *Offset)
{
    *Offset = 0;
    return 0;
}

uint32_t g_bankOffset = 0;
uint32_t BankVersion(VUD_DEVICE *, uint32_t Offset, uint32_t *Version)
{
    g_bankOffset = Offset;
    Version[0] = 2;
    Version[1] = 0x40;
    return 0;
}

uint32_t g_etrackBank = 9;
uint32_t ETrack(VUD_DEVICE *, uint32_t Bank)
{
    g_etrackBank = Bank;
    return 0;
}

class NvmLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        adapter_ = std::make_unique<NvmFakeAdapter>(KEP_MAC_TYPE_100G_W26, 0x800, KEP_EEPROM_KIND_SHADOW_RAM);
        function_ = devices_.Add("0000:3b:00.0");
        function_->AdapterNode->AdapterHandle = adapter_->Handle();
        device_ = devices_.Device(0);
        ASSERT_EQ(_VudGenInitializeTdiFunctions(device_), 0u);
        device_->Tdi.VudFuncGetNvmModuleDescriptor = Descriptor;
        device_->Tdi.VudFuncGetNvmControlWord1Offset = ControlWord;
        device_->Tdi.VudFuncReadNvmVersionFromNvmBank = BankVersion;
        device_->Tdi.VudFuncReadETrackId = ETrack;
        // Device: NVM module at sector 1 (byte 0x1000), banks of 2 x 4 KB.
        adapter_->PutWord(0x42, 0x8001);
        adapter_->PutWord(0x43, 2);
        // CSS header length words at bytes 4 and 6 of each bank: 0x0080 words.
        adapter_->PutFlashWord(0x1000 / 2 + 2, 0x80);
        adapter_->PutFlashWord(0x1000 / 2 + 3, 0);
        adapter_->PutFlashWord(0x3000 / 2 + 2, 0x40);
        adapter_->PutFlashWord(0x3000 / 2 + 3, 0);
    }
    void TearDown() override { function_->AdapterNode->AdapterHandle = nullptr; }

    HandMadeDevices devices_;
    std::unique_ptr<NvmFakeAdapter> adapter_;
    VUD_FUNCTION *function_ = nullptr;
    VUD_DEVICE *device_ = nullptr;
};

TEST_F(NvmLayout, PointerWordsCountWordsOrSectors)
{
    EXPECT_EQ(_VudNvmPointerToWordOffset(0x8003), 0x1800u);
    EXPECT_EQ(_VudNvmPointerToWordOffset(0x0003), 3u);
    uint32_t offset = 0;
    EXPECT_EQ(_VudReadShadowRamPointer(device_, 0x42, &offset), 0u);
    EXPECT_EQ(offset, 0x800u);
    adapter_->FailingWords.insert(0x42);
    EXPECT_EQ(_VudReadShadowRamPointer(device_, 0x42, &offset), 108u);
}

TEST_F(NvmLayout, ModuleBanksFollowControlWordOne)
{
    struct Case {
        const char *Name;
        uint16_t Control;
        uint32_t Active;
        uint32_t Inactive;
    } cases[] = {
        {"first bank active", 0x0000, 0x1000, 0x3000},
        {"second bank active", 0x0020, 0x3000, 0x1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        adapter_->PutWord(0, c.Control);
        uint32_t active = 0;
        uint32_t inactive = 0;
        ASSERT_EQ(_VudGetNvmModuleOffset(device_, nullptr, VUD_FLASH_MODULE_NVM, &active, &inactive), 0u);
        EXPECT_EQ(active, c.Active);
        EXPECT_EQ(inactive, c.Inactive);
        // The same layout in an image.
        std::vector<uint8_t> bytes(0x100, 0);
        bytes[0] = static_cast<uint8_t>(c.Control);
        bytes[0x84] = 0x01;
        bytes[0x85] = 0x80;
        bytes[0x86] = 2;
        VUD_IMAGE_HANDLE image{};
        image.Kind = VUD_IMAGE_SHADOW_RAM;
        image.Data = bytes.data();
        image.DataSize = static_cast<uint32_t>(bytes.size());
        active = inactive = 0;
        ASSERT_EQ(_VudGetNvmModuleOffset(device_, &image, VUD_FLASH_MODULE_NVM, nullptr, &inactive), 0u);
        EXPECT_EQ(inactive, c.Inactive);
        EXPECT_EQ(active, 0u);
    }
    EXPECT_EQ(_VudGetNvmModuleOffset(device_, nullptr, 7, nullptr, nullptr), 101u);
    EXPECT_EQ(_VudGetNvmModuleOffset(device_, nullptr, 7, nullptr, &g_bankOffset), 102u);
    device_->Tdi.VudFuncGetNvmControlWord1Offset = nullptr;
    uint32_t active = 0;
    EXPECT_EQ(_VudGetNvmModuleOffset(device_, nullptr, VUD_FLASH_MODULE_NVM, &active, nullptr), 100u);
}

TEST_F(NvmLayout, ShadowRamCopyFollowsTheCssHeader)
{
    adapter_->PutWord(0, 0);
    uint32_t length = 0;
    ASSERT_EQ(_VudGetNvmCssHeaderLength(device_, nullptr, 0x1000, &length), 0u);
    EXPECT_EQ(length, 0x80u * 2 + 8);
    uint32_t offset = 0;
    ASSERT_EQ(_VudGetOffsetToNvmShadowramCopy(device_, nullptr, &offset, nullptr), 0u);
    EXPECT_EQ(offset, 0x1000u + (2 * 0x108 + 62) / 64 * 64);
    ASSERT_EQ(_VudGetOffsetToNvmShadowramCopy(device_, nullptr, nullptr, &offset), 0u);
    EXPECT_EQ(offset, 0x3000u + (2 * 0x88 + 62) / 64 * 64);
    uint32_t other = 0;
    EXPECT_EQ(_VudGetOffsetToNvmShadowramCopy(device_, nullptr, &offset, &other), 101u);
    EXPECT_EQ(_VudGetOffsetToNvmShadowramCopy(device_, nullptr, nullptr, nullptr), 101u);

    ASSERT_EQ(_VudInventoryInactiveShadowramCopyInFlash(device_), 0u);
    EXPECT_EQ(g_etrackBank, 1u);
    EXPECT_EQ(g_bankOffset, offset);
    EXPECT_EQ(device_->Eeprom.Versions.PendingNvmVersion[0], 2u);
    EXPECT_EQ(device_->Eeprom.Versions.PendingNvmVersion[1], 0x40u);
    adapter_->FailingFlashBytes.insert(0x3004);
    EXPECT_EQ(_VudInventoryInactiveShadowramCopyInFlash(device_), 8u);
}

}  // namespace

namespace {

TEST(ExcludedWords, ADifferenceInsideARecordIsSkippedToItsLastWord)
{
    VUD_PRESERVE_RECORD records[2] = {};
    records[0].Location = {0, 0x100, 0, 0, 0};
    records[0].Size = 4;
    records[1].Location = {0, 0x200, 0, 0, 0};
    records[1].Size = 1;
    VUD_PRESERVE_RECORD second[2] = {};
    second[1].Location = {0, 0x300, 0, 0, 0};
    second[1].Size = 0x10;
    struct Case {
        uint32_t Offset;
        uint32_t Status;
        uint32_t After;
    } cases[] = {
        {0x0FF, 115, 0x0FF}, {0x100, 0, 0x103}, {0x103, 0, 0x103}, {0x104, 115, 0x104},
        {0x200, 0, 0x200},   {0x305, 0, 0x30F}, {0x310, 115, 0x310},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Offset);
        vudtest::LogCapture log(0xFFFFFFFFu);
        uint32_t offset = c.Offset;
        EXPECT_EQ(_VudSkipExcludedRecordsFromVerification(0x1111, records, second, &offset, 0x2222, 2), c.Status);
        EXPECT_EQ(offset, c.After);
        EXPECT_EQ(log.Contains("Skipping module verification"), c.Status == 0) << log.Text();
    }
    vudtest::LogCapture log(0xFFFFFFFFu);
    uint32_t offset = 0x100;
    EXPECT_EQ(_VudSkipExcludedRecordsFromVerification(0, records, nullptr, &offset, 0, 0), 115u);
    EXPECT_TRUE(log.Contains("ExcludedArray is empty.")) << log.Text();
    EXPECT_EQ(_VudSkipExcludedRecordsFromVerification(0, records, nullptr, &offset, 0, 1), 0u);
    EXPECT_TRUE(log.Contains("\nDifference was found at offset 0x100 [Device=0x0, Buffer=0x0]. Skipping module "
                             "verification [Start offset=0x100, Size=0x4].\n"))
        << log.Text();
}

}  // namespace
