// EEPROM and shadow RAM word entry points: word and buffer access with the
// word log of the update road, size and checksum words, manageability CRCs,
// whole-image writes and the generic erase.
#include "device_priv_i.h"
#include "kepadapter.h"
#include "kepeeprom.h"
#include "kepos_debug.h"

namespace {

constexpr uint32_t kEepromLog = 0x40000;

using T = KEP_ADAPTER_FUNCTION_TABLE;

const char *Text(KEP_STATUS Status) { return KepGetStatusCodeText(Status); }

} // namespace

KEP_STATUS KepReadAdapterMacAddress(KEP_ADAPTER_HANDLE Handle, uint8_t *MacAddress)
{
    return _KepCallStatusSlot<&T::ReadAdapterMacAddress>(Handle, MacAddress != nullptr, MacAddress);
}

KEP_STATUS KepGetEepromSize(KEP_ADAPTER_HANDLE Handle, uint32_t *SizeInWords)
{
    return _KepCallStatusSlot<&T::GetEepromSize>(Handle, SizeInWords != nullptr, SizeInWords);
}

KEP_STATUS KepCalculateEepromSizeWord(KEP_ADAPTER_HANDLE Handle, uint16_t *SizeWord)
{
    return _KepCallStatusSlot<&T::CalculateEepromSizeWord>(Handle, SizeWord != nullptr, SizeWord);
}

KEP_STATUS KepReadEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t *Value)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::ReadEeprom16>(table, Handle, WordOffset, Value);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(kEepromLog, "Read 0x%04x from word 0x%04x\n", *Value, WordOffset);
    } else {
        KepDebugPrint(kEepromLog, "Read from word %d failed code %08x %s\n", WordOffset, status, Text(status));
    }
    return status;
}

KEP_STATUS KepReadEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint32_t WordCount,
                                 uint16_t *Buffer)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || WordCount == 0) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::ReadEepromBuffer16>(table, Handle, WordOffset, WordCount, Buffer);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(kEepromLog, "Read %04d words from offset 0x%04x\n", WordCount, WordOffset);
    } else {
        KepDebugPrint(kEepromLog, "Read from offset 0x%04x failed code %08x %s", WordOffset, status, Text(status));
    }
    return status;
}

KEP_STATUS KepWriteEeprom16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint16_t Value)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::WriteEeprom16>(table, Handle, WordOffset, Value);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(kEepromLog, "Wrote 0x%04x to word %d\n", Value, WordOffset);
    } else {
        KepDebugPrint(kEepromLog, "Write to word %d failed code %08x %s\n", WordOffset, status, Text(status));
    }
    return status;
}

KEP_STATUS KepWriteEepromBuffer16(KEP_ADAPTER_HANDLE Handle, uint32_t WordOffset, uint32_t WordCount,
                                  uint16_t *Buffer)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Buffer == nullptr || WordCount == 0) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_STATUS status = _KepCallFamilySlot<&T::WriteEepromBuffer16>(table, Handle, WordOffset, WordCount, Buffer);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(kEepromLog, "Writen buffer of %04d words from offset 0x%04x\n", WordCount, WordOffset);
    } else {
        KepDebugPrint(kEepromLog, "Write buffer from offset 0x%04x failed code %08x %s", WordOffset, status,
                      Text(status));
    }
    return status;
}

KEP_STATUS KepCalculateEepromChecksum(KEP_ADAPTER_HANDLE Handle, uint16_t *Checksum)
{
    return _KepCallStatusSlot<&T::CalculateEepromChecksum>(Handle, Checksum != nullptr, Checksum);
}

KEP_STATUS KepUpdateManageabilityCrcs(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t ImageSize)
{
    return _KepCallStatusSlot<&T::UpdateManageabilityCrcs>(Handle, true, ImageWords, ImageSize, true);
}

KEP_STATUS KepValidateManageabilityCrcs(KEP_ADAPTER_HANDLE Handle, uint16_t *ImageWords, uint32_t ImageSize)
{
    return _KepCallStatusSlot<&T::UpdateManageabilityCrcs>(Handle, true, ImageWords, ImageSize, false);
}

KEP_STATUS KepUpdateEepromChecksumAndCrc(KEP_ADAPTER_HANDLE Handle)
{
    // The CRCs are refreshed where the family has them; the checksum decides.
    (void)KepUpdateManageabilityCrcs(Handle, nullptr, 0);
    return KepUpdateEepromChecksum(Handle);
}

KEP_STATUS KepWriteEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount, uint8_t Flags,
                               void *EepromMap)
{
    return _KepCallStatusSlot<&T::WriteEepromImage>(Handle, Image != nullptr, Image, WordCount, Flags, EepromMap);
}

KEP_STATUS KepWriteEepromImageKeepConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                         uint8_t Flags, uint16_t *SecondBuffer, uint32_t SecondLength,
                                         void *Records, uint16_t RecordCount)
{
    return _KepCallStatusSlot<&T::WriteEepromImageKeepConfig>(Handle, Image != nullptr, Image, WordCount, Flags,
                                                              SecondBuffer, SecondLength, Records, RecordCount);
}

KEP_STATUS KepWriteSharedEepromImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                     uint8_t Flag1, uint8_t Flag2, uint16_t *WordBuffer)
{
    return _KepCallStatusSlot<&T::WriteSharedEepromImage>(Handle, Image != nullptr, Image, WordCount, Flag1, Flag2,
                                                          WordBuffer);
}

KEP_STATUS KepWriteShadowRamImageToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Source, uint32_t SourceWords,
                                          uint8_t Flag, uint16_t *Destination, uint32_t DestinationWords)
{
    return _KepCallStatusSlot<&T::WriteShadowRamImageToBuffer>(Handle, Source != nullptr, Source, SourceWords,
                                                               Flag, Destination, DestinationWords);
}

KEP_STATUS KepEraseEeprom(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_FUNCTION_TABLE *table = _KepGetFunctionTable(Handle);
    if (table == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (table->EraseEeprom != nullptr) {
        KEP_STATUS status = table->EraseEeprom(Handle);
        if (status != KEP_STATUS_NOT_IMPLEMENTED) {
            return status;
        }
    }
    uint32_t size = 0;
    (void)KepGetEepromSize(Handle, &size);
    KepDebugPrint(kEepromLog, "Erasing EEPROM generically\n");
    KEP_STATUS status = KEP_STATUS_NOT_IMPLEMENTED;
    for (uint32_t word = 0; word < size; word++) {
        status = KepWriteEeprom16(Handle, word, 0xFFFF);
    }
    return status;
}

KEP_EEPROM_INFO *KepGetEepromInfoStructure(KEP_ADAPTER_HANDLE Handle)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return nullptr;
    }
    KEP_ADAPTER_STRUCTURE *record = _KepGetAdapterStructure(Handle);
    if (record->EepromInfo.SizeInWords == 0) {
        uint32_t size = 0;
        (void)KepGetEepromSize(Handle, &size);
    }
    return &record->EepromInfo;
}
