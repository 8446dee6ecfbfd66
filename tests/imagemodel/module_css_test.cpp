// The security-header comparison before a flash write and the double-reboot
// GPIO it arms, on an in-memory adapter: header words are read from the
// shadow RAM below its size and from flash beyond it, and every one of them
// is compared.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "vud_reset.h"
#include "vud_update_steps.h"
#include "../vud/vud_test_support.h"

namespace {

// Pointer word 3 leads to a module at 0x100 whose word 0 points 0x10 words
// further; the compared header starts 195 words after that.
constexpr uint32_t kModule = 0x100;
constexpr uint32_t kHeaderPointer = 0x10;
constexpr uint32_t kHeader = kModule + kHeaderPointer + 195;
constexpr uint32_t kHeaderWords = 128;
const VUD_NVM_LOCATION kPointer3 = {1, 3, 0, 0, 0};

// The register writes of the adapter; the answer of the next write.
struct RegisterWrite {
    uint32_t Offset;
    uint32_t Value;
};
std::vector<RegisterWrite> g_writes;
KEP_STATUS g_writeAnswer = 0;

KEP_STATUS WriteRegister(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t Value)
{
    g_writes.push_back({Offset, Value});
    return g_writeAnswer;
}

class ModuleCss : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }

    // Device and image hold the same words; the device keeps those below
    // its EEPROM size there and the rest in flash.
    void Put(NvmFakeAdapter &Adapter, uint32_t Word, uint16_t Value)
    {
        if (Word < Adapter.Eeprom.size()) {
            Adapter.PutWord(Word, Value);
        } else {
            Adapter.PutFlashWord(Word, Value);
        }
        m_image[2 * Word] = static_cast<uint8_t>(Value);
        m_image[2 * Word + 1] = static_cast<uint8_t>(Value >> 8);
    }
    void Fill(NvmFakeAdapter &Adapter)
    {
        Put(Adapter, 3, kModule);
        Put(Adapter, kModule, kHeaderPointer);
        for (uint32_t k = 0; k < kHeaderWords; k++) {
            Put(Adapter, kHeader + k, static_cast<uint16_t>(0x1000 + k));
        }
    }
    VUD_IMAGE_HANDLE *Image()
    {
        m_handle = {};
        m_handle.Kind = VUD_IMAGE_FLASH;
        m_handle.Data = m_image.data();
        m_handle.DataSize = static_cast<uint32_t>(m_image.size());
        return &m_handle;
    }

    std::vector<uint8_t> m_image = std::vector<uint8_t>(0x1000, 0xFF);
    VUD_IMAGE_HANDLE m_handle = {};
};

TEST_F(ModuleCss, HeaderInTheShadowRamIsCompared)
{
    NvmFakeAdapter adapter(KEP_MAC_TYPE_40G_GENERATION_1, 0x800);
    Fill(adapter);
    EXPECT_EQ(0u, _VudCompareModuleCss(adapter.Handle(), Image(), kPointer3));
    EXPECT_GT(adapter.EepromReads, kHeaderWords);
    // A difference in the last header word, read from the shadow RAM.
    adapter.PutWord(kHeader + kHeaderWords - 1, 0xBEEF);
    EXPECT_EQ(VUD_MODULE_HEADERS_DIFFER, _VudCompareModuleCss(adapter.Handle(), Image(), kPointer3));
}

// A header that starts inside the shadow RAM and runs past its end: the
// word at the size itself is already read from flash.
TEST_F(ModuleCss, WordsFromTheShadowRamSizeOnComeFromFlash)
{
    NvmFakeAdapter adapter(KEP_MAC_TYPE_40G_GENERATION_1, kHeader + 4);
    Fill(adapter);
    EXPECT_EQ(0u, _VudCompareModuleCss(adapter.Handle(), Image(), kPointer3));
    adapter.PutFlashWord(kHeader + 4, 0xBEEF);
    EXPECT_EQ(VUD_MODULE_HEADERS_DIFFER, _VudCompareModuleCss(adapter.Handle(), Image(), kPointer3));
    // A word that cannot be read is a device error.
    adapter.PutFlashWord(kHeader + 4, 0x1004);
    adapter.FailingWords.insert(kHeader + 1);
    EXPECT_EQ(VUD_DEVICE_ERROR, _VudCompareModuleCss(adapter.Handle(), Image(), kPointer3));
}

TEST_F(ModuleCss, DifferentHeadersArmTheGpioAndAskForADoubleReboot)
{
    const struct {
        uint32_t Features;
        uint32_t ResetFlags;
        bool Differs;
        KEP_STATUS WriteAnswer;
        uint32_t Status;
        uint32_t Register;  // 0: none written
        uint32_t ResetFlagsAfter;
    } rows[] = {
        // The lowest GPIO bit names the register; a word above 15 gets no
        // double-reboot request.
        {0x06, 0x00, true, 0, 0, 0x88104, VUD_RESET_FLAG_DOUBLE_REBOOT},
        {0x01, VUD_RESET_FLAG_REBOOT, true, 0, 0, 0x88100, VUD_RESET_FLAG_REBOOT | VUD_RESET_FLAG_DOUBLE_REBOOT},
        {0x30, VUD_RESET_FLAG_POWER, true, 0, 0, 0x88150, VUD_RESET_FLAG_POWER},
        // Equal headers: nothing to arm.
        {0x20, 0x00, false, 0, 0, 0, 0x00},
        // A GPIO that cannot be armed fails the step, and nothing is asked.
        {0x08, 0x00, true, 0xC86A0003u, VUD_DEVICE_ERROR, 0x8810C, 0x00},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.Features);
        NvmFakeAdapter adapter(KEP_MAC_TYPE_40G_GENERATION_1, 0x800);
        adapter.Record->FunctionTable.WriteMacRegister32 = WriteRegister;
        g_writes.clear();
        g_writeAnswer = row.WriteAnswer;
        Fill(adapter);
        // Pointer word 4 leads to the same module.
        Put(adapter, 4, kModule);
        if (row.Differs) {
            adapter.PutWord(kHeader, 0xBEEF);
        }
        BROX_ADAPTER_NODE node = {};
        node.AdapterHandle = adapter.Handle();
        VUD_FUNCTION function = {};
        function.AdapterNode = &node;
        auto device = std::make_unique<VUD_DEVICE>();
        device->DefaultFunction = &function;
        device->Features = row.Features;
        device->ResetType = row.ResetFlags;
        EXPECT_EQ(row.Status, _VudPrepareFlashUpdate(device.get(), Image()));
        EXPECT_EQ(row.ResetFlagsAfter, device->ResetType);
        if (row.Register == 0) {
            EXPECT_TRUE(g_writes.empty());
        } else {
            ASSERT_EQ(1u, g_writes.size());
            EXPECT_EQ(row.Register, g_writes[0].Offset);
            EXPECT_EQ(0x80078u, g_writes[0].Value);
        }
    }
}

}  // namespace
