// The FLB image container: a chain of components, each an "FLB3" header
// followed by its data. Components carry NVM images, PHY NVM images, option-ROM
// parts, combo rules, signing structures and VPD data for the devices that
// their entries name. Nothing here allocates; failures are image-helper
// statuses (0xC86Exxxx).
//
// Header layout (little-endian byte offsets):
//   0 u32 magic "FLB3"        4 u32 header length (151 + 12 x entries)
//   8 u8 checksum (header sums to 0)   9 u32 data length   13 u16 vendor 0x8086
//  15 char[80] name           95 u8[4] version            99 u32 type mask
// 103 u32 second type word   107 u32 combo capabilities / PHY identifier
// 111 u32 zero               115 u8 loader flag           116 u8 signature variant
// 117 22 zero bytes          139 device entries of 12 bytes, the last with
//                                device ID 0 (vendor, device, subsystem vendor,
//                                subsystem device, variant, zero; u16 each)
//
// The routines that take only a header do not know the buffer around it: pass
// them headers of a buffer that WyxIsFlbChainValid accepted. The readers
// that take the whole FLB and its length check every component themselves.
#pragma once

#include <cstdint>

#include "kepstatus.h"
#include "wyxdeviceid.h"

#define WYX_FLB_MAGIC 0x33424C46u
#define WYX_FLB_BASE_HEADER_LENGTH 151u
#define WYX_FLB_DEVICE_ENTRY_SIZE 12u
#define WYX_FLB_NAME_SIZE 80u
#define WYX_FLB_ANY_ID 0xFFFFu

#define WYX_FLB_HEADER_MAGIC 0u
#define WYX_FLB_HEADER_LENGTH 4u
#define WYX_FLB_HEADER_CHECKSUM 8u
#define WYX_FLB_HEADER_DATA_LENGTH 9u
#define WYX_FLB_HEADER_VENDOR 13u
#define WYX_FLB_HEADER_NAME 15u
#define WYX_FLB_HEADER_VERSION 95u
#define WYX_FLB_HEADER_TYPE_MASK 99u
#define WYX_FLB_HEADER_SECOND_TYPE 103u
#define WYX_FLB_HEADER_CAPABILITIES 107u
#define WYX_FLB_HEADER_CAPABILITIES_EXTRA 111u
#define WYX_FLB_HEADER_LOADER_FLAG 115u
#define WYX_FLB_HEADER_SIGNATURE_VARIANT 116u
#define WYX_FLB_HEADER_DEVICE_ENTRIES 139u

// The largest Signed NVM Head (signing structure) the reader copies out.
#define WYX_SIGNED_NVM_HEAD_MAX_SIZE 3464u
// Type masks that a Signed NVM Head's combo capability bits can hold.
#define WYX_COMBO_CAPABILITY_MASK 0x1004FBu

// Image types of FLB and option-ROM components.
#define WYX_IMAGE_TYPE_INVALID 0u
#define WYX_IMAGE_TYPE_PXE 1u
#define WYX_IMAGE_TYPE_SETUP 2u
#define WYX_IMAGE_TYPE_ISCSI 3u
#define WYX_IMAGE_TYPE_ISCSI_SETUP 4u
#define WYX_IMAGE_TYPE_FCOE 5u
#define WYX_IMAGE_TYPE_UEFI32 6u
#define WYX_IMAGE_TYPE_UEFIX64 7u
#define WYX_IMAGE_TYPE_UEFIAARCH64 8u
#define WYX_IMAGE_TYPE_CIVD 9u
#define WYX_IMAGE_TYPE_COMBO_RULES 10u
#define WYX_IMAGE_TYPE_OCD 11u
#define WYX_IMAGE_TYPE_NVM 12u
#define WYX_IMAGE_TYPE_CLP_LOADER 13u
#define WYX_IMAGE_TYPE_40G_INTERFACE 14u
#define WYX_IMAGE_TYPE_SHARED_10G 15u
#define WYX_IMAGE_TYPE_SHARED_1G 16u
#define WYX_IMAGE_TYPE_UEFI_FCOE 17u
#define WYX_IMAGE_TYPE_SIGNED_NVM_HEAD 18u
#define WYX_IMAGE_TYPE_FCODE 19u
#define WYX_IMAGE_TYPE_PHY_NVM 20u
#define WYX_IMAGE_TYPE_VPD_DATA 21u
#define WYX_IMAGE_TYPE_COMPRESSED_MASTER 22u
#define WYX_IMAGE_TYPE_COUNT 23u

