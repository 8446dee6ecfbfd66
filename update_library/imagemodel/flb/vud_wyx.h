// The update library's bridge to the NVM image helpers: FLB3 container walks
// (component types, per-device component selection, component versions and
// the CIVD) and the device's 4-part ID as the FLB entries name it.
//
// Buffers, lengths and offsets are byte counts. Every field is read through
// a bounds check: a field beyond the buffer reads as 0, and a component
// whose header or data would pass the end of the buffer is never selected.
#pragma once

#include <cstdint>

#include "device_i.h"
#include "vud_device.h"
#include "wyxcivd.h"
#include "wyxflb.h"

// The status of a component (or a device entry) that is not there.
#define VUD_COMPONENT_NOT_FOUND 200u

// The container's fields, as the image helpers lay the container out.
#define VUD_FLB3_SIGNATURE WYX_FLB_MAGIC  // "FLB3"
#define VUD_FLB3_HEADER_SIZE_OFFSET WYX_FLB_HEADER_LENGTH
#define VUD_FLB3_DATA_SIZE_OFFSET WYX_FLB_HEADER_DATA_LENGTH
#define VUD_FLB3_VERSION_OFFSET WYX_FLB_HEADER_VERSION
#define VUD_FLB3_TYPE_CODE_OFFSET WYX_FLB_HEADER_TYPE_MASK
#define VUD_FLB3_DEVICE_ENTRIES_OFFSET WYX_FLB_HEADER_DEVICE_ENTRIES
#define VUD_FLB3_DEVICE_ENTRY_SIZE WYX_FLB_DEVICE_ENTRY_SIZE
#define VUD_FLB3_MIN_HEADER_WITH_ENTRIES WYX_FLB_BASE_HEADER_LENGTH
#define VUD_FLB3_ANY_ID WYX_FLB_ANY_ID

// Component indexes with a meaning of their own.
#define VUD_FLB3_INDEX_COMBO 10u
#define VUD_FLB3_INDEX_CIVD 13u
#define VUD_FLB3_INDEX_VPD_DATA 27u

#define VUD_FLB3_COMPONENT_COUNT 28u
#define VUD_FLB3_TYPE_ROWS 29u

// CIVD component data.
#define VUD_FLB3_CIVD_DATA_SIZE WYX_CIVD_SIZE

// One row of the component type table.
typedef struct {
    uint32_t TypeCode;
    uint32_t Index;
    bool HasVersion;
    const char *Name;  // the template name; empty when the row has none
} VUD_FLB3_COMPONENT_TYPE;

// A component's version: major, minor, build (three u16). For the CIVD the
// three values are the CIVD's major, build and patch.
typedef struct {
    uint16_t Major;
    uint16_t Minor;
    uint16_t Build;
} VUD_FLB3_VERSION;

extern const VUD_FLB3_COMPONENT_TYPE VudFlb3ComponentTypes[VUD_FLB3_TYPE_ROWS];

// ---- Component fields ---------------------------------------------------------------

// 0 when "FLB3" stands at the offset, 101 when fewer than 4 bytes are left,
// 200 otherwise.
[[nodiscard]] uint32_t _VudValidateFlb3ImageSignature(const uint8_t *Buffer, uint32_t Length, uint32_t Offset);
uint32_t _VudGetFlb3ComponentHeaderSize(const uint8_t *Buffer, uint32_t Length, uint32_t Offset);
uint32_t _VudGetFlb3ComponentDataSize(const uint8_t *Buffer, uint32_t Length, uint32_t Offset);
// Header plus data size; UINT32_MAX when the sum does not fit.
uint32_t _VudGetFlb3ComponentSize(const uint8_t *Buffer, uint32_t Length, uint32_t Offset);
// Advances Offset past the component (to UINT32_MAX when the sum does not fit).
void _VudNextFlb3Component(const uint8_t *Buffer, uint32_t Length, uint32_t *Offset);
// The header's version: major and minor bytes, 16-bit build.
VUD_FLB3_VERSION _VudGetFlb3ComponentVersion(const uint8_t *Buffer, uint32_t Length, uint32_t Offset);
uint32_t _VudGetFlb3ComponentTypeCode(const uint8_t *Buffer, uint32_t Length, uint32_t Offset);
// The table row of a type code; the all-zero row for an unknown code.
const VUD_FLB3_COMPONENT_TYPE *_VudGetFlb3ComponentTypeRow(uint32_t TypeCode);
const VUD_FLB3_COMPONENT_TYPE *_VudGetFlb3ComponentType(const uint8_t *Buffer, uint32_t Length, uint32_t Offset);
// True when the component's header and data lie whole inside the buffer.
bool _VudIsFlb3ComponentInside(const uint8_t *Buffer, uint32_t Length, uint32_t Offset);

