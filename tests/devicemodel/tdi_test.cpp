// The operation table: its layout, the empty answers of the wrappers and
// the hand-through of filled slots.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "devicemodel_fixture.h"
#include "vud_device.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"

namespace {

std::unique_ptr<VUD_DEVICE> NewDevice()
{
    auto device = std::make_unique<VUD_DEVICE>();
    std::memset(device.get(), 0, sizeof(VUD_DEVICE));
    return device;
}

TEST(OperationTable, HasEightyNineSlotsInTheirOrder)
{
    EXPECT_EQ(89u * sizeof(void *), sizeof(VUD_TDI_FUNCTIONS));
    EXPECT_EQ(0u, offsetof(VUD_DEVICE, Tdi));
    const struct {
        size_t Offset;
        size_t Slot;
    } rows[] = {
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncInitializeAdapterDeviceSpecific), 0},
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncUpdateSequence), 13},
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncVerifyNvm), 17},
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncIsSecureModeRequired), 30},
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncReadPbaFromDevice), 36},
        {offsetof(VUD_TDI_FUNCTIONS, Reserved47), 47},
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncIsFlashSupported), 52},
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncIsOromSupported), 53},
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncGetMaskForExtendedSecurityModule), 65},
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncIsModuleUpdateAllowed), 78},
        {offsetof(VUD_TDI_FUNCTIONS, VudFuncGetPendingUpdateCapabilities), 88},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.Slot * sizeof(void *), row.Offset) << "slot " << row.Slot;
    }
}

