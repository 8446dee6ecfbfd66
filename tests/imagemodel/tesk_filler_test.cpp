// The 10-gigabit filler by variant: the older generations by MAC type in
// normal and recovery mode, the slots of limited flash access, of the VPD
// integrity option and of debug_allow_update, J63 (normal, recovery and
// devlink) with its constant entries and interface choice; and the
// family's own small entries (ETrack ID of an image, the NVM version text
// of the oldest generation, minimum security revision words, debug mode and
// the reset queries).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kepbringup.h"
#include "kepos_system.h"
#include "os_state_fixture.h"
#include "devicemodel_fixture.h"
#include "device_i.h"
#include "kepmactypes.h"
#include "min_srev_checks.h"
#include "nvm_fake_adapter.h"
#include "sim_host_fixture.h"
#include "tdi_slot_table.h"
#include "vud_device_runflags.h"
#include "vud_dbd.h"
#include "vud_dbd_gfid.h"
#include "vud_dbd_netlist.h"
#include "vud_dbd_orom.h"
#include "vud_eepmap.h"
#include "vud_gen_device.h"
#include "vud_j63_device.h"
#include "vud_log.h"
#include "vud_netlist.h"
#include "vud_orom.h"
#include "vud_recovery.h"
#include "vud_reset.h"
#include "vud_tesk_device.h"
#include "vud_vpd.h"
#include "../vud/vud_test_support.h"

