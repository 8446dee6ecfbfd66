// The image helpers on the access layer's own entry points: a registered
// adapter record whose EEPROM slots an in-memory EEPROM answers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device_priv_i.h"
#include "kepadapter.h"
#include "test_adapter.h"
#include "wyxeeprom.h"
#include "wyxvpd.h"

namespace {

std::vector<uint16_t> gWords;

KEP_STATUS SlotRead(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value)
{
    if (Offset >= gWords.size()) {
        return KEP_STATUS_ADAPTER_RESET_FAILED;
    }
    *Value = gWords[Offset];
    return 0;
}

KEP_STATUS SlotWrite(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t Value)
{
    if (Offset >= gWords.size()) {
        return KEP_STATUS_INVALID_MAC_REGISTER;
    }
    gWords[Offset] = Value;
    return 0;
}

KEP_STATUS SlotSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    _KepGetAdapterStructure(Handle)->EepromInfo.SizeInWords = (uint32_t)gWords.size();
    *Size = (uint32_t)gWords.size();
    return 0;
}

KEP_STATUS SlotChecksum(KEP_ADAPTER_HANDLE) { return 0; }

class WyxBound : public ::testing::Test {
protected:
    void SetUp() override
    {
        gWords.assign(0x400, 0xFFFF);
        ASSERT_NE(nullptr, record);
        record->MacType = 40;
        record->FunctionTable.ReadEeprom16 = SlotRead;
        record->FunctionTable.WriteEeprom16 = SlotWrite;
        record->FunctionTable.GetEepromSize = SlotSize;
        record->FunctionTable.UpdateEepromChecksum = SlotChecksum;
    }
    TestAdapter adapter_;
    KEP_ADAPTER_STRUCTURE *record = adapter_.Record();
};

TEST_F(WyxBound, WordsThroughTheEntryPoints)
{
    gWords[0x10] = 0x1234;
    uint16_t value = 0;
    ASSERT_EQ(0u, WyxReadWord(record, 0x10, &value, nullptr, 0));
    EXPECT_EQ(0x1234, value);
    EXPECT_EQ(WYX_STATUS_EEPROM_WORD_OUT_OF_BOUNDS, WyxReadWord(record, 0x400, &value, nullptr, 0));
    ASSERT_EQ(0u, WyxWriteWord(record, 0x11, 0x5678, nullptr, 0));
    EXPECT_EQ(0x5678, gWords[0x11]);
    uint16_t run[4] = {};
    ASSERT_EQ(0u, WyxReadWordRun(record, 0x10, 4, run, nullptr, 0));
    EXPECT_EQ(0x5678, run[1]);
    // An unregistered handle gets the access layer's status.
    KEP_ADAPTER_STRUCTURE stray = {};
    EXPECT_EQ(KEP_STATUS_ADAPTER_HANDLE_INVALID, WyxReadWord(&stray, 0, &value, nullptr, 0));
}

TEST_F(WyxBound, VpdLoadedAndSavedThroughTheEntryPoints)
{
    const uint8_t stream[] = {0x82, 0x01, 0x00, 'N', 0x90, 0x04, 0x00, 'R', 'V', 0x01, 0x00, 0x78};
    std::vector<uint8_t> bytes(stream, stream + sizeof(stream));
    uint8_t sum = 0;
    for (int i = 0; i < 10; i++) {
        sum = (uint8_t)(sum + bytes[i]);
    }
    bytes[10] = (uint8_t)(0u - sum);
    gWords[VPD_POINTER_WORD] = 0x100;
    for (size_t i = 0; i < bytes.size(); i += 2) {
        gWords[0x100 + i / 2] = (uint16_t)(bytes[i] | bytes[i + 1] << 8);
    }
    auto image = std::make_unique<VPD_IMAGE>();
    SetVPDAlignment(0);
    ASSERT_EQ(VPD_SUCCESS, LoadVPD(record, image.get()));
    EXPECT_EQ(12u, image->End);
    EXPECT_EQ(1024u, image->Capacity);  // 0x300 words after the offset: the whole 1,024 bytes
    ASSERT_EQ(VPD_SUCCESS, SaveVPD(image.get()));
    SetVPDAlignment(1);
}

}  // namespace
