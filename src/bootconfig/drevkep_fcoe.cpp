// The FCoE boot target block of a function (36 words behind pointer word
// 0x17) and its four targets: world-wide name, LUN, VLAN ID and boot
// priority, with the removal of duplicate priorities across adapters.
#include <cstring>

#include "drevkep.h"
#include "drevkep_i.h"
#include "kepbytes.h"
#include "wyxsupport.h"

namespace {

#define DREV_FCOE_FUNCTION0_WORD 370u
#define DREV_FCOE_FUNCTION1_WORD 672u
#define DREV_TARGET_FIRST_BYTE 8u
#define DREV_TARGET_BYTES 16u
#define DREV_TARGET_LUN 8u
#define DREV_TARGET_VLAN 10u
#define DREV_TARGET_PRIORITY 12u

// The first word of the function's target block; every check of the block
// runs before it is read or written.
uint32_t DrevFindFcoeTargets(const DREV_ADAPTER *Adapter, uint32_t *Word)
{
    uint16_t capabilities = 0;
    uint16_t pointer = 0;
    uint16_t signature = 0;
    if (DrevReadWord(Adapter, DREV_WORD_CAPABILITIES, &capabilities) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (!_DrevHasBits(capabilities, DREV_CAPABILITY_FCOE)) {
        return DREV_INVALID_ARGUMENT;
    }
    if (DrevReadWord(Adapter, DREV_WORD_BLOCK_POINTER, &pointer) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    if (pointer == 0 || pointer == 0xFFFFu) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t code = DrevReadWord(Adapter, pointer, &signature);
    if (code != DREV_SUCCESS) {
        return code;
    }
    if (signature != DREV_ISCSI_SIGNATURE || Adapter->FunctionNumber > 1) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t first = pointer + (Adapter->FunctionNumber == 0 ? DREV_FCOE_FUNCTION0_WORD : DREV_FCOE_FUNCTION1_WORD);
    if (_DrevCheckRun(Adapter, first, DREV_FCOE_BLOCK_WORDS) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    *Word = first;
    return DREV_SUCCESS;
}

// The byte offset of target n (1-4) in the block's bytes.
uint32_t DrevTargetByte(uint32_t Target) { return DREV_TARGET_FIRST_BYTE + DREV_TARGET_BYTES * (Target - 1); }

bool DrevIsTargetValid(uint32_t Target) { return Target >= 1 && Target <= DREV_FCOE_TARGET_COUNT; }

// The block of an adapter as bytes.
struct DrevTargetBytes {
    uint8_t Bytes[DREV_FCOE_BLOCK_WORDS * 2];
};

uint32_t DrevLoadTargets(const DREV_ADAPTER *Adapter, uint32_t Target, DrevTargetBytes *Block)
{
    if (Adapter == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    if (!DrevIsTargetValid(Target)) {
        return DREV_INVALID_ARGUMENT;
    }
    uint16_t words[DREV_FCOE_BLOCK_WORDS];
    uint32_t code = DrevReadFcoeTargets(Adapter, words);
    if (code == DREV_SUCCESS) {
        _DrevWordsToBytes(words, DREV_FCOE_BLOCK_WORDS, Block->Bytes);
    }
    return code;
}

uint32_t DrevStoreTargets(const DREV_ADAPTER *Adapter, const DrevTargetBytes *Block)
{
    uint16_t words[DREV_FCOE_BLOCK_WORDS];
    _DrevBytesToWords(Block->Bytes, DREV_FCOE_BLOCK_WORDS, words);
    return DrevWriteFcoeTargets(Adapter, words);
}

// Changes one u16 field of a target and writes the block.
uint32_t DrevSetTargetU16(const DREV_ADAPTER *Adapter, uint32_t Target, uint32_t Field, uint16_t Value)
{
    DrevTargetBytes block;
    uint32_t code = DrevLoadTargets(Adapter, Target, &block);
    if (code != DREV_SUCCESS) {
        return code;
    }
    KepPutLe16(&block.Bytes[DrevTargetByte(Target) + Field], Value);
    return DrevStoreTargets(Adapter, &block);
}

uint32_t DrevGetTargetU16(const DREV_ADAPTER *Adapter, uint32_t Target, uint32_t Field, uint16_t *Value)
{
    if (Value == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    DrevTargetBytes block;
    uint32_t code = DrevLoadTargets(Adapter, Target, &block);
    if (code == DREV_SUCCESS) {
        *Value = KepGetLe16(&block.Bytes[DrevTargetByte(Target) + Field]);
    }
    return code;
}

uint8_t DrevPriorityOf(const uint8_t *Bytes, uint32_t Target)
{
    return Bytes[DrevTargetByte(Target) + DREV_TARGET_PRIORITY];
}

}  // namespace

uint32_t DrevReadFcoeTargets(const DREV_ADAPTER *Adapter, uint16_t *Block)
{
    if (Adapter == nullptr || Block == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t first = 0;
    uint32_t code = DrevFindFcoeTargets(Adapter, &first);
    if (code != DREV_SUCCESS) {
        return code;
    }
    return DrevReadWords(Adapter, first, DREV_FCOE_BLOCK_WORDS, Block) == DREV_SUCCESS ? DREV_SUCCESS
                                                                                       : DREV_NVM_ACCESS_FAILED;
}

uint32_t DrevWriteFcoeTargets(const DREV_ADAPTER *Adapter, const uint16_t *Block)
{
    if (Adapter == nullptr || Block == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    uint32_t first = 0;
    uint32_t code = DrevFindFcoeTargets(Adapter, &first);
    if (code != DREV_SUCCESS) {
        return code;
    }
    if (DrevWriteWords(Adapter, first, DREV_FCOE_BLOCK_WORDS, Block) != DREV_SUCCESS ||
        DrevUpdateChecksum(Adapter) != DREV_SUCCESS) {
        return DREV_NVM_ACCESS_FAILED;
    }
    return DREV_SUCCESS;
}

uint32_t DrevSetFcoeTargetWwn(const DREV_ADAPTER *Adapter, uint32_t Target, const char *Text)
{
    DrevTargetBytes block;
    uint32_t code = DrevLoadTargets(Adapter, Target, &block);
    if (code != DREV_SUCCESS) {
        return code;
    }
    uint8_t wwn[8];
    if (WyxParseWwn(Text, wwn) == KEP_SUCCESS) {
        memcpy(&block.Bytes[DrevTargetByte(Target)], wwn, sizeof(wwn));
    }
    return DrevStoreTargets(Adapter, &block);
}

uint32_t DrevGetFcoeTargetWwn(const DREV_ADAPTER *Adapter, uint32_t Target, char *Buffer, uint32_t Size)
{
    if (Buffer == nullptr || Size < DREV_WWN_TEXT_SIZE) {
        return DREV_NVM_ACCESS_FAILED;
    }
    DrevTargetBytes block;
    uint32_t code = DrevLoadTargets(Adapter, Target, &block);
    if (code != DREV_SUCCESS) {
        return code;
    }
    return WyxWwnToText(&block.Bytes[DrevTargetByte(Target)], Buffer) == KEP_SUCCESS ? DREV_SUCCESS
                                                                                     : DREV_INVALID_ARGUMENT;
}

uint32_t DrevSetFcoeTargetLun(const DREV_ADAPTER *Adapter, uint32_t Target, uint16_t Value)
{
    return DrevSetTargetU16(Adapter, Target, DREV_TARGET_LUN, Value);
}

uint32_t DrevGetFcoeTargetLun(const DREV_ADAPTER *Adapter, uint32_t Target, uint16_t *Value)
{
    return DrevGetTargetU16(Adapter, Target, DREV_TARGET_LUN, Value);
}

uint32_t DrevSetFcoeTargetVlan(const DREV_ADAPTER *Adapter, uint32_t Target, uint32_t Vlan)
{
    if (!DrevIsVlanValid(Vlan)) {
        return DREV_INVALID_ARGUMENT;
    }
    return DrevSetTargetU16(Adapter, Target, DREV_TARGET_VLAN, (uint16_t)Vlan);
}

uint32_t DrevGetFcoeTargetVlan(const DREV_ADAPTER *Adapter, uint32_t Target, uint16_t *Vlan)
{
    return DrevGetTargetU16(Adapter, Target, DREV_TARGET_VLAN, Vlan);
}

uint32_t DrevGetFcoeTargetPriority(const DREV_ADAPTER *Adapter, uint32_t Target, uint8_t *Priority)
{
    if (Priority == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    DrevTargetBytes block;
    uint32_t code = DrevLoadTargets(Adapter, Target, &block);
    if (code == DREV_SUCCESS) {
        *Priority = DrevPriorityOf(block.Bytes, Target);
    }
    return code;
}

uint32_t DrevSetFcoeTargetPriority(const DREV_ADAPTER *Adapter, uint32_t Target, uint32_t Priority)
{
    if (!DrevIsPriorityValid(Priority)) {
        return DREV_INVALID_ARGUMENT;
    }
    DrevTargetBytes block;
    uint32_t code = DrevLoadTargets(Adapter, Target, &block);
    if (code != DREV_SUCCESS) {
        return code;
    }
    for (uint32_t other = 1; other <= DREV_FCOE_TARGET_COUNT; other++) {
        if (other != Target && DrevPriorityOf(block.Bytes, other) == Priority) {
            block.Bytes[DrevTargetByte(other) + DREV_TARGET_PRIORITY] = 0;
        }
    }
    block.Bytes[DrevTargetByte(Target) + DREV_TARGET_PRIORITY] = (uint8_t)Priority;
    uint16_t words[DREV_FCOE_BLOCK_WORDS];
    _DrevBytesToWords(block.Bytes, DREV_FCOE_BLOCK_WORDS, words);
    code = DrevClearDuplicatePriorities(words, Target);
    if (code != DREV_SUCCESS) {
        return code;
    }
    return DrevWriteFcoeTargets(Adapter, words);
}

uint32_t DrevClearDuplicatePriorities(const uint16_t *Block, uint32_t Target)
{
    if (Block == nullptr || !DrevIsTargetValid(Target)) {
        return DREV_INVALID_ARGUMENT;
    }
    uint8_t given[DREV_FCOE_BLOCK_WORDS * 2];
    _DrevWordsToBytes(Block, DREV_FCOE_BLOCK_WORDS, given);
    // The walk's contexts are many; they live in allocated memory.
    auto *adapters = (DREV_ADAPTER *)DrevAllocateMemory(DREV_WALK_CAPACITY * sizeof(DREV_ADAPTER));
    if (adapters == nullptr) {
        return DREV_ACCESS_FAILED;
    }
    uint32_t count = 0;
    uint32_t code = DrevGetAllAdapters(DREV_WALK_CAPACITY, adapters, &count);
    for (uint32_t i = 0; code == DREV_SUCCESS && i < count; i++) {
        uint16_t capabilities = 0;
        if (DrevReadWord(&adapters[i], DREV_WORD_CAPABILITIES, &capabilities) != DREV_SUCCESS ||
            !_DrevHasBits(capabilities, DREV_CAPABILITY_VALID | DREV_CAPABILITY_FCOE)) {
            continue;
        }
        // Only functions 0 and 1 have a target block.
        if (adapters[i].FunctionNumber > 1) {
            continue;
        }
        DrevTargetBytes block;
        code = DrevLoadTargets(&adapters[i], 1, &block);
        for (uint32_t n = 1; code == DREV_SUCCESS && n <= DREV_FCOE_TARGET_COUNT; n++) {
            uint8_t priority = DrevPriorityOf(block.Bytes, n);
            for (uint32_t m = 1; priority != 0 && m <= DREV_FCOE_TARGET_COUNT; m++) {
                if (DrevPriorityOf(given, m) == priority) {
                    block.Bytes[DrevTargetByte(n) + DREV_TARGET_PRIORITY] = 0;
                    break;
                }
            }
        }
        if (code == DREV_SUCCESS) {
            code = DrevStoreTargets(&adapters[i], &block);
        }
    }
    DrevFreeAllAdapters(count, adapters);
    DrevFreeMemory(adapters);
    return code;
}