// ---- Component search ------------------------------------------------------------------

// 0 when the component at the offset has the index, else 200.
uint32_t _VudIsFlb3ComponentOfType(const uint8_t *Buffer, uint32_t Length, uint32_t Offset, uint32_t Index);
// Offset of the first component of the index, or an offset at or beyond Length.
uint32_t _VudFindFlb3Component(const uint8_t *Buffer, uint32_t Length, uint32_t Index);
// 0 when a component of the index exists, 200 when not, 101 for an empty buffer.
[[nodiscard]] uint32_t VudCheckFlb3ImageExistence(const uint8_t *Buffer, uint32_t Length, uint32_t Index);
// 0 when the component at the offset applies to the device, 200 when not.
[[nodiscard]] uint32_t _VudValidateFlb3SupportedDevices(const uint8_t *Buffer, uint32_t Length, uint32_t Index, uint32_t Offset,
                                          const KEP_VENDOR_INFORMATION *DeviceId, uint16_t Revision,
                                          bool IgnoreRevision);

// ---- Per-device selection ------------------------------------------------------------------

// The data of the first component of the index that applies to the device.
// Without Data only its size is given back; with Data, *Size holds the
// room of Data on entry (101 when the component's data does not fit) and
// the data size on return. 200 when no component applies, 23 for a
// malformed container.
[[nodiscard]] uint32_t VudGetFlb3ImageBuffer(VUD_DEVICE *Device, const uint8_t *Buffer, uint32_t Length, uint32_t Index,
                               bool IgnoreRevision, uint8_t *Data, uint32_t *Size);
// The CIVD of the device's CIVD component as a version record.
[[nodiscard]] uint32_t _VudGetFlb3CivdImageVersion(VUD_DEVICE *Device, const uint8_t *Buffer, uint32_t Length,
                                     VUD_FLB3_VERSION *Version);
// The versions of the components that apply to the device, indexed by
// component index (records of other components are zero).
[[nodiscard]] uint32_t VudGetFlb3ComponentsVersions(VUD_DEVICE *Device, const uint8_t *Buffer, uint32_t Length,
                                      VUD_FLB3_VERSION *Versions);

// ---- Device facts ------------------------------------------------------------------------

// The device's vendor, device, subvendor and subdevice IDs and revision as
// the FLB entries name it.
[[nodiscard]] uint32_t _VudGet4PartDeviceId(VUD_DEVICE *Device, KEP_VENDOR_INFORMATION *DeviceId);

// Sets *Present when the word at the image's option-ROM offset (from its
// buffer, or without one from device flash) is the option-ROM signature
// 0xAA55; leaves it otherwise. 0; 8; 107 for offset 0; 109; the offset
// read's status.
[[nodiscard]] uint32_t VudCheckOromIdentifier(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, bool *Present);
// Whether the device's NVM says an option ROM is present (bit 11 of EEPROM
// word 3 on the 1-gigabit family, of word 0x10 on the others, clear). 0; 8.
[[nodiscard]] uint32_t VudIsOromModulePresent(VUD_DEVICE *Device, bool *Present);

// ---- VPD from the FLB's VPD templates ---------------------------------------------------

// A VPD template record: u16 length (header included), mode, VPD field
// type, two keyword characters, then the template text.
#define VUD_VPD_TEMPLATE_HEADER_SIZE 6u
#define VUD_VPD_TEMPLATE_MODIFY 0u
#define VUD_VPD_TEMPLATE_ADD 1u
#define VUD_VPD_TEMPLATE_MODIFY_OR_ADD 2u

// Applies the template records to the VPD record. 0; 23 for a malformed
// record or template; 107 when a field could not be modified; 111 when one
// could not be added; 101.
[[nodiscard]] uint32_t VudModifyVpdByTemplates(VUD_DEVICE *Device, const uint8_t *Templates, uint32_t Size,
                                               const VUD_FLB3_VERSION *Versions, VPD_IMAGE *Vpd);
// True when the VPD data version (component record 27) is 2.0.0.0 or below.
bool VudVerifyFlb3VpdDataVersion(const VUD_FLB3_VERSION *Versions);
// Updates the device's PCI VPD from the VPD templates of the FLB file named
// as its option-ROM image; the VPD module's action becomes "done" with the
// outcome as its result.
[[nodiscard]] uint32_t VudUpdateVpdFromFlb(VUD_DEVICE *Device);
