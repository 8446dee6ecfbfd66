// NVM word access of the image helpers: the MAC family code, the checksum
// switch, the word accessors, port numbers and the flash-in-use rule.
#include "wyxeeprom.h"

#include "kepmactypefacts.h"
#include "kepos_memory.h"
#include "wyxaccess_i.h"
#include "wyxeeprom_i.h"
#include "wyxstatus.h"

static bool WyxChecksumUpdate = true;

KEP_STATUS WyxSetChecksumUpdate(uint32_t Value)
{
    WyxChecksumUpdate = (Value & 0xFFu) != 0;
    return KEP_SUCCESS;
}

bool _WyxGetChecksumUpdate(void) { return WyxChecksumUpdate; }

void _WyxResetEepromStateForTest(void) { WyxChecksumUpdate = true; }

uint32_t WyxGetMacFamily(KEP_ADAPTER_HANDLE Handle)
{
    if (Handle == nullptr) {
        // The answer has no room for the status: it is made for its text only.
        (void)WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
        return WYX_MAC_FAMILY_NONE;
    }
    const WYX_ACCESS *access = _WyxAccess();
    auto *location = (KEP_DEVICE_LOCATION *)KEP_ALLOCATE(sizeof(KEP_DEVICE_LOCATION));
    auto *vendor = (KEP_VENDOR_INFORMATION *)KEP_ALLOCATE(sizeof(KEP_VENDOR_INFORMATION));
    uint32_t family = WYX_MAC_FAMILY_NONE;
    if (location != nullptr && vendor != nullptr && access->GetAdapterLocation(Handle, location) == KEP_SUCCESS) {
        uint32_t moduleId = access->GetModuleIdFromDeviceLocation(location);
        if (moduleId != KEP_MODULE_ID_NONE && access->GetAdapterVendorInformation(Handle, vendor) == KEP_SUCCESS) {
            family = _WyxClassifyMacFamily(access->GetMacType(Handle), moduleId, vendor->DeviceId);
        }
    }
    KEP_FREE(vendor);
    KEP_FREE(location);
    return family;
}

WYX_ADAPTER_KIND _WyxGetAdapterKind(KEP_ADAPTER_HANDLE Handle)
{
    WYX_ADAPTER_KIND kind = {_WyxAccess()->GetMacType(Handle), WyxGetMacFamily(Handle)};
    return kind;
}

KEP_STATUS _WyxGetFunctionNumber(KEP_ADAPTER_HANDLE Handle, uint8_t *Function)
{
    if (Handle == nullptr || Function == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    auto *location = (KEP_DEVICE_LOCATION *)KEP_ALLOCATE(sizeof(KEP_DEVICE_LOCATION));
    if (location == nullptr) {
        return WyxMakeStatus(WYX_CODE_RESOURCE_ALLOCATION);
    }
    KEP_STATUS status = _WyxAccess()->GetAdapterLocation(Handle, location);
    if (status == KEP_SUCCESS) {
        *Function = (uint8_t)KepLocationFunction(location);
    }
    KEP_FREE(location);
    return status;
}

// ---- Word accessors -------------------------------------------------------------

// Whether Words words from Index on lie inside the buffer or the EEPROM.
static KEP_STATUS WyxCheckRun(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Words, const uint16_t *Buffer,
                              uint32_t Count)
{
    uint32_t size = Count;
    if (Buffer == nullptr) {
        KEP_STATUS status = _WyxAccess()->GetEepromSize(Handle, &size);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    if (Index >= size || Words > size - Index) {
        return WyxMakeStatus(WYX_CODE_EEPROM_WORD_OUT_OF_BOUNDS);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxReadWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Value, const uint16_t *Buffer,
                       uint32_t Count)
{
    KEP_STATUS status = WyxCheckRun(Handle, Index, 1, Buffer, Count);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Buffer != nullptr) {
        *Value = Buffer[Index];
        return KEP_SUCCESS;
    }
    return _WyxAccess()->ReadEeprom16(Handle, Index, Value);
}

KEP_STATUS WyxWriteWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t Value, uint16_t *Buffer, uint32_t Count)
{
    KEP_STATUS status = WyxCheckRun(Handle, Index, 1, Buffer, Count);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Buffer != nullptr) {
        Buffer[Index] = Value;
        return KEP_SUCCESS;
    }
    return _WyxAccess()->WriteEeprom16(Handle, Index, Value);
}

