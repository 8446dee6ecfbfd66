// The boot agent's per-port words against an in-memory adapter: where the
// setup and customization words are, their bit setters, the older
// capability update, the word-0x0F field, the control bit, the two-bit
// switch, the FCoE target block and the record search in word arrays.
#include <gtest/gtest.h>

#include <vector>

#include "wyx_fake_adapter.h"
#include "wyxeeprom.h"
#include "wyxpreboot.h"
#include "wyxstatus.h"

namespace {

constexpr uint16_t kEmpty = 0xFFFF;

class WyxSetupWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        _WyxResetEepromStateForTest();
        fake.Kind(66, 0, 0x1521);
    }
    void TearDown() override { _WyxResetEepromStateForTest(); }
    void Port(uint32_t Number)
    {
        fake.Location.DeviceFunction = static_cast<uint8_t>(Number << 5);
        fake.FamilyPort = Number;
    }
    KEP_ADAPTER_HANDLE h() const { return fake.Handle(); }
    uint16_t &W(uint32_t Word) { return fake.Eeprom[Word]; }

    WyxFakeAdapter fake;
};

TEST_F(WyxSetupWords, WordOffsetsByFamilyAndPort)
{
    struct Case {
        const char *Name;
        uint64_t MacType;
        uint32_t Module;
        uint16_t Device;
        uint32_t Port;
        uint16_t Word30;
        uint16_t Word31;
        uint32_t Setup;
        uint32_t Customization;
    } cases[] = {
        {"1G port 0", 66, 0, 0x1521, 0, 0, 0, 0x30, 0x31},
        {"1G port 1", 66, 0, 0x1521, 1, 0, 0, 0x34, 0x35},
        {"10G port 3", 0x30002, 3, 0x10FB, 3, 0, 0, 0x3A, 0x3B},
        {"1G port 5", 66, 0, 0x1521, 5, 0, 0, 0x30, 0x31},
        {"40G points, one past the port", 0x50003, 5, 0x1572, 2, 0x200, 0x300, 0x203, 0x303},
        {"100G points at the port", 0x70002, 7, 0x1592, 2, 0x200, 0x300, 0x202, 0x302},
        {"X550 J63 points at the port", 0x30007, 3, 0x1563, 1, 0x200, 0x300, 0x201, 0x301},
        {"pointer to nowhere", 0x50003, 5, 0x1572, 0, 0x7FFF, 0xFFFF, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fake.Kind(c.MacType, c.Module, c.Device);
        Port(c.Port);
        W(0x30) = c.Word30;
        W(0x31) = c.Word31;
        EXPECT_EQ(c.Setup, _WyxGetSetupWordOffset(h()));
        EXPECT_EQ(c.Customization, _WyxGetCustomizationWordOffset(h()));
    }
    fake.Kind(0x50003, 5, 0x1572);
    fake.ReadFails.insert(0x30);
    EXPECT_EQ(0u, _WyxGetSetupWordOffset(h()));
    uint16_t pointer = 0;
    EXPECT_EQ(WYX_STATUS_EEPROM_READ_FAILED, _WyxReadPointerWord(h(), 0x30, &pointer));
    W(0x31) = 0x7FFF;
    EXPECT_EQ(WYX_STATUS_WYX_ERROR, _WyxReadPointerWord(h(), 0x31, &pointer));
}

TEST_F(WyxSetupWords, BitSettersChangeOneBitAndFollowTheChecksumSwitch)
{
    using Setter = KEP_STATUS (*)(KEP_ADAPTER_HANDLE, bool);
    struct Case {
        const char *Name;
        Setter Set;
        bool Argument;
        uint16_t Before;
        uint16_t After;
    } cases[] = {
        {"bit 0 true clears", WyxSetCustomizationBit0, true, 0xFFFF, 0xFFFE},
        {"bit 0 false sets", WyxSetCustomizationBit0, false, 0x0000, 0x0001},
        {"bit 1 true clears", WyxSetCustomizationBit1, true, 0x0003, 0x0001},
        {"bit 2 false sets", WyxSetCustomizationBit2, false, 0x0000, 0x0004},
        {"bit 3 true clears", WyxSetCustomizationBit3, true, 0x000F, 0x0007},
        {"bit 11 true sets", WyxSetCustomizationBit11, true, 0x0000, 0x0800},
        {"bit 11 false clears", WyxSetCustomizationBit11, false, 0x0801, 0x0001},
    };
    Port(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        W(0x35) = c.Before;
        fake.ChecksumUpdates = 0;
        ASSERT_EQ(0u, c.Set(h(), c.Argument));
        EXPECT_EQ(c.After, W(0x35));
        EXPECT_EQ(1u, fake.ChecksumUpdates);
    }
    ASSERT_EQ(0u, WyxSetChecksumUpdate(0));
    fake.ChecksumUpdates = 0;
    ASSERT_EQ(0u, WyxSetCustomizationBit0(h(), false));
    EXPECT_EQ(0u, fake.ChecksumUpdates);
    fake.ReadFails.insert(0x35);
    EXPECT_EQ(WYX_STATUS_EEPROM_READ_FAILED, WyxSetCustomizationBit0(h(), true));
    fake.ReadFails.clear();
    fake.WriteFails.insert(0x35);
    EXPECT_EQ(WYX_STATUS_EEPROM_WRITE_FAILED, WyxSetCustomizationBit0(h(), true));
    EXPECT_EQ(WYX_STATUS_INVALID_ADAPTER, WyxSetSetupWordBit9(h(), true));
    EXPECT_EQ(WYX_STATUS_INVALID_ADAPTER, WyxSetCustomizationWordBit4(h(), false));
}

TEST_F(WyxSetupWords, SetupModeAndReset)
{
    struct Case {
        uint32_t Mode;
        uint16_t After;
    } cases[] = {{1, 0x8405}, {2, 0x9405}, {4, 0x8805}, {8, 0x9805}, {3, 0x8005}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Mode);
        W(0x30) = 0x9C05;
        ASSERT_EQ(0u, WyxSetSetupWordMode(h(), c.Mode));
        EXPECT_EQ(c.After, W(0x30));
    }
    fake.Media = 1;
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxSetSetupWordMode(h(), 1));
    fake.Media = 0;
    fake.Kind(0x50003, 5, 0x1572);
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxSetSetupWordMode(h(), 1));

    fake.Kind(66, 0, 0x1521);
    Port(2);
    W(0x38) = 0x1234;
    W(0x39) = 0x5678;
    ASSERT_EQ(0u, WyxResetSetupWords(h()));
    EXPECT_EQ(0x0100, W(0x38));
    EXPECT_EQ(0x4000, W(0x39));
}

