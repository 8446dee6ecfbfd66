#include "vud_nvm_excluded.h"

#include "vud_log.h"
#include "vud_status.h"

namespace {

bool Covers(const VUD_PRESERVE_RECORD &Record, uint32_t WordOffset)
{
    uint64_t start = Record.Location.Offset1;
    return Record.Size != 0 && WordOffset >= start && WordOffset <= start + Record.Size - 1;
}

}  // namespace

uint32_t _VudSkipExcludedRecordsFromVerification(uint16_t DeviceWord, const VUD_PRESERVE_RECORD *Records,
                                                 const VUD_PRESERVE_RECORD *Second, uint32_t *WordOffset,
                                                 uint16_t BufferWord, uint32_t Count)
{
    if (Count == 0 || Records == nullptr) {
        VudDebugPrint("ExcludedArray is empty.\n");
        return VUD_DIFFERENCE_FOUND;
    }
    if (WordOffset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < Count; i++) {
        const VUD_PRESERVE_RECORD *record = Covers(Records[i], *WordOffset)                     ? &Records[i]
                                            : Second != nullptr && Covers(Second[i], *WordOffset) ? &Second[i]
                                                                                                  : nullptr;
        if (record == nullptr) {
            continue;
        }
        VudDebugPrint("\nDifference was found at offset 0x%X [Device=0x%X, Buffer=0x%X]. Skipping module verification "
                      "[Start offset=0x%X, Size=0x%X].\n",
                      *WordOffset, DeviceWord, BufferWord, record->Location.Offset1, record->Size);
        *WordOffset = record->Location.Offset1 + record->Size - 1;
        return VUD_SUCCESS;
    }
    return VUD_DIFFERENCE_FOUND;
}
