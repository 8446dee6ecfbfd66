// Versions of the preboot components of a combo option ROM and the combo
// image version descriptor (CIVD), a 74-byte record inside a combo option
// ROM that carries the version of the combination as a whole.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"
#include "wyxdeviceid.h"
#include "wyxflb.h"

// 17 slots of {major, minor, build, spare}; a slot of four zero bytes is not
// set. Slots: 0 "$CLP", 1 iSCSI, 2 PXE, 3 UEFI x64, 4 FCoE, 5-6 unused,
// 7 UEFI IA-32, 8 UEFI AArch64, 9 OCD, 10 "$LDR", 11 "$ISE", 12 "$SC40",
// 13 shared 10G, 14 shared 1G, 15 UEFI FCoE (second x64), 16 FCode.
#define WYX_COMBO_VERSION_SLOTS 17u
typedef struct {
    uint8_t Slot[WYX_COMBO_VERSION_SLOTS][4];
} WYX_COMBO_VERSIONS;

#define WYX_COMBO_SLOT_CLP 0u
#define WYX_COMBO_SLOT_ISCSI 1u
#define WYX_COMBO_SLOT_PXE 2u
#define WYX_COMBO_SLOT_UEFI_X64 3u
#define WYX_COMBO_SLOT_FCOE 4u
#define WYX_COMBO_SLOT_UEFI_IA32 7u
#define WYX_COMBO_SLOT_UEFI_AARCH64 8u
#define WYX_COMBO_SLOT_OCD 9u
#define WYX_COMBO_SLOT_LDR 10u
#define WYX_COMBO_SLOT_ISE 11u
#define WYX_COMBO_SLOT_SC40 12u
#define WYX_COMBO_SLOT_SHARED_10G 13u
#define WYX_COMBO_SLOT_SHARED_1G 14u
#define WYX_COMBO_SLOT_UEFI_FCOE 15u
#define WYX_COMBO_SLOT_FCODE 16u

// Capability bits that the flash reader reports for the images it finds.
#define WYX_CAPABILITY_PXE 0x0003u
#define WYX_CAPABILITY_UEFI_X64 0x0008u
#define WYX_CAPABILITY_ISCSI 0x0010u
#define WYX_CAPABILITY_FCOE 0x0020u
#define WYX_CAPABILITY_CLP 0x0040u
#define WYX_CAPABILITY_LEGACY 0x0080u
#define WYX_CAPABILITY_UEFI_IA32 0x0200u
#define WYX_CAPABILITY_UEFI_AARCH64 0x0400u
#define WYX_CAPABILITY_OCD 0x2000u

// The CIVD record, read and written byte by byte at these offsets.
#define WYX_CIVD_SIZE 74u
#define WYX_CIVD_SIGNATURE 0x56494324u  // "$CIV"
#define WYX_CIVD_OFFSET_SIGNATURE 0u
#define WYX_CIVD_OFFSET_COVERED 4u
#define WYX_CIVD_OFFSET_VERSION 5u
#define WYX_CIVD_OFFSET_TEXT_LENGTH 9u
#define WYX_CIVD_OFFSET_TEXT 10u
#define WYX_CIVD_TEXT_MAX 31u
typedef struct {
    uint8_t Bytes[WYX_CIVD_SIZE];
} WYX_CIVD;

// ---- Versions ---------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS WyxGetAdapterFlashFirmwareVersions(KEP_ADAPTER_HANDLE Handle, WYX_COMBO_VERSIONS *Versions,
                                              uint16_t *Capabilities);
bool WyxIsComponentVersionSet(const WYX_COMBO_VERSIONS *Versions, uint32_t Slot);
[[nodiscard]] KEP_STATUS _WyxTranslateWyxVersionToOpromVersion(const uint8_t *Slot, uint16_t *Word);
void _WyxUnpackVersion(uint16_t Word, uint8_t *Slot);
bool _WyxCopyFirstVersion(const uint8_t *SlotA, uint8_t *SlotB);
[[nodiscard]] KEP_STATUS _WyxBadParameter();
[[nodiscard]] KEP_STATUS WyxComputeChecksumByte(const uint8_t *Bytes, uint32_t Length, uint8_t *Checksum);

// Not started by either program.
[[nodiscard]] KEP_STATUS WyxGetVersionsFromImage(KEP_ADAPTER_HANDLE Handle, uint8_t *Buffer, uint32_t Length,
                                   WYX_COMBO_VERSIONS *Versions);
[[nodiscard]] KEP_STATUS WyxListFlbImageTypes(const uint8_t *Flb, uint32_t Length, WYX_IMAGE_TYPE_LIST *List);
bool _WyxIsSingleUefiList(const WYX_IMAGE_TYPE_LIST *List);
[[nodiscard]] uint32_t WyxNarrowString(const uint16_t *Text, uint32_t Count, char *Out);
// Builds a combo option ROM from a flash firmware file of expansion-ROM
// images: the images of the kinds Capabilities requests (PXE 0x0003, UEFI
// x64 0x0008, iSCSI 0x0010, FCoE 0x0020, "$CLP" 0x0040, and with 0x0080 the
// legacy image without "UNDI" together with the rest of the file), in file
// order, each stamped with the device ID and re-checksummed. OutputLength:
// in = capacity, out = length built; Capabilities: in = requested, out =
// placed kinds.
[[nodiscard]] KEP_STATUS WyxBuildComboImage(const uint8_t *File, uint32_t FileLength, uint8_t *Output, uint32_t *OutputLength,
                              uint32_t SecondCapacity, uint16_t *Capabilities, const WYX_4PART_DEVICE_ID *DeviceId);

// ---- CIVD -------------------------------------------------------------------------------

// The offset of the first "$CIV" at a multiple of 512 bytes below Length; the
// record found must lie wholly inside the image.
[[nodiscard]] KEP_STATUS _WyxFindCivd(const uint8_t *Image, uint32_t Length, uint32_t *Offset);
// Whether the 74 bytes sum to 0 modulo 256.
[[nodiscard]] KEP_STATUS _WyxValidateCivd(const uint8_t *Record);
[[nodiscard]] KEP_STATUS WyxGetCivdFromOpRom(const uint8_t *Image, uint32_t Length, WYX_CIVD *Civd);
[[nodiscard]] KEP_STATUS WyxGetCivdFromFlb(const uint8_t *Flb, uint32_t Length, WYX_CIVD *Civd);
[[nodiscard]] KEP_STATUS WyxPutCivdIntoImage(uint8_t *Image, uint32_t Capacity, uint32_t *FillOffset, const WYX_CIVD *Civd);
[[nodiscard]] KEP_STATUS WyxGetCivdFromFlash(KEP_ADAPTER_HANDLE Handle, WYX_CIVD *Civd);
// The combination's version (u32 at offset 5) of a CIVD record.
uint32_t WyxGetCivdVersion(const WYX_CIVD *Civd);
