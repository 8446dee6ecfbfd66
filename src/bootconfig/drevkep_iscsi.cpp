// The iSCSI boot configuration block: its presence, the combo image version
// it (or, on the 100-gigabit family, a PFA sub-module) holds, the offsets of
// the block and of a function's record, the record itself with its one-entry
// cache, and the block's name text.
#include <cstring>

#include "drevkep.h"
#include "drevkep_i.h"
#include "wyxsupport.h"

namespace {

#define DREV_POINTER_FIRST 64u
#define DREV_POINTER_LAST 0xFFFEu
#define DREV_CIVD_WORD 131u
#define DREV_NAME_WORD 3u
#define DREV_NAME_WORDS 128u
#define DREV_NAME_LIMIT 224u

// The one cached record and the adapter it was read for.
struct {
    bool Valid;
    const DREV_ADAPTER *Owner;
    KEP_ADAPTER_HANDLE Handle;
    uint8_t Function;
    uint8_t Record[DREV_ISCSI_RECORD_BYTES];
} DrevRecordCache;

bool DrevIsCacheFor(const DREV_ADAPTER *Adapter)
{
    return DrevRecordCache.Valid && DrevRecordCache.Owner == Adapter && DrevRecordCache.Handle == Adapter->Handle &&
           DrevRecordCache.Function == Adapter->FunctionNumber;
}

// Whether the block length (in bytes) is valid for the function.
bool DrevIsLengthValid(uint16_t Length, uint8_t Function)
{
    switch (Length) {
    case 900:
        return Function == 0;
    case 1504:
        return Function <= 1;
    case 2712:
        return true;
    default:
        return false;
    }
}

uint32_t DrevIscsiPointerWord(const DREV_ADAPTER *Adapter)
{
    return Adapter->FamilyKind == DREV_KIND_1G ? DREV_WORD_ISCSI_POINTER_1G : DREV_WORD_BLOCK_POINTER;
}

// The present block's pointer and length, for kinds 1-3.
uint32_t DrevRequireIscsiBlock(const DREV_ADAPTER *Adapter, uint16_t *Pointer, uint16_t *Length)
{
    bool present = false;
    uint32_t code = DrevFindIscsiBlock(Adapter, &present, Pointer, Length);
    if (code != DREV_SUCCESS) {
        return code;
    }
    return present ? DREV_SUCCESS : DREV_ACCESS_FAILED;
}

}  // namespace

void _DrevDropRecordCache(const DREV_ADAPTER *Adapter)
{
    if (Adapter == nullptr || DrevRecordCache.Owner == Adapter) {
        DrevRecordCache.Valid = false;
        DrevRecordCache.Owner = nullptr;
    }
}

void DrevResetLayerStateForTest(void) { _DrevDropRecordCache(nullptr); }