namespace {

constexpr uint32_t kCheckVpdIntegrity = 0x80;
constexpr uint32_t kLimitedFlashAccess = 2;

// One adapter of each generation the filler tells apart; the MAC type is
// what the family's module reads from the adapter's device ID.
struct GENERATION {
    uint64_t MacType;
    const char *Location;
    uint16_t DeviceId;
};
const GENERATION kGenerations[] = {
    {KEP_MAC_TYPE_10G_J23, "0000:12:00.0", 0x10FB},     {KEP_MAC_TYPE_10G_J46, "0000:13:00.0", 0x1528},
    {KEP_MAC_TYPE_10G_J47, "0000:14:00.0", 0x1563},     {KEP_MAC_TYPE_10G_J47EM_X, "0000:15:00.0", 0x15AB},
    {KEP_MAC_TYPE_10G_J47EM_A, "0000:16:00.0", 0x15C4}, {KEP_MAC_TYPE_10G_J63, "0000:17:00.0", 0x57AE},
};

std::string HostDescription()
{
    std::string text = "[host]\nuid = 0\n";
    for (const GENERATION &g : kGenerations) {
        char section[160];
        std::snprintf(section, sizeof(section), "[adapter a%04x]\nlocation = %s\ndevice = 0x%04X\ndriver = teskn\nfamily = 10g\n",
                      g.DeviceId, g.Location, g.DeviceId);
        text += section;
    }
    return text;
}

const SLOTS kEveryDevice = {
    SLOT(VudFuncGetETrackIdFromBuffer, _VudTeskGetETrackIdFromBuffer),
    SLOT(VudFuncIsRoModuleSupported, _VudGenFalse),
};
const SLOTS kOtherDevices = {
    SLOT(VudFuncGetVpdOffsetFromBuffer, _VudGenGetVpdOffsetFromBuffer),
    SLOT(VudFuncIsOptInSupported, _VudGenIsOptInSupported),
    SLOT(VudFuncIsOromSupported, _VudTeskIsOromSupported),
};
// J63: the two-bank flows and the generation's own entries.
const SLOTS kJ63 = {
    SLOT(VudFuncInitializeAdapterDeviceSpecific, _VudTeskInitializationAdapterFamilySpecific),
    SLOT(VudFuncCreateNvmImage, _VudDoubleBankDeviceCreateNvmImageWithoutModification),
    SLOT(VudFuncInventoryNvm, _VudDoubleBankDeviceInventoryNvm),
    SLOT(VudFuncInventoryOrom, _VudDoubleBankDeviceInventoryOrom),
    SLOT(VudFuncInventoryDeviceOrom, _VudDoubleBankDeviceInventoryOromCombo),
    SLOT(VudFuncInventoryNetlist, _VudDoubleBankDeviceInventoryNetlist),
    SLOT(VudFuncInventoryNetlistPostUpdate, _VudInventoryDeviceNetlistPostUpdate),
    SLOT(VudFuncInventoryVpdPostUpdate, _VudInventoryVpdFromPfa),
    SLOT(VudFuncUpdateSequence, _VudJ63UpdateSequence),
    SLOT(VudFuncUpdateNvmImage, _VudDoubleBankDeviceUpdateNvmImage),
    SLOT(VudFuncGetNvmVersion, _VudDoubleBankDeviceGetNvmVersion),
    SLOT(VudFuncGetNvmVersionFromImage, _VudTeskGetNvmVersionFromImage),
    SLOT(VudFuncGetVpdOffset, _VudJ63GetVpdOffset),
    SLOT(VudFuncUpdateFlash, _VudDoubleBankDeviceUpdateFlash),
    SLOT(VudFuncUpdateOrom, _VudDoubleBankDeviceUpdateOrom),
    SLOT(VudFuncUpdateNetlist, _VudDoubleBankDeviceUpdateNetlist),
    SLOT(VudFuncActivateDevice, _VudDoubleBankDeviceActivateDevice),
    SLOT(VudFuncOromPostUpdateActions, _VudDoubleBankDeviceOromPostUpdateActions),
    SLOT(VudFuncReadPbaFromDevice, _VudDoubleBankDeviceReadPbaFromDevice),
    SLOT(VudFuncReadMacAddress, _VudJ63ReadMacAddress),
    SLOT(VudFuncGetOromOffset, _VudDoubleBankDeviceGetOromOffset),
    SLOT(VudFuncReadETrackId, _VudJ63ReadETrackId),
    SLOT(VudFuncValidateImageForUpdate, _VudDoubleBankDeviceValidateImageForUpdate),
    SLOT(VudFuncValidateImageSignature, _VudDoubleBankDeviceValidateImageSignature),
    SLOT(VudFuncValidateOromSignature, _VudGenValidateOromSignature),
    SLOT(VudFuncValidateNetlistSignature, _VudDoubleBankDeviceValidateNetlistSignature),
    SLOT(VudFuncIsPhyNvmSupported, _VudGenIsPhyNvmSupported),
    SLOT(VudFuncIsNetlistSupported, _VudDoubleBankDeviceIsNetlistSupported),
    SLOT(VudFuncReadNetlistVersion, _VudDoubleBankDeviceReadNetlistVersion),
    SLOT(VudFuncReadGfid, _VudDoubleBankDeviceReadGfid),
    SLOT(VudFuncDoesGfidMatch, _VudDoubleBankDeviceDoesGfidMatch),
    SLOT(VudFuncReadMinSrev, _VudDoubleBankDeviceReadMinSrev),
    SLOT(VudFuncReadModuleSecRev, _VudGenReadModuleSecRev),
    SLOT(VudFuncGetMaskForExtendedSecurityModule, _VudGenGetMaskForExtendedSecurityModule),
    SLOT(VudFuncBackupNetlist, _VudBackupDeviceNetlist),
    SLOT(VudFuncGetNvmModuleDescriptor, _VudJ63GetNvmModuleDescriptor),
    SLOT(VudFuncGetNvmControlWord1Offset, _VudJ63GetNvmControlWord1Offset),
    SLOT(VudFuncReadNvmVersionFromNvmBank, _VudJ63ReadNvmVersionFromNvmBank),
    SLOT(VudFuncPfaGetVpdModuleDescriptor, _VudJ63PfaGetVpdModuleDescriptor),
    SLOT(VudFuncGetPfIndex, _VudJ63GetPfIndex),
    SLOT(VudFuncGetCssHeaderSize, _VudJ63GetCssHeaderSize),
    SLOT(VudFuncGetPendingUpdateCapabilities, _VudDoubleBankDeviceGetPendingUpdateCapabilities),
};
const SLOTS kJ63Recovery = {
    SLOT(VudFuncInventoryNvm, _VudDoubleBankDeviceRecoveryInventoryNvm),
    SLOT(VudFuncReadMacAddressFromSecureArea, _VudJ63MacAddressFromSecureArea),
};
const SLOTS kEveryMode = {
    SLOT(VudFuncReadETrackId, _VudGenReadETrackId),
    SLOT(VudFuncGetVpdOffset, _VudGenGetVpdOffset),
    SLOT(VudFuncUpdateOrom, _VudGenUpdateOrom),
    SLOT(VudFuncInventoryDeviceOrom, _VudGenInventoryOromCombo),
    SLOT(VudFuncOromPostUpdateActions, _VudGenOromPostUpdateActions),
};
const SLOTS kOromOffset = {SLOT(VudFuncGetOromOffset, _VudGenGetOromOffset)};
const SLOTS kLimitedEveryMode = {
    SLOT(VudFuncInventoryDeviceOrom, _VudGenInventoryOromOnDevice),
    SLOT(VudFuncGetOromImageCombi, _VudGenGetOromImageCombiLimitedFlashAccess),
};
const SLOTS kRecovery = {
    SLOT(VudFuncCreateNvmImage, _VudGenRecoveryCreateNvmImage),
    SLOT(VudFuncInventoryNvm, _VudGenRecoveryInventoryNvm),
    SLOT(VudFuncInventoryOrom, _VudGenRecoveryInventoryOrom),
    SLOT(VudFuncValidateImageSignature, _VudGenRecoveryValidateImageSignature),
    SLOT(VudFuncUpdateNvmImage, _VudGenUpdateNvmImage),
    SLOT(VudFuncUpdateFlash, _VudGenUpdateFlash),
    SLOT(VudFuncGetNvmVersion, _VudClearNvmVersion),
    SLOT(VudFuncReadMacAddressFromSecureArea, _VudTeskReadMacAddressFromSecureArea),
    SLOT(VudFuncReadETrackIdFromSecureArea, _VudTeskReadETrackIdFromSecureArea),
};
const SLOTS kNormal = {
    SLOT(VudFuncInventoryOrom, _VudGenInventoryOrom),
    SLOT(VudFuncInventoryPhyNvm, _VudGenInventoryPhyNvm),
    SLOT(VudFuncUpdatePhyNvm, _VudGenUpdatePhyNvm),
    SLOT(VudFuncRestoreDevice, _VudGenRestoreDevice),
    SLOT(VudFuncReadMacAddress, _VudGenReadMacAddress),
    SLOT(VudFuncValidateImageSignature, _VudGenValidateImageSignature),
    SLOT(VudFuncIsPhyNvmSupported, _VudGenIsPhyNvmSupported),
    SLOT(VudFuncFormatPhyNvmVersion, _VudGenFormatPhyNvmVersion),
    SLOT(VudFuncReadPhyNvmVersion, _VudGenReadPhyNvmVersion),
    SLOT(VudFuncIsBackupSupported, _VudGenTrue),
    SLOT(VudFuncGetCssHeaderSize, _VudGenGetCssHeaderSize),
    SLOT(VudFuncReadPbaFromDevice, _VudTeskReadPbaFromDevice),
    SLOT(VudFuncGetRollbackRequiredReset, _VudTeskGetRollbackRequiredReset),
    SLOT(VudFuncIsResetSupported, _VudTeskIsResetSupported),
};
const SLOTS kEepromRoad = {
    SLOT(VudFuncInventoryEeprom, _VudGenInventoryEeprom),
    SLOT(VudFuncGetNvmVersion, _VudTeskGetNvmVersion),
    SLOT(VudFuncCheckNumberOfPhys, _VudGenCheckNumberOfPhysOne),
};
const SLOTS kFlashRoad = {
    SLOT(VudFuncCreateNvmImage, _VudGenCreateNvmImage),
    SLOT(VudFuncInventoryNvm, _VudGenInventoryNvm),
    SLOT(VudFuncUpdateNvmImage, _VudGenUpdateNvmImage),
    SLOT(VudFuncGetNvmVersion, _VudGenGetNvmVersion),
    SLOT(VudFuncVerifyNvm, _VudGenVerifyNvm),
    SLOT(VudFuncUpdateFlash, _VudGenUpdateFlash),
    SLOT(VudFuncValidateImageForUpdate, _VudTeskValidateImageForUpdate),
    SLOT(VudFuncGetNvmVersionFromImage, _VudTeskGetNvmVersionFromImage),
};
const SLOTS kOnePhy = {SLOT(VudFuncCheckNumberOfPhys, _VudGenCheckNumberOfPhysOne)};
const SLOTS kDebugMode = {
    SLOT(VudFuncIsDebugModeEnabled, _VudTeskIsDebugModeEnabled),
    SLOT(VudFuncIsSecureModeRequired, _VudTeskIsSecureModeRequired),
};
const SLOTS kDebugModeAllowed = {SLOT(VudFuncIsDebugModeEnabled, _VudTeskIsDebugModeEnabled)};
const SLOTS kJ47 = {
    SLOT(VudFuncReadMinSrev, _VudTeskReadMinSrev),
    SLOT(VudFuncReadModuleSecRev, _VudGenReadModuleSecRev),
    SLOT(VudFuncGetMaskForExtendedSecurityModule, _VudGenGetMaskForExtendedSecurityModule),
};
const SLOTS kJ47EmX = {
    SLOT(VudFuncCheckNumberOfPhys, _VudGenCheckNumberOfPhys),
    SLOT(VudFuncIsSamePhy, _VudTeskIsSamePhy),
    SLOT(VudFuncReadPhyRegister, _VudGenReadPhyRegister),
};
const SLOTS kPhyRegister = {SLOT(VudFuncReadPhyRegister, _VudGenReadPhyRegister)};
const SLOTS kLimitedVerify = {SLOT(VudFuncVerifyNvm, _VudGenLimitedVerifyNvm)};
const SLOTS kVpdIntegrity = {SLOT(VudFuncCheckVpdIntegrity, _VudGenCheckVpdIntegrity)};

class TeskFiller : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        host_ = std::make_unique<TempSimHost>(HostDescription());
        ASSERT_TRUE(host_->Ok()) << host_->Error();
        KepResetLayerStateForTest();
        ASSERT_EQ(0u, KepInitializeOsEx(0x01000001u));
        osUp_ = true;
        uint32_t count = KepGetDeviceCount();
        scanned_.resize(count != 0 ? count : 1);
        ASSERT_EQ(KEP_SUCCESS, KepScanForDevices(scanned_.data(), &count));
        scanned_.resize(count);
    }
    void TearDown() override
    {
        VudClearFlag(kCheckVpdIntegrity);
        if (osUp_) {
            ExitOsStateForTest();
        }
        host_.reset();
    }

    // A device of the generation at the location the access layer enumerated.
    VUD_DEVICE *Place(HandMadeDevices &Devices, uint64_t MacType)
    {
        const GENERATION *generation = nullptr;
        for (const GENERATION &g : kGenerations) {
            if (g.MacType == MacType) {
                generation = &g;
            }
        }
        EXPECT_NE(nullptr, generation);
        VUD_FUNCTION *function = Devices.Add(generation->Location, generation->DeviceId);
        for (const KEP_DEVICE_LOCATION &scanned : scanned_) {
            if (scanned.Bus == function->AdapterNode->DeviceLocation.Bus) {
                function->AdapterNode->DeviceLocation = scanned;
            }
        }
        return function->Device;
    }

    // The table the filler alone stores for the generation's device.
    VUD_TDI_FUNCTIONS Fill(uint64_t MacType, uint32_t Flags, uint32_t AccessMode)
    {
        HandMadeDevices devices;
        VUD_DEVICE *device = Place(devices, MacType);
        std::memset(&device->Tdi, 0, sizeof(device->Tdi));
        device->BaseDriverModeUsed = AccessMode;
        EXPECT_EQ(_VudTeskInitializeTdiFunctions(device, Flags), VUD_SUCCESS);
        return device->Tdi;
    }

    std::unique_ptr<TempSimHost> host_;
    bool osUp_ = false;
    std::vector<KEP_DEVICE_LOCATION> scanned_;
};

