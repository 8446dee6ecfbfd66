// PHY register routes at the stored PHY address and over I2C, the Cortina
// and Tamsker PHY firmware versions, and the external PHY reset.
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepos_debug.h"
#include "kepos_string.h"
#include "kepos_time.h"
#include "kepphyeeprom.h"
#include "kepphyroute_i.h"

namespace {
constexpr uint32_t kMaskEntry = 0x10000;
constexpr uint32_t kMaskFail = 0x180;
constexpr uint32_t kMaskReset = 0x80180;
constexpr uint32_t kNvrDevice = 30;

uint32_t StoredAddress(KEP_ADAPTER_HANDLE Handle)
{
    return _KepGetAdapterStructure(Handle)->ApiState.ExternalPhyAddress;
}

uint32_t Present(uint32_t Value) { return KEP_PHY_VERSION_PRESENT | (Value & ~KEP_PHY_VERSION_PRESENT); }

// The text of a version's first Count fields ("%X.%X..."), with the checks
// and messages of the string forms.
KEP_STATUS VersionText(KEP_STATUS (*Ex)(KEP_ADAPTER_HANDLE, uint32_t, void *), uint32_t Count,
                       KEP_ADAPTER_HANDLE Handle, uint32_t Selector, char *Text, uint64_t Size)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(kMaskEntry, "ERROR: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr || Size == 0) {
        KepDebugPrint(kMaskFail, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_PHY_FIRMWARE_VERSION version = {};
    KEP_STATUS status = Ex(Handle, Selector, &version);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kMaskFail, "ERROR: Failed to get Phy Firmware version.\n");
        return status;
    }
    uint32_t v[KEP_PHY_VERSION_FIELD_COUNT];
    for (uint32_t i = 0; i < KEP_PHY_VERSION_FIELD_COUNT; i++) {
        v[i] = version.Field[i] & ~KEP_PHY_VERSION_PRESENT;
    }
    if (Count == 3) {
        KepPrintStringFormattedSafe(Text, Size, "%X.%X.%X", v[0], v[1], v[2]);
    } else {
        KepPrintStringFormattedSafe(Text, Size, "%X.%X.%X.%X.%X", v[0], v[1], v[2], v[3], v[4]);
    }
    return KEP_SUCCESS;
}

// Reads a device 30 register and writes it back changed.
KEP_STATUS Modify(KEP_ADAPTER_HANDLE Handle, uint32_t Device, uint32_t Register, uint16_t Clear, uint16_t Set)
{
    uint16_t value = 0;
    KEP_STATUS status = _KepPhyReadEx(Handle, Device, Register, &value);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kMaskReset, "Can't read control register.\n");
        return status;
    }
    status = _KepPhyWriteEx(Handle, Device, Register, static_cast<uint16_t>((value & ~Clear) | Set));
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kMaskReset, "Can't write control register.\n");
    }
    return status;
}
} // namespace

KEP_STATUS _KepReadPhyRegister16AtPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    KEP_STATUS status = KepSetPhyAddress(Handle, StoredAddress(Handle));
    return status != KEP_SUCCESS ? status : _KepPhyReadEx(Handle, 0, Register, Value);
}

KEP_STATUS _KepWritePhyRegister16AtPhyAddress(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    KEP_STATUS status = KepSetPhyAddress(Handle, StoredAddress(Handle));
    return status != KEP_SUCCESS ? status : _KepPhyWriteEx(Handle, 0, Register, Value);
}

KEP_STATUS _KepReadPhyRegister16ViaI2c(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t *Value)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    *Value = static_cast<uint16_t>(Register);
    return _KepI2cReadCombined(Handle, static_cast<uint16_t>(StoredAddress(Handle)), Value, 0);
}

KEP_STATUS _KepWritePhyRegister16ViaI2c(KEP_ADAPTER_HANDLE Handle, uint32_t Register, uint16_t Value)
{
    return KepWriteI2CCombined(Handle, static_cast<uint16_t>(StoredAddress(Handle)), static_cast<uint16_t>(Register),
                               static_cast<uint8_t>(Value));
}

KEP_STATUS _KepReadPhyRegister16ExViaI2c(KEP_ADAPTER_HANDLE Handle, uint32_t, uint32_t Register, uint16_t *Value)
{
    return _KepReadPhyRegister16ViaI2c(Handle, Register, Value);
}

