// Option-ROM images: the chain of PCI expansion-ROM images (signature 0xAA55,
// a "PCIR" data structure with length and last-image bit) that an adapter
// carries as its preboot code. Recognising and measuring images, parsing a
// combo option ROM into typed components with versions, checksums, the
// last-image mark, device-ID stamping, capability bits, the "$CSS" signing
// structure and the export of an option ROM into an FLB container.
// Failures are image-helper statuses (0xC86Exxxx); image types are those of
// wyxflb.h.
#pragma once

#include <cstdint>

#include "kepstatus.h"
#include "wyxcivd.h"
#include "wyxdeviceid.h"
#include "wyxflb.h"

#define WYX_OROM_SIGNATURE 0xAA55u
#define WYX_OROM_EFI_SIGNATURE 0x00000EF1u
#define WYX_OROM_PCIR_SIGNATURE 0x52494350u
#define WYX_OROM_BLOCK_SIZE 512u

// Header fields (byte offsets from an image's start).
#define WYX_OROM_HEADER_SIZE_UNITS 2u
#define WYX_OROM_HEADER_EFI_SIGNATURE 4u
#define WYX_OROM_HEADER_CHECKSUM 7u
#define WYX_OROM_HEADER_COMPONENT_SIGNATURE 8u
#define WYX_OROM_HEADER_EFI_MACHINE 10u
#define WYX_OROM_HEADER_UNDI_OFFSET 0x16u
#define WYX_OROM_HEADER_PCIR_OFFSET 0x18u
#define WYX_OROM_HEADER_PNP_OFFSET 0x1Au
#define WYX_OROM_HEADER_PXE_VERSION_OFFSET 0x1Eu

// Directory slots of "$CLP", "$LDR" and "$ISE" images: u32 offset of the
// sub-image from this image's start (0 = none), then u8 size in 512-byte units.
#define WYX_OROM_SLOT_14 14u
#define WYX_OROM_SLOT_19 19u
#define WYX_OROM_SLOT_36 36u
#define WYX_OROM_SLOT_41 41u
#define WYX_OROM_SLOT_46 46u
#define WYX_OROM_SLOT_51 51u
#define WYX_OROM_SLOT_56 56u

// PCI data structure fields (byte offsets from the structure).
#define WYX_PCIR_SIGNATURE 0u
#define WYX_PCIR_VENDOR_ID 4u
#define WYX_PCIR_DEVICE_ID 6u
#define WYX_PCIR_IMAGE_LENGTH 0x10u
#define WYX_PCIR_CODE_REVISION 0x12u
#define WYX_PCIR_CODE_TYPE 0x14u
#define WYX_PCIR_INDICATOR 0x15u
#define WYX_PCIR_MAX_RUNTIME_LENGTH 0x16u
#define WYX_PCIR_LAST_IMAGE 0x80u
#define WYX_PCIR_CODE_TYPE_FCODE 1u

// Signing structure sizes by its header length (u32 at offset 32).
#define WYX_CSS_SIZE_SMALL 688u
#define WYX_CSS_SIZE_MEDIUM 944u
#define WYX_CSS_SIZE_LARGE 3464u

// The option-ROM backup exports into a zero-filled destination of this size.
#define WYX_OROM_FLB_BACKUP_SIZE 604160u

// One recognised component of a combo option ROM. Tables hold at least
// WYX_OROM_COMPONENT_TABLE_SIZE records.
#define WYX_OROM_COMPONENT_TABLE_SIZE 17u
typedef struct {
    uint32_t ImageType;
    uint8_t Wanted;          // the combo builder's "type is requested" flag
    uint8_t *Image;          // the component's first byte
    uint32_t Size;           // bytes
    uint32_t Offset;         // position in a built option ROM
    uint16_t Version;        // major bits 15-12, minor 11-8, build 7-0
} WYX_OROM_COMPONENT;

// ---- Image tests and sizes ----------------------------------------------------------

bool WyxIsOromImage(const void *Buffer);
bool WyxIsEfiOromImage(const void *Buffer);
// Image + the u16 at 0x18 when the image starts with 0xAA55 and that offset is
// not 0; else null. The "PCIR" signature is not tested here.
uint8_t *WyxGetPcirHeader(const void *Image);
bool WyxIsFcodeImage(const void *Pcir);
bool WyxIsFcodeLastImage(const void *Pcir);
uint32_t WyxGetOromImageLength(const void *Image);
uint32_t WyxGetOromImageSize(const void *Image);
// Bounded forms of the routines that take only an image pointer: Available
// is the number of bytes from Image to the end of the caller's buffer, and
// nothing outside them is read or written. The pointer-only forms above and
// below trust the caller that the buffer holds every field the image's own
// offsets name; buffers of outside origin go through the bounded forms.
uint32_t WyxGetOromImageLengthBounded(const void *Image, uint32_t Available);
uint32_t WyxGetOromImageSizeBounded(const void *Image, uint32_t Available);

// ---- Checksums and marks ------------------------------------------------------------