TEST_F(TeskFiller, SlotsByMacTypeModeAndAccessMode)
{
    const SLOTS common = Join({&kEveryDevice, &kOtherDevices, &kEveryMode, &kNormal});
    const SLOTS commonWithOffset = Join({&common, &kOromOffset});
    const SLOTS recovery = Join({&kEveryDevice, &kOtherDevices, &kEveryMode, &kRecovery});
    const struct Row {
        const char *Name;
        uint64_t MacType;
        uint32_t Flags;
        uint32_t AccessMode;
        SLOTS Expected;
    } rows[] = {
        {"0x30002", KEP_MAC_TYPE_10G_J23, 0, 0, Join({&common, &kEepromRoad})},
        {"0x30002, limited flash", KEP_MAC_TYPE_10G_J23, 0, kLimitedFlashAccess,
         Join({&common, &kEepromRoad, &kLimitedEveryMode, &kLimitedVerify})},
        {"0x30003", KEP_MAC_TYPE_10G_J46, 0, 0, Join({&commonWithOffset, &kFlashRoad, &kOnePhy})},
        {"0x30003, limited flash", KEP_MAC_TYPE_10G_J46, 0, kLimitedFlashAccess,
         Join({&commonWithOffset, &kFlashRoad, &kOnePhy, &kLimitedEveryMode, &kLimitedVerify})},
        {"0x30004", KEP_MAC_TYPE_10G_J47, 0, 0,
         Join({&commonWithOffset, &kFlashRoad, &kOnePhy, &kDebugMode, &kJ47})},
        {"0x30004, allow update", KEP_MAC_TYPE_10G_J47, VUD_INIT_ALLOW_UPDATE, 0,
         Join({&commonWithOffset, &kFlashRoad, &kOnePhy, &kDebugModeAllowed, &kJ47})},
        {"0x30005", KEP_MAC_TYPE_10G_J47EM_X, 0, 0, Join({&commonWithOffset, &kFlashRoad, &kDebugMode, &kJ47EmX})},
        {"0x30005, allow update", KEP_MAC_TYPE_10G_J47EM_X, VUD_INIT_ALLOW_UPDATE, 0,
         Join({&commonWithOffset, &kFlashRoad, &kDebugModeAllowed, &kJ47EmX})},
        {"0x30006", KEP_MAC_TYPE_10G_J47EM_A, 0, 0,
         Join({&commonWithOffset, &kFlashRoad, &kOnePhy, &kDebugMode, &kPhyRegister})},
        {"0x30002, recovery", KEP_MAC_TYPE_10G_J23, VUD_INIT_RECOVERY_MODE, 0, recovery},
        {"0x30004, recovery", KEP_MAC_TYPE_10G_J47, VUD_INIT_RECOVERY_MODE, 0, Join({&recovery, &kOromOffset})},
        {"0x30004, recovery, allow update", KEP_MAC_TYPE_10G_J47, VUD_INIT_RECOVERY_MODE | VUD_INIT_ALLOW_UPDATE, 0,
         Join({&recovery, &kOromOffset})},
        {"0x30006, recovery, limited flash", KEP_MAC_TYPE_10G_J47EM_A, VUD_INIT_RECOVERY_MODE, kLimitedFlashAccess,
         Join({&recovery, &kOromOffset, &kLimitedEveryMode})},
        {"0x30007", KEP_MAC_TYPE_10G_J63, 0, 0, Join({&kEveryDevice, &kOtherDevices, &kJ63})},
        {"0x30007, recovery", KEP_MAC_TYPE_10G_J63, VUD_INIT_RECOVERY_MODE, 0,
         Join({&kEveryDevice, &kOtherDevices, &kJ63, &kJ63Recovery})},
        {"0x30007, limited flash, allow update", KEP_MAC_TYPE_10G_J63, VUD_INIT_ALLOW_UPDATE, kLimitedFlashAccess,
         Join({&kEveryDevice, &kOtherDevices, &kJ63})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        ExpectSlots(Fill(row.MacType, row.Flags, row.AccessMode), row.Expected);
    }
}

TEST_F(TeskFiller, VpdIntegrityOptionAddsItsSlotFromJ47OnOutsideRecovery)
{
    VudSetFlag(kCheckVpdIntegrity);
    const struct Row {
        uint64_t MacType;
        uint32_t Flags;
        bool Added;
    } rows[] = {
        {KEP_MAC_TYPE_10G_J23, 0, false},         {KEP_MAC_TYPE_10G_J46, 0, false},
        {KEP_MAC_TYPE_10G_J47, 0, true},          {KEP_MAC_TYPE_10G_J47EM_X, 0, true},
        {KEP_MAC_TYPE_10G_J47EM_A, 0, true},      {KEP_MAC_TYPE_10G_J47, VUD_INIT_RECOVERY_MODE, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.MacType << " flags " << row.Flags);
        const VUD_TDI_FUNCTIONS table = Fill(row.MacType, row.Flags, 0);
        EXPECT_EQ(row.Added ? &_VudGenCheckVpdIntegrity : nullptr, table.VudFuncCheckVpdIntegrity);
    }
}

// A devlink device keeps a few two-bank operations; the devlink
// interface's slots are emptied (also of defaults stored before) and the
// operations this platform cannot offer answer "not supported".
TEST_F(TeskFiller, DevlinkDeviceKeepsTheTwoBankEntriesAndEmptiesTheDevlinkSlots)
{
    HandMadeDevices devices;
    VUD_DEVICE *device = Place(devices, KEP_MAC_TYPE_10G_J63);
    int handle = 0;
    device->DefaultFunction->DevlinkHandle = &handle;
    std::memset(&device->Tdi, 0, sizeof(device->Tdi));
    device->Tdi.VudFuncInventoryNvm = _VudGenInventoryNvm;
    device->Tdi.VudFuncReadEeprom16 = _VudGenReadEeprom16;
    ASSERT_EQ(_VudTeskInitializeTdiFunctions(device, 0), VUD_SUCCESS);
    VUD_TDI_FUNCTIONS &tdi = device->Tdi;
    // The operations that answer 100, checked by calling them, then cleared
    // so the rest of the table can be compared by name.
    uint8_t mac[6] = {};
    bool supported = true;
    uint32_t revision = 0;
    ASSERT_NE(nullptr, tdi.VudFuncGetNvmVersion);
    EXPECT_EQ(VUD_NOT_SUPPORTED, tdi.VudFuncGetNvmVersion(device));
    for (auto *operation : {tdi.VudFuncUpdateFlash, tdi.VudFuncUpdateOrom, tdi.VudFuncUpdateNetlist}) {
        ASSERT_NE(nullptr, operation);
        EXPECT_EQ(VUD_NOT_SUPPORTED, operation(device));
    }
    ASSERT_NE(nullptr, tdi.VudFuncReadMacAddress);
    EXPECT_EQ(VUD_NOT_SUPPORTED, tdi.VudFuncReadMacAddress(device->DefaultFunction, 0, mac));
    ASSERT_NE(nullptr, tdi.VudFuncReadETrackId);
    EXPECT_EQ(VUD_NOT_SUPPORTED, tdi.VudFuncReadETrackId(device, 0));
    ASSERT_NE(nullptr, tdi.VudFuncIsOromSupported);
    EXPECT_EQ(VUD_NOT_SUPPORTED, tdi.VudFuncIsOromSupported(device, &supported));
    ASSERT_NE(nullptr, tdi.VudFuncReadModuleSecRev);
    EXPECT_EQ(VUD_NOT_SUPPORTED, tdi.VudFuncReadModuleSecRev(device, 7, &revision));
    tdi.VudFuncGetNvmVersion = tdi.VudFuncUpdateFlash = tdi.VudFuncUpdateOrom = tdi.VudFuncUpdateNetlist = nullptr;
    tdi.VudFuncReadMacAddress = nullptr;
    tdi.VudFuncReadETrackId = nullptr;
    tdi.VudFuncIsOromSupported = nullptr;
    tdi.VudFuncReadModuleSecRev = nullptr;
    const SLOTS devlink = {
        SLOT(VudFuncInitializeAdapterDeviceSpecific, _VudTeskInitializationAdapterFamilySpecific),
        SLOT(VudFuncUpdateSequence, _VudJ63UpdateSequence),
        SLOT(VudFuncIsNetlistSupported, _VudDoubleBankDeviceIsNetlistSupported),
        SLOT(VudFuncReadGfid, _VudDoubleBankDeviceReadGfid),
        SLOT(VudFuncDoesGfidMatch, _VudDoubleBankDeviceDoesGfidMatch),
        SLOT(VudFuncGetNvmModuleDescriptor, _VudJ63GetNvmModuleDescriptor),
        SLOT(VudFuncGetNvmControlWord1Offset, _VudJ63GetNvmControlWord1Offset),
    };
    ExpectSlots(tdi, Join({&kEveryDevice, &devlink}));
}

TEST_F(TeskFiller, J63ConstantEntries)
{
    HandMadeDevices devices;
    VUD_DEVICE *device = Place(devices, KEP_MAC_TYPE_10G_J63);
    ASSERT_EQ(_VudTeskInitializeTdiFunctions(device, 0), VUD_SUCCESS);
    uint32_t value = 7;
    EXPECT_EQ(device->Tdi.VudFuncGetNvmControlWord1Offset(device, &value), VUD_SUCCESS);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(device->Tdi.VudFuncPfaGetVpdModuleDescriptor(device, &value), VUD_SUCCESS);
    EXPECT_EQ(value, 0x0200002Fu);
    EXPECT_EQ(device->Tdi.VudFuncGetCssHeaderSize(device, &value), VUD_SUCCESS);
    EXPECT_EQ(value, 842u);
    EXPECT_TRUE(device->Tdi.VudFuncIsNetlistSupported(device));
    ExpectTwoBankModuleDescriptors(device, 9);
    // A blocked rollback of an NVM not in the mask makes the sequence
    // answer 25; nothing is written and no restore is asked for.
    device->Nvm.Action = {VUD_ACTION_SKIP, VUD_COMMENT_ROLLBACK_BLOCKED, 0};
    uint32_t mask = 0;
    bool restore = false;
    EXPECT_EQ(_VudJ63UpdateSequence(device, device->DefaultFunction, &mask, &restore), VUD_LOWER_SECURITY_REVISION);
    EXPECT_EQ(device->Nvm.Action.Action, VUD_ACTION_SKIP_REPORTED);
    EXPECT_FALSE(restore);
    EXPECT_EQ(_VudJ63UpdateSequence(nullptr, device->DefaultFunction, &mask, &restore), VUD_INVALID_PARAMETER);
}

// J63: the vendor interface is refused; devlink is not on this platform, so
// the access layer's own interface is chosen unless devlink was required.
TEST_F(TeskFiller, J63InterfaceChoice)
{
    HandMadeDevices devices;
    VUD_DEVICE *device = Place(devices, KEP_MAC_TYPE_10G_J63);
    const struct Row {
        uint32_t Flag;
        uint32_t Status, Kind;
    } rows[] = {
        {0, VUD_SUCCESS, VUD_INTERFACE_SDK},
        {VUD_RUN_IF_VENDOR, VUD_BASE_DRIVER_FEATURE_UNSUPPORTED, 0},
        {VUD_RUN_IF_DEVLINK, VUD_BASE_DRIVER_FEATURE_UNSUPPORTED, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Flag);
        if (row.Flag != 0) {
            VudSetFlag(row.Flag);
        }
        uint32_t kind = 7;
        EXPECT_EQ(_VudTeskDetermineDeviceInterface(device, &kind), row.Status);
        EXPECT_EQ(kind, row.Kind);
        if (row.Flag != 0) {
            VudClearFlag(row.Flag);
        }
    }
    EXPECT_FALSE(_VudJ63IsDarudaNvmUpdateSupported(nullptr));
}

TEST(TeskFillerArguments, MissingDeviceAndTheInterfaceChoice)
{
    vudtest::ResetLibraryState();
    EXPECT_EQ(_VudTeskInitializeTdiFunctions(nullptr, 0), VUD_INVALID_PARAMETER);
    HandMadeDevices devices;
    devices.Add("0000:12:00.0", 0x10FB);
    uint32_t kind = 7;
    EXPECT_EQ(_VudTeskDetermineDeviceInterface(nullptr, &kind), VUD_INVALID_PARAMETER);
    EXPECT_EQ(_VudTeskDetermineDeviceInterface(devices.Device(0), &kind), VUD_SUCCESS);
    EXPECT_EQ(kind, VUD_INTERFACE_SDK);
    VudSetFlag(VUD_RUN_IF_DEVLINK);
    EXPECT_EQ(_VudTeskDetermineDeviceInterface(devices.Device(0), &kind), VUD_BASE_DRIVER_FEATURE_UNSUPPORTED);
    EXPECT_EQ(kind, 0u);
    VudClearFlag(VUD_RUN_IF_DEVLINK);
}

TEST(TeskOperations, ETrackIdOfAnImage)
{
    const struct Row {
        uint16_t First, Second;  // words 0x2D and 0x2E
        uint32_t Status;
        uint32_t ETrackId;
    } rows[] = {
        {0x0056, 0x1234, VUD_SUCCESS, 0x00561234},
        {0x1234, 0x8001, VUD_SUCCESS, 0x80011234},
        {0x1234, 0x7FFF, VUD_SUCCESS, 0x12347FFF},
        {0x1234, 0x9001, VUD_VALUE_FORMAT_ERROR, 0xFFFFFFFF},
        {0x1234, 0xC000, VUD_VALUE_FORMAT_ERROR, 0xFFFFFFFF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.First << " " << row.Second);
        uint16_t words[0x30] = {};
        words[0x2D] = row.First;
        words[0x2E] = row.Second;
        VUD_IMAGE_HANDLE image = {};
        image.Kind = VUD_IMAGE_EEPROM;
        image.Data = reinterpret_cast<uint8_t *>(words);
        image.DataSize = sizeof(words);
        uint32_t etrack = 0xFFFFFFFF;
        EXPECT_EQ(_VudTeskGetETrackIdFromBuffer(&image, &etrack), row.Status);
        EXPECT_EQ(etrack, row.ETrackId);
    }
}

// The fake adapter's answers to the family's version text and registers.
const char *g_versionText = nullptr;
uint32_t g_debugRegister = 0;
KEP_STATUS g_registerStatus = KEP_SUCCESS;
uint32_t g_registerRead = 0;

KEP_STATUS FakeVersionText(KEP_ADAPTER_HANDLE, char *Text)
{
    if (g_versionText == nullptr) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    std::strcpy(Text, g_versionText);
    return KEP_SUCCESS;
}

KEP_STATUS FakeMacRegister(KEP_ADAPTER_HANDLE, uint32_t Offset, uint32_t *Value)
{
    g_registerRead = Offset;
    *Value = g_debugRegister;
    return g_registerStatus;
}

bool NoFlashModule(KEP_ADAPTER_HANDLE, uint32_t) { return false; }

class TeskEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        vudtest::ResetLibraryState();
        g_versionText = nullptr;
        g_debugRegister = 0;
        g_registerStatus = KEP_SUCCESS;
        g_registerRead = 0;
    }
    // A device over a fake adapter of the MAC type, with the family's table.
    VUD_DEVICE *Open(uint64_t MacType, uint16_t DeviceId = 0x1563)
    {
        adapter_ = std::make_unique<NvmFakeAdapter>(MacType);
        adapter_->Record->FunctionTable.GetNvmVersionString = FakeVersionText;
        adapter_->Record->FunctionTable.ReadMacRegister32 = FakeMacRegister;
        adapter_->Record->FunctionTable.IsFlashModuleSupported = NoFlashModule;
        devices_ = std::make_unique<HandMadeDevices>();
        VUD_FUNCTION *function = devices_->Add("0000:14:00.0", DeviceId);
        function->AdapterNode->AdapterHandle = adapter_->Handle();
        return devices_->Device(0);
    }
    void TearDown() override
    {
        if (devices_ != nullptr) {
            devices_->Function(0, 0)->AdapterNode->AdapterHandle = nullptr;
        }
        devices_.reset();
        adapter_.reset();
    }
    std::unique_ptr<NvmFakeAdapter> adapter_;
    std::unique_ptr<HandMadeDevices> devices_;
};

