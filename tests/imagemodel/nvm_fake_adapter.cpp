#include "nvm_fake_adapter.h"

#include <cstring>

namespace {

NvmFakeAdapter *g_adapter = nullptr;

constexpr KEP_STATUS kReadFailed = 0xC86A2052u;

KEP_STATUS EepromSize(KEP_ADAPTER_HANDLE, uint32_t *Words)
{
    if (g_adapter->SizeFails) {
        return kReadFailed;
    }
    *Words = static_cast<uint32_t>(g_adapter->Eeprom.size());
    return 0;
}

KEP_STATUS ReadWord(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t *Value)
{
    g_adapter->EepromReads++;
    if (Offset >= g_adapter->Eeprom.size() || g_adapter->FailingWords.count(Offset) != 0) {
        return kReadFailed;
    }
    *Value = g_adapter->Eeprom[Offset];
    return 0;
}

KEP_STATUS ReadWords(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint32_t Count, uint16_t *Buffer)
{
    for (uint32_t i = 0; i < Count; i++) {
        KEP_STATUS status = ReadWord(Handle, Offset + i, &Buffer[i]);
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

KEP_STATUS WriteWord(KEP_ADAPTER_HANDLE, uint32_t Offset, uint16_t Value)
{
    if (Offset >= g_adapter->Eeprom.size() || g_adapter->FailingWords.count(Offset) != 0) {
        return kReadFailed;
    }
    g_adapter->Eeprom[Offset] = Value;
    return 0;
}

KEP_STATUS ReadByte(KEP_ADAPTER_HANDLE, uint32_t Offset, uint8_t *Value)
{
    g_adapter->FlashReads++;
    if (Offset >= g_adapter->Flash.size() || g_adapter->FailingFlashBytes.count(Offset) != 0) {
        return kReadFailed;
    }
    *Value = g_adapter->Flash[Offset];
    return 0;
}

KEP_STATUS ReadFlashWord(KEP_ADAPTER_HANDLE Handle, uint32_t Offset, uint16_t *Value)
{
    uint8_t low = 0;
    uint8_t high = 0;
    KEP_STATUS status = ReadByte(Handle, Offset, &low);
    if (status == 0) {
        status = ReadByte(Handle, Offset + 1, &high);
    }
    *Value = static_cast<uint16_t>(high << 8 | low);
    return status;
}

KEP_STATUS FlashSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = static_cast<uint32_t>(g_adapter->Flash.size());
    return 0;
}

KEP_STATUS Acquire(KEP_ADAPTER_HANDLE, bool)
{
    g_adapter->Acquired++;
    return g_adapter->OwnershipAnswer;
}

KEP_STATUS Release(KEP_ADAPTER_HANDLE)
{
    g_adapter->Released++;
    return 0;
}

KEP_STATUS ValidateChecksum(KEP_ADAPTER_HANDLE) { return g_adapter->ChecksumAnswer; }

KEP_STATUS ReadSerial(KEP_ADAPTER_HANDLE, void *Serial)
{
    std::memcpy(Serial, &g_adapter->SerialNumber, sizeof(g_adapter->SerialNumber));
    return g_adapter->SerialAnswer;
}

KEP_STATUS DetectEeprom(KEP_ADAPTER_HANDLE) { return 0; }

uint32_t EepromFlashSize(KEP_ADAPTER_HANDLE) { return static_cast<uint32_t>(g_adapter->Eeprom.size()); }

KEP_STATUS WriteImage(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount, uint8_t Flags, void *)
{
    g_adapter->ImageWrites++;
    g_adapter->ImageWriteFlags = Flags;
    for (uint32_t i = 0; i < WordCount && i < g_adapter->Eeprom.size(); i++) {
        KEP_STATUS status = WriteWord(Handle, i, Image[i]);
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

}  // namespace

NvmFakeAdapter::NvmFakeAdapter(uint64_t MacType, uint32_t EepromWords, uint32_t EepromKind)
    : Eeprom(EepromWords, 0xFFFF)
{
    KEP_DEVICE_LOCATION location = {};
    if (_KepCreateAdapterHandle(&location, &Record) != 0) {
        Record = nullptr;
        return;
    }
    g_adapter = this;
    Record->MacType = MacType;
    Record->EepromInfo.SizeInWords = EepromWords;
    Record->EepromInfo.Kind = EepromKind;
    Record->EepromInfo.SizeKnown = 1;
    Record->EepromInfo.KindKnown = 1;
    KEP_ADAPTER_FUNCTION_TABLE &table = Record->FunctionTable;
    table.GetEepromSize = EepromSize;
    table.ReadEeprom16 = ReadWord;
    table.ReadEepromBuffer16 = ReadWords;
    table.WriteEeprom16 = WriteWord;
    table.ReadFlash8 = ReadByte;
    table.ReadFlash16 = ReadFlashWord;
    table.GetFlashSize = FlashSize;
    table.AcquireFlashOwnership = Acquire;
    table.ReleaseFlashOwnership = Release;
    table.ValidateEepromChecksum = ValidateChecksum;
    table.ReadSerialNumber = ReadSerial;
    table.ManuallyDetectEeprom = DetectEeprom;
    table.GetEepromFlashSize = EepromFlashSize;
    table.WriteEepromImage = WriteImage;
}

NvmFakeAdapter::~NvmFakeAdapter()
{
    if (Record != nullptr) {
        _KepDestroyAdapterHandle(Record);
    }
    g_adapter = nullptr;
}

void NvmFakeAdapter::PutFlashWord(uint32_t WordOffset, uint16_t Value)
{
    Flash.at(2 * WordOffset) = static_cast<uint8_t>(Value);
    Flash.at(2 * WordOffset + 1) = static_cast<uint8_t>(Value >> 8);
}
