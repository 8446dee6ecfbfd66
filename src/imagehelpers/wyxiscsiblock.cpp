// The iSCSI boot configuration block of an adapter's NVM: finding it behind
// its pointer word, and creating the default block of the 1-gigabit MAC
// type 20. The pointer and the length come from the device and may hold
// anything, so a block is accepted only when it ends inside the EEPROM, and
// the default block is written only over an erased area that it fits, in a
// form the writing PCI function may use.
#include "wyxpreboot.h"

#include <vector>

#include "kepdevicelocation.h"
#include "kepmactypefacts.h"
#include "wyxaccess_i.h"
#include "wyxeeprom.h"
#include "wyxeeprom_i.h"
#include "wyxpreboot_i.h"
#include "wyxstatus.h"

namespace {

// The one-gigabit MAC types whose pointer is word 0x3D.
constexpr uint64_t kWord3DFirstMacType = 20u;
constexpr uint64_t kWord3DLastMacType = 0xFFFEu;

// Word 0x10 bits 11-10: any set selects the 900-byte default block.
constexpr uint16_t kSmallBlockBits = 0x0C00u;

// The default block's fields: byte 4 and, per port record, the 16-bit values
// at these byte offsets.
constexpr uint32_t kEnableByte = 4u;
constexpr uint16_t kRecordMarker = 0x3D03u;
constexpr uint16_t kIscsiTcpPort = 0x0CBCu;  // 3260
constexpr uint32_t kPortRecordBytes = 604u;
constexpr uint32_t kMarkerByte = 296u;
constexpr uint32_t kTcpPortByte = 316u;

// The pointer word of the MAC type; false for a type without one.
bool PointerWordOf(uint64_t MacType, uint32_t *Word)
{
    if (_WyxInRange(MacType, kWord3DFirstMacType, kWord3DLastMacType)) {
        *Word = WYX_WORD_ISCSI_POINTER;
        return true;
    }
    if (KepMacTypeHasTraits(MacType, KEP_MAC_TRAIT_ISCSI_POINTER_WIDE)) {
        *Word = WYX_WORD_ISCSI_POINTER_10G_40G_100G;
        return true;
    }
    return false;
}

// Whether a block of this length may be used from the PCI function.
bool LengthFitsFunction(uint16_t Length, uint32_t Function)
{
    switch (Length) {
    case WYX_ISCSI_BLOCK_SMALL:
        return Function == 0;
    case WYX_ISCSI_BLOCK_MEDIUM:
        return Function <= 1;
    case WYX_ISCSI_BLOCK_LARGE:
        return true;
    default:
        return false;
    }
}

// Whether Words words from First on end inside the EEPROM.
KEP_STATUS FitsInsideEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t First, uint32_t Words, bool *Fits)
{
    uint32_t size = 0;
    if (_WyxAccess()->GetEepromSize(Handle, &size) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_EEPROM_READ_FAILED);
    }
    *Fits = First <= size && Words <= size - First;
    return KEP_SUCCESS;
}

void PutWordAtByte(std::vector<uint16_t> &Block, uint32_t Byte, uint16_t Value) { Block[Byte / 2] = Value; }

// The default block's words in its 900- or 1,504-byte form.
std::vector<uint16_t> DefaultBlock(uint16_t Length)
{
    std::vector<uint16_t> block(Length / 2u, 0);
    block[0] = WYX_ISCSI_SIGNATURE;
    block[1] = Length;
    block[kEnableByte / 2] = 0x0001u;  // byte 4 = 1, byte 5 = 0
    for (uint32_t record = 0; record * kPortRecordBytes + kTcpPortByte + 2 <= Length; record++) {
        PutWordAtByte(block, record * kPortRecordBytes + kMarkerByte, kRecordMarker);
        PutWordAtByte(block, record * kPortRecordBytes + kTcpPortByte, kIscsiTcpPort);
    }
    return block;
}

}  // namespace

