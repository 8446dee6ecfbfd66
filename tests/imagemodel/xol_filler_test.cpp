// The 1-gigabit filler by MAC type: the EEPROM road below MAC type 70, the
// flash road from 70, the option-ROM offset of MAC types 31, 70 and 72, the
// slots of limited flash access and of the VPD integrity option; and the
// family's own entries (ETrack ID and NVM version of an image, NVM version
// text, resets).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "tdi_slot_table.h"
#include "vud_device_runflags.h"
#include "vud_gen_device.h"
#include "vud_orom.h"
#include "vud_reset.h"
#include "vud_xol_device.h"
#include "../vud/vud_test_support.h"

namespace {

// The library option that adds the VPD integrity check.
constexpr uint32_t kCheckVpdIntegrity = 0x80;

// Each list pairs a table slot with the function expected in it. A test joins the lists that apply
// to one MAC type and compares the result with the table the filler stored, so a slot filled
// without being listed is meant to show up as well. This list is the part common to all rows.
const SLOTS kEveryMacType = {
    SLOT(VudFuncInventoryOrom, _VudGenInventoryOrom),
    SLOT(VudFuncInventoryDeviceOrom, _VudGenInventoryOromCombo),
    SLOT(VudFuncCheckNumberOfPhys, _VudGenCheckNumberOfPhysOne),
    SLOT(VudFuncIsRoModuleSupported, _VudGenFalse),
    SLOT(VudFuncUpdateOrom, _VudGenUpdateOrom),
    SLOT(VudFuncOromPostUpdateActions, _VudGenOromPostUpdateActions),
    SLOT(VudFuncRestoreDevice, _VudGenRestoreDevice),
    SLOT(VudFuncReadPbaFromDevice, _VudXolReadPbaFromDevice),
    SLOT(VudFuncReadMacAddress, _VudGenReadMacAddress),
    SLOT(VudFuncReadETrackId, _VudGenReadETrackId),
    SLOT(VudFuncGetETrackIdFromBuffer, _VudXolGetETrackIdFromBuffer),
    SLOT(VudFuncGetRollbackRequiredReset, _VudXolGetRollbackRequiredReset),
    SLOT(VudFuncIsResetSupported, _VudXolIsResetSupported),
    SLOT(VudFuncIsOromSupported, _VudXolIsOromSupported),
    SLOT(VudFuncIsBackupSupported, _VudGenTrue),
    SLOT(VudFuncGetCssHeaderSize, _VudGenGetCssHeaderSize),
    SLOT(VudFuncGetVpdOffset, _VudGenGetVpdOffset),
    SLOT(VudFuncGetVpdOffsetFromBuffer, _VudGenGetVpdOffsetFromBuffer),
};

// This list brings its own NVM version slots, for the device and for an image, so it is never
// joined with the EEPROM version lists or with kImageVersion.
const SLOTS kFlashRoad = {
    SLOT(VudFuncCreateNvmImage, _VudGenCreateNvmImage),
    SLOT(VudFuncInventoryNvm, _VudGenInventoryNvm),
    SLOT(VudFuncUpdateNvmImage, _VudGenUpdateNvmImage),
    SLOT(VudFuncGetNvmVersion, _VudGenGetNvmVersion),
    SLOT(VudFuncGetNvmVersionFromImage, _VudXolGetNvmVersionFromImage),
    SLOT(VudFuncVerifyNvm, _VudGenVerifyNvm),
    SLOT(VudFuncUpdateFlash, _VudGenUpdateFlash),
    SLOT(VudFuncValidateImageForUpdate, _VudXolValidateImageForUpdate),
};

// The two EEPROM version lists are alternatives that differ only in how the device's NVM version
// is read: MAC types 64 and 66 use the family's text version, the other EEPROM types the generic
// one.
const SLOTS kEepromTextVersion = {
    SLOT(VudFuncInventoryEeprom, _VudGenInventoryEeprom),
    SLOT(VudFuncGetNvmVersion, _VudXolGetNvmVersion),
};
const SLOTS kEepromGenericVersion = {
    SLOT(VudFuncInventoryEeprom, _VudGenInventoryEeprom),
    SLOT(VudFuncGetNvmVersion, _VudGenGetNvmVersion),
};
// Needed only for MAC types 66, 67 and 69; from 70 on the flash list already holds this entry.
const SLOTS kImageVersion = {SLOT(VudFuncGetNvmVersionFromImage, _VudXolGetNvmVersionFromImage)};
const SLOTS kOromOffset = {SLOT(VudFuncGetOromOffset, _VudXolGetOromOffset)};
// Two of these slots, the NVM check and the device option-ROM inventory, also stand in earlier
// lists with other functions. The list is joined last so that its functions are the expected ones.
const SLOTS kLimitedAccess = {
    SLOT(VudFuncVerifyNvm, _VudGenLimitedVerifyNvm),
    SLOT(VudFuncInventoryDeviceOrom, _VudGenInventoryOromOnDevice),
    SLOT(VudFuncGetOromImageCombi, _VudGenGetOromImageCombiLimitedFlashAccess),
};
const SLOTS kVpdIntegrity = {SLOT(VudFuncCheckVpdIntegrity, _VudGenCheckVpdIntegrity)};

class XolFiller : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }
    // The option is kept in the library's global state. Clearing it here works even if a test
    // stops early, and keeps the extra slot out of the next test.
    void TearDown() override { VudClearFlag(kCheckVpdIntegrity); }

    // The table the filler alone stores for a device of the MAC type.
    VUD_TDI_FUNCTIONS Fill(uint64_t MacType, uint32_t AccessMode = 0)
    {
        NvmFakeAdapter adapter(MacType);
        HandMadeDevices devices;
        VUD_FUNCTION *function = devices.Add("0000:18:00.0", 0x1F10);
        // The filler fails for a device without an adapter handle, so the handle must be in place
        // before the call.
        function->AdapterNode->AdapterHandle = adapter.Handle();
        VUD_DEVICE *device = devices.Device(0);
        // Wiped first, so that whatever is in the table afterwards was stored by the filler.
        std::memset(&device->Tdi, 0, sizeof(device->Tdi));
        // The filler looks at the access mode while it chooses slots, so this has to precede the
        // call.
        device->BaseDriverModeUsed = AccessMode;
        EXPECT_EQ(_VudXolInitializeTdiFunctions(device), 0u);
        // Copied out by value because the device goes away with the local devices object.
        VUD_TDI_FUNCTIONS table = device->Tdi;
        // The handle belongs to the local adapter, so the node gives it up before both are
        // destroyed.
        function->AdapterNode->AdapterHandle = nullptr;
        return table;
    }
};

