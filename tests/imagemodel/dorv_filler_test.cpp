// The 40-gigabit filler by variant: recovery mode (with or without an
// adapter handle), MAC type 0x50003 and the other MAC types, the slots of
// the access modes and of the VPD integrity option; and the family's own
// small entries (ETrack ID of an image, minimum security revision words,
// extended security modules, reset queries).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "min_srev_checks.h"
#include "nvm_fake_adapter.h"
#include "tdi_slot_table.h"
#include "vud_device_runflags.h"
#include "vud_dorv_device.h"
#include "vud_dorv_recovery.h"
#include "vud_eepmap.h"
#include "vud_gen_device.h"
#include "vud_orom.h"
#include "vud_recovery.h"
#include "vud_reset.h"
#include "vud_update_steps.h"
#include "../vud/vud_test_support.h"

namespace {

constexpr uint32_t kCheckVpdIntegrity = 0x80;
constexpr uint32_t kBaseDriverAccess = 1;
constexpr uint32_t kLimitedFlashAccess = 2;

const SLOTS kRecovery = {
    SLOT(VudFuncCreateNvmImage, _VudGenRecoveryCreateNvmImage),
    SLOT(VudFuncInventoryNvm, _VudGenRecoveryInventoryNvm),
    SLOT(VudFuncInventoryOrom, _VudGenRecoveryInventoryOrom),
    SLOT(VudFuncUpdateNvmImage, _VudDorvRecoveryNvmImage),
    SLOT(VudFuncGetNvmVersion, _VudClearNvmVersion),
    SLOT(VudFuncUpdateFlash, _VudGenUpdateFlash),
    SLOT(VudFuncReadPbaFromDevice, _VudDorvReadPbaFromSecureArea),
    SLOT(VudFuncReadMacAddressFromSecureArea, _VudDorvReadMacAddressFromSecureArea),
    SLOT(VudFuncReadETrackId, _VudGenReadETrackId),
    SLOT(VudFuncReadETrackIdFromSecureArea, _VudDorvReadETrackIdFromSecureArea),
    SLOT(VudFuncValidateManufacturingData, _VudDorvValidateManufacturingData),
    SLOT(VudFuncValidateImageSignature, _VudGenRecoveryValidateImageSignature),
    SLOT(VudFuncGetVpdOffsetFromBuffer, _VudGenGetVpdOffsetFromBuffer),
};

const SLOTS kYth = {
    SLOT(VudFuncInventoryNvm, _VudYthInventoryNvm),
    SLOT(VudFuncUpdateNvmImage, _VudGenUpdateNvmImage),
    SLOT(VudFuncCheckNumberOfPhys, _VudGenCheckNumberOfPhys),
    SLOT(VudFuncIsRoModuleSupported, _VudGenFalse),
    SLOT(VudFuncUpdateFlash, _VudYthUpdateFlash),
    SLOT(VudFuncValidateImageForUpdate, _VudGenValidateImageForUpdate),
    SLOT(VudFuncGetMaskForExtendedSecurityModule, _VudYthGetMaskForExtendedSecurityModule),
    SLOT(VudFuncIsSamePhy, _VudYthIsSamePhy),
};

const SLOTS kOtherMacTypes = {
    SLOT(VudFuncInventoryNvm, _VudGenInventoryNvm),
    SLOT(VudFuncUpdateNvmImage, _VudDorvUpdateNvmImage),
    SLOT(VudFuncCheckNumberOfPhys, _VudGenCheckNumberOfPhysOne),
    SLOT(VudFuncIsRoModuleSupported, _VudDorvIsRoModuleSupported),
    SLOT(VudFuncUpdateFlash, _VudGenUpdateFlash),
    SLOT(VudFuncValidateImageForUpdate, _VudGenValidateImageForUpdate),
    SLOT(VudFuncGetMaskForExtendedSecurityModule, _VudDorvGetMaskForExtendedSecurityModule),
    SLOT(VudFuncPrepareModuleUpdate, _VudDorvPrepareUpdateSequence),
    SLOT(VudFuncCompleteModuleUpdate, _VudDorvCompleteUpdateSequence),
};

const SLOTS kNormalMode = {
    SLOT(VudFuncCreateNvmImage, _VudGenCreateNvmImage),
    SLOT(VudFuncInventoryOrom, _VudGenInventoryOrom),
    SLOT(VudFuncInventoryPhyNvm, _VudGenInventoryPhyNvm),
    SLOT(VudFuncGetNvmVersion, _VudGenGetNvmVersion),
    SLOT(VudFuncGetNvmVersionFromImage, _VudDorvGetNvmVersionFromImage),
    SLOT(VudFuncVerifyNvm, _VudDorvVerifyNvm),
    SLOT(VudFuncGetVpdOffset, _VudGenGetVpdOffset),
    SLOT(VudFuncGetVpdOffsetFromBuffer, _VudGenGetVpdOffsetFromBuffer),
    SLOT(VudFuncReadPhyRegister, _VudDorvReadPhyRegister),
    SLOT(VudFuncUpdatePhyNvm, _VudGenUpdatePhyNvm),
    SLOT(VudFuncRestoreDevice, _VudGenRestoreDevice),
    SLOT(VudFuncValidateBaseDriverVersion, _VudDorvValidateBaseDriverVersion),
    SLOT(VudFuncValidateDeviceUpdateReadiness, _VudDorvValidateDeviceUpdateReadiness),
    SLOT(VudFuncReadPbaFromDevice, _VudDorvReadPbaFromDevice),
    SLOT(VudFuncReadETrackId, _VudGenReadETrackId),
    SLOT(VudFuncValidateImageSignature, _VudGenValidateImageSignature),
    SLOT(VudFuncIsPhyNvmSupported, _VudGenIsPhyNvmSupported),
    SLOT(VudFuncReadMinSrev, _VudDorvReadMinSrev),
    SLOT(VudFuncReadModuleSecRev, _VudGenReadModuleSecRev),
    SLOT(VudFuncIsBackupSupported, _VudGenTrue),
    SLOT(VudFuncSetUpdateActionForLimitedPhy, _VudDorvSetUpdateActionForLimitedPhy),
};

const SLOTS kEveryCase = {
    SLOT(VudFuncInventoryDeviceOrom, _VudGenInventoryOromCombo),
    SLOT(VudFuncUpdateOrom, _VudGenUpdateOrom),
    SLOT(VudFuncOromPostUpdateActions, _VudGenOromPostUpdateActions),
    SLOT(VudFuncReadMacAddress, _VudGenReadMacAddress),
    SLOT(VudFuncGetOromOffset, _VudGenGetOromOffset),
    SLOT(VudFuncGetETrackIdFromBuffer, _VudDorvGetETrackIdFromBuffer),
    SLOT(VudFuncGetRollbackRequiredReset, _VudDorvGetRollbackRequiredReset),
    SLOT(VudFuncIsResetSupported, _VudDorvIsResetSupported),
    SLOT(VudFuncIsOromSupported, _VudDorvIsOromSupported),
    SLOT(VudFuncIsOptInSupported, _VudGenIsOptInSupported),
    SLOT(VudFuncGetNParStatus, _VudDorvGetNParStatus),
    SLOT(VudFuncFormatPhyNvmVersion, _VudGenFormatPhyNvmVersion),
    SLOT(VudFuncReadPhyNvmVersion, _VudGenReadPhyNvmVersion),
    SLOT(VudFuncGetCssHeaderSize, _VudGenGetCssHeaderSize),
};

const SLOTS kLimitedAccess = {
    SLOT(VudFuncInventoryDeviceOrom, _VudGenInventoryOromOnDevice),
    SLOT(VudFuncGetOromImageCombi, _VudGenGetOromImageCombiLimitedFlashAccess),
};
const SLOTS kBaseDriverMode = {
    SLOT(VudFuncCheckPhyAccessPossibility, _VudDorvCheckPhyAccessPossibility),
    SLOT(VudFuncCheckImageFwApiVersion, _VudDorvCheckFwApiVersion),
};
const SLOTS kVpdIntegrity = {SLOT(VudFuncCheckVpdIntegrity, _VudGenCheckVpdIntegrity)};

class DorvFiller : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }
    void TearDown() override { VudClearFlag(kCheckVpdIntegrity); }

    // The table the filler alone stores; MacType 0 leaves the device
    // without an adapter handle.
    VUD_TDI_FUNCTIONS Fill(uint64_t MacType, uint32_t Flags, uint32_t AccessMode, uint32_t Status = VUD_SUCCESS)
    {
        NvmFakeAdapter adapter(MacType);
        HandMadeDevices devices;
        VUD_FUNCTION *function = devices.Add("0000:18:00.0", 0x1572);
        function->AdapterNode->AdapterHandle = MacType != 0 ? adapter.Handle() : nullptr;
        VUD_DEVICE *device = devices.Device(0);
        std::memset(&device->Tdi, 0, sizeof(device->Tdi));
        device->BaseDriverModeUsed = AccessMode;
        EXPECT_EQ(_VudDorvInitializeTdiFunctions(device, Flags), Status);
        VUD_TDI_FUNCTIONS table = device->Tdi;
        function->AdapterNode->AdapterHandle = nullptr;
        return table;
    }
};

