// The preboot capability word, the PCI functions' setup words, the iSCSI
// boot configuration block and the preboot version words against an
// in-memory adapter: what is written, what is left alone, where a walk
// stops, and that the default iSCSI block is written only where it fits
// over erased words, with its pointer written last.
#include <gtest/gtest.h>

#include <cstring>

#include "wyx_fake_adapter.h"
#include "wyxeeprom.h"
#include "wyxpreboot.h"
#include "wyxstatus.h"

namespace {

// The 1-gigabit MAC type that gets a default iSCSI block, and its word count.
constexpr uint64_t kMacType20 = 20;
constexpr uint32_t kMediumBlockWords = 1504 / 2;
constexpr uint32_t kSmallBlockWords = 900 / 2;
constexpr uint16_t kEmpty = 0xFFFF;

class WyxPreboot : public ::testing::Test {
protected:
    void SetUp() override
    {
        _WyxResetEepromStateForTest();
        Kind(kMacType20, 0);
    }
    void TearDown() override { _WyxResetEepromStateForTest(); }
    void Kind(uint64_t MacType, uint32_t Module, uint16_t Device = 0x1533)
    {
        fake.Kind(MacType, Module, Device);
    }
    void Function(uint32_t Number) { fake.Location.DeviceFunction = static_cast<uint8_t>(Number << 5); }
    KEP_ADAPTER_HANDLE h() const { return fake.Handle(); }
    uint16_t &W(uint32_t Word) { return fake.Eeprom[Word]; }
    // Capabilities with iSCSI on the MAC type-20 adapter, one function.
    KEP_STATUS AddIscsi() { return WyxUpdateEepromPrebootWords(h(), 0x0013); }

    WyxFakeAdapter fake;
};

TEST_F(WyxPreboot, CapabilityWordAndSetupWords)
{
    struct Case {
        const char *Name;
        uint16_t Word33;
        uint16_t Capabilities;
        uint16_t Setup[4];
        uint32_t MaxFunction;
        uint16_t Word33After;
        uint16_t SetupAfter[4];
        uint32_t Checksums;
    } cases[] = {
        {"already PXE and UEFI: nothing written", 0x400B, 0x000B, {0x0002, 0, 0, 0}, 3, 0x400B, {0x0002, 0, 0, 0}, 0},
        {"invalid word counts as empty", 0x8003, 0x0003, {0x0800, 0, 0, 0}, 0, 0x4003, {0x0800, 0, 0, 0}, 1},
        {"kept bits stay, iSCSI and FCoE off", 0x4053, 0x0003, {0x0002, 0x0000, 0x0004, 0x0800}, 3, 0x4043,
         {0x0001, 0x0100, 0x0001, 0x0800}, 1},
        {"PXE off turns PXE setup off", 0x4003, 0x0020, {0x0800, 0xFFFF, 0x0004, 0x0003}, 2, 0x4020,
         {0x0001, 0x0100, 0x0004, 0x0003}, 1},
        {"UEFI IA-32 brings the x64 bit", 0x4000, 0x0200, {0x0005, 0, 0, 0}, 0, 0x4008, {0x0005, 0, 0, 0}, 1},
        {"AArch64 keeps its own bit", 0x4000, 0x0400, {0x0005, 0, 0, 0}, 0, 0x4408, {0x0005, 0, 0, 0}, 1},
    };
    const uint32_t setup[4] = {0x30, 0x34, 0x38, 0x3A};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fake.Eeprom.assign(0x800, kEmpty);
        fake.ChecksumUpdates = 0;
        fake.MaxFunction = c.MaxFunction;
        W(0x33) = c.Word33;
        for (uint32_t f = 0; f < 4; f++) {
            W(setup[f]) = c.Setup[f];
        }
        EXPECT_EQ(0u, WyxUpdateEepromPrebootWords(h(), c.Capabilities));
        EXPECT_EQ(c.Word33After, W(0x33));
        for (uint32_t f = 0; f < 4; f++) {
            EXPECT_EQ(c.SetupAfter[f], W(setup[f])) << f;
        }
        EXPECT_EQ(c.Checksums, fake.ChecksumUpdates);
    }
}