TEST_F(WyxSetupWords, OlderCapabilityUpdateSetsTheOwnSetupWord)
{
    struct Case {
        const char *Name;
        uint16_t Capabilities;
        uint16_t Protocol;
        uint16_t Word33;
        uint16_t Setup;
        KEP_STATUS Result;
        uint16_t Word33After;
        uint16_t SetupAfter;
    } cases[] = {
        {"keep the protocol", 0x0003, 0xFFFF, 0x4010, 0x0002, 0, 0x4003, 0x0002},
        {"choose PXE", 0x000B, 7, 0x4000, 0x0802, 0, 0x400B, 0x0800},
        {"choose FCoE", 0x0020, 7, 0x4000, 0x0802, 0, 0x4020, 0x0804},
        {"choose none", 0x0023, 7, 0x4000, 0x0800, 0, 0x4023, 0x0801},
        {"given protocol, empty word", 0x0003, 2, 0x4003, 0xFFFF, 0, 0x4003, 0x0102},
        {"iSCSI needs a block", 0x0010, 0xFFFF, 0x4000, 0x0002, WYX_STATUS_INVALID_ISCSI_CONFIG, 0x4010, 0x0002},
        {"nothing offered", 0x0040, 7, 0x4000, 0x0002, WYX_STATUS_BAD_PARAMETER, 0x4000, 0x0002},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fake.Eeprom.assign(0x800, kEmpty);
        W(0x33) = c.Word33;
        W(0x30) = c.Setup;
        EXPECT_EQ(c.Result, WyxUpdatePrebootWords(h(), c.Capabilities, c.Protocol));
        EXPECT_EQ(c.Word33After, W(0x33));
        EXPECT_EQ(c.SetupAfter, W(0x30));
    }
}