KEP_STATUS WyxGetIscsiBootBlock(KEP_ADAPTER_HANDLE Handle, uint16_t *Offset, uint16_t *Length)
{
    if (Offset != nullptr) {
        *Offset = 0;
    }
    if (Length != nullptr) {
        *Length = 0;
    }
    if (Handle == nullptr || Offset == nullptr || Length == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    KEP_DEVICE_LOCATION location = {};
    if (_WyxAccess()->GetAdapterLocation(Handle, &location) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_INVALID_ADAPTER);
    }
    uint32_t pointerWord = 0;
    if (!PointerWordOf(_WyxAccess()->GetMacType(Handle), &pointerWord)) {
        return WyxMakeStatus(WYX_CODE_ADAPTER_NOT_SUPPORTED);
    }
    uint16_t pointer = 0;
    KEP_STATUS status = _WyxPrebootReadWord(Handle, pointerWord, &pointer);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (pointer < WYX_ISCSI_POINTER_MIN || pointer == WYX_ISCSI_NO_BLOCK) {
        *Offset = WYX_ISCSI_NO_BLOCK;
        return KEP_SUCCESS;
    }
    uint16_t signature = 0;
    uint16_t length = 0;
    status = _WyxPrebootReadWord(Handle, pointer, &signature);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (signature != WYX_ISCSI_SIGNATURE) {
        return WyxMakeStatus(WYX_CODE_INVALID_ISCSI_CONFIG);
    }
    status = _WyxPrebootReadWord(Handle, pointer + 1u, &length);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!LengthFitsFunction(length, KepLocationFunction(&location))) {
        return WyxMakeStatus(WYX_CODE_INVALID_ISCSI_CONFIG);
    }
    bool fits = false;
    status = FitsInsideEeprom(Handle, pointer, length / 2u, &fits);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!fits) {
        return WyxMakeStatus(WYX_CODE_INVALID_ISCSI_CONFIG);
    }
    *Offset = pointer;
    *Length = length;
    return KEP_SUCCESS;
}

KEP_STATUS _WyxWriteDefaultIscsiBlock(KEP_ADAPTER_HANDLE Handle)
{
    uint16_t control = 0;
    KEP_STATUS status = _WyxPrebootReadWord(Handle, WYX_WORD_CONTROL_1G, &control);
    if (status != KEP_SUCCESS) {
        return status;
    }
    uint16_t length = (control & kSmallBlockBits) != 0 ? WYX_ISCSI_BLOCK_SMALL : WYX_ISCSI_BLOCK_MEDIUM;
    // A block that this PCI function could not use afterwards is not made.
    KEP_DEVICE_LOCATION location = {};
    if (_WyxAccess()->GetAdapterLocation(Handle, &location) != KEP_SUCCESS) {
        return WyxMakeStatus(WYX_CODE_INVALID_ADAPTER);
    }
    if (!LengthFitsFunction(length, KepLocationFunction(&location))) {
        return WyxMakeStatus(WYX_CODE_INVALID_ISCSI_CONFIG);
    }
    std::vector<uint16_t> block = DefaultBlock(length);
    const uint32_t first = WYX_ISCSI_DEFAULT_BLOCK_WORD;
    bool fits = false;
    status = FitsInsideEeprom(Handle, first, static_cast<uint32_t>(block.size()), &fits);
    if (status != KEP_SUCCESS) {
        return status;
    }
    if (!fits) {
        return WyxMakeStatus(WYX_CODE_INVALID_ISCSI_CONFIG);
    }
    // Words that hold something belong to another structure: nothing is written over them.
    for (uint32_t i = 0; i < block.size(); i++) {
        uint16_t value = 0;
        status = _WyxPrebootReadWord(Handle, first + i, &value);
        if (status != KEP_SUCCESS) {
            return status;
        }
        if (value != 0xFFFFu) {
            return WyxMakeStatus(WYX_CODE_INVALID_ISCSI_CONFIG);
        }
    }
    for (uint32_t i = 0; i < block.size(); i++) {
        status = _WyxPrebootWriteWord(Handle, first + i, block[i]);
        if (status != KEP_SUCCESS) {
            return status;  // the pointer stays as it was: no half block is ever pointed at
        }
    }
    return _WyxPrebootWriteWord(Handle, WYX_WORD_ISCSI_POINTER, static_cast<uint16_t>(first));
}