TEST_F(WyxPreboot, CapabilitiesFromTheImageTypesOfTheCombination)
{
    WYX_IMAGE_TYPE_LIST pxeUefi = {{WYX_IMAGE_TYPE_PXE, WYX_IMAGE_TYPE_UEFIX64}};
    W(0x33) = 0x400B;
    W(0x30) = 0x0002;
    EXPECT_EQ(0u, WyxUpdateEpromPrebootWordsFromCombi(h(), &pxeUefi));
    EXPECT_EQ(0x400B, W(0x33));
    EXPECT_EQ(0x0002, W(0x30));  // nothing written
    EXPECT_EQ(0u, fake.ChecksumUpdates);

    WYX_IMAGE_TYPE_LIST fcoe = {{WYX_IMAGE_TYPE_FCOE}};
    EXPECT_EQ(0u, WyxUpdateEpromPrebootWordsFromCombi(h(), &fcoe));
    EXPECT_EQ(0x4020, W(0x33));
    EXPECT_EQ(0x0001, W(0x30));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxUpdateEpromPrebootWordsFromCombi(h(), nullptr));
    WYX_IMAGE_TYPE_LIST empty = {};
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxUpdateEpromPrebootWordsFromCombi(h(), &empty));
}

TEST_F(WyxPreboot, WalkStopsAndStillUpdatesTheChecksum)
{
    struct Case {
        const char *Name;
        uint32_t MaxFunction;
        KEP_STATUS MaxStatus;
        uint32_t FailRead;
        uint32_t FailWrite;
        KEP_STATUS Result;
        uint16_t Word38After;
        uint32_t Checksums;
    } cases[] = {
        {"fifth function has no setup word", 4, 0, 0, 0, WYX_STATUS_ADAPTER_NOT_SUPPORTED, 0x0001, 1},
        {"no function count", 3, KEP_STATUS_ADAPTER_HANDLE_INVALID, 0, 0, WYX_STATUS_INVALID_ADAPTER, 0x0002, 1},
        {"setup read fails", 3, 0, 0x34, 0, WYX_STATUS_EEPROM_READ_FAILED, 0x0002, 1},
        {"setup write fails", 3, 0, 0, 0x34, WYX_STATUS_EEPROM_WRITE_FAILED, 0x0002, 1},
        {"capability word write fails", 3, 0, 0, 0x33, WYX_STATUS_EEPROM_WRITE_FAILED, 0x0002, 0},
        {"capability word read fails", 3, 0, 0x33, 0, WYX_STATUS_EEPROM_READ_FAILED, 0x0002, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fake.Eeprom.assign(0x800, kEmpty);
        fake.ReadFails = {};
        fake.WriteFails = {};
        fake.ChecksumUpdates = 0;
        fake.MaxFunction = c.MaxFunction;
        fake.MaxFunctionStatus = c.MaxStatus;
        if (c.FailRead != 0) {
            fake.ReadFails.insert(c.FailRead);
        }
        if (c.FailWrite != 0) {
            fake.WriteFails.insert(c.FailWrite);
        }
        W(0x33) = 0x4013;
        W(0x30) = W(0x34) = W(0x38) = W(0x3A) = 0x0002;
        EXPECT_EQ(c.Result, WyxUpdateEepromPrebootWords(h(), 0x0003));
        EXPECT_EQ(c.Word38After, W(0x38));
        EXPECT_EQ(c.Checksums, fake.ChecksumUpdates);
    }
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxUpdateEepromPrebootWords(nullptr, 0x0003));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxUpdateEepromPrebootWords(h(), 0));
}

TEST_F(WyxPreboot, FortyGigabitSetupWordFollowsWordThirtyForTheOwnFunction)
{
    Kind(0x50003, 5, 0x1572);
    Function(2);
    fake.MaxFunction = 3;
    W(0x33) = 0x4010;
    W(0x30) = 0x200;
    W(0x203) = 0x0002;  // 0x200 + function 2 + 1
    W(0x17) = kEmpty;   // no iSCSI block is needed
    EXPECT_EQ(0u, WyxUpdateEepromPrebootWords(h(), 0x0003));
    EXPECT_EQ(0x0001, W(0x203));
    EXPECT_EQ(kEmpty, W(0x34));
}