TEST_F(DorvFiller, SlotsByVariantAndAccessMode)
{
    const struct Row {
        const char *Name;
        uint64_t MacType;
        uint32_t Flags;
        uint32_t AccessMode;
        SLOTS Expected;
    } rows[] = {
        {"recovery without handle", 0, VUD_INIT_RECOVERY_MODE, 0, Join({&kRecovery, &kEveryCase})},
        {"recovery, 0x50001", KEP_MAC_TYPE_40G_GENERATION_1, VUD_INIT_RECOVERY_MODE, 0,
         Join({&kRecovery, &kEveryCase})},
        {"recovery, base driver", 0, VUD_INIT_RECOVERY_MODE, kBaseDriverAccess,
         Join({&kRecovery, &kEveryCase, &kBaseDriverMode})},
        {"recovery, limited flash", 0, VUD_INIT_RECOVERY_MODE, kLimitedFlashAccess,
         Join({&kRecovery, &kEveryCase, &kLimitedAccess})},
        {"0x50003", KEP_MAC_TYPE_40G_GENERATION_2, 0, 0, Join({&kYth, &kNormalMode, &kEveryCase})},
        {"0x50003, base driver", KEP_MAC_TYPE_40G_GENERATION_2, 0, kBaseDriverAccess,
         Join({&kYth, &kNormalMode, &kEveryCase, &kBaseDriverMode})},
        {"0x50001", KEP_MAC_TYPE_40G_GENERATION_1, 0, 0, Join({&kOtherMacTypes, &kNormalMode, &kEveryCase})},
        {"0x50001, limited flash", KEP_MAC_TYPE_40G_GENERATION_1, 0, kLimitedFlashAccess,
         Join({&kOtherMacTypes, &kNormalMode, &kEveryCase, &kLimitedAccess})},
        {"0x50001, allow update", KEP_MAC_TYPE_40G_GENERATION_1, VUD_INIT_ALLOW_UPDATE, 0,
         Join({&kOtherMacTypes, &kNormalMode, &kEveryCase})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        ExpectSlots(Fill(row.MacType, row.Flags, row.AccessMode), row.Expected);
    }
}

TEST_F(DorvFiller, VpdIntegrityOptionAddsItsSlotOutsideRecoveryOnly)
{
    VudSetFlag(kCheckVpdIntegrity);
    ExpectSlots(Fill(KEP_MAC_TYPE_40G_GENERATION_1, 0, 0),
                Join({&kOtherMacTypes, &kNormalMode, &kEveryCase, &kVpdIntegrity}));
    ExpectSlots(Fill(0, VUD_INIT_RECOVERY_MODE, 0), Join({&kRecovery, &kEveryCase}));
}

TEST_F(DorvFiller, MissingDeviceOrAdapterOutsideRecovery)
{
    EXPECT_EQ(_VudDorvInitializeTdiFunctions(nullptr, 0), VUD_INVALID_PARAMETER);
    ExpectSlots(Fill(0, 0, 0, VUD_DEVICE_ERROR), SLOTS());
    ExpectSlots(Fill(0, VUD_INIT_ALLOW_UPDATE, kBaseDriverAccess, VUD_DEVICE_ERROR), SLOTS());
}

TEST(DorvOperations, ETrackIdOfAnImage)
{
    const struct Row {
        uint16_t Low, High;
        uint32_t Status;
        uint32_t ETrackId;
    } rows[] = {
        {0x1234, 0x8001, VUD_SUCCESS, 0x80011234},
        {0x1234, 0x9001, VUD_VALUE_FORMAT_ERROR, 0xFFFFFFFF},
        {0x1234, 0x0001, VUD_VALUE_FORMAT_ERROR, 0xFFFFFFFF},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.High);
        uint16_t words[0x30] = {};
        words[0x2D] = row.Low;
        words[0x2E] = row.High;
        VUD_IMAGE_HANDLE image = {};
        image.Kind = VUD_IMAGE_EEPROM;
        image.Data = reinterpret_cast<uint8_t *>(words);
        image.DataSize = 0x30;
        uint32_t etrack = 0xFFFFFFFF;
        EXPECT_EQ(_VudDorvGetETrackIdFromBuffer(&image, &etrack), row.Status);
        EXPECT_EQ(etrack, row.ETrackId);
    }
}

