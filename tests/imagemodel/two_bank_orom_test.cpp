// The option-ROM TLVs of a two-bank device's PFA after an option-ROM write,
// and the option ROM's banks.
#include <gtest/gtest.h>

#include "two_bank_fixture.h"
#include "vud_device_runflags.h"
#include "vud_dbd_orom.h"
#include "wyxcivd.h"
#include "wyxorom.h"

namespace {

using twobanktest::TwoBankDevice;

TEST(TwoBankOrom, CapabilitiesAndPxeVersionTlvs)
{
    WYX_COMBO_VERSIONS versions = {};
    versions.Slot[WYX_COMBO_SLOT_PXE][0] = 2;
    versions.Slot[WYX_COMBO_SLOT_PXE][1] = 5;
    versions.Slot[WYX_COMBO_SLOT_PXE][2] = 9;
    uint16_t pxe = 0;
    ASSERT_EQ(_WyxTranslateWyxVersionToOpromVersion(versions.Slot[WYX_COMBO_SLOT_PXE], &pxe), 0u);
    WYX_IMAGE_TYPE_LIST types = {};
    types.Types[0] = WYX_IMAGE_TYPE_PXE;
    types.Types[1] = WYX_IMAGE_TYPE_UEFIX64;  // capabilities 0x000B
    const uint8_t orom[16] = {0x55, 0xAA};
    struct Case {
        const char *Name;
        uint16_t Woz, WozAfter, PxeBefore;
    };
    const Case cases[] = {
        {"other capabilities keep the bits outside the mask", 0x4123, 0x410B, 0},
        {"a word not marked 01 starts again from 0x4000", 0x8123, 0x400B, 0},
        {"same capabilities are left alone", 0x410B, 0x410B, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        const std::vector<uint16_t> pfa = {0x32, 1, c.Woz, 0x33, 1, c.PxeBefore};
        t.device->Pfa = {0, {0, 0}, 0x40, 1, 0x200, static_cast<uint32_t>(pfa.size() + 1)};
        t.adapter.PutWord(0x200, static_cast<uint16_t>(pfa.size() + 1));
        for (uint32_t i = 0; i < pfa.size(); i++) {
            t.adapter.PutWord(0x201 + i, pfa[i]);
        }
        EXPECT_EQ(_VudDoubleBankDeviceOromPostUpdateActions(t.device, &versions, orom, sizeof(orom), &types), 0u);
        EXPECT_EQ(t.adapter.Eeprom[0x203], c.WozAfter);
        EXPECT_EQ(t.adapter.Eeprom[0x206], pxe);
    }
    TwoBankDevice t;
    EXPECT_EQ(_VudDoubleBankDeviceOromPostUpdateActions(t.device, &versions, orom, 0, &types), VUD_INVALID_PARAMETER);
}

TEST(TwoBankOrom, ReadsEitherBank)
{
    TwoBankDevice t;
    t.adapter.PutWord(0x00, 0x0008);  // the option ROM runs from its second bank
    t.adapter.PutWord(0x44, 0x1000);  // first bank at byte 0x2000
    t.adapter.PutWord(0x45, 1);
    t.adapter.Flash[0x2000] = 0x11;
    t.adapter.Flash[0x3000] = 0x22;
    uint32_t offset = 0;
    ASSERT_EQ(_VudDoubleBankDeviceGetOromOffset(t.device, nullptr, &offset), 0u);
    EXPECT_EQ(offset, 0x3000u);
    uint8_t byte = 0;
    ASSERT_EQ(_VudDoubleBankDeviceReadOromImage(t.device, 0, &byte, 1), 0u);
    EXPECT_EQ(byte, 0x22);
    ASSERT_EQ(_VudDoubleBankDeviceReadOromImage(t.device, 1, &byte, 1), 0u);
    EXPECT_EQ(byte, 0x11);
    EXPECT_EQ(_VudDoubleBankDeviceReadOromImage(t.device, 2, &byte, 1), VUD_INVALID_PARAMETER);
}

}  // namespace

namespace {

TEST(TwoBankOrom, UpdateSkippedOrRefusedWritesNothing)
{
    struct Case {
        const char *Name;
        bool KeepOrom, Skip;
        const char *Path;
        bool Failed;
    };
    const Case cases[] = {
        {"option P", true, false, "orom.flb", false},
        {"SKIP OROM", false, true, "orom.flb", false},
        {"unreadable FLB file", false, false, "/nonexistent/orom.flb", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TwoBankDevice t;
        VudSetFlag(c.KeepOrom ? VUD_RUN_KEEP_OROM : 0);
        t.device->Orom.Skip = c.Skip;
        std::strcpy(t.device->Orom.ImagePath, c.Path);
        const uint32_t status = _VudDoubleBankDeviceUpdateOrom(t.device);
        EXPECT_EQ(status != 0, c.Failed);
        EXPECT_EQ(t.device->Orom.Action.Action, c.Failed ? VUD_ACTION_DONE : VUD_ACTION_IN_PROGRESS);
        EXPECT_EQ(t.device->Orom.Action.Result, c.Failed ? _VudDoubleBankDeviceModuleResult(status) : 0u);
        EXPECT_EQ(t.device->Activation.Action, VUD_ACTION_NONE);
        EXPECT_EQ(t.adapter.Writes + t.adapter.ModuleWrites, 0u);
    }
}

TEST(TwoBankOrom, InventoryWithoutAnOptionRomModule)
{
    for (const char *path : {"orom.flb", ""}) {
        SCOPED_TRACE(path);
        TwoBankDevice t;
        t.adapter.PutWord(0x10, 0x0800);  // no option ROM in this NVM
        std::strcpy(t.device->Orom.ImagePath, path);
        t.device->Orom.Action.Action = VUD_ACTION_UPDATE_REQUIRED;
        EXPECT_EQ(_VudDoubleBankDeviceInventoryOrom(t.device), 0u);
        EXPECT_EQ(t.device->Orom.Action.Action, path[0] != '\0' ? VUD_ACTION_SKIP : VUD_ACTION_NONE);
        if (path[0] != '\0') {
            EXPECT_EQ(t.device->Orom.Action.ActionComment, VUD_COMMENT_NO_ACCESS);
        }
    }
}

}  // namespace
