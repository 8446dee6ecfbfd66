// The keep-configuration image write: the protected blocks of the device
// (or of its current image), as the shared code's tables list them, are
// copied into the new image before it is written, so that the board's own
// settings survive an update. Blocks the new image does not carry are
// dropped; a block whose size differs in the new image stops the write.
// Every failure before the last step leaves the device untouched.
#include "kepdebugcategories.h"
#include "olvi_image.h"

#include "fumo_api.h"
#include "kepeeprom.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "olvi_i.h"

namespace {

// Two records name the same block when they start at the same word and are
// of the same type (a word may carry blocks of two types under two masks).
bool SameBlock(const fumo_protected_block &A, const fumo_protected_block &B)
{
    return A.word_address == B.word_address && A.block_type == B.block_type;
}

fumo_protected_block *AllocateRecords(uint16_t Count)
{
    return static_cast<fumo_protected_block *>(KEP_ALLOCATE(sizeof(fumo_protected_block) * (Count != 0 ? Count : 1u)));
}

void FreeRecords(fumo_protected_block *Records, uint16_t Count)
{
    if (Records == nullptr) {
        return;
    }
    for (uint16_t i = 0; i < Count; i++) {
        KEP_FREE(Records[i].buffer);
        Records[i].buffer = nullptr;
    }
    KEP_FREE(Records);
}

// The records of the protected blocks of Selector, listed on Image (null:
// the device). Failures: no table 0xC86A0003, memory 0xC86A0002, listing
// 0xC86A2029 with Message.
KEP_STATUS ListBlocks(fumo_hw *Hw, uint32_t Selector, uint16_t *Image, uint32_t WordCount, const char *Message,
                      fumo_protected_block **Records, uint16_t *Count)
{
    uint16_t count = 0;
    if (fumo_get_protected_blocks(Hw, nullptr, &count, Selector, Image, WordCount) != FUMO_SUCCESS) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    fumo_protected_block *records = AllocateRecords(count);
    if (records == nullptr) {
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    for (uint16_t i = 0; i < (count != 0 ? count : 1u); i++) {
        records[i] = fumo_protected_block{};
    }
    if (count != 0 && fumo_get_protected_blocks(Hw, records, &count, Selector, Image, WordCount) != FUMO_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_EEPROM, "%s", Message);
        KEP_FREE(records);
        return KEP_STATUS_EEPROM_READ_FAILED;
    }
    *Records = records;
    *Count = count;
    return KEP_SUCCESS;
}

// Steps 3-6 of the write, over records whose buffers are still to be given.
KEP_STATUS KeepBlocks(KEP_ADAPTER_HANDLE Handle, fumo_hw *Hw, fumo_protected_block *Records, uint16_t Count,
                      uint16_t *Image, uint32_t WordCount, uint8_t WriteFlag, uint16_t *Current)
{
    for (uint16_t i = 0; i < Count; i++) {
        Records[i].buffer = static_cast<uint16_t *>(
            KEP_ALLOCATE(sizeof(uint16_t) * (Records[i].block_size != 0 ? Records[i].block_size : 1u)));
        if (Records[i].buffer == nullptr) {
            return KEP_STATUS_NOT_ENOUGH_SPACE;
        }
    }
    if (Count != 0) {
        if (fumo_read_protected_blocks(Hw, Records, Count, Current, WordCount) != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_EEPROM, "Error: Cannot read current EEPROM blocks content!\n");
            return KEP_STATUS_EEPROM_READ_FAILED;
        }
        if (fumo_write_protected_blocks(Hw, Records, Count, Image, WordCount) != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_EEPROM, "Error: Cannot write current EEPROM blocks content!\n");
            return KEP_STATUS_EEPROM_WRITE_FAILED;
        }
    }
    if (WriteFlag == 0) {
        return KEP_SUCCESS;
    }
    return KepWriteEepromImage(Handle, Image, WordCount, 1, Current);
}

} // namespace

KEP_STATUS _KepOlviMergeEepromConfigBlocks(KEP_ADAPTER_HANDLE Handle, fumo_protected_block *Records,
                                           uint16_t *RecordCount, uint16_t *NewImage, uint32_t WordCount)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (RecordCount == nullptr || (Records == nullptr && *RecordCount != 0)) {
        return KEP_INVALID_PARAMETER;
    }
    fumo_hw *hw = &_KepOlviInterface(adapter)->Hw;
    fumo_protected_block *fresh = nullptr;
    uint16_t freshCount = 0;
    KEP_STATUS status = ListBlocks(hw, OLVI_PROTECTED_BLOCKS_ALL, NewImage, WordCount,
                                   "Error: Cannot read new EEPROM blocks!\n", &fresh, &freshCount);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t i = 0;
    while (i < *RecordCount) {
        const fumo_protected_block *match = nullptr;
        for (uint16_t j = 0; j < freshCount; j++) {
            if (SameBlock(Records[i], fresh[j])) {
                match = &fresh[j];
                break;
            }
        }
        if (match == nullptr) {
            // The new image has no such block: nothing of it to keep.
            for (uint16_t k = i; k + 1 < *RecordCount; k++) {
                Records[k] = Records[k + 1];
            }
            (*RecordCount)--;
            continue;
        }
        if (match->block_size != Records[i].block_size) {
            KepDebugPrint(KEP_DEBUG_EEPROM, "Cannot merge config data with new EEPROM image!\n");
            FreeRecords(fresh, freshCount);
            return KEP_STATUS_CANNOT_MERGE_EEPROM_IMAGES;
        }
        i++;
    }
    FreeRecords(fresh, freshCount);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviWriteEepromImageKeepConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *Image, uint32_t WordCount,
                                              uint8_t WriteFlag, uint16_t *Current, uint32_t Selector,
                                              void *Records, uint16_t RecordCount)
{
    KepDebugPrint(KEP_DEBUG_EEPROM, "Entering _KepOlviWriteEepromImageKeepConfig\n");
    KEP_ADAPTER_STRUCTURE *adapter = nullptr;
    const KEP_STATUS checked = _KepOlviImageAdapter(Handle, Image, &adapter);
    if (checked != KEP_SUCCESS) {
        return checked;
    }
    fumo_hw *hw = &_KepOlviInterface(adapter)->Hw;
    fumo_protected_block *records = static_cast<fumo_protected_block *>(Records);
    uint16_t count = RecordCount;
    if (records == nullptr) {
        KEP_STATUS status = ListBlocks(hw, Selector, Current, WordCount,
                                       "Error: Cannot read current EEPROM blocks!\n", &records, &count);
        if (status != KEP_SUCCESS) {
            return status;
        }
        status = _KepOlviMergeEepromConfigBlocks(Handle, records, &count, Image, WordCount);
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_EEPROM, "Cannot merge config data with new EEPROM image!\n");
            FreeRecords(records, count);
            return status;
        }
    } else {
        for (uint16_t i = 0; i < count; i++) {
            records[i].buffer = nullptr;
        }
    }
    const KEP_STATUS status = KeepBlocks(Handle, hw, records, count, Image, WordCount, WriteFlag, Current);
    FreeRecords(records, count);
    return status;
}