TEST(DorvOperations, MinimumSecurityRevisionWords)
{
    vudtest::ResetLibraryState();
    NvmFakeAdapter adapter(KEP_MAC_TYPE_40G_GENERATION_1);
    for (uint16_t word = 0x60; word <= 0x6F; word++) {
        adapter.PutWord(word, static_cast<uint16_t>(0x1100 + word));
    }
    HandMadeDevices devices;
    devices.Add("0000:18:00.0", 0x1572)->AdapterNode->AdapterHandle = adapter.Handle();
    VUD_DEVICE *device = devices.Device(0);
    ExpectMinSrevReads(_VudDorvReadMinSrev, device, 0x1100,
                       {
                           {1, VUD_SUCCESS, 0x60, 0x61},      {2, VUD_SUCCESS, 0x62, 0x63},
                           {7, VUD_SUCCESS, 0x64, 0x65},      {8, VUD_SUCCESS, 0x62, 0x63},
                           {16, VUD_SUCCESS, 0x68, 0x69},     {17, VUD_SUCCESS, 0x6A, 0x6B},
                           {18, VUD_SUCCESS, 0x6C, 0x6D},     {19, VUD_SUCCESS, 0x6E, 0x6F},
                           {21, VUD_SUCCESS, 0x66, 0x67},     {0, VUD_NO_OPERATION_TABLE, 0, 0},
                           {3, VUD_NO_OPERATION_TABLE, 0, 0}, {20, VUD_NO_OPERATION_TABLE, 0, 0},
                       });
    adapter.FailingWords.insert(0x61);
    uint8_t supported = 0;
    uint32_t value = 0;
    EXPECT_EQ(_VudDorvReadMinSrev(device, 1, &supported, &value), VUD_DEVICE_ERROR);
    devices.Function(0, 0)->AdapterNode->AdapterHandle = nullptr;
}