uint32_t DrevFindIscsiBlock(const DREV_ADAPTER *Adapter, bool *Present, uint16_t *Pointer, uint16_t *Length)
{
    if (Adapter == nullptr || Present == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    *Present = false;
    if (Adapter->FamilyKind < DREV_KIND_1G || Adapter->FamilyKind > DREV_KIND_40G) {
        return DREV_NOT_ENABLED;
    }
    uint16_t pointer = 0;
    if (DrevReadWord(Adapter, DrevIscsiPointerWord(Adapter), &pointer) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (pointer < DREV_POINTER_FIRST || pointer > DREV_POINTER_LAST) {
        return DREV_SUCCESS;
    }
    uint16_t signature = 0;
    uint16_t length = 0;
    if (DrevReadWord(Adapter, pointer, &signature) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (signature != DREV_ISCSI_SIGNATURE) {
        return DREV_SUCCESS;
    }
    if (DrevReadWord(Adapter, pointer + 1u, &length) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (!DrevIsLengthValid(length, Adapter->FunctionNumber)) {
        return DREV_SUCCESS;
    }
    *Present = true;
    if (Pointer != nullptr) {
        *Pointer = pointer;
    }
    if (Length != nullptr) {
        *Length = length;
    }
    return DREV_SUCCESS;
}

bool DrevIsIscsiBlockPresent(const DREV_ADAPTER *Adapter)
{
    bool present = false;
    return DrevFindIscsiBlock(Adapter, &present, nullptr, nullptr) == DREV_SUCCESS && present;
}

// The first of the two combo image version words.
static uint32_t DrevFindComboImageVersion(const DREV_ADAPTER *Adapter, bool Writing, uint32_t *Word)
{
    if (Adapter->FamilyKind == DREV_KIND_100G && Writing) {
        return DrevFindPfaSubmodule(Adapter, DREV_CIVD_SUBMODULE, Word);
    }
    if (Adapter->FamilyKind < DREV_KIND_1G || Adapter->FamilyKind > DREV_KIND_40G) {
        return DREV_ACCESS_FAILED;
    }
    uint16_t pointer = 0;
    if (DrevRequireIscsiBlock(Adapter, &pointer, nullptr) != DREV_SUCCESS) {
        return DREV_ACCESS_FAILED;
    }
    *Word = pointer + DREV_CIVD_WORD;
    return DREV_SUCCESS;
}

uint32_t DrevSetComboImageVersion(const DREV_ADAPTER *Adapter, uint32_t Version)
{
    if (Adapter == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t word = 0;
    uint32_t code = DrevFindComboImageVersion(Adapter, true, &word);
    if (code != DREV_SUCCESS) {
        return code;
    }
    // Both words must lie inside the NVM before the first one is written.
    if (_DrevCheckRun(Adapter, word, 2) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (DrevWriteWord(Adapter, word, (uint16_t)(Version >> 16)) != DREV_SUCCESS ||
        DrevWriteWord(Adapter, word + 1, (uint16_t)(Version & 0xFFFFu)) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    return DREV_SUCCESS;
}

uint32_t DrevGetComboImageVersion(const DREV_ADAPTER *Adapter, uint32_t *Version)
{
    if (Adapter == nullptr || Version == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t word = 0;
    uint32_t code = DrevFindComboImageVersion(Adapter, false, &word);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint16_t high = 0;
    uint16_t low = 0;
    if (DrevReadWord(Adapter, word, &high) != DREV_SUCCESS || DrevReadWord(Adapter, word + 1, &low) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    *Version = (uint32_t)high << 16 | low;
    return DREV_SUCCESS;
}

uint32_t DrevGetIscsiBlockOffset(const DREV_ADAPTER *Adapter, uint32_t *Word)
{
    if (Adapter == nullptr || Word == nullptr || Adapter->FamilyKind < DREV_KIND_1G ||
        Adapter->FamilyKind > DREV_KIND_100G) {
        return DREV_INVALID_ARGUMENT;
    }
    uint16_t capabilities = 0;
    uint16_t pointer = 0;
    if (DrevReadWord(Adapter, DREV_WORD_CAPABILITIES, &capabilities) != DREV_SUCCESS ||
        !_DrevHasBits(capabilities, DREV_CAPABILITY_ISCSI) ||
        DrevRequireIscsiBlock(Adapter, &pointer, nullptr) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    *Word = pointer;
    return DREV_SUCCESS;
}

uint32_t DrevGetIscsiRecordOffset(const DREV_ADAPTER *Adapter, uint32_t *Word)
{
    uint32_t block = 0;
    uint32_t code = DrevGetIscsiBlockOffset(Adapter, &block);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint16_t length = 0;
    if (DrevReadWord(Adapter, block + 1, &length) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    // The record must lie inside the block and inside the NVM.
    uint32_t start = DREV_ISCSI_HEADER_WORDS + DREV_ISCSI_RECORD_WORDS * Adapter->FunctionNumber;
    if (start + DREV_ISCSI_RECORD_WORDS > length / 2u ||
        _DrevCheckRun(Adapter, block + start, DREV_ISCSI_RECORD_WORDS) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    *Word = block + start;
    return DREV_SUCCESS;
}

uint32_t DrevReadIscsiRecord(const DREV_ADAPTER *Adapter, uint8_t *Record)
{
    if (Adapter == nullptr || Record == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    if (DrevIsCacheFor(Adapter)) {
        memcpy(Record, DrevRecordCache.Record, DREV_ISCSI_RECORD_BYTES);
        return DREV_SUCCESS;
    }
    uint32_t offset = 0;
    uint32_t code = DrevGetIscsiRecordOffset(Adapter, &offset);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint16_t words[DREV_ISCSI_RECORD_WORDS];
    code = DrevReadWords(Adapter, offset, DREV_ISCSI_RECORD_WORDS, words);
    if (code != DREV_SUCCESS) {
        return code;
    }
    _DrevWordsToBytes(words, DREV_ISCSI_RECORD_WORDS, Record);
    memcpy(DrevRecordCache.Record, Record, DREV_ISCSI_RECORD_BYTES);
    DrevRecordCache.Owner = Adapter;
    DrevRecordCache.Handle = Adapter->Handle;
    DrevRecordCache.Function = Adapter->FunctionNumber;
    DrevRecordCache.Valid = true;
    return DREV_SUCCESS;
}

uint32_t DrevWriteIscsiRecord(const DREV_ADAPTER *Adapter, const uint8_t *Record)
{
    if (Adapter == nullptr || Record == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    _DrevDropRecordCache(nullptr);
    uint32_t offset = 0;
    uint32_t code = DrevGetIscsiRecordOffset(Adapter, &offset);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint16_t words[DREV_ISCSI_RECORD_WORDS];
    _DrevBytesToWords(Record, DREV_ISCSI_RECORD_WORDS, words);
    code = DrevWriteWords(Adapter, offset, DREV_ISCSI_RECORD_WORDS, words);
    return code != DREV_SUCCESS ? code : DrevUpdateChecksum(Adapter);
}

uint32_t DrevSetIscsiBlockName(const DREV_ADAPTER *Adapter, const char *Text)
{
    if (Adapter == nullptr || Text == nullptr || !WyxIsNameText(Text) || strlen(Text) >= DREV_NAME_LIMIT) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t block = 0;
    uint32_t code = DrevGetIscsiBlockOffset(Adapter, &block);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint8_t bytes[DREV_NAME_WORDS * 2] = {};
    memcpy(bytes, Text, strlen(Text));
    uint16_t words[DREV_NAME_WORDS];
    _DrevBytesToWords(bytes, DREV_NAME_WORDS, words);
    code = DrevWriteWords(Adapter, block + DREV_NAME_WORD, DREV_NAME_WORDS, words);
    return code != DREV_SUCCESS ? code : DrevUpdateChecksum(Adapter);
}

uint32_t DrevGetIscsiBlockName(const DREV_ADAPTER *Adapter, char *Buffer, uint32_t Size)
{
    if (Adapter == nullptr || Buffer == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t block = 0;
    uint32_t code = DrevGetIscsiBlockOffset(Adapter, &block);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint16_t words[DREV_NAME_WORDS];
    code = DrevReadWords(Adapter, block + DREV_NAME_WORD, DREV_NAME_WORDS, words);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint8_t bytes[DREV_NAME_WORDS * 2];
    _DrevWordsToBytes(words, DREV_NAME_WORDS, bytes);
    uint32_t length = bytes[0] == 0xFF ? 0 : (uint32_t)strnlen((const char *)bytes, sizeof(bytes));
    if (length >= Size) {
        return DREV_INVALID_ARGUMENT;
    }
    memcpy(Buffer, bytes, length);
    Buffer[length] = '\0';
    return DREV_SUCCESS;
}

uint32_t DrevReadIscsiBlockHeader(const DREV_ADAPTER *Adapter, uint16_t *Words)
{
    if (Adapter == nullptr || Words == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t block = 0;
    uint32_t code = DrevGetIscsiBlockOffset(Adapter, &block);
    return code != DREV_SUCCESS ? code : DrevReadWords(Adapter, block, DREV_ISCSI_HEADER_WORDS, Words);
}
