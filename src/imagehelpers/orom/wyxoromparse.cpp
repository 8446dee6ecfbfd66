// Parsing a combo option ROM into typed components: the walk over the
// chain, the directory images and the component records.
#include "wyxorom.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

// How a directory slot's sub-image is measured.
typedef uint32_t (*WYX_MEASURE)(const void *Image, uint32_t Available);

struct Slot {
    uint32_t Offset;
    uint32_t Type;
};

const Slot kClpSlots[] = {{WYX_OROM_SLOT_14, 1}, {WYX_OROM_SLOT_36, 5}, {WYX_OROM_SLOT_19, 3}, {WYX_OROM_SLOT_41, 11}};
const Slot kLdrSlots[] = {{WYX_OROM_SLOT_46, 14}, {WYX_OROM_SLOT_51, 15}, {WYX_OROM_SLOT_56, 16},
                          {WYX_OROM_SLOT_14, 1},  {WYX_OROM_SLOT_36, 5},  {WYX_OROM_SLOT_41, 11}};
const Slot kIseSlots[] = {{WYX_OROM_SLOT_46, 14}, {WYX_OROM_SLOT_51, 15}, {WYX_OROM_SLOT_56, 16},
                          {WYX_OROM_SLOT_19, 3}};

// The walk's state: the chain, the table and the next free record.
struct Parser {
    uint8_t *Chain;
    uint32_t Length;
    WYX_OROM_COMPONENT *Table;
    uint32_t Capacity;
    uint32_t Next;
    uint32_t Code;  // the failure, 0 while none
};

bool Fail(Parser &P, uint32_t Code)
{
    P.Code = Code;
    return false;
}

