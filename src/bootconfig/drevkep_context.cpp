// The boot configuration library's context and its NVM word access: single
// words, word runs, the checksum and the PFA sub-module lookup. Every index
// is checked against the EEPROM size before the device is asked.
#include "drevkep.h"
#include "drevkep_i.h"
#include "kepbytes.h"
#include "kepmactypefacts.h"
#include "wyxaccess_i.h"
#include "wyxeeprom.h"

namespace {

bool DrevHasBufferService(uint64_t MacType, bool Reading)
{
    return KepMacTypeHasFacts(MacType, Reading ? KEP_MAC_FACT_EEPROM_BUFFER_READ : KEP_MAC_FACT_EEPROM_BUFFER_WRITE);
}

}  // namespace

uint32_t DrevInitAdapter(KEP_ADAPTER_HANDLE Handle, DREV_ADAPTER *Adapter)
{
    if (Handle == nullptr || Adapter == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    _DrevDropRecordCache(Adapter);
    *Adapter = {};
    Adapter->Handle = Handle;
    const WYX_ACCESS *access = _WyxAccess();
    uint8_t function = 0;
    if (_WyxGetFunctionNumber(Handle, &function) != KEP_SUCCESS) {
        return DREV_ACCESS_FAILED;
    }
    Adapter->FunctionNumber =
        KepMacTypeHasFacts(access->GetMacType(Handle), KEP_MAC_FACT_NO_FUNCTION_NUMBER) ? 0 : function;
    KEP_DEVICE_LOCATION location = {};
    if (access->GetAdapterLocation(Handle, &location) != KEP_SUCCESS) {
        return DREV_ACCESS_FAILED;
    }
    switch (access->GetModuleIdFromDeviceLocation(&location)) {
    case KEP_MODULE_ID_1G:
        Adapter->FamilyKind = DREV_KIND_1G;
        return DREV_SUCCESS;
    case KEP_MODULE_ID_10G:
        Adapter->FamilyKind = DREV_KIND_10G;
        return DREV_SUCCESS;
    case KEP_MODULE_ID_40G:
        Adapter->FamilyKind = DREV_KIND_40G;
        return DREV_SUCCESS;
    case KEP_MODULE_ID_100G:
        Adapter->FamilyKind = DREV_KIND_100G;
        return DREV_SUCCESS;
    default:
        return DREV_ACCESS_FAILED;
    }
}

void DrevReleaseAdapter(DREV_ADAPTER *Adapter)
{
    if (Adapter != nullptr) {
        _DrevDropRecordCache(Adapter);
    }
}

uint32_t _DrevCheckRun(const DREV_ADAPTER *Adapter, uint32_t First, uint32_t Count)
{
    uint32_t size = 0;
    if (Count == 0 || _WyxAccess()->GetEepromSize(Adapter->Handle, &size) != KEP_SUCCESS || First >= size ||
        Count > size - First) {
        return DREV_NVM_ACCESS_FAILED;
    }
    return DREV_SUCCESS;
}

uint32_t DrevReadWord(const DREV_ADAPTER *Adapter, uint32_t Word, uint16_t *Value)
{
    if (Adapter == nullptr || Value == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    if (_DrevCheckRun(Adapter, Word, 1) != DREV_SUCCESS ||
        _WyxAccess()->ReadEeprom16(Adapter->Handle, Word, Value) != KEP_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    return DREV_SUCCESS;
}

uint32_t DrevWriteWord(const DREV_ADAPTER *Adapter, uint32_t Word, uint16_t Value)
{
    if (Adapter == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    if (_DrevCheckRun(Adapter, Word, 1) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    _DrevDropRecordCache(nullptr);
    return _WyxAccess()->WriteEeprom16(Adapter->Handle, Word, Value) == KEP_SUCCESS ? DREV_SUCCESS
                                                                                   : DREV_NVM_ACCESS_FAILED;
}

uint32_t DrevReadWords(const DREV_ADAPTER *Adapter, uint32_t First, uint32_t Count, uint16_t *Buffer)
{
    if (Adapter == nullptr || Buffer == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    if (_DrevCheckRun(Adapter, First, Count) != DREV_SUCCESS) {
        return DREV_ACCESS_FAILED;
    }
    const WYX_ACCESS *access = _WyxAccess();
    if (DrevHasBufferService(access->GetMacType(Adapter->Handle), true)) {
        KEP_STATUS status = access->ReadEepromBuffer16(Adapter->Handle, First, Count, Buffer);
        if (status != KEP_STATUS_NOT_IMPLEMENTED) {
            return status == KEP_SUCCESS ? DREV_SUCCESS : DREV_ACCESS_FAILED;
        }
    }
    for (uint32_t i = 0; i < Count; i++) {
        if (access->ReadEeprom16(Adapter->Handle, First + i, &Buffer[i]) != KEP_SUCCESS) {
            return DREV_ACCESS_FAILED;
        }
    }
    return DREV_SUCCESS;
}

uint32_t DrevWriteWords(const DREV_ADAPTER *Adapter, uint32_t First, uint32_t Count, const uint16_t *Buffer)
{
    if (Adapter == nullptr || Buffer == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    if (_DrevCheckRun(Adapter, First, Count) != DREV_SUCCESS) {
        return DREV_ACCESS_FAILED;
    }
    _DrevDropRecordCache(nullptr);
    const WYX_ACCESS *access = _WyxAccess();
    if (DrevHasBufferService(access->GetMacType(Adapter->Handle), false)) {
        KEP_STATUS status =
            access->WriteEepromBuffer16(Adapter->Handle, First, Count, const_cast<uint16_t *>(Buffer));
        if (status != KEP_STATUS_NOT_IMPLEMENTED) {
            return status == KEP_SUCCESS ? DREV_SUCCESS : DREV_ACCESS_FAILED;
        }
    }
    for (uint32_t i = 0; i < Count; i++) {
        if (access->WriteEeprom16(Adapter->Handle, First + i, Buffer[i]) != KEP_SUCCESS) {
            return DREV_ACCESS_FAILED;
        }
    }
    return DREV_SUCCESS;
}

uint32_t DrevUpdateChecksum(const DREV_ADAPTER *Adapter)
{
    if (Adapter == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    return _WyxAccess()->UpdateEepromChecksum(Adapter->Handle) == KEP_SUCCESS ? DREV_SUCCESS : DREV_ACCESS_FAILED;
}

uint32_t DrevFindPfaSubmodule(const DREV_ADAPTER *Adapter, uint32_t SubmoduleId, uint32_t *Offset)
{
    if (Adapter == nullptr || Offset == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    return _WyxAccess()->FindPfaSubmoduleOffset(Adapter->Handle, SubmoduleId, nullptr, 0, Offset) == KEP_SUCCESS
               ? DREV_SUCCESS
               : DREV_ACCESS_FAILED;
}

void _DrevWordsToBytes(const uint16_t *Words, uint32_t Count, uint8_t *Bytes)
{
    for (uint32_t i = 0; i < Count; i++) {
        KepPutLe16(Bytes + 2 * i, Words[i]);
    }
}

void _DrevBytesToWords(const uint8_t *Bytes, uint32_t Count, uint16_t *Words)
{
    for (uint32_t i = 0; i < Count; i++) {
        Words[i] = KepGetLe16(Bytes + 2 * i);
    }
}