TEST_F(TeskEntries, NvmVersionTextOfTheOldestGeneration)
{
    VUD_DEVICE *device = Open(KEP_MAC_TYPE_10G_J23);
    const struct Row {
        const char *Text;  // nullptr: the text cannot be read
        uint32_t Status;
        uint32_t Major, Minor;
    } rows[] = {
        {"1A05", VUD_SUCCESS, 0x1A, 0x05},
        {"0005.0007", VUD_SUCCESS, 0x00, 0x05},
        {"0102.0304", VUD_SUCCESS, 0x01, 0x02},
        {"1A", VUD_DEVICE_ERROR, 0xEE, 0xEE},
        {"G105", VUD_DEVICE_ERROR, 0xEE, 0x05},
        {nullptr, VUD_DEVICE_ERROR, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Text != nullptr ? row.Text : "unreadable");
        g_versionText = row.Text;
        device->Eeprom.Versions.DeviceNvmVersion[0] = 0xEE;
        device->Eeprom.Versions.DeviceNvmVersion[1] = 0xEE;
        EXPECT_EQ(_VudTeskGetNvmVersion(device), row.Status);
        EXPECT_EQ(device->Eeprom.Versions.DeviceNvmVersion[0], row.Major);
        EXPECT_EQ(device->Eeprom.Versions.DeviceNvmVersion[1], row.Minor);
    }
}