// Image kinds of WyxGetImageKind.
#define WYX_IMAGE_KIND_OPTION_ROM 0u
#define WYX_IMAGE_KIND_FLB 1u
#define WYX_IMAGE_KIND_OTHER 3u

// A zero-terminated list of image types: at most 22 types, none twice.
#define WYX_IMAGE_TYPE_LIST_SLOTS 23u
#define WYX_IMAGE_TYPE_LIST_MAX 22u
typedef struct {
    uint32_t Types[WYX_IMAGE_TYPE_LIST_SLOTS];
} WYX_IMAGE_TYPE_LIST;

// ---- Image types ------------------------------------------------------------------

extern const char *const WyxComponentNames[WYX_IMAGE_TYPE_COUNT];
uint32_t WyxGetImageTypeMask(uint32_t Type);
uint32_t WyxGetImageTypeFromMask(uint32_t Mask, uint32_t SecondType);

// ---- Header and chain ------------------------------------------------------------------

uint32_t WyxGetImageKind(const void *Buffer);
bool WyxIsFlbComponent(const void *Buffer);
uint32_t WyxGetFlbComponentSize(const void *Header);
const uint8_t *WyxGetNextFlbComponent(const void *Header);
const uint8_t *WyxGetFlbComponentData(const void *Header);
uint32_t WyxGetFlbComponentDataLength(const void *Header);
uint32_t WyxGetFlbHeaderImageType(const void *Header);
uint32_t WyxGetFlbComponentType(const void *Header);
bool WyxIsFlbComboRules(const void *Header);
bool WyxIsFlbNvm(const void *Header);
bool WyxIsFlbSignedNvmHead(const void *Header);
bool WyxIsFlbPhyNvm(const void *Header);
bool WyxIsFlbVpdData(const void *Header);
bool WyxIsFlbCompressedMaster(const void *Header);
bool WyxIsFlbFcode(const void *Header);
bool WyxIsFlbPrebootComponent(const void *Header);
uint8_t WyxGetFlbLoaderFlag(const void *Header);
void WyxGetFlbComponentVersion(const void *Header, uint8_t *Version);
// Copies the 80-byte name field into Name (80 bytes).
void WyxGetFlbComponentName(const void *Header, char *Name);
// Whether walking the components from offset 0 ends exactly at Length, every
// component lying whole inside the buffer.
bool WyxIsFlbChainValid(const void *Buffer, uint32_t Length);
bool WyxIsFlbDeviceSupported(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Header);
bool WyxIsFlbComponentForDevice(const WYX_4PART_DEVICE_ID *DeviceId, const void *Header);
bool WyxIsFlbComponentForDeviceVariant(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Header);
[[nodiscard]] KEP_STATUS WyxValidateFlbHeaderChecksums(const void *Flb, uint32_t Length);

// ---- Writing -------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS WyxInitFlbHeader(uint8_t *Destination, uint32_t *Space, const char *Name, uint32_t DataLength,
                            uint32_t TypeMask, uint32_t SecondType, const uint8_t *Version,
                            const WYX_4PART_DEVICE_ID *DeviceIds, uint32_t DeviceCount);
[[nodiscard]] KEP_STATUS WyxAddFlbComponent(uint8_t *Destination, uint32_t *Space, uint32_t Type, const char *Name,
                              const WYX_4PART_DEVICE_ID *DeviceIds, uint32_t DeviceCount, const void *Data,
                              uint32_t DataLength);
