// NVM word entry points built on the EEPROM words: MAC addresses (with the
// words 0-2 fallback), PBA (words 8 and 9 fallback), part number, ETrack ID,
// version strings and the NVM immediate fields and feature configuration.
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepeeprom.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kEepromLog = 0x40000;

using T = KEP_ADAPTER_FUNCTION_TABLE;

} // namespace

KEP_STATUS KepReadMacAddressFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t PortIndex, uint8_t *MacAddress)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::ReadMacAddressFromEeprom>(table, Handle, PortIndex, MacAddress);
    if (status != KEP_STATUS_NOT_IMPLEMENTED) {
        return status;
    }
    if (PortIndex == 0) {
        // Words 0-2, low byte first; each word is stored even if its read failed.
        for (uint32_t word = 0; word < 3; word++) {
            uint16_t value = 0;
            status = KepReadEeprom16(Handle, word, &value);
            MacAddress[2 * word] = static_cast<uint8_t>(value);
            MacAddress[2 * word + 1] = static_cast<uint8_t>(value >> 8);
        }
        return status;
    }
    if (PortIndex == 1) {
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    return status;
}

KEP_STATUS KepWriteMacAddressToEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t PortIndex, uint8_t *MacAddress)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (MacAddress == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::WriteMacAddressToEeprom>(table, Handle, PortIndex, MacAddress);
    if (status != KEP_STATUS_NOT_IMPLEMENTED || PortIndex != 0) {
        return status;
    }
    for (uint32_t word = 0; word < 3; word++) {
        uint16_t value = static_cast<uint16_t>(MacAddress[2 * word] | (MacAddress[2 * word + 1] << 8));
        status = KepWriteEeprom16(Handle, word, value);
    }
    return status;
}

KEP_STATUS KepReadMacAddressFromEepromByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t AddressKind, uint8_t *MacAddress,
                                              uint32_t Index)
{
    return _KepCallStatusSlot<&T::ReadMacAddressFromEepromByIndex>(Handle, MacAddress != nullptr, AddressKind,
                                                                   MacAddress, Index);
}

KEP_STATUS KepWriteMacAddressByIndex(KEP_ADAPTER_HANDLE Handle, uint32_t AddressKind, uint8_t *MacAddress,
                                     uint32_t Index)
{
    return _KepCallStatusSlot<&T::WriteMacAddressByIndex>(Handle, MacAddress != nullptr, AddressKind, MacAddress,
                                                          Index);
}

KEP_STATUS KepReadPbaNumber(KEP_ADAPTER_HANDLE Handle, uint32_t *PbaNumber)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (PbaNumber == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::ReadPbaNumber>(table, Handle, PbaNumber);
    if (status != KEP_STATUS_NOT_IMPLEMENTED) {
        return status;
    }
    uint16_t high = 0;
    uint16_t low = 0;
    status = KepReadEeprom16(Handle, 8, &high);
    if (status != KEP_SUCCESS) {
        return status;
    }
    status = KepReadEeprom16(Handle, 9, &low);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *PbaNumber = (static_cast<uint32_t>(high) << 16) | low;
    return KEP_SUCCESS;
}

KEP_STATUS KepReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Length)
{
    return _KepCallStatusSlot<&T::ReadPartNumberString>(Handle, Buffer != nullptr, Buffer, Length);
}

KEP_STATUS KepReadETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t *ETrackId)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (ETrackId == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::ReadETrackId>(table, Handle, ETrackId);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(kEepromLog, "Read ETrackId: 0x%08x\n", *ETrackId);
    } else {
        KepDebugPrint(kEepromLog, "Read ETrackId failed code %08x %s\n", status, KepGetStatusCodeText(status));
    }
    return status;
}

KEP_STATUS KepWriteETrackId(KEP_ADAPTER_HANDLE Handle, uint32_t ETrackId)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::WriteETrackId>(table, Handle, ETrackId);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(kEepromLog, "Wrote ETrackId 0x%08X\n", ETrackId);
    } else {
        KepDebugPrint(kEepromLog, "Write ETrackId failed code %08X %s\n", status, KepGetStatusCodeText(status));
    }
    return status;
}

// The version entry points test the handle and the pointer together (1).
KEP_STATUS KepGetNvmVersionString(KEP_ADAPTER_HANDLE Handle, char *Text)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepCallFamilySlot<&T::GetNvmVersionString>(table, Handle, Text);
}

KEP_STATUS KepGetNvmMapVersionString(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t ImageWordCount,
                                     char *Text)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || Text == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepCallFamilySlot<&T::GetNvmMapVersionString>(table, Handle, ImageWords, ImageWordCount, Text);
}

KEP_STATUS KepGetNetlistVersion(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t ImageWordCount,
                                void *Version)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || Version == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepCallFamilySlot<&T::GetNetlistVersion>(table, Handle, ImageWords, ImageWordCount, Version);
}

KEP_STATUS KepGetFirmwareVersionString(KEP_ADAPTER_HANDLE Handle, char *Text)
{
    // Callers pass a valid handle; an unregistered one is refused rather than
    // followed into a record that may have been freed.
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepCallFamilySlot<&T::GetFirmwareVersionString>(table, Handle, Text);
}

KEP_STATUS KepReadNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Fields, uint16_t Count,
                                     uint16_t *Result)
{
    return _KepCallStatusSlot<&T::ReadNvmImmediateFields>(Handle, Fields != nullptr && Result != nullptr, FieldId,
                                                          Fields, Count, Result);
}

KEP_STATUS KepReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Fields, uint16_t Count,
                                   uint16_t *Result)
{
    return _KepCallStatusSlot<&T::ReadNvmFeatureConfig>(Handle, Fields != nullptr && Result != nullptr, FieldId,
                                                        Fields, Count, Result);
}

// The write forms test the handle and the buffer together
// (KEP_STATUS_ADAPTER_HANDLE_INVALID).
KEP_STATUS KepWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Fields, uint16_t FieldId, uint16_t Count)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || Fields == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepCallFamilySlot<&T::WriteNvmImmediateFields>(table, Handle, Fields, FieldId, Count);
}

KEP_STATUS KepWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Fields, uint16_t FieldId, uint16_t Count)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr || Fields == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    return _KepCallFamilySlot<&T::WriteNvmFeatureConfig>(table, Handle, Fields, FieldId, Count);
}
