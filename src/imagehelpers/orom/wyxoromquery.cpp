// What a parsed combo option ROM tells: component versions, the image types
// it carries, an image's checksum and the capability word of a type list.
#include "wyxcivd.h"
#include "wyxorom.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

// Version slot of image types 1 to 19; 17 is none.
const uint32_t kVersionSlots[] = {2, 0, 1, 11, 4, 7, 3, 8, 17, 17, 9, 17, 10, 12, 13, 14, 15, 17, 16};

uint16_t DecimalLowByte(uint16_t Revision)
{
    return (uint16_t)((Revision & 0xFF00) + 10 * ((Revision >> 4) & 0xF) + (Revision & 0xF));
}

// The version word of one record; false when its image has no PCI data
// structure inside its own bytes.
bool RecordVersion(const WYX_OROM_COMPONENT &Record, uint16_t *Version)
{
    const uint8_t *pcir = _WyxPcirWithin(Record.Image, Record.Size);
    if (pcir == nullptr) {
        return false;
    }
    uint16_t revision = KepGetLe16(pcir + WYX_PCIR_CODE_REVISION);
    switch (Record.ImageType) {
    case WYX_IMAGE_TYPE_PXE: {
        uint16_t at = KepGetLe16(Record.Image + WYX_OROM_HEADER_PXE_VERSION_OFFSET);
        if (_WyxFits(Record.Size, at, 3)) {
            const uint8_t *b = Record.Image + at;
            *Version = (uint16_t)((b[0] << 12) + (b[1] << 8) + b[2]);
        }
        break;
    }
    case WYX_IMAGE_TYPE_SETUP:
    case WYX_IMAGE_TYPE_ISCSI:
    case WYX_IMAGE_TYPE_ISCSI_SETUP:
    case WYX_IMAGE_TYPE_FCOE:
    case WYX_IMAGE_TYPE_OCD:
    case WYX_IMAGE_TYPE_CLP_LOADER:
    case WYX_IMAGE_TYPE_40G_INTERFACE:
    case WYX_IMAGE_TYPE_SHARED_10G:
    case WYX_IMAGE_TYPE_SHARED_1G:
        *Version = revision;
        break;
    case WYX_IMAGE_TYPE_UEFI32:
    case WYX_IMAGE_TYPE_UEFIX64:
    case WYX_IMAGE_TYPE_UEFIAARCH64:
    case WYX_IMAGE_TYPE_UEFI_FCOE:
        *Version = DecimalLowByte(revision);
        break;
    case WYX_IMAGE_TYPE_FCODE:
        *Version = (uint16_t)(((revision & 0xFF) << 8) + ((revision & 0xFF00) << 4));
        break;
    default:
        break;
    }
    return true;
}

struct Parsed {
    WYX_OROM_COMPONENT Table[WYX_OROM_COMPONENT_TABLE_SIZE];
    uint32_t Count = WYX_OROM_COMPONENT_TABLE_SIZE;
};

KEP_STATUS Parse(uint8_t *Chain, uint32_t Length, Parsed *Out)
{
    return WyxParseOromComponents(Chain, Length, Out->Table, &Out->Count);
}

}  // namespace