[[nodiscard]] KEP_STATUS WyxUpdateFlbHeaderChecksum(uint8_t *Header);
[[nodiscard]] KEP_STATUS WyxSetFlbComponentVersion(uint8_t *Header, uint8_t Major, uint8_t Minor, uint8_t Build);
[[nodiscard]] KEP_STATUS WyxSetFlbComboCapabilities(uint8_t *Header, const WYX_IMAGE_TYPE_LIST *List);
[[nodiscard]] KEP_STATUS WyxBuildNvmFlb(uint8_t *Destination, uint32_t *Space, const void *Prefix, uint32_t PrefixLength,
                          const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Data,
                          uint32_t DataLength);
[[nodiscard]] KEP_STATUS WyxBuildPhyNvmFlb(uint8_t *Destination, uint32_t *Space, const void *Prefix, uint32_t PrefixLength,
                             const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Data,
                             uint32_t DataLength);

// ---- Reading -------------------------------------------------------------------------

[[nodiscard]] KEP_STATUS WyxReadNvmFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Flb,
                             uint32_t FlbLength, void *Destination, uint32_t DestinationSize);
uint32_t WyxGetNvmImageSize(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, const void *Flb,
                            uint32_t FlbLength);
[[nodiscard]] KEP_STATUS WyxReadPhyNvmFromFlb(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, uint16_t *PhyId,
                                const void *Flb, uint32_t FlbLength, void *Destination, uint32_t DestinationSize);
uint32_t WyxGetPhyNvmImageSize(const WYX_4PART_DEVICE_ID *DeviceId, uint16_t Variant, uint16_t *PhyId,
                               const void *Flb, uint32_t FlbLength);
[[nodiscard]] KEP_STATUS WyxReadVpdDataFromFlb(const void *Flb, uint32_t FlbLength, void *Destination, uint32_t DestinationSize);
uint32_t WyxGetVpdDataImageSize(const void *Flb, uint32_t FlbLength);
// Copies out the first Signed NVM Head for the device (its first device
// entry matching any subsystem), signature variant and combination (at most
// WYX_SIGNED_NVM_HEAD_MAX_SIZE bytes, which Destination must hold). The FLB
// is only read.
[[nodiscard]] KEP_STATUS WyxReadSignedNvmHeadFromFlb(const void *Flb, uint32_t FlbLength, const WYX_IMAGE_TYPE_LIST *List,
                                       const WYX_4PART_DEVICE_ID *DeviceId, void *Destination,
                                       uint8_t SignatureVariant);
bool WyxIsFlbComboCapabilityMatch(const void *Header, const WYX_IMAGE_TYPE_LIST *List);
[[nodiscard]] KEP_STATUS WyxGetFlbComboRulesVersion(const void *Flb, uint32_t FlbLength, uint8_t *Version);
[[nodiscard]] KEP_STATUS WyxGetFlbImageTypesForDevice(const WYX_4PART_DEVICE_ID *DeviceId, const void *Flb, uint32_t FlbLength,
                                        WYX_IMAGE_TYPE_LIST *List);
bool WyxIsLoaderStyleFlb(const WYX_4PART_DEVICE_ID *DeviceId, const void *Flb, uint32_t FlbLength);

// ---- Image-type lists -------------------------------------------------------------------

void WyxSetImageTypeList(uint32_t Type, WYX_IMAGE_TYPE_LIST *List);
bool WyxIsImageTypeInList(uint32_t Type, const WYX_IMAGE_TYPE_LIST *List);
bool WyxIsImageTypeListEmpty(const WYX_IMAGE_TYPE_LIST *List);
uint32_t WyxAddImageTypeToList(uint32_t Type, WYX_IMAGE_TYPE_LIST *List);
bool WyxAreImageTypeListsEqual(const WYX_IMAGE_TYPE_LIST *A, const WYX_IMAGE_TYPE_LIST *B);
bool WyxIsImageTypeListCovered(const WYX_IMAGE_TYPE_LIST *A, const WYX_IMAGE_TYPE_LIST *B);
bool WyxIsLoaderStyleList(const WYX_IMAGE_TYPE_LIST *List);
[[nodiscard]] KEP_STATUS WyxGetImageTypeListMask(uint32_t *Mask, uint32_t *SecondType, const WYX_IMAGE_TYPE_LIST *List);