TEST(DorvOperations, ExtendedSecurityModules)
{
    vudtest::ResetLibraryState();
    NvmFakeAdapter adapter(KEP_MAC_TYPE_40G_GENERATION_2);
    HandMadeDevices devices;
    devices.Add("0000:18:00.0", 0x1572)->AdapterNode->AdapterHandle = adapter.Handle();
    VUD_DEVICE *device = devices.Device(0);
    for (uint32_t module = 0; module < 40; module++) {
        SCOPED_TRACE(testing::Message() << "module " << module);
        const uint64_t bit = uint64_t{1} << module;
        const bool dorv = module == 1 || module == 2 || module == 7 || module == 21;
        EXPECT_EQ(_VudDorvGetMaskForExtendedSecurityModule(device, module), dorv ? bit : 0);
        // The firmware version text cannot be read, so modules 16-19 give 0.
        const bool yth = module == 7 || module == 8 || module == 21;
        EXPECT_EQ(_VudYthGetMaskForExtendedSecurityModule(device, module), yth ? bit : 0);
    }
    devices.Function(0, 0)->AdapterNode->AdapterHandle = nullptr;
    EXPECT_EQ(_VudYthGetMaskForExtendedSecurityModule(device, 7), 0u);
}

TEST(DorvOperations, ResetQueries)
{
    HandMadeDevices devices;
    const struct Row {
        uint16_t DeviceId;
        uint32_t Kinds;
        bool Supported;
    } rows[] = {
        {0x1572, VUD_RESET_FLAG_BMC, true},    {0x1572, VUD_RESET_FLAG_REBOOT, true},
        {0x1572, VUD_RESET_FLAG_POWER, true},  {0x1572, VUD_RESET_FLAG_HICR, false},
        {0x1572, VUD_RESET_FLAG_PHY, false},   {0x1586, VUD_RESET_FLAG_PHY, true},
        {0x1589, VUD_RESET_FLAG_PHY, true},    {0x37D2, VUD_RESET_FLAG_PHY, true},
        {0x37D3, VUD_RESET_FLAG_PHY | VUD_RESET_FLAG_HICR, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << row.DeviceId << " " << row.Kinds);
        VUD_FUNCTION *function = devices.Add("0000:18:00.0", row.DeviceId, true);
        EXPECT_EQ(_VudDorvIsResetSupported(function, row.Kinds), row.Supported);
    }
    EXPECT_FALSE(_VudDorvIsResetSupported(nullptr, VUD_RESET_FLAG_REBOOT));
}