KEP_STATUS _KepWritePhyRegister16ExViaI2c(KEP_ADAPTER_HANDLE Handle, uint32_t, uint32_t Register, uint16_t Value)
{
    return _KepWritePhyRegister16ViaI2c(Handle, Register, Value);
}

KEP_STATUS _KepCortinaGetPhyFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || table->GetPhyEepromInfo == nullptr || Version == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_PHY_EEPROM_INFO information = {};
    KEP_STATUS status = table->GetPhyEepromInfo(Handle, &information);
    uint16_t version = 0;
    if (status == KEP_SUCCESS) {
        status = _KepPhyReadEx(Handle, 0, 0x24, &version);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kMaskFail, "ERROR: Can't read PHY global control 2 register.\n");
        return status;
    }
    *static_cast<uint16_t *>(Version) = version;
    return KEP_SUCCESS;
}

KEP_STATUS _KepCortinaGetPhyFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, void *Record)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Selector != 0 || Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t v = 0;
    KEP_STATUS status = _KepCortinaGetPhyFirmwareVersion(Handle, &v);
    if (status != KEP_SUCCESS) {
        return status;
    }
    KEP_PHY_FIRMWARE_VERSION *version = static_cast<KEP_PHY_FIRMWARE_VERSION *>(Record);
    *version = {};
    version->Field[0] = Present(v >> 12);
    version->Field[1] = Present(v >> 8 & 0xF);
    version->Field[2] = Present(v & 0xFF);
    return KEP_SUCCESS;
}

KEP_STATUS _KepCortinaGetPhyFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, char *Text,
                                                    uint64_t Size)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    return VersionText(_KepCortinaGetPhyFirmwareVersionEx, 3, Handle, Selector, Text, Size);
}

KEP_STATUS _KepTamskerGetPhyFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, void *Record)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    if (Selector != 0 || Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const uint32_t registers[3] = {0x0020, 0xC885, 0xC88F};
    uint16_t w[3] = {0, 0, 0};
    for (uint32_t i = 0; i < 3; i++) {
        KEP_STATUS status = _KepPhyReadEx(Handle, kNvrDevice, registers[i], &w[i]);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    KEP_PHY_FIRMWARE_VERSION *version = static_cast<KEP_PHY_FIRMWARE_VERSION *>(Record);
    version->Field[0] = Present(w[0] >> 8);
    version->Field[1] = Present(w[0] & 0xFF);
    version->Field[2] = Present(w[1] >> 4 & 0xF);
    version->Field[3] = Present(w[1] & 0xF);
    version->Field[4] = Present(w[2] & 0xFF);
    return KEP_SUCCESS;
}

KEP_STATUS _KepTamskerGetPhyFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Selector, char *Text,
                                                    uint64_t Size)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    return VersionText(_KepTamskerGetPhyFirmwareVersionEx, 5, Handle, Selector, Text, Size);
}

KEP_STATUS _KepResetExternalPhy(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(kMaskEntry, "Entering: %s\n", __func__);
    KEP_STATUS status = Modify(Handle, kNvrDevice, 0xC452, 0x0002, 0x0001);
    if (status == KEP_SUCCESS) {
        status = Modify(Handle, kNvrDevice, 0xC001, 0, 0x8000);
    }
    if (status == KEP_SUCCESS) {
        KepDelayMilliseconds(250);
        status = Modify(Handle, kNvrDevice, 0xC452, 0x0003, 0);
    }
    if (status == KEP_SUCCESS) {
        status = Modify(Handle, kNvrDevice, 0x0000, 0, 0x8000);
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t triesLeft = 15; triesLeft > 0; triesLeft--) {
        uint16_t control = 0;
        status = _KepPhyReadEx(Handle, 1, 0x0000, &control);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(kMaskReset, "Can't read control register.\n");
            return status;
        }
        if ((control & 0x8000) == 0) {
            KepDelayMilliseconds(500);
            KepDebugPrint(kMaskReset, "GlobalControlRegister check: PHY reset is done after %d ms.\n",
                          static_cast<int>(2000 - 100 * triesLeft));
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(100);
    }
    return KEP_STATUS_TIMEOUT;
}