KEP_STATUS WyxFillOromComponentVersions(WYX_OROM_COMPONENT *Table, uint32_t Count)
{
    if (Table == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    for (uint32_t i = 0; i < Count; i++) {
        if (!RecordVersion(Table[i], &Table[i].Version)) {
            break;
        }
    }
    return KEP_SUCCESS;
}

uint32_t WyxGetVersionIndexForImageType(uint32_t ImageType)
{
    if (ImageType < 1 || ImageType > 19) {
        return WYX_COMBO_VERSION_SLOTS;
    }
    return kVersionSlots[ImageType - 1];
}

void WyxSplitOromVersion(uint16_t Version, uint8_t *Major, uint8_t *Minor, uint8_t *Build)
{
    if (Major == nullptr || Minor == nullptr || Build == nullptr) {
        return;
    }
    *Major = (uint8_t)(Version >> 12);
    *Minor = (uint8_t)((Version >> 8) & 0xF);
    *Build = (uint8_t)(Version & 0xFF);
}

KEP_STATUS WyxGetVersionsFromOprom(uint8_t *Chain, uint32_t Length, WYX_COMBO_VERSIONS *Versions)
{
    if (Chain == nullptr || Versions == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    Parsed parsed;
    KEP_STATUS status = Parse(Chain, Length, &parsed);
    if (status != KEP_SUCCESS) {
        return status;
    }
    *Versions = WYX_COMBO_VERSIONS{};
    for (uint32_t i = 0; i < parsed.Count; i++) {
        uint32_t slot = WyxGetVersionIndexForImageType(parsed.Table[i].ImageType);
        if (slot < WYX_COMBO_VERSION_SLOTS) {
            uint8_t *bytes = Versions->Slot[slot];
            WyxSplitOromVersion(parsed.Table[i].Version, &bytes[0], &bytes[1], &bytes[2]);
            bytes[3] = 0;
        }
    }
    // The CLP image carries the iSCSI version that the setup reports.
    _WyxCopyFirstVersion(Versions->Slot[WYX_COMBO_SLOT_CLP], Versions->Slot[WYX_COMBO_SLOT_ISCSI]);
    return KEP_SUCCESS;
}

KEP_STATUS WyxGetImageTypeFromOprom(uint8_t *Chain, uint32_t Length, WYX_IMAGE_TYPE_LIST *List)
{
    if (List == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    *List = WYX_IMAGE_TYPE_LIST{};
    Parsed parsed;
    KEP_STATUS status = Parse(Chain, Length, &parsed);
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < parsed.Count; i++) {
        WyxAddImageTypeToList(parsed.Table[i].ImageType, List);
    }
    return KEP_SUCCESS;
}

KEP_STATUS WyxValidateChecksumForOprom(uint8_t *Chain, uint32_t Length, uint32_t ImageType, bool *Valid)
{
    if (Valid == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    *Valid = false;
    Parsed parsed;
    KEP_STATUS status = Parse(Chain, Length, &parsed);
    if (status != KEP_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < parsed.Count; i++) {
        const WYX_OROM_COMPONENT &record = parsed.Table[i];
        if (record.ImageType != ImageType || record.Image == nullptr) {
            continue;
        }
        // The image's checksum span must lie inside the chain.
        uint32_t available = Length - (uint32_t)(record.Image - Chain);
        uint32_t span = (uint32_t)record.Image[WYX_OROM_HEADER_SIZE_UNITS] * 512u;
        if (span > available) {
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        *Valid = WyxIsByteSumZero(record.Image, span);
        return KEP_SUCCESS;
    }
    return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
}

KEP_STATUS WyxConvertCombiToCapabilities(uint16_t *Capabilities, const WYX_IMAGE_TYPE_LIST *List)
{
    if (Capabilities == nullptr || List == nullptr) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint32_t word = 0;
    for (uint32_t i = 0; i < WYX_IMAGE_TYPE_LIST_SLOTS && List->Types[i] != 0; i++) {
        switch (List->Types[i]) {
        case WYX_IMAGE_TYPE_PXE: word |= 0x3; break;
        case WYX_IMAGE_TYPE_ISCSI: word |= 0x10; break;
        case WYX_IMAGE_TYPE_FCOE: word |= 0x20; break;
        case WYX_IMAGE_TYPE_UEFI32: word |= 0x200; break;
        case WYX_IMAGE_TYPE_UEFIX64: word |= 0x8; break;
        case WYX_IMAGE_TYPE_UEFIAARCH64: word |= 0x400; break;
        case WYX_IMAGE_TYPE_UEFI_FCOE: word |= 0x100000; break;  // beyond the 16-bit word
        default: break;
        }
    }
    *Capabilities = (uint16_t)word;
    return KEP_SUCCESS;
}
