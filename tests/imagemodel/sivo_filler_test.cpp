// The 100-gigabit filler (normal and recovery variants, the slots every
// variant shares) and the family's own operations that need no firmware:
// the update sequence's step order and results, the ETrack ID of an image
// and the clock-synchronizer check without an NVM image.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "devicemodel_fixture.h"
#include "tdi_slot_table.h"
#include "vud_dbd.h"
#include "vud_dbd_orom.h"
#include "vud_nvm_layout.h"
#include "vud_sivo_device.h"
#include "../vud/vud_test_support.h"

namespace {

class SivoFiller : public ::testing::Test {
protected:
    void SetUp() override { vudtest::ResetLibraryState(); }

    VUD_TDI_FUNCTIONS Fill(uint32_t Flags)
    {
        HandMadeDevices devices;
        devices.Add("0000:18:00.0", 0x1592);
        VUD_DEVICE *device = devices.Device(0);
        std::memset(&device->Tdi, 0, sizeof(device->Tdi));
        EXPECT_EQ(_VudSivoInitializeTdiFunctions(device, Flags), VUD_SUCCESS);
        return device->Tdi;
    }
};

TEST_F(SivoFiller, NormalAndRecoverySlots)
{
    const VUD_TDI_FUNCTIONS normal = Fill(0);
    EXPECT_EQ(normal.VudFuncInitializeAdapterDeviceSpecific, &_VudSivoInitializationAdapterFamilySpecific);
    EXPECT_EQ(normal.VudFuncUpdateSequence, &_VudSivoUpdateSequence);
    EXPECT_EQ(normal.VudFuncInventoryNvm, &_VudDoubleBankDeviceInventoryNvm);
    EXPECT_EQ(normal.VudFuncInventoryOrom, &_VudDoubleBankDeviceInventoryOrom);
    EXPECT_EQ(normal.VudFuncUpdateFlash, &_VudDoubleBankDeviceUpdateFlash);
    EXPECT_EQ(normal.VudFuncActivateDevice, &_VudDoubleBankDeviceActivateDevice);
    EXPECT_EQ(normal.VudFuncReadETrackId, &_VudSivoReadETrackId);
    EXPECT_EQ(normal.VudFuncPrepareModuleUpdate, &_VudSivoPrepareUpdateSequence);
    EXPECT_EQ(normal.VudFuncReadMacAddressFromSecureArea, nullptr);
    EXPECT_EQ(normal.VudFuncIsModuleUpdateAllowed, nullptr);

    const VUD_TDI_FUNCTIONS recovery = Fill(VUD_INIT_RECOVERY_MODE);
    EXPECT_EQ(recovery.VudFuncInventoryNvm, &_VudDoubleBankDeviceRecoveryInventoryNvm);
    EXPECT_EQ(recovery.VudFuncInventoryOrom, &_VudSivoRecoveryInventoryOrom);
    EXPECT_EQ(recovery.VudFuncReadMacAddressFromSecureArea, &_VudSivoMacAddressFromSecureArea);
    EXPECT_NE(recovery.VudFuncIsModuleUpdateAllowed, nullptr);
    // Nothing else changes in recovery mode.
    const void *const *a = reinterpret_cast<const void *const *>(&normal);
    const void *const *b = reinterpret_cast<const void *const *>(&recovery);
    for (uint32_t slot = 0; slot < VUD_TDI_SLOT_COUNT; ++slot) {
        if (slot == VUD_TDI_SLOT_VudFuncInventoryNvm || slot == VUD_TDI_SLOT_VudFuncInventoryOrom ||
            slot == VUD_TDI_SLOT_VudFuncReadMacAddressFromSecureArea ||
            slot == VUD_TDI_SLOT_VudFuncIsModuleUpdateAllowed) {
            continue;
        }
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        EXPECT_EQ(a[slot], b[slot]);
    }
    EXPECT_EQ(_VudSivoInitializeTdiFunctions(nullptr, 0), VUD_INVALID_PARAMETER);
}

TEST_F(SivoFiller, ConstantSlots)
{
    HandMadeDevices devices;
    devices.Add("0000:18:00.0", 0x1592);
    VUD_DEVICE *device = devices.Device(0);
    ASSERT_EQ(_VudSivoInitializeTdiFunctions(device, 0), VUD_SUCCESS);
    uint32_t value = 0;
    EXPECT_EQ(device->Tdi.VudFuncGetPfaParameter(device, &value), VUD_SUCCESS);
    EXPECT_EQ(value, 64u);
    EXPECT_EQ(device->Tdi.VudFuncPfaGetVpdModuleDescriptor(device, &value), VUD_SUCCESS);
    EXPECT_EQ(value, 0x0200002Fu);
    EXPECT_TRUE(device->Tdi.VudFuncIsNetlistSupported(device));
    const uint32_t version[4] = {0x1A, 0x2, 0x30, 0xBEEF};
    char text[32] = {};
    device->Tdi.VudFuncFormatPhyNvmVersion(device->DefaultFunction, version, text, sizeof(text));
    EXPECT_STREQ(text, "001A.0002.0030.BEEF");
    ExpectTwoBankModuleDescriptors(device, 6);
}

TEST_F(SivoFiller, SequenceResults)
{
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:18:00.0", 0x1592);
    VUD_DEVICE *device = devices.Device(0);
    VUD_PHY phy = {};
    function->Phy = &phy;
    ASSERT_EQ(_VudSivoInitializeTdiFunctions(device, 0), VUD_SUCCESS);

    // A blocked rollback of the NVM makes the sequence answer 25.
    device->Nvm.Action = {VUD_ACTION_SKIP, VUD_COMMENT_ROLLBACK_BLOCKED, 0};
    uint32_t mask = 0;
    bool restore = false;
    EXPECT_EQ(_VudSivoUpdateSequence(device, function, &mask, &restore), VUD_LOWER_SECURITY_REVISION);
    EXPECT_EQ(device->Nvm.Action.Action, VUD_ACTION_SKIP_REPORTED);
    EXPECT_FALSE(restore);

    // The PHY NVM alone, over an NVM not written in this run: 6, comment 8.
    device->Nvm.Action = {};
    EXPECT_EQ(_VudSivoUpdatePhyNvm(function), VUD_UPDATE_ERROR);
    EXPECT_EQ(phy.Action.Action, VUD_ACTION_SKIP_REPORTED);
    EXPECT_EQ(phy.Action.ActionComment, VUD_COMMENT_MODULE_FAILED);
    EXPECT_EQ(device->PhyNvm.Result, VUD_UPDATE_ERROR);
    EXPECT_EQ(_VudSivoUpdateSequence(nullptr, function, &mask, &restore), VUD_INVALID_PARAMETER);
    function->Phy = nullptr;
}

TEST(SivoOperations, ETrackIdOfAnImage)
{
    const struct Row {
        uint16_t Low, High;
        uint32_t Status, ETrackId;
    } rows[] = {{0x1234, 0x8001, VUD_SUCCESS, 0x80011234}, {0x1234, 0x7001, VUD_VALUE_FORMAT_ERROR, 0xFFFFFFFF}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.High);
        std::vector<uint8_t> bytes(0x100, 0);
        bytes[2 * 0x2D] = row.Low & 0xFF;
        bytes[2 * 0x2D + 1] = row.Low >> 8;
        bytes[2 * 0x2E] = row.High & 0xFF;
        bytes[2 * 0x2E + 1] = row.High >> 8;
        VUD_IMAGE_HANDLE image = {};
        image.Kind = 2;
        image.Buffer = image.Data = bytes.data();
        image.BufferSize = image.DataSize = static_cast<uint32_t>(bytes.size());
        uint32_t eTrack = 0xFFFFFFFF;
        EXPECT_EQ(_VudSivoGetETrackIdFromBuffer(&image, &eTrack), row.Status);
        EXPECT_EQ(eTrack, row.ETrackId);
    }
}

TEST(SivoOperations, ClockSynchronizerWithoutImage)
{
    vudtest::ResetLibraryState();
    HandMadeDevices devices;
    devices.Add("0000:18:00.0", 0x1592);
    bool supported = true;
    EXPECT_EQ(_VudSivoIsCcuConfigSupported(devices.Device(0), &supported), VUD_SUCCESS);
    EXPECT_FALSE(supported);
    EXPECT_EQ(_VudSivoIsCcuConfigSupported(nullptr, &supported), VUD_INVALID_PARAMETER);
}

}  // namespace