TEST_F(WyxPreboot, DefaultIscsiBlockOnMacType20)
{
    struct Case {
        const char *Name;
        uint16_t Word10;
        uint32_t Words;
    } cases[] = {{"1,504-byte form", 0x0000, kMediumBlockWords}, {"900-byte form", 0x0400, kSmallBlockWords}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fake.Eeprom.assign(0x800, kEmpty);
        W(0x10) = c.Word10;
        W(0x33) = 0x4003;
        W(0x30) = 0x0000;
        ASSERT_EQ(0u, AddIscsi());
        EXPECT_EQ(0x400, W(0x3D));
        EXPECT_EQ(0x5369, W(0x400));
        EXPECT_EQ(c.Words * 2, W(0x401));
        EXPECT_EQ(0x0001, W(0x402));
        EXPECT_EQ(0x3D03, W(0x400 + 148));
        EXPECT_EQ(0x0CBC, W(0x400 + 158));
        EXPECT_EQ(0x0000, W(0x400 + 3));
        EXPECT_EQ(0x0000, W(0x400 + c.Words - 1));
        EXPECT_EQ(kEmpty, W(0x400 + c.Words));  // nothing past the block
        EXPECT_EQ(c.Words == kMediumBlockWords ? 0x3D03 : kEmpty, W(0x400 + 450));
        EXPECT_EQ(c.Words == kMediumBlockWords ? 0x0CBC : kEmpty, W(0x400 + 460));
        uint16_t offset = 0;
        uint16_t length = 0;
        ASSERT_EQ(0u, WyxGetIscsiBootBlock(h(), &offset, &length));
        EXPECT_EQ(0x400, offset);
        EXPECT_EQ(c.Words * 2, length);
    }
}