TEST(OperationTable, SlotListHasEightyNineLinesNumberedInOrder)
{
    struct Row {
        uint32_t Index;
        const char *Member;
        size_t Offset;
    };
    const Row rows[] = {
#define VUD_TDI_SLOT(Index, Member, Wrapper, Kind, Result, Invalid, Empty, ...) \
    {Index, #Member, offsetof(VUD_TDI_FUNCTIONS, Member)},
#include "vud_tdi_slots.inc"
#undef VUD_TDI_SLOT
    };
    ASSERT_EQ(89u, sizeof(rows) / sizeof(rows[0]));
    for (uint32_t i = 0; i < 89; i++) {
        EXPECT_EQ(i, rows[i].Index) << rows[i].Member;
        EXPECT_EQ(i * sizeof(void *), rows[i].Offset) << rows[i].Member;
    }
    EXPECT_STREQ("VudFuncInitializeAdapterDeviceSpecific", rows[0].Member);
    EXPECT_STREQ("Reserved47", rows[47].Member);
    EXPECT_STREQ("VudFuncGetPendingUpdateCapabilities", rows[88].Member);
    EXPECT_EQ(13u, VUD_TDI_SLOT_VudFuncUpdateSequence);
    EXPECT_EQ(30u, VUD_TDI_SLOT_VudFuncIsSecureModeRequired);
    EXPECT_EQ(78u, VUD_TDI_SLOT_VudFuncIsModuleUpdateAllowed);
    EXPECT_EQ(102u, VUD_TDI_EMPTY_VudFuncReadNetlistVersion);
    EXPECT_TRUE(VUD_TDI_EMPTY_VudFuncDoesGfidMatch);
    EXPECT_EQ(0u, VUD_TDI_EMPTY_VudFuncFormatPhyNvmVersion);
}

TEST(OperationTable, EmptySlotsGiveTheirOwnAnswers)
{
    auto device = NewDevice();
    VUD_DEVICE *d = device.get();
    VUD_FUNCTION function = {};
    function.Device = d;
    uint32_t value = 0;
    uint16_t word = 0;
    const struct {
        const char *Name;
        std::function<uint64_t()> Call;
        uint64_t Empty;
    } rows[] = {
        {"_VudInitializeAdapterDeviceSpecific", [&] { return _VudInitializeAdapterDeviceSpecific(d); }, 100},
        {"_VudCreateNvmImage", [&] { return _VudCreateNvmImage(d, nullptr, nullptr); }, 100},
        {"_VudUpdateSequence", [&] { return _VudUpdateSequence(d, &function, nullptr, nullptr); }, 100},
        {"_VudVerifyNvm", [&] { return _VudVerifyNvm(d, nullptr); }, 100},
        {"_VudGetNvmVersion", [&] { return _VudGetNvmVersion(d); }, 100},
        {"_VudGetNvmVersion (null)", [&] { return _VudGetNvmVersion(nullptr); }, 100},
        {"_VudCheckNumberOfPhys", [&] { return _VudCheckNumberOfPhys(&function); }, 0},
        {"_VudIsRoModuleSupported", [&] { return _VudIsRoModuleSupported(d); }, 0},
        {"_VudIsDebugModeUpdateBlocked", [&] { return _VudIsDebugModeUpdateBlocked(d); }, 0},
        {"_VudValidateDeviceUpdateReadiness", [&] { return _VudValidateDeviceUpdateReadiness(d); }, 0},
        {"_VudValidateDeviceUpdateReadiness (null)", [&] { return _VudValidateDeviceUpdateReadiness(nullptr); }, 101},
        {"_VudReadMacAddress", [&] { return _VudReadMacAddress(&function, 0, nullptr); }, 100},
        {"_VudIsResetSupported", [&] { return _VudIsResetSupported(&function, 1); }, 0},
        {"_VudIsResetSupported (null)", [&] { return _VudIsResetSupported(nullptr, 1); }, 0},
        {"_VudIsFlashSupported", [&] { return _VudIsFlashSupported(d); }, 0},
        {"_VudIsOromSupported", [&] { return _VudIsOromSupported(d); }, 0},
        {"_VudIsIdeepromSupported (null)", [&] { return _VudIsIdeepromSupported(nullptr); }, 0},
        {"_VudReadNetlistVersion", [&] { return _VudReadNetlistVersion(d, nullptr); }, 102},
        {"_VudGetPendingUpdateCapabilities", [&] { return _VudGetPendingUpdateCapabilities(d, nullptr); }, 102},
        {"_VudReadGfidModule", [&] { return _VudReadGfidModule(d, nullptr, nullptr); }, 0},
        {"_VudDoesGfidMatch", [&] { return _VudDoesGfidMatch(d, nullptr); }, 1},
        {"_VudCanDetermineModuleUpdate", [&] { return _VudCanDetermineModuleUpdate(d, 0x4); }, 1},
        {"_VudIsBackupSupported", [&] { return _VudIsBackupSupported(d); }, 0},
        {"_VudIsOptInSupported", [&] { return _VudIsOptInSupported(d, nullptr); }, 0},
        {"_VudSetUpdateActionForLimitedPhy", [&] { return _VudSetUpdateActionForLimitedPhy(&function); }, 0},
        {"_VudReadEeprom16", [&] { return _VudReadEeprom16(d, 0, &word); }, 100},
        {"_VudWriteEeprom16", [&] { return _VudWriteEeprom16(d, 0, 1); }, 100},
        {"_VudGetCssHeaderSize", [&] { return _VudGetCssHeaderSize(d, &value); }, 100},
        {"VudFuncReadPbaFromDevice", [&] { return VudFuncReadPbaFromDevice(d); }, 100},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.Empty, row.Call()) << row.Name;
    }
    bool enabled = false;
    EXPECT_EQ(0u, _VudIsOromEnabled(d, &enabled));
    EXPECT_TRUE(enabled);
    value = 77;
    EXPECT_EQ(0u, _VudGetOromOffset(d, nullptr, &value));
    EXPECT_EQ(0u, value);
    uint8_t mode = 0;
    EXPECT_EQ(0u, _VudGetNParStatus(&function, &mode));
    EXPECT_EQ(0u, mode);
    uint64_t mask = 5;
    EXPECT_EQ(100u, _VudGetMaskForExtendedSecurityModule(d, 0, &mask));
    EXPECT_EQ(5u, mask);
    bool differs = true;
    EXPECT_EQ(0u, _VudIsSamePhy(&function, &function, &differs));
    EXPECT_FALSE(differs);
}