TEST(DorvOperations, FunctionSupportAndBankOffset)
{
    BROX_ADAPTER_NODE node = {};
    node.PciDevice.DeviceId = 0x37CC;
    EXPECT_FALSE(_VudDorvIsFunctionSupported(&node));
    node.PciDevice.DeviceId = 0x1572;
    EXPECT_TRUE(_VudDorvIsFunctionSupported(&node));
    vudtest::ResetLibraryState();
    NvmFakeAdapter adapter(KEP_MAC_TYPE_40G_GENERATION_1);
    uint32_t offset = 0;
    adapter.PutWord(0, 0x0020);
    EXPECT_EQ(_VudDorvGetValidNvmBankOffset(adapter.Handle(), &offset), VUD_SUCCESS);
    EXPECT_EQ(offset, 0xFC800u);
    adapter.PutWord(0, 0x0000);
    EXPECT_EQ(_VudDorvGetValidNvmBankOffset(adapter.Handle(), &offset), VUD_SUCCESS);
    EXPECT_EQ(offset, 0x10000u);
    adapter.FailingWords.insert(0);
    EXPECT_EQ(_VudDorvGetValidNvmBankOffset(adapter.Handle(), &offset), VUD_DEVICE_ERROR);
}

uint32_t TwoPhys(VUD_FUNCTION *) { return 2; }

TEST(DorvOperations, PhyGroupingOfMacType50003)
{
    HandMadeDevices devices;
    VUD_FUNCTION *f0 = devices.Add("0000:18:00.0", 0x1572);
    VUD_FUNCTION *f1 = devices.Add("0000:18:00.1", 0x1572);
    VUD_FUNCTION *f2 = devices.Add("0000:18:00.2", 0x1572);
    VUD_FUNCTION *f3 = devices.Add("0000:18:00.3", 0x1589);
    for (VUD_FUNCTION *function : {f0, f1, f2, f3}) {
        function->AdapterNode->PciDevice.DeviceId = function == f3 ? 0x1589 : 0x1572;
    }
    VUD_DEVICE *device = devices.Device(0);
    const struct Row {
        const char *Name;
        VUD_FUNCTION *Function;
        VUD_FUNCTION *Previous;
        bool OnePhy;
        bool NewPhy;
    } rows[] = {
        {"odd function shares the pair's PHY", f1, f0, false, false},
        {"even function starts a PHY", f2, f1, false, true},
        {"another device ID starts a PHY", f3, f2, false, true},
        {"one PHY on the adapter", f2, f1, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.Name);
        device->Tdi.VudFuncCheckNumberOfPhys = row.OnePhy ? _VudGenCheckNumberOfPhysOne : TwoPhys;
        bool newPhy = !row.NewPhy;
        EXPECT_EQ(_VudYthIsSamePhy(row.Function, row.Previous, &newPhy), VUD_SUCCESS);
        EXPECT_EQ(newPhy, row.NewPhy);
    }
    bool newPhy = true;
    EXPECT_EQ(_VudYthIsSamePhy(f1, nullptr, &newPhy), VUD_INVALID_PARAMETER);
    EXPECT_FALSE(newPhy);
}

}  // namespace
