// Flash-part records: what the access layer knows of a serial flash part
// (size, sector sizes, SPI opcodes, programming strategy, block protection),
// the built-in table of known parts and the optional external table that the
// user file "fparts.txt" adds at run time.
#pragma once

#include <cstdint>
#include <cstdio>

#include "kepadapter.h"
#include "kepstatus.h"

// Write strategies of a part.
#define KEP_FLASH_STRATEGY_PAGE_PROGRAM 0u
#define KEP_FLASH_STRATEGY_WORD_PROGRAM 1u
#define KEP_FLASH_STRATEGY_NOT_PROGRAMMABLE 2u

// The ID of the built-in generic fallback record ("Generic JEDEC Flash").
#define KEP_FLASH_ID_GENERIC_JEDEC 0xFDFDu

#define KEP_FLASH_PART_COUNT 67u
#define KEP_EXTERNAL_FLASH_PART_NAME_SIZE 50u

typedef struct {
    uint16_t FlashId;
    uint32_t FlashSize;       // bytes; 0 = take it from the JEDEC capacity byte
    uint32_t SmallSectorSize; // bytes; 0 = none
    uint32_t LargeSectorSize; // bytes; 0 = none
    const char *PartName;
    uint32_t WriteStrategy;
    uint8_t ChipEraseOpcode;        // 0 = none
    uint8_t SmallSectorEraseOpcode; // 0 = none
    uint8_t LargeSectorEraseOpcode; // 0 = none
    uint8_t ReadOpcode;
    uint8_t ProgramOpcode;
    uint16_t WriteEnableOpcodes; // low byte write enable, high byte status-register write enable
    uint8_t Unprotect;           // 1 = clear the block protection after identification
} KEP_FLASH_PART;

// One entry of the external table: the record's fields with the name held
// in the entry (at most 49 characters and the terminating zero).
typedef struct {
    uint16_t FlashId;
    uint32_t FlashSize;
    uint32_t SmallSectorSize;
    uint32_t LargeSectorSize;
    char PartName[KEP_EXTERNAL_FLASH_PART_NAME_SIZE];
    uint32_t WriteStrategy;
    uint8_t ChipEraseOpcode;
    uint8_t SmallSectorEraseOpcode;
    uint8_t LargeSectorEraseOpcode;
    uint8_t ReadOpcode;
    uint8_t ProgramOpcode;
    uint16_t WriteEnableOpcodes;
    uint8_t Unprotect;
} KEP_EXTERNAL_FLASH_PART;

// The built-in table (KEP_FLASH_PART_COUNT records; record 0 is the generic
// fallback).
const KEP_FLASH_PART *_KepGetBuiltInFlashParts(void);

// Looks a flash ID up: built-in table first, then the external table. When
// the ID is unknown the caller's ID becomes 0xFDFD, *Record points at the
// generic record and the answer is false.
bool KepFindFlashPart(uint16_t *FlashId, const KEP_FLASH_PART **Record);

// Copies a record into the adapter's flash description, with Size as the
// flash size; 1 for a null adapter or record.
[[nodiscard]] KEP_STATUS KepApplyFlashPartInfo(KEP_ADAPTER_STRUCTURE *Adapter, const KEP_FLASH_PART *Record, uint32_t Size);

// Loads "fparts.txt" of the current directory into the external table.
[[nodiscard]] KEP_STATUS KepEnableExternalFlashTable(void);
// Frees the external table.
void KepDisableExternalFlashTable(void);
// One pass over "fparts.txt": with a null Entries only counts the good
// lines; otherwise fills at most *Count entries. *Count receives the number
// of good lines read.
[[nodiscard]] KEP_STATUS _KepLoadExternalFlashTable(KEP_EXTERNAL_FLASH_PART *Entries, uint32_t *Count);
// The same pass over an open stream (left open), which the loader uses after
// opening the file; the fuzz target feeds it from memory.
[[nodiscard]] KEP_STATUS _KepReadExternalFlashTable(FILE *stream, KEP_EXTERNAL_FLASH_PART *Entries, uint32_t *Count);
// The external table in force (null when none) and its entry count.
const KEP_EXTERNAL_FLASH_PART *_KepGetExternalFlashTable(uint32_t *Count);