TEST_F(TeskEntries, MinimumSecurityRevisionWords)
{
    VUD_DEVICE *device = Open(KEP_MAC_TYPE_10G_J47);
    for (uint16_t word = 0x40; word <= 0x4F; word++) {
        adapter_->PutWord(word, static_cast<uint16_t>(0x2200 + word));
    }
    ExpectMinSrevReads(_VudTeskReadMinSrev, device, 0x2200,
                       {
                           {7, VUD_SUCCESS, 0x48, 0x49},      {9, VUD_SUCCESS, 0x46, 0x47},
                           {21, VUD_SUCCESS, 0x4A, 0x4B},     {8, VUD_NO_OPERATION_TABLE, 0, 0},
                           {1, VUD_NO_OPERATION_TABLE, 0, 0}, {22, VUD_NO_OPERATION_TABLE, 0, 0},
                       });
    adapter_->FailingWords.insert(0x49);
    uint8_t supported = 0;
    uint32_t value = 0xDEAD;
    EXPECT_EQ(_VudTeskReadMinSrev(device, 7, &supported, &value), VUD_DEVICE_ERROR);
    EXPECT_EQ(value, 0xDEADu);
}

TEST_F(TeskEntries, DebugModeIsBitSixOfTheFlashAccessRegisterClear)
{
    // The flash access register of each generation: J47EM_a keeps it at its
    // moved address.
    const struct Generation {
        const char *Name;
        uint64_t MacType;
        uint16_t DeviceId;
        uint32_t Register;
    } generations[] = {
        {"J47", KEP_MAC_TYPE_10G_J47, 0x1563, 0x1001C},
        {"J47EM_x", KEP_MAC_TYPE_10G_J47EM_X, 0x15AB, 0x1001C},
        {"J47EM_a", KEP_MAC_TYPE_10G_J47EM_A, 0x15C2, 0x15F68},
    };
    const struct Row {
        uint32_t Value;
        KEP_STATUS Status;
        bool Debug;
    } rows[] = {
        {0x00000000, KEP_SUCCESS, true},
        {0xFFFFFFBF, KEP_SUCCESS, true},
        {0x00000040, KEP_SUCCESS, false},
        {0x00000000, KEP_STATUS_NOT_IMPLEMENTED, false},
    };
    for (const Generation &generation : generations) {
        SCOPED_TRACE(generation.Name);
        VUD_DEVICE *device = Open(generation.MacType, generation.DeviceId);
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << std::hex << row.Value << " status " << row.Status);
            g_debugRegister = row.Value;
            g_registerStatus = row.Status;
            EXPECT_EQ(_VudTeskIsDebugModeEnabled(device), row.Debug);
            EXPECT_EQ(g_registerRead, generation.Register);
        }
        TearDown();
    }
    EXPECT_FALSE(_VudTeskIsDebugModeEnabled(nullptr));
}

