// Flash-part lookup over the built-in and the external table, and the
// external table's loading and release. The external table is replaced only
// by a load that read the whole file without a fault, so a bad line never
// leaves part of a file in force.
#include <cstring>

#include "kepdebugcategories.h"
#include "kepflashparts.h"
#include "kepos_debug.h"
#include "kepos_memory.h"


namespace {
KEP_EXTERNAL_FLASH_PART *g_externalTable = nullptr;
uint32_t g_externalCount = 0;
// Every successful external lookup is copied here (overwritten by the next).
KEP_FLASH_PART g_externalRecord;

void CopyExternalEntry(const KEP_EXTERNAL_FLASH_PART &entry, KEP_FLASH_PART *record)
{
    record->FlashId = entry.FlashId;
    record->FlashSize = entry.FlashSize;
    record->SmallSectorSize = entry.SmallSectorSize;
    record->LargeSectorSize = entry.LargeSectorSize;
    record->PartName = entry.PartName;
    record->WriteStrategy = entry.WriteStrategy;
    record->ChipEraseOpcode = entry.ChipEraseOpcode;
    record->SmallSectorEraseOpcode = entry.SmallSectorEraseOpcode;
    record->LargeSectorEraseOpcode = entry.LargeSectorEraseOpcode;
    record->ReadOpcode = entry.ReadOpcode;
    record->ProgramOpcode = entry.ProgramOpcode;
    record->WriteEnableOpcodes = entry.WriteEnableOpcodes;
    record->Unprotect = entry.Unprotect;
}
} // namespace

bool KepFindFlashPart(uint16_t *FlashId, const KEP_FLASH_PART **Record)
{
    if (FlashId == nullptr || Record == nullptr) {
        return false;
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Trying to find FlashID: 0x%04x\n", *FlashId);
    const KEP_FLASH_PART *parts = _KepGetBuiltInFlashParts();
    for (uint32_t i = 0; i < KEP_FLASH_PART_COUNT; i++) {
        if (parts[i].FlashId == *FlashId) {
            *Record = &parts[i];
            return true;
        }
    }
    if (g_externalTable != nullptr) {
        for (uint32_t i = 0; i < g_externalCount; i++) {
            if (g_externalTable[i].FlashId == *FlashId) {
                CopyExternalEntry(g_externalTable[i], &g_externalRecord);
                *Record = &g_externalRecord;
                return true;
            }
        }
    }
    KepDebugPrint(KEP_DEBUG_FLASH, "Flash ID not found, assuming generic flash\n");
    *FlashId = KEP_FLASH_ID_GENERIC_JEDEC;
    *Record = &parts[0];
    return false;
}

KEP_STATUS KepEnableExternalFlashTable(void)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering KepEnableExternalFlashTable\n");
    uint32_t count = 0;
    KEP_STATUS status = _KepLoadExternalFlashTable(nullptr, &count);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_FLASH, "External Tables size is %d\n", static_cast<int>(count));
        auto *table = static_cast<KEP_EXTERNAL_FLASH_PART *>(KEP_ALLOCATE(count * sizeof(KEP_EXTERNAL_FLASH_PART)));
        if (table == nullptr) {
            status = KEP_STATUS_NOT_ENOUGH_SPACE;
        } else {
            status = _KepLoadExternalFlashTable(table, &count);
            if (status == KEP_SUCCESS) {
                KepDisableExternalFlashTable();
                g_externalTable = table;
                g_externalCount = count;
            } else {
                KEP_FREE(table);
            }
        }
    }
    KepDebugPrint(KEP_DEBUG_ENTRY, "Exiting KepEnableExternalFlashTable\n");
    return status;
}

void KepDisableExternalFlashTable(void)
{
    g_externalCount = 0;
    if (g_externalTable != nullptr) {
        KEP_FREE(g_externalTable);
    }
    g_externalTable = nullptr;
}

const KEP_EXTERNAL_FLASH_PART *_KepGetExternalFlashTable(uint32_t *Count)
{
    if (Count != nullptr) {
        *Count = g_externalCount;
    }
    return g_externalTable;
}
