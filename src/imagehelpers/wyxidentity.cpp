// Identity, version and part-number words of the image helpers, and the
// firmware API version class.
#include <cstdio>

#include "kepmactypefacts.h"
#include "wyxaccess_i.h"
#include "wyxeeprom.h"
#include "wyxeeprom_i.h"
#include "wyxstatus.h"

namespace {

bool WyxIsTesk(uint32_t Family) { return Family == WYX_MAC_FAMILY_10G || Family == WYX_MAC_FAMILY_10G_X550; }

// The word that holds identity word 0x0B (Offset 8) or 0x0C (Offset 9).
KEP_STATUS WyxIdentityWordIndex(KEP_ADAPTER_HANDLE Handle, uint32_t Plain, uint32_t Offset, const uint16_t *Buffer,
                                uint32_t Count, uint32_t *Index)
{
    if (!WyxIsTesk(WyxGetMacFamily(Handle))) {
        *Index = Plain;
        return KEP_SUCCESS;
    }
    uint16_t base = 0;
    KEP_STATUS status = _WyxReadRequiredWord(Handle, 6, &base, Buffer, Count);
    if (status == KEP_SUCCESS) {
        *Index = (uint32_t)base + Offset;
    }
    return status;
}

KEP_STATUS WyxReadIdentity(KEP_ADAPTER_HANDLE Handle, uint32_t Plain, uint32_t Offset, uint16_t *Word)
{
    if (Handle == nullptr || Word == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t index = 0;
    KEP_STATUS status = WyxIdentityWordIndex(Handle, Plain, Offset, nullptr, 0, &index);
    if (status != KEP_SUCCESS) {
        return status;
    }
    // The device's own word read, as the access layer answers it.
    if (_WyxAccess()->ReadEeprom16(Handle, index, Word) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxWriteIdentity(KEP_ADAPTER_HANDLE Handle, uint32_t Plain, uint32_t Offset, uint16_t Word,
                            uint16_t *Buffer, uint32_t Count)
{
    if (Handle == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t index = 0;
    KEP_STATUS status = WyxIdentityWordIndex(Handle, Plain, Offset, Buffer, Count, &index);
    if (status == KEP_SUCCESS) {
        status = _WyxWriteRequiredWord(Handle, index, Word, Buffer, Count);
    }
    return status == KEP_SUCCESS ? _WyxFinishDeviceWrite(Handle, Buffer, false) : status;
}

// Word 0x0E exists only outside the 10-gigabit layouts.
KEP_STATUS WyxCheckWord0E(KEP_ADAPTER_HANDLE Handle)
{
    if (Handle == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    return WyxIsTesk(WyxGetMacFamily(Handle)) ? WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE) : KEP_SUCCESS;
}

// "major.minor.build" of a version word 8.
KEP_STATUS WyxThreePartVersion(uint16_t Word8, uint16_t Word9, char *Text)
{
    if (Word8 == 0xFFFF && Word9 == 0xFFFF) {
        return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
    }
    snprintf(Text, 18, "%d.%d.%d", Word8 >> 12, (Word8 >> 4) & 0xFF, Word8 & 0xF);
    return KEP_SUCCESS;
}

// "major.minor" of a version word 5.
KEP_STATUS WyxTwoPartVersion(uint16_t Word5, char *Text)
{
    if (Word5 == 0xFFFF) {
        return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
    }
    snprintf(Text, 12, "%d.%d", (Word5 >> 12) & 0x7, (Word5 >> 4) & 0xFF);
    return KEP_SUCCESS;
}

bool WyxIsThreePartDevice(uint16_t DeviceId)
{
    return _WyxInRange(DeviceId, 0x1064, 0x106B) || _WyxInRange(DeviceId, 0x1091, 0x1095) || DeviceId == 0x266C ||
           DeviceId == 0x27DC;
}

KEP_STATUS WyxVersionText(KEP_ADAPTER_HANDLE Handle, char *Text, const uint16_t *Buffer, uint32_t Count)
{
    if (Handle == nullptr || Text == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WYX_ADAPTER_KIND kind = _WyxGetAdapterKind(Handle);
    KEP_STATUS status;
    if (WyxIsTesk(kind.Family)) {
        uint16_t high = 0;
        uint16_t low = 0;
        status = _WyxReadRequiredWord(Handle, 0x29, &high, Buffer, Count);
        if (status == KEP_SUCCESS) {
            status = _WyxReadRequiredWord(Handle, 0x2A, &low, Buffer, Count);
        }
        if (status == KEP_SUCCESS) {
            snprintf(Text, 10, "%04x.%04x", high, low);
        }
        return status;
    }
    uint16_t w8 = 0, w9 = 0, w5 = 0;
    if ((status = WyxReadWord(Handle, 8, &w8, Buffer, Count)) != KEP_SUCCESS ||
        (status = WyxReadWord(Handle, 9, &w9, Buffer, Count)) != KEP_SUCCESS ||
        (status = WyxReadWord(Handle, 5, &w5, Buffer, Count)) != KEP_SUCCESS) {
        return status;
    }
    const WYX_ACCESS *access = _WyxAccess();
    KEP_DEVICE_LOCATION location = {};
    KEP_VENDOR_INFORMATION vendor = {};
    if (access->GetAdapterLocation(Handle, &location) != KEP_SUCCESS ||
        access->GetAdapterVendorInformation(Handle, &vendor) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_INVALID_ADAPTER);
    }
    if (WyxIsThreePartDevice(vendor.DeviceId)) {
        return WyxThreePartVersion(w8, w9, Text);
    }
    if (KepMacTypeHasTraits(kind.MacType, KEP_MAC_TRAIT_TWO_PART_VERSION)) {
        return WyxTwoPartVersion(w5, Text);
    }
    if (access->GetModuleIdFromDeviceLocation(&location) == KEP_MODULE_ID_1G && _WyxInRange(kind.Family, 7, 12)) {
        if (_WyxIsFlashInUse(Handle, &kind, Buffer, Count)) {
            snprintf(Text, 9, "%04x%04x", w8, w9);
            return KEP_SUCCESS;
        }
        if (!(w8 == 0xFFFF && w9 == 0xFFFF)) {
            return WyxThreePartVersion(w8, w9, Text);
        }
        return WyxTwoPartVersion(w5, Text);
    }
    if (kind.Family == 13 || kind.Family == 15) {
        return WyxTwoPartVersion(w5, Text);
    }
    return WyxMakeStatus(WYX_CODE_UNSUPPORTED_FEATURE);
}

}  // namespace

KEP_STATUS WyxWritePortIdentityWord(KEP_ADAPTER_HANDLE Handle, uint16_t Value)
{
    if (Handle == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint8_t port = 0;
    KEP_STATUS status = WyxGetLanPort(Handle, &port);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint32_t family = WyxGetMacFamily(Handle);
    uint32_t index;
    if (WyxIsTesk(family)) {
        uint16_t pointer = 0;
        status = _WyxReadRequiredWord(Handle, port == 0 ? 7 : 8, &pointer, nullptr, 0);
        if (status != KEP_SUCCESS) {
            return status;
        }
        index = (uint32_t)pointer + 2;
    } else if (family == 15) {
        index = _WyxInRange(port, 1, 3) ? port * 64u + 0x4D : 0x0D;
    } else {
        index = port == 1 ? 0x11 : 0x0D;
    }
    status = _WyxWriteRequiredWord(Handle, index, Value, nullptr, 0);
    return status == KEP_SUCCESS ? _WyxFinishDeviceWrite(Handle, nullptr, false) : status;
}

KEP_STATUS WyxReadIdentityWord0E(KEP_ADAPTER_HANDLE Handle, uint16_t *Word)
{
    KEP_STATUS status = WyxCheckWord0E(Handle);
    if (status == KEP_SUCCESS && Word == nullptr) {
        status = WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    return status == KEP_SUCCESS ? _WyxReadRequiredWord(Handle, 0x0E, Word, nullptr, 0) : status;
}

KEP_STATUS WyxReadIdentityWord0EFromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Word, const uint16_t *Buffer,
                                          uint32_t Count)
{
    KEP_STATUS status = WyxCheckWord0E(Handle);
    if (status == KEP_SUCCESS && (Word == nullptr || Buffer == nullptr)) {
        status = WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    return status == KEP_SUCCESS ? _WyxReadRequiredWord(Handle, 0x0E, Word, Buffer, Count) : status;
}

KEP_STATUS WyxWriteIdentityWord0E(KEP_ADAPTER_HANDLE Handle, uint16_t Word)
{
    KEP_STATUS status = WyxCheckWord0E(Handle);
    if (status == KEP_SUCCESS) {
        status = _WyxWriteRequiredWord(Handle, 0x0E, Word, nullptr, 0);
    }
    return status == KEP_SUCCESS ? _WyxFinishDeviceWrite(Handle, nullptr, false) : status;
}

KEP_STATUS WyxReadIdentityWord0B(KEP_ADAPTER_HANDLE Handle, uint16_t *Word)
{
    return WyxReadIdentity(Handle, 0x0B, 8, Word);
}

KEP_STATUS WyxWriteIdentityWord0B(KEP_ADAPTER_HANDLE Handle, uint16_t Word)
{
    return WyxWriteIdentity(Handle, 0x0B, 8, Word, nullptr, 0);
}

KEP_STATUS WyxWriteIdentityWord0BToImage(KEP_ADAPTER_HANDLE Handle, uint16_t Word, uint16_t *Buffer, uint32_t Count)
{
    return Buffer == nullptr ? WyxMakeStatus(WYX_CODE_BAD_PARAMETER)
                             : WyxWriteIdentity(Handle, 0x0B, 8, Word, Buffer, Count);
}

KEP_STATUS WyxReadIdentityWord0C(KEP_ADAPTER_HANDLE Handle, uint16_t *Word)
{
    return WyxReadIdentity(Handle, 0x0C, 9, Word);
}

KEP_STATUS WyxWriteIdentityWord0C(KEP_ADAPTER_HANDLE Handle, uint16_t Word)
{
    return WyxWriteIdentity(Handle, 0x0C, 9, Word, nullptr, 0);
}

KEP_STATUS WyxWriteIdentityWord0CToImage(KEP_ADAPTER_HANDLE Handle, uint16_t Word, uint16_t *Buffer, uint32_t Count)
{
    return Buffer == nullptr ? WyxMakeStatus(WYX_CODE_BAD_PARAMETER)
                             : WyxWriteIdentity(Handle, 0x0C, 9, Word, Buffer, Count);
}

KEP_STATUS WyxGetVersionString(KEP_ADAPTER_HANDLE Handle, char *Text) { return WyxVersionText(Handle, Text, nullptr, 0); }

KEP_STATUS WyxGetVersionStringFromImage(KEP_ADAPTER_HANDLE Handle, char *Text, const uint16_t *Buffer,
                                        uint32_t Count)
{
    return Buffer == nullptr ? WyxMakeStatus(WYX_CODE_BAD_PARAMETER) : WyxVersionText(Handle, Text, Buffer, Count);
}

KEP_STATUS WyxGetPbaString(KEP_ADAPTER_HANDLE Handle, char *Text, uint32_t Size)
{
    if (Handle == nullptr || Text == nullptr || Size == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    const WYX_ACCESS *access = _WyxAccess();
    uint32_t length = Size;
    KEP_STATUS status = access->ReadPartNumberString(Handle, Text, &length);
    if (status != KEP_STATUS_NOT_IMPLEMENTED) {
        return status;
    }
    uint32_t pba = 0;
    status = access->ReadPbaNumber(Handle, &pba);
    if (status == KEP_SUCCESS) {
        snprintf(Text, Size < 13 ? Size : 13, "%X-%03X", pba >> 8, pba & 0xFF);
    }
    return status;
}

KEP_STATUS WyxReadWord18Fields(KEP_ADAPTER_HANDLE Handle, uint16_t *High, uint16_t *Low)
{
    if (Handle == nullptr || High == nullptr || Low == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint16_t word = 0;
    if (WyxReadWord(Handle, 0x18, &word, nullptr, 0) != KEP_SUCCESS) {
        *High = 0;
        *Low = 0;
        return WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
    }
    *High = (uint16_t)(word >> 12);
    *Low = (uint16_t)(word & 0xFF);
    return KEP_SUCCESS;
}

uint32_t WyxCheckFirmwareApiVersion(KEP_ADAPTER_HANDLE Handle, uint32_t ModuleId)
{
    if (ModuleId != KEP_MODULE_ID_10G && ModuleId != KEP_MODULE_ID_40G && ModuleId != KEP_MODULE_ID_100G) {
        return 0;
    }
    uint32_t major = 0, minor = 0, variant = 0;
    if (_WyxAccess()->GetFirmwareApiVersion(Handle, ModuleId, &major, &minor, &variant) != KEP_SUCCESS) {
        return 0;
    }
    // Per module: the class of major 0, and the minor limits above (2) and below (3) for major 1.
    bool ten = ModuleId == KEP_MODULE_ID_10G;
    bool forty = ModuleId == KEP_MODULE_ID_40G;
    uint32_t majorZero = forty ? 0 : 3;
    uint32_t above = ten ? 9 : forty ? (variant == 1 ? 15 : 12) : (variant == 3 ? 9 : 7);
    uint32_t below = ten ? 5 : forty ? 4 : (variant == 3 ? 5 : 3);
    if (major > 1) {
        return 1;
    }
    if (major == 0) {
        return majorZero;
    }
    if (minor > above) {
        return 2;
    }
    if (minor < below) {
        return 3;
    }
    return 0;
}