WYX_OROM_COMPONENT *Add(Parser &P, uint32_t Type, uint8_t *Image, uint32_t Size)
{
    if (P.Next >= P.Capacity) {
        Fail(P, WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
        return nullptr;
    }
    WYX_OROM_COMPONENT *record = &P.Table[P.Next++];
    *record = WYX_OROM_COMPONENT{};
    record->ImageType = Type;
    record->Image = Image;
    record->Size = Size;
    return record;
}

uint32_t Available(const Parser &P, const uint8_t *At) { return P.Length - (uint32_t)(At - P.Chain); }

// The sub-image a directory slot of Image names: false (with a failure) when
// the slot names bytes outside the chain or something that is not an image;
// true with a null Sub when the slot is empty.
bool SubImage(Parser &P, uint8_t *Image, uint32_t SlotOffset, WYX_MEASURE Measure, uint8_t **Sub, uint32_t *Size)
{
    *Sub = nullptr;
    *Size = 0;
    uint32_t available = Available(P, Image);
    if (!_WyxFits(available, SlotOffset, 5)) {
        return Fail(P, WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    uint32_t offset = KepGetLe32(Image + SlotOffset);
    if (offset == 0) {
        return true;
    }
    if (offset >= available) {
        return Fail(P, WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    uint32_t size = Measure(Image + offset, available - offset);
    if (size == 0 || size > available - offset) {
        return Fail(P, WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    *Sub = Image + offset;
    *Size = size;
    return true;
}

// Adds a record of Type for the sub-image in one slot when the slot is not
// empty; Total sums its size and Sub is the sub-image (null when empty).
bool AddSlot(Parser &P, uint8_t *Image, uint32_t SlotOffset, uint32_t Type, WYX_MEASURE Measure, uint64_t *Total,
             uint8_t **Sub)
{
    uint32_t size = 0;
    if (!SubImage(P, Image, SlotOffset, Measure, Sub, &size)) {
        return false;
    }
    if (*Sub != nullptr) {
        if (Add(P, Type, *Sub, size) == nullptr) {
            return false;
        }
        *Total += size;
    }
    return true;
}

// Adds a record for each non-empty slot; Total sums their sizes.
bool AddSlots(Parser &P, uint8_t *Image, const Slot *Slots, uint32_t Count, WYX_MEASURE Measure, uint64_t *Total)
{
    for (uint32_t i = 0; i < Count; i++) {
        uint8_t *sub = nullptr;
        if (!AddSlot(P, Image, Slots[i].Offset, Slots[i].Type, Measure, Total, &sub)) {
            return false;
        }
    }
    return true;
}

// A directory whose sub-images sit inside it: its own size is what is left.
bool ParseEnclosingDirectory(Parser &P, uint8_t *Image, uint32_t Length, uint32_t Type, const Slot *Slots,
                             uint32_t Count)
{
    WYX_OROM_COMPONENT *record = Add(P, Type, Image, 0);
    uint64_t total = 0;
    if (record == nullptr || !AddSlots(P, Image, Slots, Count, WyxGetOromImageLengthBounded, &total)) {
        return false;
    }
    if (total > Length) {
        return Fail(P, WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    record->Size = Length - (uint32_t)total;
    return true;
}

// The CLP loader: its sub-images may sit behind it; Step is how far the walk moves.
bool ParseLoader(Parser &P, uint8_t *Image, uint32_t Length, uint32_t *Step)
{
    uint32_t available = Available(P, Image);
    uint32_t own = WyxGetOromImageSizeBounded(Image, available);
    uint32_t next = own < available ? WyxGetOromImageSizeBounded(Image + own, available - own) : 0;
    WYX_OROM_COMPONENT *record = Add(P, WYX_IMAGE_TYPE_CLP_LOADER, Image, own);
    uint64_t total = 0;
    if (record == nullptr || !AddSlots(P, Image, kLdrSlots, 6, WyxGetOromImageSizeBounded, &total)) {
        return false;
    }
    // The iSCSI Setup image in slot 19 names the iSCSI image in its own slot 19.
    uint8_t *setup = nullptr;
    if (!AddSlot(P, Image, WYX_OROM_SLOT_19, WYX_IMAGE_TYPE_ISCSI_SETUP, WyxGetOromImageSizeBounded, &total, &setup)) {
        return false;
    }
    uint8_t *iscsi = nullptr;
    if (setup != nullptr &&
        !AddSlot(P, setup, WYX_OROM_SLOT_19, WYX_IMAGE_TYPE_ISCSI, WyxGetOromImageSizeBounded, &total, &iscsi)) {
        return false;
    }
    uint64_t step = (uint64_t)Length == (uint64_t)own + next ? Length - next + total : Length;
    if (step == 0 || step > available) {
        return Fail(P, WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    *Step = (uint32_t)step;
    return true;
}

uint32_t EfiType(const uint8_t *Image, bool *X64Seen)
{
    uint16_t machine = KepGetLe16(Image + WYX_OROM_HEADER_EFI_MACHINE);
    if (machine == 0x8664) {
        uint32_t type = *X64Seen ? WYX_IMAGE_TYPE_UEFI_FCOE : WYX_IMAGE_TYPE_UEFIX64;
        *X64Seen = true;
        return type;
    }
    return machine == 0xAA64 ? WYX_IMAGE_TYPE_UEFIAARCH64 : WYX_IMAGE_TYPE_UEFI32;
}

bool HasUndi(const uint8_t *Image, uint32_t Available)
{
    return _WyxHasText(Image, Available, KepGetLe16(Image + WYX_OROM_HEADER_UNDI_OFFSET), "UNDI", 4);
}

// One image of the walk (Length is its PCIR length, already inside the
// chain); Step is how far the walk moves. FcodeOpen reports an FCode image
// with no image behind it.
bool ParseImage(Parser &P, uint8_t *Image, uint32_t Length, bool *X64Seen, uint32_t *Step, bool *FcodeOpen)
{
    uint32_t available = Available(P, Image);
    *Step = Length;
    // Length is a multiple of 512 and inside the chain: the header's fields are too.
    if (_WyxHasText(Image, available, WYX_OROM_HEADER_COMPONENT_SIGNATURE, "$CLP", 4)) {
        return ParseEnclosingDirectory(P, Image, Length, WYX_IMAGE_TYPE_SETUP, kClpSlots, 4);
    }
    if (_WyxHasText(Image, available, WYX_OROM_HEADER_COMPONENT_SIGNATURE, "$LDR", 4)) {
        return ParseLoader(P, Image, Length, Step);
    }
    if (WyxIsEfiOromImage(Image)) {
        return Add(P, EfiType(Image, X64Seen), Image, Length) != nullptr;
    }
    if (_WyxHasText(Image, available, WYX_OROM_HEADER_COMPONENT_SIGNATURE, "$iSCSI", 6)) {
        return Add(P, WYX_IMAGE_TYPE_ISCSI, Image, Length) != nullptr;
    }
    if (_WyxHasText(Image, available, WYX_OROM_HEADER_COMPONENT_SIGNATURE, "$ISE", 4)) {
        return ParseEnclosingDirectory(P, Image, Length, WYX_IMAGE_TYPE_ISCSI_SETUP, kIseSlots, 4);
    }
    if (_WyxHasText(Image, available, WYX_OROM_HEADER_COMPONENT_SIGNATURE, "$iFCoE", 6)) {
        return Add(P, WYX_IMAGE_TYPE_FCOE, Image, Length) != nullptr;
    }
    if (HasUndi(Image, available)) {
        return Add(P, WYX_IMAGE_TYPE_PXE, Image, Length) != nullptr;
    }
    const uint8_t *pcir = _WyxPcirWithin(Image, available);
    if (pcir != nullptr && WyxIsFcodeImage(pcir)) {
        // An FCode image always travels with the image behind it.
        WYX_OROM_COMPONENT *record = Add(P, WYX_IMAGE_TYPE_FCODE, Image, Length);
        if (record == nullptr) {
            return false;
        }
        if (!_WyxIsOromAt(Image + Length, available - Length)) {
            *FcodeOpen = true;
            return Fail(P, WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        uint64_t size = (uint64_t)Length + WyxGetOromImageLengthBounded(Image + Length, available - Length);
        if (size > available) {
            *FcodeOpen = true;
            return Fail(P, WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        record->Size = (uint32_t)size;
        *Step = (uint32_t)size;
    }
    return true;
}

}  // namespace

KEP_STATUS WyxParseOromComponents(uint8_t *Chain, uint32_t Length, WYX_OROM_COMPONENT *Table, uint32_t *Count)
{
    if (Chain == nullptr || Table == nullptr || Count == nullptr || Length == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    if (*Count < WYX_OROM_COMPONENT_TABLE_SIZE) {
        return WyxMakeStatus(WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
    }
    Parser parser = {Chain, Length, Table, *Count, 0, 0};
    bool x64Seen = false;
    uint32_t consumed = 0;
    while (consumed < Length && _WyxIsOromAt(Chain + consumed, Length - consumed)) {
        uint8_t *image = Chain + consumed;
        uint32_t length = WyxGetOromImageLengthBounded(image, Length - consumed);
        if (length == 0 || length > Length - consumed) {
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        uint32_t step = 0;
        bool fcodeOpen = false;
        if (!ParseImage(parser, image, length, &x64Seen, &step, &fcodeOpen)) {
            if (fcodeOpen) {
                (void)WyxFillOromComponentVersions(Table, parser.Next);
                *Count = parser.Next;
            }
            return WyxMakeStatus(parser.Code);
        }
        consumed += step;
    }
    (void)WyxFillOromComponentVersions(Table, parser.Next);
    *Count = parser.Next;
    return KEP_SUCCESS;
}