TEST_F(TeskEntries, ResetKindsByMacTypeAndDebugMode)
{
    const struct Row {
        const char *Name;
        uint64_t MacType;
        uint32_t Register;
        uint32_t Kind;
        bool Supported;
        bool SecureLine;
    } rows[] = {
        {"J47 secure, HICR", KEP_MAC_TYPE_10G_J47, 0x40, VUD_RESET_FLAG_HICR, false, true},
        {"J47 secure, reboot", KEP_MAC_TYPE_10G_J47, 0x40, VUD_RESET_FLAG_REBOOT, true, false},
        {"J47 secure, power", KEP_MAC_TYPE_10G_J47, 0x40, VUD_RESET_FLAG_POWER, true, false},
        {"J47 secure, BMC", KEP_MAC_TYPE_10G_J47, 0x40, VUD_RESET_FLAG_BMC, true, false},
        {"J47 debug, HICR", KEP_MAC_TYPE_10G_J47, 0x00, VUD_RESET_FLAG_HICR, true, false},
        {"J46, HICR", KEP_MAC_TYPE_10G_J46, 0x40, VUD_RESET_FLAG_HICR, true, false},
        {"J47 secure, PHY without module 9 or PHY NVM", KEP_MAC_TYPE_10G_J47, 0x40, VUD_RESET_FLAG_PHY, false,
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        VUD_DEVICE *device = Open(row.MacType);
        device->Tdi.VudFuncIsDebugModeEnabled = _VudTeskIsDebugModeEnabled;
        g_debugRegister = row.Register;
        vudtest::LogCapture capture(0xFFFFFFFFu);
        EXPECT_EQ(_VudTeskIsResetSupported(device->DefaultFunction, row.Kind), row.Supported);
        const bool line = capture.Text().find("This device works in secure mode therefore HICR reset is not "
                                              "allowed.\n") != std::string::npos;
        EXPECT_EQ(line, row.SecureLine) << capture.Text();
        TearDown();
    }
}

TEST_F(TeskEntries, RollbackResetsFollowTheUpdatedModules)
{
    VUD_DEVICE *device = Open(KEP_MAC_TYPE_10G_J47);
    const struct Row {
        uint32_t NvmAction, NvmResult, EepromAction;
        uint32_t Kinds;
    } rows[] = {
        {VUD_ACTION_DONE, VUD_SUCCESS, 0, VUD_RESET_FLAG_POWER | VUD_RESET_FLAG_PHY},
        {VUD_ACTION_DONE, VUD_UPDATE_ERROR, 0, 0},
        {0, VUD_SUCCESS, VUD_ACTION_DONE, VUD_RESET_FLAG_REBOOT},
        {VUD_ACTION_DONE, VUD_SUCCESS, VUD_ACTION_DONE,
         VUD_RESET_FLAG_POWER | VUD_RESET_FLAG_PHY | VUD_RESET_FLAG_REBOOT},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.NvmAction << "/" << row.NvmResult << "/" << row.EepromAction);
        device->Nvm.Action.Action = row.NvmAction;
        device->Nvm.Action.Result = row.NvmResult;
        device->Eeprom.Action.Action = row.EepromAction;
        device->Eeprom.Action.Result = VUD_SUCCESS;
        uint32_t kinds = 0xFF;
        EXPECT_EQ(_VudTeskGetRollbackRequiredReset(device, &kinds), VUD_SUCCESS);
        EXPECT_EQ(kinds, row.Kinds);
    }
}

}  // namespace