TEST_F(WyxSetupWords, SetupProtocolOfferedDecidesTheCombiUpdate)
{
    struct Case {
        uint16_t Setup;
        uint16_t Capabilities;
        uint16_t Word;
        bool Offered;
    } cases[] = {
        {0x0000, 0x0003, 0x4003, true}, {0x0002, 0x0013, 0x4010, true}, {0x0004, 0x0020, 0x4020, true},
        {0x0002, 0x0013, 0x4003, false}, {0x0001, 0x0003, 0x4003, false}, {0x0000, 0x0003, 0x4000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Setup);
        W(0x30) = c.Setup;
        EXPECT_EQ(c.Offered, _WyxIsSetupProtocolOffered(h(), c.Capabilities, c.Word));
    }
}

TEST_F(WyxSetupWords, Word0FFieldByFamily)
{
    struct Case {
        const char *Name;
        uint64_t MacType;
        uint32_t Module;
        uint16_t Device;
        uint32_t Word;
        uint16_t Value;
        uint8_t Field;
        uint32_t Limit;
    } cases[] = {
        {"1G family 15 reads bits 10-8", 66, 0, 0x1521, 0x0F, 0x0600, 6, 3},
        {"10G through word 6, bits 10-8", 0x30002, 3, 0x10FB, 0x107, 0x0500, 5, 7},
        {"X550 through word 6", 0x30007, 3, 0x1563, 0x107, 0x0700, 7, 7},
        {"40G bits 10-9", 0x50003, 5, 0x1572, 0x0F, 0x0200, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fake.Eeprom.assign(0x800, 0);
        fake.Kind(c.MacType, c.Module, c.Device);
        W(6) = 0x100;
        W(c.Word) = c.Value;
        uint8_t field = 0xEE;
        ASSERT_EQ(0u, WyxReadWord0FField(h(), &field));
        EXPECT_EQ(c.Field, field);
        EXPECT_EQ(c.Limit, WyxGetWord0FFieldLimit(h()));
    }
    fake.Kind(66, 0, 0x1521);  // family 15 writes bits 10-9
    W(0x0F) = 0x8001;
    ASSERT_EQ(0u, WyxWriteWord0FField(h(), 2));
    EXPECT_EQ(0x8401, W(0x0F));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxWriteWord0FField(h(), 4));  // wider than the field
    EXPECT_EQ(0x8401, W(0x0F));
}