TEST_F(WyxPreboot, DefaultIscsiBlockOnlyWhereItFitsOverErasedWords)
{
    struct Case {
        const char *Name;
        uint32_t EepromWords;
        uint32_t UsedWord;   // a word of the block's area that holds data (0: none)
        uint32_t FailWrite;  // a word whose write fails (0: none)
        KEP_STATUS Result;
        uint16_t Word10 = 0;     // bits 11-10 set: the 900-byte form
        uint32_t Function = 0;   // the PCI function that writes it
    } cases[] = {
        {"EEPROM ends inside the block", 0x400 + kMediumBlockWords - 1, 0, 0, WYX_STATUS_INVALID_ISCSI_CONFIG},
        {"EEPROM ends at the block's end", 0x400 + kMediumBlockWords, 0, 0, 0},
        {"a word of the area holds data", 0x800, 0x400 + 300, 0, WYX_STATUS_INVALID_ISCSI_CONFIG},
        {"the last word of the area holds data", 0x800, 0x400 + kMediumBlockWords - 1, 0,
         WYX_STATUS_INVALID_ISCSI_CONFIG},
        {"a block word fails to write", 0x800, 0, 0x400 + 10, WYX_STATUS_EEPROM_WRITE_FAILED},
        {"the last block word fails to write", 0x800, 0, 0x400 + kMediumBlockWords - 1,
         WYX_STATUS_EEPROM_WRITE_FAILED},
        {"900-byte form from function 1", 0x800, 0, 0, WYX_STATUS_INVALID_ISCSI_CONFIG, 0x0400, 1},
        {"1,504-byte form from function 1", 0x800, 0, 0, 0, 0x0000, 1},
        {"1,504-byte form from function 2", 0x800, 0, 0, WYX_STATUS_INVALID_ISCSI_CONFIG, 0x0000, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fake.Eeprom.assign(c.EepromWords, kEmpty);
        fake.WriteFails = {};
        if (c.FailWrite != 0) {
            fake.WriteFails.insert(c.FailWrite);
        }
        W(0x10) = c.Word10;
        Function(c.Function);
        W(0x33) = 0x4003;
        W(0x30) = 0x0000;
        if (c.UsedWord != 0) {
            W(c.UsedWord) = 0x1234;
        }
        fake.ChecksumUpdates = 0;
        EXPECT_EQ(c.Result, AddIscsi());
        EXPECT_EQ(1u, fake.ChecksumUpdates);
        EXPECT_EQ(0x4013, W(0x33));  // written before the walk
        if (c.Result == 0) {
            EXPECT_EQ(0x400, W(0x3D));
            continue;
        }
        EXPECT_EQ(kEmpty, W(0x3D));  // never points at a block that is not whole
        if (c.UsedWord != 0 || c.FailWrite == 0) {
            // Refused before its first word: the area is as it was.
            uint32_t changed = 0;
            for (uint32_t i = 0x400; i < c.EepromWords; i++) {
                changed += W(i) != (i == c.UsedWord ? 0x1234 : kEmpty) ? 1u : 0u;
            }
            EXPECT_EQ(0u, changed);
        }
    }
}

TEST_F(WyxPreboot, MissingIscsiBlockOnOtherAdaptersIsReportedAfterTheSetupWords)
{
    Kind(0x30002, 3, 0x10FB);
    fake.MaxFunction = 1;
    W(0x33) = 0x4003;
    W(0x30) = W(0x34) = 0x0004;
    W(0x17) = kEmpty;
    EXPECT_EQ(WYX_STATUS_INVALID_ISCSI_CONFIG, AddIscsi());
    EXPECT_EQ(0x4013, W(0x33));
    EXPECT_EQ(0x0001, W(0x30));
    EXPECT_EQ(0x0004, W(0x34));  // the walk ends at the next function
    EXPECT_EQ(kEmpty, W(0x400));
    EXPECT_EQ(1u, fake.ChecksumUpdates);
}

TEST_F(WyxPreboot, FindingTheIscsiBlock)
{
    struct Case {
        const char *Name;
        uint64_t MacType;
        uint32_t Module;
        uint32_t Function;
        uint32_t PointerWord;
        uint16_t Pointer;
        uint16_t Signature;
        uint16_t Length;
        KEP_STATUS Result;
        uint16_t Offset;
    } cases[] = {
        {"no block: low pointer", kMacType20, 0, 0, 0x3D, 0x3F, 0x5369, 900, 0, 0xFFFF},
        {"no block: erased pointer", kMacType20, 0, 0, 0x3D, 0xFFFF, 0x5369, 900, 0, 0xFFFF},
        {"900 bytes from function 0", kMacType20, 0, 0, 0x3D, 0x100, 0x5369, 900, 0, 0x100},
        {"900 bytes from function 1", kMacType20, 0, 1, 0x3D, 0x100, 0x5369, 900, WYX_STATUS_INVALID_ISCSI_CONFIG, 0},
        {"1,504 bytes from function 1", kMacType20, 0, 1, 0x3D, 0x100, 0x5369, 1504, 0, 0x100},
        {"1,504 bytes from function 2", kMacType20, 0, 2, 0x3D, 0x100, 0x5369, 1504, WYX_STATUS_INVALID_ISCSI_CONFIG,
         0},
        {"2,712 bytes from function 3", kMacType20, 0, 3, 0x3D, 0x100, 0x5369, 2712, 0, 0x100},
        {"other length", kMacType20, 0, 0, 0x3D, 0x100, 0x5369, 1000, WYX_STATUS_INVALID_ISCSI_CONFIG, 0},
        {"bad signature", kMacType20, 0, 0, 0x3D, 0x100, 0x5368, 900, WYX_STATUS_INVALID_ISCSI_CONFIG, 0},
        {"ends past the EEPROM", kMacType20, 0, 0, 0x3D, 0x800 - 1355, 0x5369, 2712, WYX_STATUS_INVALID_ISCSI_CONFIG,
         0},
        {"ends at the EEPROM's end", kMacType20, 0, 0, 0x3D, 0x800 - 1356, 0x5369, 2712, 0, 0x800 - 1356},
        {"10-gigabit pointer word", 0x30002, 3, 0, 0x17, 0x100, 0x5369, 900, 0, 0x100},
        {"100-gigabit pointer word", 0x70003, 7, 0, 0x17, 0x100, 0x5369, 900, 0, 0x100},
        {"MAC type without a pointer", 5, 0, 0, 0x3D, 0x100, 0x5369, 900, WYX_STATUS_ADAPTER_NOT_SUPPORTED, 0},
        {"10-gigabit type outside the list", 0x30007, 3, 0, 0x17, 0x100, 0x5369, 900,
         WYX_STATUS_ADAPTER_NOT_SUPPORTED, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        fake.Eeprom.assign(0x800, kEmpty);
        Kind(c.MacType, c.Module);
        Function(c.Function);
        W(c.PointerWord) = c.Pointer;
        if (c.Pointer < 0x800 - 1) {
            W(c.Pointer) = c.Signature;
            W(c.Pointer + 1u) = c.Length;
        }
        uint16_t offset = 0x1234;
        uint16_t length = 0x1234;
        EXPECT_EQ(c.Result, WyxGetIscsiBootBlock(h(), &offset, &length));
        EXPECT_EQ(c.Offset, offset);
        EXPECT_EQ(c.Result == 0 && c.Offset != 0xFFFF ? c.Length : 0, length);
    }
    fake.ReadFails.insert(0x3D);
    Kind(kMacType20, 0);
    uint16_t offset = 0;
    uint16_t length = 0;
    EXPECT_EQ(WYX_STATUS_EEPROM_READ_FAILED, WyxGetIscsiBootBlock(h(), &offset, &length));
    fake.LocationFails = true;
    EXPECT_EQ(WYX_STATUS_INVALID_ADAPTER, WyxGetIscsiBootBlock(h(), &offset, &length));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxGetIscsiBootBlock(h(), &offset, nullptr));
    EXPECT_EQ(0, offset);
}

TEST_F(WyxPreboot, VersionWordsAreWrittenOnlyWhenTheyChange)
{
    Kind(kMacType20, 0);
    WYX_COMBO_VERSIONS versions = {};
    const uint8_t iscsi[4] = {2, 1, 5, 0};
    const uint8_t pxe[4] = {1, 3, 0x12, 0};
    std::memcpy(versions.Slot[WYX_COMBO_SLOT_ISCSI], iscsi, 4);
    std::memcpy(versions.Slot[WYX_COMBO_SLOT_PXE], pxe, 4);
    WYX_IMAGE_TYPE_LIST list = {};
    ASSERT_EQ(0u, WyxUpdatePrebootVersionInNvm(h(), &versions, nullptr, 0, &list));
    EXPECT_EQ(0x2105, W(0x36));
    EXPECT_EQ(0x1312, W(0x32));
    EXPECT_EQ(1u, fake.ChecksumUpdates);

    // Unchanged words are not written: a failing write is never reached.
    fake.WriteFails = {0x32, 0x36};
    EXPECT_EQ(0u, WyxUpdatePrebootVersionInNvm(h(), &versions, nullptr, 0, &list));
    W(0x36) = 0x2104;
    EXPECT_NE(0u, WyxUpdatePrebootVersionInNvm(h(), &versions, nullptr, 0, &list));

    // An unset slot leaves its word.
    fake.WriteFails = {};
    WYX_COMBO_VERSIONS onlyPxe = {};
    std::memcpy(onlyPxe.Slot[WYX_COMBO_SLOT_PXE], pxe, 4);
    W(0x36) = 0x0000;
    EXPECT_EQ(0u, WyxUpdatePrebootVersionInNvm(h(), &onlyPxe, nullptr, 0, &list));
    EXPECT_EQ(0x0000, W(0x36));

    fake.ChecksumFails = true;
    EXPECT_EQ(WYX_STATUS_EEPROM_WRITE_FAILED, WyxUpdatePrebootVersionInNvm(h(), &onlyPxe, nullptr, 0, &list));
    EXPECT_EQ(WYX_STATUS_BAD_PARAMETER, WyxUpdatePrebootVersionInNvm(h(), nullptr, nullptr, 0, &list));
}

TEST_F(WyxPreboot, WriteWordIfChangedPassesTheAccessStatusOn)
{
    W(0x40) = 7;
    EXPECT_EQ(0u, _WyxWriteWordIfChanged(h(), 0x40, 7));
    EXPECT_EQ(0u, _WyxWriteWordIfChanged(h(), 0x40, 8));
    EXPECT_EQ(8, W(0x40));
    fake.ReadFails.insert(0x41);
    EXPECT_EQ(KEP_STATUS_ADAPTER_RESET_FAILED, _WyxWriteWordIfChanged(h(), 0x41, 1));
    fake.WriteFails.insert(0x42);
    EXPECT_EQ(KEP_STATUS_INVALID_MAC_REGISTER, _WyxWriteWordIfChanged(h(), 0x42, 1));
}

}  // namespace