KEP_STATUS WyxReadWordRun(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint32_t Words, uint16_t *Values,
                          const uint16_t *Buffer, uint32_t Count)
{
    if (Values == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = WyxCheckRun(Handle, Index, Words, Buffer, Count);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (Buffer != nullptr) {
        for (uint32_t i = 0; i < Words; i++) {
            Values[i] = Buffer[Index + i];
        }
        return KEP_SUCCESS;
    }
    const WYX_ACCESS *access = _WyxAccess();
    uint64_t macType = access->GetMacType(Handle);
    if (KepMacTypeHasFacts(macType, KEP_MAC_FACT_EEPROM_BUFFER_READ)) {
        return access->ReadEepromBuffer16(Handle, Index, Words, Values);
    }
    for (uint32_t i = 0; i < Words; i++) {
        if (access->ReadEeprom16(Handle, Index + i, &Values[i]) != KEP_SUCCESS) {
            return 6;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _WyxReadRequiredWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t *Value, const uint16_t *Buffer,
                                uint32_t Count)
{
    KEP_STATUS status = WyxReadWord(Handle, Index, Value, Buffer, Count);
    if (status == KEP_SUCCESS || status == WyxMakeStatus(WYX_CODE_EEPROM_WORD_OUT_OF_BOUNDS)) {
        return status;
    }
    return WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
}

KEP_STATUS _WyxWriteRequiredWord(KEP_ADAPTER_HANDLE Handle, uint32_t Index, uint16_t Value, uint16_t *Buffer,
                                 uint32_t Count)
{
    KEP_STATUS status = WyxWriteWord(Handle, Index, Value, Buffer, Count);
    if (status == KEP_SUCCESS || status == WyxMakeStatus(WYX_CODE_EEPROM_WORD_OUT_OF_BOUNDS)) {
        return status;
    }
    return WyxMakeStatus(WYX_CODE_EEPROM_WRITE_FAILED);
}

KEP_STATUS _WyxFinishDeviceWrite(KEP_ADAPTER_HANDLE Handle, const uint16_t *Buffer, bool Always)
{
    if (Buffer != nullptr || !(Always || WyxChecksumUpdate)) {
        return KEP_SUCCESS;
    }
    if (_WyxAccess()->UpdateEepromChecksum(Handle) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_EEPROM_WRITE_FAILED);
    }
    return KEP_SUCCESS;
}

// ---- Ports ------------------------------------------------------------------------

KEP_STATUS WyxGetPortNumber(KEP_ADAPTER_HANDLE Handle, uint32_t *Port)
{
    if (Handle == nullptr || Port == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    const WYX_ACCESS *access = _WyxAccess();
    KEP_DEVICE_LOCATION location = {};
    KEP_STATUS status = access->GetAdapterLocation(Handle, &location);
    if (status != KEP_SUCCESS) {
        return status;
    }
    switch (access->GetModuleIdFromDeviceLocation(&location)) {
    case KEP_MODULE_ID_1G:
    case KEP_MODULE_ID_10G:
        *Port = KepLocationFunction(&location);
        return KEP_SUCCESS;
    case KEP_MODULE_ID_40G:
    case KEP_MODULE_ID_100G:
        return access->GetFamilyPortNumber(Handle, Port);
    default:
        return KEP_SUCCESS;
    }
}

KEP_STATUS WyxGetLanPort(KEP_ADAPTER_HANDLE Handle, uint8_t *Port)
{
    if (Handle == nullptr || Port == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    WYX_ADAPTER_KIND kind = _WyxGetAdapterKind(Handle);
    uint32_t reg = 0;
    uint32_t shift = 0;
    uint32_t mask = 0;
    if (kind.Family == WYX_MAC_FAMILY_40G) {
        reg = 0x1C0480;
        mask = 0x3;
    } else if (kind.Family == WYX_MAC_FAMILY_100G) {
        reg = 0x1D2400;
        mask = 0x7;
    } else if (kind.Family == 8 || kind.Family == 13 || kind.Family == WYX_MAC_FAMILY_10G ||
               kind.Family == WYX_MAC_FAMILY_10G_X550 ||
               KepMacTypeHasTraits(kind.MacType, KEP_MAC_TRAIT_LAN_PORT_REGISTER_8)) {
        reg = 0x8;
        shift = 2;
        mask = 0x3;
    } else {
        return _WyxGetFunctionNumber(Handle, Port);
    }
    uint32_t value = 0;
    if (_WyxAccess()->ReadMacRegister32(Handle, reg, &value) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_WYX_ERROR);
    }
    *Port = (uint8_t)((value >> shift) & mask);
    return KEP_SUCCESS;
}

// ---- Flash in use and the signature variant ------------------------------------

bool _WyxIsFlashInUse(KEP_ADAPTER_HANDLE Handle, const WYX_ADAPTER_KIND *Kind, const uint16_t *Buffer,
                      uint32_t Count)
{
    uint64_t t = Kind->MacType;
    bool wordTen = KepMacTypeHasFacts(t, KEP_MAC_FACT_FLASH_ENABLE_WORD_10) || Kind->Family == WYX_MAC_FAMILY_10G;
    uint16_t word = 0;
    if (WyxReadWord(Handle, wordTen ? 0x10 : 0x3, &word, Buffer, Count) != KEP_SUCCESS) {
        return false;
    }
    if (wordTen && Kind->Family == WYX_MAC_FAMILY_10G && word == 0xFFFF) {
        return true;
    }
    return (word & 0x0800) == 0;
}

bool WyxIsFlashEnabled(KEP_ADAPTER_HANDLE Handle)
{
    WYX_ADAPTER_KIND kind = _WyxGetAdapterKind(Handle);
    return _WyxIsFlashInUse(Handle, &kind, nullptr, 0);
}

uint32_t WyxGetSignatureVariant(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepMacTypeHasTraits(_WyxAccess()->GetMacType(Handle), KEP_MAC_TRAIT_SIGNATURE_VARIANT)) {
        return 0;
    }
    uint16_t word = 0;
    if (WyxReadWord(Handle, 0, &word, nullptr, 0) != KEP_SUCCESS) {
        return 0;
    }
    return (word >> 12) & 1u;
}
