// Component version slots and words, checksum bytes and the small list and
// text helpers around them.
#include "wyxcivd.h"
#include "wyxstatus.h"

bool WyxIsComponentVersionSet(const WYX_COMBO_VERSIONS *Versions, uint32_t Slot)
{
    if (Versions == nullptr || Slot >= WYX_COMBO_VERSION_SLOTS) {
        return false;
    }
    const uint8_t *bytes = Versions->Slot[Slot];
    return (bytes[0] | bytes[1] | bytes[2] | bytes[3]) != 0;
}

KEP_STATUS _WyxTranslateWyxVersionToOpromVersion(const uint8_t *Slot, uint16_t *Word)
{
    if (Slot == nullptr || Word == nullptr || Slot[0] > 15 || Slot[1] > 15) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    *Word = (uint16_t)((Slot[0] << 12) | (Slot[1] << 8) | Slot[2]);
    return KEP_SUCCESS;
}

void _WyxUnpackVersion(uint16_t Word, uint8_t *Slot)
{
    if (Slot == nullptr) {
        return;
    }
    Slot[0] = (uint8_t)(Word >> 12);
    Slot[1] = (uint8_t)((Word >> 8) & 0xF);
    Slot[2] = (uint8_t)(Word & 0xFF);
}

bool _WyxCopyFirstVersion(const uint8_t *SlotA, uint8_t *SlotB)
{
    if (SlotA == nullptr || SlotB == nullptr || (SlotA[0] | SlotA[1] | SlotA[2]) == 0 ||
        (SlotB[0] | SlotB[1] | SlotB[2]) == 0) {
        return false;
    }
    for (int i = 0; i < 4; i++) {
        SlotB[i] = SlotA[i];
    }
    return true;
}

KEP_STATUS _WyxBadParameter() { return WyxMakeStatus(WYX_CODE_BAD_PARAMETER); }

KEP_STATUS WyxComputeChecksumByte(const uint8_t *Bytes, uint32_t Length, uint8_t *Checksum)
{
    if (Bytes == nullptr || Length == 0 || Checksum == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint8_t sum = 0;
    for (uint32_t i = 0; i < Length; i++) {
        sum = (uint8_t)(sum + Bytes[i]);
    }
    *Checksum = (uint8_t)(0u - sum);
    return KEP_SUCCESS;
}

bool _WyxIsSingleUefiList(const WYX_IMAGE_TYPE_LIST *List)
{
    if (List == nullptr || List->Types[1] != 0) {
        return false;
    }
    uint32_t first = List->Types[0];
    return first == WYX_IMAGE_TYPE_UEFI32 || first == WYX_IMAGE_TYPE_UEFIX64 || first == WYX_IMAGE_TYPE_UEFIAARCH64;
}

uint32_t WyxNarrowString(const uint16_t *Text, uint32_t Count, char *Out)
{
    if (Text == nullptr || Out == nullptr) {
        return 0;
    }
    for (uint32_t i = 0; i < Count; i++) {
        Out[i] = (char)(Text[i] & 0xFF);
    }
    Out[Count] = 0;
    return 0;
}
