// Thin wrappers of the boot configuration library over the access layer
// (register, option-ROM byte, sizes, memory) and its value and text checks.
#include <cstring>

#include "drevkep.h"
#include "drevkep_i.h"
#include "wyxaccess_i.h"
#include "wyxflash.h"
#include "wyxsupport.h"

#define DREV_SOURCE_NAME "./src/drevkep"
#define DREV_ALLOCATE_LINE 501
#define DREV_FREE_LINE 521
#define DREV_IP_TEXT_LIMIT 16u
#define DREV_WWN_TEXT_LENGTH 23u

uint32_t DrevReadMacRegister(const DREV_ADAPTER *Adapter, uint32_t Offset, uint32_t *Value)
{
    if (Adapter == nullptr || Value == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    return _WyxAccess()->ReadMacRegister32(Adapter->Handle, Offset, Value) == KEP_SUCCESS ? DREV_SUCCESS
                                                                                          : DREV_NVM_ACCESS_FAILED;
}

uint32_t DrevReadOpRomByte(const DREV_ADAPTER *Adapter, uint32_t Offset, uint8_t *Value)
{
    if (Adapter == nullptr || Value == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    return WyxReadOpRomByte(Adapter->Handle, Offset, Value) == KEP_SUCCESS ? DREV_SUCCESS : DREV_ACCESS_FAILED;
}

uint32_t DrevGetEepromSize(const DREV_ADAPTER *Adapter, uint32_t *Words)
{
    if (Adapter == nullptr || Words == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    return _WyxAccess()->GetEepromSize(Adapter->Handle, Words) == KEP_SUCCESS ? DREV_SUCCESS : DREV_ACCESS_FAILED;
}

uint32_t DrevGetFlashSize(const DREV_ADAPTER *Adapter, uint32_t *Bytes)
{
    if (Adapter == nullptr || Bytes == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    return _WyxAccess()->GetFlashSize(Adapter->Handle, Bytes) == KEP_SUCCESS ? DREV_SUCCESS : DREV_ACCESS_FAILED;
}

void *DrevAllocateMemory(uint32_t Size) { return _WyxAccess()->AllocateMemory(Size, DREV_SOURCE_NAME, DREV_ALLOCATE_LINE); }

void DrevFreeMemory(void *Block) { _WyxAccess()->FreeMemory(Block, DREV_SOURCE_NAME, DREV_FREE_LINE); }

bool DrevIsIpText(const char *Text) { return Text != nullptr && strlen(Text) < DREV_IP_TEXT_LIMIT && WyxIsIpText(Text); }

bool DrevIsMaskText(const char *Text) { return Text != nullptr && strlen(Text) < DREV_IP_TEXT_LIMIT && WyxIsMaskText(Text); }

bool DrevIsWwnText(const char *Text)
{
    uint8_t wwn[8];
    return Text != nullptr && strlen(Text) == DREV_WWN_TEXT_LENGTH && WyxParseWwn(Text, wwn) == KEP_SUCCESS;
}

bool DrevIsVlanValid(uint32_t Vlan) { return Vlan >= 1 && Vlan <= 4093; }

bool DrevIsPriorityValid(uint32_t Priority) { return Priority <= 4; }

bool DrevIsPortValid(uint32_t Port) { return Port >= 1024; }

bool DrevIsBelow4095(uint32_t Value) { return Value < 4095; }

bool DrevIsIn5To60(uint32_t Value) { return Value >= 5 && Value <= 60; }
