// Internal helpers shared by the boot configuration library's sources.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "drevkep.h"

// Preboot capability word and its bits.
#define DREV_WORD_CAPABILITIES 0x33u
#define DREV_CAPABILITY_VALID 0x4000u
#define DREV_CAPABILITY_PXE 0x0003u
#define DREV_CAPABILITY_ISCSI 0x0010u
#define DREV_CAPABILITY_FCOE 0x0020u

// Pointer words.
#define DREV_WORD_BLOCK_POINTER 0x17u   // iSCSI block (kinds 2-4), FCoE targets (all kinds)
#define DREV_WORD_ISCSI_POINTER_1G 0x3Du
#define DREV_WORD_FCOE_ADDRESSES 0x27u
#define DREV_WORD_PORT_ADDRESSES 0x28u
#define DREV_WORD_SETUP_BASE 0x30u
#define DREV_WORD_FLAGS_POINTER 0x48u

// 0 when the Count words from First on lie inside the adapter's EEPROM;
// DREV_NVM_ACCESS_FAILED when they pass its end, the count is 0 or the size
// cannot be had.
[[nodiscard]] uint32_t _DrevCheckRun(const DREV_ADAPTER *Adapter, uint32_t First, uint32_t Count);

// The words of a NVM text field: bytes low byte first.
void _DrevWordsToBytes(const uint16_t *Words, uint32_t Count, uint8_t *Bytes);
void _DrevBytesToWords(const uint8_t *Bytes, uint32_t Count, uint16_t *Words);

// The iSCSI record cache: dropped for one context, or for all (null).
void _DrevDropRecordCache(const DREV_ADAPTER *Adapter);

// Whether every bit of Bits is set in Word.
inline bool _DrevHasBits(uint16_t Word, uint16_t Bits) { return (Word & Bits) == Bits; }

// The adapter list services of the walk, replaceable by tests.
typedef struct {
    KEP_STATUS (*GenerateAdapterList)(uint32_t Filter, uint8_t Initialize, BROX_ADAPTER_LIST *List);
    uint32_t (*GetAdapterCount)(BROX_ADAPTER_LIST List);
    BROX_ADAPTER_NODE *(*GetNthAdapter)(BROX_ADAPTER_LIST List, int32_t N);
    KEP_STATUS (*InitializeAdapter)(uint32_t Flags, BROX_ADAPTER_NODE *Node);
    KEP_ADAPTER_HANDLE (*GetKepAdapterHandle)(const BROX_ADAPTER_NODE *Node);
    void (*FreeAdapterList)(BROX_ADAPTER_LIST *List);
} DREV_WALK_SERVICES;

const DREV_WALK_SERVICES *_DrevWalkServices(void);
// Test support: a replacement (null puts the adapter list library back).
void _DrevSetWalkServicesForTest(const DREV_WALK_SERVICES *Services);