uint32_t g_writtenValue = 0;
uint32_t RecordWrite(VUD_DEVICE *, uint32_t, uint16_t Value)
{
    g_writtenValue = Value;
    return 7;
}
uint64_t SignedMask(VUD_DEVICE *, uint32_t Module) { return 1ull << Module; }
const VUD_IMAGE_HANDLE *g_etrackImage = nullptr;
uint32_t ETrackFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId)
{
    g_etrackImage = Image;
    *ETrackId = 0x80001234;
    return 0;
}
VUD_FUNCTION *g_resetFunction = nullptr;
bool ResetSupported(VUD_FUNCTION *Function, uint32_t Type)
{
    g_resetFunction = Function;
    return Type == 2;
}
uint32_t FlashPresentButFailing(VUD_DEVICE *, bool *Supported)
{
    *Supported = true;
    return 8;
}

TEST(OperationTable, FilledSlotsGetTheArgumentsAndGiveTheirResults)
{
    auto device = NewDevice();
    VUD_DEVICE *d = device.get();
    d->Tdi.VudFuncWriteEeprom16 = RecordWrite;
    d->Tdi.VudFuncGetMaskForExtendedSecurityModule = SignedMask;
    d->Tdi.VudFuncGetETrackIdFromBuffer = ETrackFromBuffer;
    d->Tdi.VudFuncIsResetSupported = ResetSupported;
    d->Tdi.VudFuncIsFlashSupported = FlashPresentButFailing;

    EXPECT_EQ(7u, _VudWriteEeprom16(d, 3, 0x12345u));
    EXPECT_EQ(0x2345u, g_writtenValue);  // cut to 16 bits

    uint64_t mask = 0;
    EXPECT_EQ(0u, _VudGetMaskForExtendedSecurityModule(d, 5, &mask));
    EXPECT_EQ(0x20u, mask);

    VUD_IMAGE_HANDLE image = {};
    uint32_t etrack = 0;
    EXPECT_EQ(0u, _VudGetETrackIdFromBuffer(d, &image, &etrack));
    EXPECT_EQ(&image, g_etrackImage);
    EXPECT_EQ(0x80001234u, etrack);

    VUD_FUNCTION function = {};
    function.Device = d;
    EXPECT_TRUE(_VudIsResetSupported(&function, 2));
    EXPECT_EQ(&function, g_resetFunction);
    EXPECT_FALSE(_VudIsResetSupported(&function, 1));

    // A failing query still answers the flag the slot left.
    EXPECT_TRUE(_VudIsFlashSupported(d));
}

const uint32_t *g_formattedVersion = nullptr;
char *FormatTwoParts(VUD_FUNCTION *, const uint32_t *Version, char *Buffer, uint32_t Size)
{
    g_formattedVersion = Version;
    std::snprintf(Buffer, Size, "%u-%u", Version[0], Version[1]);
    return Buffer;
}

