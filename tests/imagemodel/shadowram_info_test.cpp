// The shadow-RAM inventory of a two-bank device over an in-memory adapter:
// checksum state, the VPD kept in the PFA, the serial number text, the NVM
// version, and what each makes of the NVM action.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "devicemodel_fixture.h"
#include "kepmactypes.h"
#include "nvm_fake_adapter.h"
#include "vud_eeprom.h"
#include "vud_gen_device.h"
#include "vud_nvm_layout.h"
#include "vud_vpd.h"
#include "../vud/vud_test_support.h"

namespace {

KEP_STATUS g_checksumStatus = 0;
KEP_STATUS g_serialStatus = 0;
KEP_STATUS g_versionStatus = 0;
constexpr KEP_STATUS kFailed = 0xC86A2052u;

TEST(ShadowRamInfo, ChecksumVpdSerialNumberAndVersion)
{
    vudtest::ResetLibraryState();
    NvmFakeAdapter adapter(KEP_MAC_TYPE_100G_W26);
    HandMadeDevices devices;
    VUD_FUNCTION *function = devices.Add("0000:3b:00.0");
    function->AdapterNode->AdapterHandle = adapter.Handle();
    VUD_DEVICE *device = devices.Device(0);
    ASSERT_EQ(_VudGenInitializeTdiFunctions(device), 0u);
    KEP_ADAPTER_FUNCTION_TABLE &table = adapter.Record->FunctionTable;
    table.ValidateEepromChecksum = [](KEP_ADAPTER_HANDLE) { return g_checksumStatus; };
    table.ReadSerialNumber = [](KEP_ADAPTER_HANDLE, void *Serial) {
        const uint64_t value = 0x0011223344556677ull;
        std::memcpy(Serial, &value, sizeof(value));
        return g_serialStatus;
    };
    table.GetNvmVersionString = [](KEP_ADAPTER_HANDLE, char *Text) {
        std::strcpy(Text, "4.20");
        return g_versionStatus;
    };
    device->Tdi.VudFuncPfaGetVpdModuleDescriptor = [](VUD_DEVICE *, void *Out) {
        const uint32_t descriptor = 0x0100002Fu; // TLV 0x2F, up to 0x100 words
        std::memcpy(Out, &descriptor, sizeof(descriptor));
        return 0u;
    };
    // A PFA whose VPD TLV holds no valid VPD.
    const uint16_t pfa[] = {7, 0x2F, 4, 0x1234, 0x5678, 0x9ABC, 0xDEF0};
    for (uint32_t i = 0; i < 7; i++) {
        adapter.PutWord(0x200 + i, pfa[i]);
    }
    struct Case {
        const char *Name;
        KEP_STATUS Checksum, Serial, Version;
        uint16_t VpdTlvType;
        uint32_t Status, ChecksumState, VpdState;
        bool UpdateRequired;
        const char *SerialText;
    };
    const Case cases[] = {
        {"valid checksum, no VPD", 0, 0, 0, 0x30, 0, VUD_EEPROM_CHECKSUM_VALID, VUD_VPD_NOT_FOUND, false,
         "0011223344556677"},
        {"checksum not valid", kFailed, 0, 0, 0x30, 0, VUD_EEPROM_CHECKSUM_NOT_VALID, VUD_VPD_NOT_FOUND, true,
         "0011223344556677"},
        {"VPD not valid", 0, 0, 0, 0x2F, 0, VUD_EEPROM_CHECKSUM_VALID, VUD_VPD_INVALID, true, "0011223344556677"},
        {"serial number unreadable", 0, kFailed, 0, 0x30, 0, VUD_EEPROM_CHECKSUM_VALID, VUD_VPD_NOT_FOUND, false,
         "N/A"},
        {"NVM version unreadable", 0, 0, kFailed, 0x30, VUD_DEVICE_ERROR, VUD_EEPROM_CHECKSUM_VALID,
         VUD_VPD_NOT_FOUND, false, "0011223344556677"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        g_checksumStatus = c.Checksum;
        g_serialStatus = c.Serial;
        g_versionStatus = c.Version;
        device->Pfa = {c.VpdTlvType, {0x49, 0x4E}, 0x40, 1, 0x200, 7};
        // The TLV searched for is the descriptor's; another type in the PFA
        // means no VPD.
        adapter.PutWord(0x201, c.VpdTlvType);
        device->Nvm.Action.Action = VUD_ACTION_NONE;
        EXPECT_EQ(_VudGetInfoFromShadowram(device), c.Status);
        EXPECT_EQ(device->Eeprom.ChecksumState, c.ChecksumState);
        EXPECT_EQ(device->VpdLoadState, c.VpdState);
        EXPECT_EQ(device->Nvm.Action.Action == VUD_ACTION_UPDATE_REQUIRED, c.UpdateRequired);
        EXPECT_STREQ(device->Eeprom.SerialNumber, c.SerialText);
        if (c.Status == 0) {
            EXPECT_EQ(device->Eeprom.Versions.DeviceNvmVersion[0], 4u);
            EXPECT_EQ(device->Eeprom.Versions.DeviceNvmVersion[1], 0x20u);
        }
    }
    EXPECT_EQ(_VudGetInfoFromShadowram(nullptr), VUD_INVALID_PARAMETER);
    function->AdapterNode->AdapterHandle = nullptr;
}

}  // namespace