TEST_F(XolFiller, SlotsByMacType)
{
    // The rows sit on both sides of each boundary: 69 is the last EEPROM type and 70 the first
    // flash type, 65 lies between the two text-version types, and 71 between two types that have
    // an option-ROM offset.
    const struct Row {
        uint64_t MacType;
        SLOTS Expected;
    } rows[] = {
        {KEP_MAC_TYPE_1G_31, Join({&kEveryMacType, &kEepromGenericVersion, &kOromOffset})},
        {KEP_MAC_TYPE_1G_63, Join({&kEveryMacType, &kEepromGenericVersion})},
        {KEP_MAC_TYPE_1G_64, Join({&kEveryMacType, &kEepromTextVersion})},
        {KEP_MAC_TYPE_1G_65, Join({&kEveryMacType, &kEepromGenericVersion})},
        {KEP_MAC_TYPE_1G_66, Join({&kEveryMacType, &kEepromTextVersion, &kImageVersion})},
        {KEP_MAC_TYPE_1G_67, Join({&kEveryMacType, &kEepromGenericVersion, &kImageVersion})},
        {KEP_MAC_TYPE_1G_69, Join({&kEveryMacType, &kEepromGenericVersion, &kImageVersion})},
        {KEP_MAC_TYPE_1G_70, Join({&kEveryMacType, &kFlashRoad, &kOromOffset})},
        {KEP_MAC_TYPE_1G_71, Join({&kEveryMacType, &kFlashRoad})},
        {KEP_MAC_TYPE_1G_72, Join({&kEveryMacType, &kFlashRoad, &kOromOffset})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "MAC type " << row.MacType);
        ExpectSlots(Fill(row.MacType), row.Expected);
    }
}