TEST(OperationTable, FamilyPhyVersionTextComesFromSlot79OrLeavesTheBuffer)
{
    auto device = NewDevice();
    VUD_FUNCTION function = {};
    function.Device = device.get();
    VUD_FUNCTION orphan = {};
    const uint32_t version[5] = {3, 14, 0, 0, 0};
    struct Case {
        const char *Name;
        VUD_FUNCTION *Function;
        bool Filled;
        const char *Text;
    };
    const Case cases[] = {
        {"empty slot", &function, false, "untouched"},
        {"null function", nullptr, true, "untouched"},
        {"function without device", &orphan, true, "untouched"},
        {"filled slot", &function, true, "3-14"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        device->Tdi.VudFuncFormatPhyNvmVersion = c.Filled ? FormatTwoParts : nullptr;
        g_formattedVersion = nullptr;
        char text[16] = "untouched";
        EXPECT_EQ(0u, _VudGetFamilyPhyVersionString(c.Function, version, text, sizeof(text)));
        EXPECT_STREQ(c.Text, text);
        EXPECT_EQ(c.Function == &function && c.Filled ? version : nullptr, g_formattedVersion);
    }
}

TEST(DeviceRecord, FreshRecordReadsAllZero)
{
    HandMadeDevices devices;
    ASSERT_EQ(0u, _VudAddNewAdapter(devices.List()));
    VUD_DEVICE *device = devices.Device(0);
    ASSERT_NE(nullptr, device);
    const auto *slots = reinterpret_cast<void *const *>(&device->Tdi);
    for (uint32_t i = 0; i < VUD_TDI_SLOT_COUNT; i++) {
        EXPECT_EQ(nullptr, slots[i]) << "slot " << i;
    }
    EXPECT_EQ(nullptr, device->DefaultFunction);
    EXPECT_EQ(0u, device->Nvm.Action.Action);
    EXPECT_EQ(0u, device->Eeprom.Action.Action);
    for (uint32_t bit = 1; bit <= 0x400; bit <<= 1) {
        EXPECT_FALSE(_VudIsModuleUpdated(device, bit)) << bit;
    }
    EXPECT_EQ(101u, _VudAddNewAdapter(nullptr));
}

TEST(DeviceRecord, ModuleUpdatedOnlyWithActionFiveAndResultZero)
{
    HandMadeDevices devices;
    ASSERT_EQ(0u, _VudAddNewAdapter(devices.List()));
    VUD_DEVICE *device = devices.Device(0);
    device->Orom.Action = {VUD_ACTION_DONE, 0, 6};
    EXPECT_FALSE(_VudIsModuleUpdated(device, VUD_MODULE_OROM));
    EXPECT_FALSE(_VudIsAnyModuleUpdated(device));
    device->Orom.Action.Result = 0;
    EXPECT_TRUE(_VudIsModuleUpdated(device, VUD_MODULE_OROM));
    EXPECT_TRUE(_VudIsAnyModuleUpdated(device));
    device->Ideeprom.Action = {VUD_ACTION_DONE, 0, 0};
    EXPECT_FALSE(_VudIsModuleUpdated(device, VUD_MODULE_IDEEPROM));
    device->Security.OptInAction = VUD_ACTION_DONE;
    EXPECT_TRUE(_VudIsModuleUpdated(device, VUD_MODULE_MIN_SREV));
    device->Activation = {VUD_ACTION_DONE, 0, 0};
    EXPECT_TRUE(_VudIsModuleUpdated(device, VUD_MODULE_ACTIVATION));
}

TEST(DeviceRecord, ActionCommentTable)
{
    EXPECT_EQ(17u, _VudGetActionCommentCountForTest());
    EXPECT_STREQ("No image - skipping update", _VudGetActionComment(1));
    EXPECT_STREQ("The device is running in non-secure mode - skipping update", _VudGetActionComment(6));
    EXPECT_STREQ("Cannot update the module while in recovery mode. Reboot the system and then run the Romsmith tool "
                 "again",
                 _VudGetActionComment(14));
    EXPECT_STREQ("PHY NVM is not supported in devlink. Run the Romsmith tool again with ioctl interface",
                 _VudGetActionComment(22));
    for (uint32_t comment : {0u, 7u, 15u, 16u, 18u, 20u, 23u}) {
        EXPECT_STREQ("Incorrect action comment", _VudGetActionComment(comment)) << comment;
    }
    EXPECT_EQ(0x600000003ull, VUD_ACTION_AND_COMMENT(3, 6));
}

TEST(RunFlags, SeveralBitsAreSetOnlyWhenAllAre)
{
    _VudResetRunFlagsStateForTest();
    VudSetFlag(0x1 | 0x40);
    EXPECT_TRUE(VudIsFlagSet(0x41));
    EXPECT_FALSE(VudIsFlagSet(0x43));
    VudClearFlag(0x40);
    EXPECT_FALSE(VudIsFlagSet(0x41));
    EXPECT_TRUE(VudIsFlagSet(0x1));
    EXPECT_EQ(1u, VudIsBaseDriverModeAllowed());
    VudSetBaseDriverModeAllowed(0);
    EXPECT_EQ(0u, VudIsBaseDriverModeAllowed());
    _VudResetRunFlagsStateForTest();
    EXPECT_FALSE(VudIsFlagSet(0x1));
    EXPECT_EQ(1u, VudIsBaseDriverModeAllowed());
}

}  // namespace