TEST_F(WyxSetupWords, ControlBitAndTwoBitSwitch)
{
    fake.Kind(31, 0, 0x10D3);
    EXPECT_TRUE(WyxIsControlBitSupported(h()));
    W(0x1A) = 0x0001;
    ASSERT_EQ(0u, WyxSetControlBit(h(), true));
    EXPECT_EQ(0x0201, W(0x1A));
    bool on = false;
    ASSERT_EQ(0u, WyxGetControlBit(h(), &on));
    EXPECT_TRUE(on);

    fake.Kind(0x30002, 3, 0x10FB);
    W(6) = 0x100;
    W(0x107) = 0xF000;
    ASSERT_EQ(0u, WyxSetControlBit(h(), false));
    EXPECT_EQ(0xE000, W(0x107));
    ASSERT_EQ(0u, WyxSetChecksumUpdate(0));
    fake.ChecksumUpdates = 0;
    ASSERT_EQ(0u, WyxSetTwoBitSwitch(h(), true));  // bits 15-14 = 01
    EXPECT_EQ(0x6000, W(0x107));
    EXPECT_EQ(1u, fake.ChecksumUpdates);  // always, whatever the switch

    struct Case {
        uint64_t MacType;
        uint32_t Module;
        uint32_t Word;
        uint16_t Before;
        bool Argument;
        uint16_t After;
    } cases[] = {
        {0x30004, 3, 0x102, 0x00F1, false, 0x00F2},
        {0x30003, 3, 0x107, 0x0000, false, 0x8000},
        {70, 0, 0x21, 0x0000, true, 0x0200},
        {72, 0, 0x21, 0xFFFF, false, 0xFDFF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.MacType);
        fake.Kind(c.MacType, c.Module, 0x1533);
        EXPECT_TRUE(WyxIsTwoBitSwitchSupported(h()));
        W(c.Word) = c.Before;
        ASSERT_EQ(0u, WyxSetTwoBitSwitch(h(), c.Argument));
        EXPECT_EQ(c.After, W(c.Word));
    }
    fake.Kind(0x50003, 5, 0x1572);
    EXPECT_FALSE(WyxIsControlBitSupported(h()));
    EXPECT_FALSE(WyxIsTwoBitSwitchSupported(h()));
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxSetControlBit(h(), true));
    EXPECT_EQ(WYX_STATUS_UNSUPPORTED_FEATURE, WyxSetTwoBitSwitch(h(), true));
}

TEST_F(WyxSetupWords, FcoeTargetsGoThroughTheBootConfiguration)
{
    uint16_t block[WYX_FCOE_TARGET_WORDS] = {};
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxReadFcoeTargets(nullptr, block));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxWriteFcoeTargets(h(), nullptr));
    fake.ModuleId = 9;  // no family module: the library cannot be set up
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxReadFcoeTargets(h(), block));
    fake.Kind(0x50003, 5, 0x1572);
    // Without an FCoE block behind its pointer both directions fail.
    fake.Eeprom.assign(0x800, kEmpty);
    EXPECT_EQ(WYX_STATUS_EEPROM_READ_FAILED, WyxReadFcoeTargets(h(), block));
    EXPECT_EQ(WYX_STATUS_EEPROM_WRITE_FAILED, WyxWriteFcoeTargets(h(), block));
}

TEST_F(WyxSetupWords, RecordSearchInWordArrays)
{
    // Word 0 is not a record; then {id 5, 2 words}, {id 9, 0 words}, {id 7, 1 word}, end.
    const std::vector<uint16_t> array = {0xAAAA, 5, 2, 0x11, 0x22, 9, 0, 7, 1, 0x33, 0xFFFF, 0};
    struct Case {
        uint16_t Id;
        uint32_t Words;
        KEP_STATUS Result;
        uint32_t Offset;
        uint16_t Length;
        uint16_t First;
    } cases[] = {
        {5, 12, 0, 1, 2, 0x11},
        {9, 12, 0, 5, 0, 0},
        {7, 12, 0, 7, 1, 0x33},
        {8, 12, KEP_STATUS_NOT_SUPPORTED_IN_MODE, 0, 0, 0},
        {7, 9, KEP_STATUS_NOT_SUPPORTED_IN_MODE, 0, 0, 0},  // its data would pass the end
        {0xFFFF, 12, 1, 0, 0, 0},
        {5, 0, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Id);
        uint32_t offset = 0;
        EXPECT_EQ(c.Result, _WyxFindTlvRecord(c.Id, array.data(), c.Words, &offset));
        const uint16_t *data = nullptr;
        uint16_t length = 0xEEEE;
        EXPECT_EQ(c.Result, WyxGetTlvRecord(c.Id, array.data(), c.Words, &data, &length));
        if (c.Result != 0) {
            continue;
        }
        EXPECT_EQ(c.Offset, offset);
        EXPECT_EQ(c.Length, length);
        EXPECT_EQ(array.data() + c.Offset + 2, data);
        if (c.Length > 0) {
            EXPECT_EQ(c.First, *data);
        }
    }
    uint32_t offset = 0;
    EXPECT_EQ(1u, _WyxFindTlvRecord(5, nullptr, 12, &offset));
}

}  // namespace