TEST_F(XolFiller, LimitedFlashAccessAndVpdIntegrityAddTheirSlots)
{
    constexpr uint32_t kLimitedFlashAccess = 2;
    ExpectSlots(Fill(KEP_MAC_TYPE_1G_70, kLimitedFlashAccess),
                Join({&kEveryMacType, &kFlashRoad, &kOromOffset, &kLimitedAccess}));
    // Set only after the first comparison, whose expected table has no integrity slot.
    VudSetFlag(kCheckVpdIntegrity);
    ExpectSlots(Fill(KEP_MAC_TYPE_1G_69), Join({&kEveryMacType, &kEepromGenericVersion, &kImageVersion,
                                                &kVpdIntegrity}));
}

TEST_F(XolFiller, MissingDeviceOrAdapter)
{
    EXPECT_EQ(_VudXolInitializeTdiFunctions(nullptr), VUD_INVALID_PARAMETER);
    HandMadeDevices devices;
    devices.Add("0000:18:00.0", 0x1F10);
    VUD_DEVICE *device = devices.Device(0);
    std::memset(&device->Tdi, 0, sizeof(device->Tdi));
    // The device exists but its node was given no adapter handle. The filler must fail before it
    // stores anything, so the wiped table stays empty.
    EXPECT_EQ(_VudXolInitializeTdiFunctions(device), VUD_DEVICE_ERROR);
    ExpectSlots(device->Tdi, SLOTS());
}

TEST(XolOperations, ETrackIdOfAnImage)
{
    const struct Row {
        uint16_t Low, High;
        uint32_t Status;
        // The top bit of the high word tells the word order. 0x8001 has it set, so the words join
        // as high and low: 0x80011234. 0x0056 has it clear, so they are swapped: 0x12340056.
        // 0xA000 has the bit set too but is refused, and the output keeps its starting value.
        uint32_t ETrackId;
    } rows[] = {
        {0x1234, 0x8001, VUD_SUCCESS, 0x80011234},
        {0x1234, 0x0056, VUD_SUCCESS, 0x12340056},
        {0x1234, 0xA000, VUD_VALUE_FORMAT_ERROR, 0xFFFFFFFF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.High);
        uint16_t words[0x44] = {};
        words[0x42] = row.Low;
        words[0x43] = row.High;
        VUD_IMAGE_HANDLE image = {};
        image.Kind = VUD_IMAGE_EEPROM;
        image.Data = reinterpret_cast<uint8_t *>(words);
        // The size of this EEPROM image is given in words, not bytes: 0x44 words, of which 0x43,
        // the high half of the id, is the last.
        image.DataSize = 0x44;
        uint32_t etrack = 0xFFFFFFFF;
        EXPECT_EQ(_VudXolGetETrackIdFromBuffer(&image, &etrack), row.Status);
        EXPECT_EQ(etrack, row.ETrackId);
    }
    EXPECT_EQ(_VudXolGetETrackIdFromBuffer(nullptr, nullptr), VUD_INVALID_PARAMETER);
}

// Lets each row choose the text: the adapter's entry is a plain function pointer, so its lambda
// cannot capture a local.
std::string g_versionText;