void WyxUpdateOromChecksum(uint8_t *Buffer, uint32_t Length, uint32_t Position);
void WyxUpdatePnpChecksum(uint8_t *Image);
bool WyxIsByteSumZero(const void *Buffer, uint32_t Length);
void WyxSetOromImageLength(uint8_t *Image, uint32_t Length, uint16_t ImageType);
void WyxSetOromLastImage(uint8_t *Image, bool Last);
[[nodiscard]] KEP_STATUS WyxMarkOromLastImage(uint8_t *Chain, uint32_t Length);
void WyxStampOromDeviceId(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Chain);
// Bounded forms (see above); false when a field or a checksum span the image
// names lies outside Available, and then nothing is changed.
bool WyxUpdatePnpChecksumBounded(uint8_t *Image, uint32_t Available);
bool WyxSetOromImageLengthBounded(uint8_t *Image, uint32_t Available, uint32_t Length, uint16_t ImageType);
bool WyxSetOromLastImageBounded(uint8_t *Image, uint32_t Available, bool Last);
// Stops before an image whose fields or checksum spans pass Length.
void WyxStampOromDeviceIdBounded(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Chain, uint32_t Length);

// ---- Parsing and queries --------------------------------------------------------------

// Count: in = table capacity (records), out = records filled.
[[nodiscard]] KEP_STATUS WyxParseOromComponents(uint8_t *Chain, uint32_t Length, WYX_OROM_COMPONENT *Table, uint32_t *Count);
[[nodiscard]] KEP_STATUS WyxFillOromComponentVersions(WYX_OROM_COMPONENT *Table, uint32_t Count);
[[nodiscard]] KEP_STATUS WyxGetVersionsFromOprom(uint8_t *Chain, uint32_t Length, WYX_COMBO_VERSIONS *Versions);
[[nodiscard]] KEP_STATUS WyxGetImageTypeFromOprom(uint8_t *Chain, uint32_t Length, WYX_IMAGE_TYPE_LIST *List);
[[nodiscard]] KEP_STATUS WyxValidateChecksumForOprom(uint8_t *Chain, uint32_t Length, uint32_t ImageType, bool *Valid);
// The version slot of an image type; WYX_COMBO_VERSION_SLOTS (17) for none.
uint32_t WyxGetVersionIndexForImageType(uint32_t ImageType);
void WyxSplitOromVersion(uint16_t Version, uint8_t *Major, uint8_t *Minor, uint8_t *Build);
[[nodiscard]] KEP_STATUS WyxConvertCombiToCapabilities(uint16_t *Capabilities, const WYX_IMAGE_TYPE_LIST *List);

// ---- Signing structure ----------------------------------------------------------------

uint16_t WyxGetCssSize(const void *Structure);
[[nodiscard]] KEP_STATUS WyxFindCssHeader(const uint8_t *Chain, uint32_t Length, uint32_t *Offset);
// Destination holds WYX_CSS_SIZE_LARGE bytes.
[[nodiscard]] KEP_STATUS WyxGetCssFromOpRom(const uint8_t *Chain, uint32_t Length, uint8_t *Destination);
[[nodiscard]] KEP_STATUS WyxPlaceCssInOprom(uint8_t *Image, uint32_t Capacity, uint32_t *FillLength, const uint8_t *Structure);

// ---- Export and loader ----------------------------------------------------------------

[[nodiscard]] KEP_STATUS WyxGetOromLoaderFlag(uint8_t *Chain, uint32_t Length, uint32_t *Flag);
// Length: in = destination capacity, out = FLB length.
[[nodiscard]] KEP_STATUS WyxBuildFlbFromOpRom(const WYX_4PART_DEVICE_ID *DeviceId, uint8_t *Chain, uint32_t ChainLength,
                                uint8_t *Destination, uint32_t *Length, uint8_t SignatureVariant);
[[nodiscard]] KEP_STATUS WyxValidateFlbForBackup(const uint8_t *Flb, uint32_t Length);

// ---- Device IDs, chain length and capability word (not started by either program) ----

// The PCIR device ID of an image; 0 without a valid PCI data structure.
uint16_t WyxGetOromDeviceId(const void *Image);
// The first non-zero device ID among the components of a parsed option ROM.
[[nodiscard]] KEP_STATUS WyxGetOromDeviceIdFromOprom(uint8_t *Chain, uint32_t Length, uint16_t *DeviceId);
// The summed PCIR lengths of the images of a chain up to Length; every image
// must carry a "PCIR" structure of vendor 0x8086, else "Invalid flash
// firmware image" with the sum so far.
[[nodiscard]] KEP_STATUS WyxGetOromChainLength(const uint8_t *Chain, uint32_t Length, uint32_t *Sum);
// Adds 0x40 ("$CLP") to a capability word that holds iSCSI (0x10), or PXE
// (0x1 or 0x2) together with iSCSI or FCoE (0x10 or 0x20).
uint16_t WyxAddClpCapability(uint16_t Capabilities);
