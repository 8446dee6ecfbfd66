// The adapter's 4-part device ID, the option ROM's enable state, the flash
// firmware access check and the EEPROM-control handshake.
#include "kepbytes.h"
#include "kepos_memory.h"
#include "kepmactypefacts.h"
#include "wyxaccess_i.h"
#include "wyxeeprom.h"
#include "wyxeeprom_i.h"
#include "wyxflash.h"
#include "wyxstatus.h"

namespace {

#define WYX_OPROM_SIGNATURE 0xAA55u
#define WYX_FEATURE_RECORD_SIZE 6u
#define WYX_FEATURE_OPROM_ENABLED 1u
#define WYX_FEATURE_OPROM_DISABLED 2u

KEP_STATUS Status(uint32_t Code) { return WyxMakeStatus(Code); }

// Where an NVM word holds the option ROM's disable bit.
typedef struct {
    uint32_t Word;
    uint32_t Bit;
} WYX_DISABLE_BIT;

KEP_STATUS WyxFindDisableBit(KEP_ADAPTER_HANDLE Handle, uint32_t Family, WYX_DISABLE_BIT *Place)
{
    const WYX_ACCESS *access = _WyxAccess();
    uint64_t macType = access->GetMacType(Handle);
    KEP_VENDOR_INFORMATION vendor = {};
    if (access->GetAdapterVendorInformation(Handle, &vendor) != KEP_SUCCESS) {
        return Status(WYX_CODE_INVALID_ADAPTER);
    }
    uint16_t word = 0;
    if (Family == WYX_MAC_FAMILY_40G) {
        // The bit lies behind pointer word 8, one pair of words per port, and
        // only while the boot configuration allows it.
        uint32_t familyPort = 0;
        KEP_STATUS status = WyxGetPortNumber(Handle, &familyPort);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (!WyxIsBootConfigUsable(Handle)) {
            return Status(WYX_CODE_UNSUPPORTED_FEATURE);
        }
        status = _WyxReadRequiredWord(Handle, 8, &word, nullptr, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
        *Place = {(uint32_t)word + 2u * familyPort + 4u, 3};
        return KEP_SUCCESS;
    }
    uint8_t port = 0;
    KEP_STATUS status = WyxGetLanPort(Handle, &port);
    if (status != KEP_SUCCESS) {
        return status;
    }
    switch (Family) {
    case 2:
    case 4:
        *Place = {0x0F, 8};
        return KEP_SUCCESS;
    case 6:
    case 7:
    case 8:
        *Place = {port == 1 ? 0x14u : 0x24u, 11};
        return KEP_SUCCESS;
    case 9:
        if ((vendor.DeviceId != 0x10D3 && vendor.DeviceId != 0x10F6) ||
            _WyxReadRequiredWord(Handle, 0x0F, &word, nullptr, 0) != KEP_SUCCESS || (word & 0x1000) == 0) {
            return Status(WYX_CODE_UNSUPPORTED_FEATURE);
        }
        *Place = {0x21, 7};
        return KEP_SUCCESS;
    case 13:
        *Place = {port == 1 ? 0x14u : 0x24u, (vendor.RevisionId != 0 || vendor.DeviceId == 0x10C9) ? 7u : 11u};
        return KEP_SUCCESS;
    case WYX_MAC_FAMILY_10G: {
        bool newer = KepMacTypeHasTraits(macType, KEP_MAC_TRAIT_ENABLE_BIT_SECOND_WORD);
        status = _WyxReadRequiredWord(Handle, port == 1 ? 8 : 7, &word, nullptr, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
        *Place = {(uint32_t)word + (newer ? 2u : 1u), newer ? 3u : 8u};
        return KEP_SUCCESS;
    }
    case 15:
        *Place = {_WyxInRange(port, 1, 3) ? 0x40u * port + 0x64u : 0x24u, 7};
        return KEP_SUCCESS;
    default:
        // 3, 10, 11, 12 and unknown adapters have no enable bit.
        return Status(WYX_CODE_UNSUPPORTED_FEATURE);
    }
}

bool WyxUsesFeatureConfig(uint32_t Family) { return Family == WYX_MAC_FAMILY_100G || Family == WYX_MAC_FAMILY_10G_X550; }

uint32_t WyxFeatureId(uint32_t Port) { return Port * 256u + 0x17u; }

// The option ROM of family 5 is enabled by its own signature.
KEP_STATUS _WyxSetOpRomSignature(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    const KEP_STATUS failed = Status(WYX_CODE_FLASH_OPERATION_FAILED);
    uint32_t size = 0;
    if (WyxGetMaximumOpRomSize(Handle, &size) != KEP_SUCCESS || size < 2) {
        return failed;
    }
    uint8_t *area = (uint8_t *)KEP_ALLOCATE(size);
    if (area == nullptr) {
        return Status(WYX_CODE_RESOURCE_ALLOCATION);
    }
    KEP_STATUS status = KEP_SUCCESS;
    for (uint32_t i = 0; i < size && status == KEP_SUCCESS; i++) {
        status = WyxReadOpRomByte(Handle, i, &area[i]);
    }
    if (status == KEP_SUCCESS) {
        area[0] = Enable ? 0x55 : 0x00;
        area[1] = Enable ? 0xAA : 0x00;
        if (_WyxAccess()->EraseFlashImage(Handle) != KEP_SUCCESS) {
            status = failed;
        } else {
            auto ignore = [](uint32_t) {};
            status = WyxWriteFlashImage(Handle, area, size, ignore) == KEP_SUCCESS ? KEP_SUCCESS : failed;
        }
    } else {
        status = failed;
    }
    KEP_FREE(area);
    return status;
}

}  // namespace

KEP_STATUS WyxGet4PartDeviceId(KEP_ADAPTER_HANDLE Handle, WYX_4PART_DEVICE_ID *DeviceId)
{
    if (Handle == nullptr || DeviceId == nullptr) {
        return Status(WYX_CODE_BAD_PARAMETER);
    }
    const WYX_ACCESS *access = _WyxAccess();
    KEP_VENDOR_INFORMATION vendor = {};
    if (access->GetAdapterVendorInformation(Handle, &vendor) != KEP_SUCCESS) {
        return Status(WYX_CODE_WYX_ERROR);
    }
    uint16_t subsystem = vendor.SubsystemId;
    if (WyxGetMacFamily(Handle) == WYX_MAC_FAMILY_40G) {
        uint8_t function = 0;
        if (_WyxGetFunctionNumber(Handle, &function) != KEP_SUCCESS) {
            return Status(WYX_CODE_WYX_ERROR);
        }
        if (function != 0) {
            uint32_t value = 0;
            if (access->ReadMacRegister32(Handle, 0xBE100, &value) != KEP_SUCCESS) {
                return Status(WYX_CODE_WYX_ERROR);
            }
            subsystem = (uint16_t)(value & 0xFFFF);
        }
    }
    DeviceId->VendorId = vendor.VendorId;
    DeviceId->DeviceId = vendor.DeviceId;
    DeviceId->SubsystemVendorId = vendor.SubsystemVendorId;
    DeviceId->SubsystemDeviceId = subsystem;
    return KEP_SUCCESS;
}

KEP_STATUS WyxIsFlashFirmwareEnabled(KEP_ADAPTER_HANDLE Handle, bool *Enabled)
{
    if (Handle == nullptr || Enabled == nullptr) {
        return Status(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t family = WyxGetMacFamily(Handle);
    if (family == 5) {
        uint8_t low = 0, high = 0;
        KEP_STATUS status = WyxReadOpRomByte(Handle, 0, &low);
        if (status == KEP_SUCCESS) {
            status = WyxReadOpRomByte(Handle, 1, &high);
        }
        if (status == KEP_SUCCESS) {
            *Enabled = (uint16_t)(low | high << 8) == WYX_OPROM_SIGNATURE;
        }
        return status;
    }
    if (WyxUsesFeatureConfig(family)) {
        uint32_t port = 0;
        KEP_STATUS status = WyxGetPortNumber(Handle, &port);
        if (status != KEP_SUCCESS) {
            return status;
        }
        uint8_t record[WYX_FEATURE_RECORD_SIZE] = {};
        uint16_t count = 0;
        if (_WyxAccess()->ReadNvmFeatureConfig(Handle, WyxFeatureId(port), record, sizeof(record), &count) !=
            KEP_SUCCESS) {
            return Status(WYX_CODE_EEPROM_READ_FAILED);
        }
        uint16_t value = KepGetLe16(record + 4);
        if (value != WYX_FEATURE_OPROM_ENABLED && value != WYX_FEATURE_OPROM_DISABLED) {
            return Status(WYX_CODE_EEPROM_READ_FAILED);
        }
        *Enabled = value == WYX_FEATURE_OPROM_ENABLED;
        return KEP_SUCCESS;
    }
    WYX_DISABLE_BIT place = {};
    KEP_STATUS status = WyxFindDisableBit(Handle, family, &place);
    uint16_t word = 0;
    if (status == KEP_SUCCESS) {
        status = _WyxReadRequiredWord(Handle, place.Word, &word, nullptr, 0);
    }
    if (status == KEP_SUCCESS) {
        *Enabled = (word & (1u << place.Bit)) == 0;
    }
    return status;
}

KEP_STATUS WyxSetFlashFirmwareEnabled(KEP_ADAPTER_HANDLE Handle, bool Enable)
{
    if (Handle == nullptr) {
        return Status(WYX_CODE_BAD_PARAMETER);
    }
    const WYX_ACCESS *access = _WyxAccess();
    uint32_t family = WyxGetMacFamily(Handle);
    if (family == 5) {
        return _WyxSetOpRomSignature(Handle, Enable);
    }
    if (WyxUsesFeatureConfig(family)) {
        uint32_t port = 0;
        KEP_STATUS status = WyxGetPortNumber(Handle, &port);
        if (status != KEP_SUCCESS) {
            return status;
        }
        uint32_t id = WyxFeatureId(port);
        uint16_t value = Enable ? WYX_FEATURE_OPROM_ENABLED : WYX_FEATURE_OPROM_DISABLED;
        uint8_t record[WYX_FEATURE_RECORD_SIZE] = {(uint8_t)id, (uint8_t)(id >> 8), 0, 0, (uint8_t)value,
                                                   (uint8_t)(value >> 8)};
        if (access->WriteNvmFeatureConfig(Handle, record, sizeof(record), 1) != KEP_SUCCESS) {
            return Status(WYX_CODE_EEPROM_WRITE_FAILED);
        }
        return KEP_SUCCESS;
    }
    if (_WyxInRange(family, 6, 8)) {
        KEP_DEVICE_LOCATION location = {};
        KEP_VENDOR_INFORMATION vendor = {};
        if (access->GetAdapterLocation(Handle, &location) != KEP_SUCCESS ||
            access->GetAdapterVendorInformation(Handle, &vendor) != KEP_SUCCESS) {
            return Status(WYX_CODE_INVALID_ADAPTER);
        }
        if (KepLocationDevice(&location) == 6 && (vendor.DeviceId == 0x10B5 || vendor.DeviceId == 0x101D)) {
            return Status(WYX_CODE_UNSUPPORTED_FEATURE);
        }
    }
    WYX_DISABLE_BIT place = {};
    KEP_STATUS status = WyxFindDisableBit(Handle, family, &place);
    uint16_t word = 0;
    if (status == KEP_SUCCESS) {
        status = _WyxReadRequiredWord(Handle, place.Word, &word, nullptr, 0);
    }
    if (status == KEP_SUCCESS) {
        word = Enable ? (uint16_t)(word & ~(1u << place.Bit)) : (uint16_t)(word | (1u << place.Bit));
        status = _WyxWriteRequiredWord(Handle, place.Word, word, nullptr, 0);
    }
    return status == KEP_SUCCESS ? _WyxFinishDeviceWrite(Handle, nullptr, false) : status;
}

KEP_STATUS WyxCheckFlashFirmwareAccess(KEP_ADAPTER_HANDLE Handle)
{
    if (Handle == nullptr) {
        return Status(WYX_CODE_BAD_PARAMETER);
    }
    const WYX_ACCESS *access = _WyxAccess();
    KEP_DEVICE_LOCATION location = {};
    KEP_VENDOR_INFORMATION vendor = {};
    if (access->GetAdapterLocation(Handle, &location) != KEP_SUCCESS ||
        access->GetAdapterVendorInformation(Handle, &vendor) != KEP_SUCCESS) {
        return Status(WYX_CODE_INVALID_ADAPTER);
    }
    bool supported = false;
    KEP_STATUS status = WyxGetFlashSupportInformation(Handle, &supported);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!supported) {
        return Status(WYX_CODE_FLASH_UNSUPPORTED);
    }
    bool enabled = false;
    status = WyxIsFlashFirmwareEnabled(Handle, &enabled);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!enabled) {
        return Status(WYX_CODE_FIRMWARE_ACCESS_DISABLED);
    }
    uint16_t flashId = 0;
    return access->GetFlashId(Handle, &flashId) == KEP_SUCCESS ? KEP_SUCCESS
                                                                : Status(WYX_CODE_OPROM_AREA_UNSUPPORTED);
}

KEP_STATUS WyxHandshakeEepromControl(KEP_ADAPTER_HANDLE Handle)
{
    const WYX_ACCESS *access = _WyxAccess();
    if (Handle == nullptr || access->GetEepromKind(Handle) != 2) {
        return Status(WYX_CODE_INVALID_ADAPTER);
    }
    const uint32_t request = 1u << 18;
    const uint32_t granted = 1u << 21;
    uint32_t value = 0;
    if (access->ReadMacRegister32(Handle, 0x10, &value) != KEP_SUCCESS ||
        access->WriteMacRegister32(Handle, 0x10, value | request) != KEP_SUCCESS) {
        return Status(WYX_CODE_WYX_ERROR);
    }
    for (uint32_t poll = 0; poll < 10000; poll++) {
        if (access->ReadMacRegister32(Handle, 0x10, &value) != KEP_SUCCESS) {
            return Status(WYX_CODE_WYX_ERROR);
        }
        if ((value & request) == 0) {
            return access->WriteMacRegister32(Handle, 0x10, value | granted) == KEP_SUCCESS
                       ? KEP_SUCCESS
                       : Status(WYX_CODE_WYX_ERROR);
        }
        access->DelayMilliseconds(1);
    }
    return Status(WYX_CODE_BAD_EEPROM_IMAGE);
}
