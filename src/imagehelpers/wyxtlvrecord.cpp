// Record search in an array of NVM words: records of {id, length in words,
// data} follow each other from word 1 on. The offset found is the word of
// the record's id, and the data and length given back are that record's.
#include "wyxpreboot.h"

namespace {

constexpr uint16_t kEndOfRecords = 0xFFFFu;
constexpr uint32_t kFirstRecordWord = 1u;
constexpr uint32_t kRecordHeaderWords = 2u;

}  // namespace

KEP_STATUS _WyxFindTlvRecord(uint16_t Id, const uint16_t *Array, uint32_t ArrayWords, uint32_t *Offset)
{
    // A request that can find nothing gets the bare "not found" answer.
    if (Id == kEndOfRecords || Array == nullptr || ArrayWords == 0 || Offset == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t offset = kFirstRecordWord;
    // A record counts only when its id, its length and its data lie inside the array.
    while (offset < ArrayWords && ArrayWords - offset >= kRecordHeaderWords) {
        uint16_t id = Array[offset];
        uint32_t length = Array[offset + 1u];
        if (id == kEndOfRecords || length > ArrayWords - offset - kRecordHeaderWords) {
            break;
        }
        if (id == Id) {
            *Offset = offset;
            return KEP_SUCCESS;
        }
        offset += length + kRecordHeaderWords;
    }
    return KEP_STATUS_NOT_SUPPORTED_IN_MODE;
}

KEP_STATUS WyxGetTlvRecord(uint16_t Id, const uint16_t *Array, uint32_t ArrayWords, const uint16_t **Data,
                           uint16_t *Length)
{
    if (Data == nullptr || Length == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    KEP_STATUS status = _WyxFindTlvRecord(Id, Array, ArrayWords, &offset);
    if (status == KEP_SUCCESS) {
        *Data = Array + offset + kRecordHeaderWords;
        *Length = Array[offset + 1u];
    }
    return status;
}