TEST(XolOperations, NvmVersionTextIsTwoDecimalNumbers)
{
    vudtest::ResetLibraryState();
    NvmFakeAdapter adapter(KEP_MAC_TYPE_1G_64);
    adapter.Record->FunctionTable.GetNvmVersionString = [](KEP_ADAPTER_HANDLE, char *Text) {
        std::strcpy(Text, g_versionText.c_str());
        return KEP_STATUS(0);
    };
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:18:00.0", 0x1F10);
    function->AdapterNode->AdapterHandle = adapter.Handle();
    VUD_DEVICE *device = devices.Device(0);
    // The numbers are stored as they are parsed: "12" fails for want of a minor number, yet the
    // major 12 has already been written. Callers must go by the status and not by the fields.
    const struct Row {
        const char *Text;
        uint32_t Status, Major, Minor;
    } rows[] = {
        {"3.25", VUD_SUCCESS, 3, 25},
        {"12", VUD_DEVICE_ERROR, 12, 0},
        {"x", VUD_DEVICE_ERROR, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Text);
        g_versionText = row.Text;
        // Cleared for each row; otherwise the minor number 25 from the first row would still be
        // there when "12" is checked.
        device->Eeprom.Versions.DeviceNvmVersion[0] = 0;
        device->Eeprom.Versions.DeviceNvmVersion[1] = 0;
        EXPECT_EQ(_VudXolGetNvmVersion(device), row.Status);
        EXPECT_EQ(device->Eeprom.Versions.DeviceNvmVersion[0], row.Major);
        EXPECT_EQ(device->Eeprom.Versions.DeviceNvmVersion[1], row.Minor);
    }
    function->AdapterNode->AdapterHandle = nullptr;
}

TEST(XolOperations, ResetsOptionRomOffsetAndRollbackReset)
{
    EXPECT_FALSE(_VudXolIsResetSupported(nullptr, VUD_RESET_FLAG_PHY));
    for (uint32_t kind : {VUD_RESET_FLAG_HICR, VUD_RESET_FLAG_BMC, VUD_RESET_FLAG_REBOOT, VUD_RESET_FLAG_POWER}) {
        SCOPED_TRACE(kind);
        // PHY alone is refused above, but together with one supported kind the answer is true: one
        // matching bit is enough, and unsupported bits beside it do no harm.
        EXPECT_TRUE(_VudXolIsResetSupported(nullptr, kind | VUD_RESET_FLAG_PHY));
    }
    uint32_t offset = 0;
    // The device and image are not used for this fixed offset, so null is accepted for both; only
    // the output pointer is required.
    EXPECT_EQ(_VudXolGetOromOffset(nullptr, nullptr, &offset), 0u);
    EXPECT_EQ(offset, 0x2000u);
    EXPECT_EQ(_VudXolGetOromOffset(nullptr, nullptr, nullptr), VUD_INVALID_PARAMETER);

    auto device = std::make_unique<VUD_DEVICE>();
    // Starts non-zero to prove that "no reset needed" is written as 0 and not just left alone.
    uint32_t kinds = 0xFF;
    EXPECT_EQ(_VudXolGetRollbackRequiredReset(device.get(), &kinds), 0u);
    EXPECT_EQ(kinds, 0u);
    device->Eeprom.Action = {VUD_ACTION_DONE, 0, VUD_SUCCESS};
    EXPECT_EQ(_VudXolGetRollbackRequiredReset(device.get(), &kinds), 0u);
    EXPECT_EQ(kinds, VUD_RESET_FLAG_POWER);
    // With the EEPROM update now failed, it no longer asks for a reset, so the power reset
    // expected next comes from the successful NVM update.
    device->Eeprom.Action.Result = VUD_UPDATE_ERROR;
    device->Nvm.Action = {VUD_ACTION_DONE, 0, VUD_SUCCESS};
    EXPECT_EQ(_VudXolGetRollbackRequiredReset(device.get(), &kinds), 0u);
    EXPECT_EQ(kinds, VUD_RESET_FLAG_POWER);
    EXPECT_EQ(_VudXolGetRollbackRequiredReset(device.get(), nullptr), VUD_INVALID_PARAMETER);
}

}  // namespace
