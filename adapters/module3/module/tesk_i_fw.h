// The 10-gigabit module's firmware-facing operations of the generations
// before J63: the NVM feature configuration and immediate fields of the
// J47 family (on the device, in an image, and written through the host
// interface), the minimal rollback revision of a signed module, the
// firmware identity and status, the raw host-interface command, the
// security-revision opt-in, the part and PBA numbers, and the sensors
// (thermal data, over-temperature, PHY firmware version and reset block,
// the KWBX sideband registers). Each routine that serves an operation slot
// keeps that slot's argument list.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"
#include "tesk_phy.h"

// ---- NVM feature configuration and immediate fields --------------------------------------

// Shadow RAM words of the two tables' pointers.
#define TESK_NVM_FEATURE_CONFIG_POINTER 0x49u
#define TESK_NVM_IMMEDIATE_FIELDS_POINTER 0x4Eu

// One feature entry as callers exchange it: the 16-bit feature ID and the
// 16-bit value, each high byte first.
struct TESK_NVM_FEATURE_ENTRY {
    uint8_t Bytes[4];
};

// Kinds of _KepTeskWriteNvmConfiguration.
#define TESK_NVM_CONFIG_KIND_FEATURE 0u
#define TESK_NVM_CONFIG_KIND_IMMEDIATE 1u

// Count: in, the room of Entries; out, the entries read (or needed, with
// KEP_STATUS_NOT_ENOUGH_SPACE when Entries is null or too small).
[[nodiscard]] KEP_STATUS _KepTeskReadNvmConfig(KEP_ADAPTER_HANDLE Handle, TESK_NVM_FEATURE_ENTRY *Entries,
                                               uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepTeskReadNvmConfigFromBuffer(KEP_ADAPTER_HANDLE Handle, const uint16_t *Image,
                                                         uint32_t ImageWords, TESK_NVM_FEATURE_ENTRY *Entries,
                                                         uint32_t *Count);
[[nodiscard]] KEP_STATUS _KepTeskWriteNvmConfigToBuffer(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                        uint32_t ImageWords, const TESK_NVM_FEATURE_ENTRY *Entries,
                                                        uint32_t Count);
// The private preservation operation (J47EM_a): the device's feature values
// carried into the image's table. Object is not used.
[[nodiscard]] KEP_STATUS _KepTeskPreserveFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint16_t *Image,
                                                       uint32_t ImageWords, void *Object);
// Size: bytes of Data; Kind: TESK_NVM_CONFIG_KIND_*.
[[nodiscard]] KEP_STATUS _KepTeskWriteNvmConfiguration(KEP_ADAPTER_HANDLE Handle, const void *Data, uint32_t Size,
                                                       uint32_t Kind);
// The two slot entries; Count is not used.
[[nodiscard]] KEP_STATUS _KepTeskWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Size,
                                                       uint16_t Count);
[[nodiscard]] KEP_STATUS _KepTeskWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Data, uint16_t Size,
                                                         uint16_t Count);
// On the device when Image is null, else in the image.
[[nodiscard]] KEP_STATUS _KepTeskWriteImmediateField(KEP_ADAPTER_HANDLE Handle, uint16_t FieldId, uint16_t Value,
                                                     uint16_t *Image, uint32_t ImageWords);
// Modules 7, 9 and 21: high word << 16 | low word of the module's minimal
// rollback revision in the Shadow RAM.
[[nodiscard]] KEP_STATUS _KepTeskGetMinimalRollbackRevision(KEP_ADAPTER_HANDLE Handle, uint32_t Module,
                                                            uint32_t *Revision);

// ---- Firmware identity and host-interface commands ----------------------------------------

// The modules whose minimal security revision the J47 family raises, all
// together: 7, 9 and 21.
#define TESK_J47_SECURITY_REVISION_MODULES 0x200280ull

// Host-interface command codes of these operations.
#define TESK_HI_CMD_FEATURE_CONFIG_WRITE 0x3Au
#define TESK_HI_CMD_MIN_SECURITY_REVISION 0x3Bu
#define TESK_HI_CMD_OPT_IN_QUERY 0x3Cu

// The J46 firmware version text buffer, in characters.
#define TESK_FIRMWARE_VERSION_TEXT_SIZE 64u

// What a PBA string needs in characters when the firmware does not say.
#define TESK_PART_NUMBER_TEXT_SIZE 11u

bool _KepJ47IsOptInSupported(KEP_ADAPTER_HANDLE Handle);
// Mask: points to the 64-bit mask of flash module numbers.
[[nodiscard]] KEP_STATUS _KepJ47UpdateMinimalSecurityRevision(KEP_ADAPTER_HANDLE Handle, void *Mask);
// Size: bytes of Buffer, 1 to 1792.
[[nodiscard]] KEP_STATUS _KepTeskSendHostInterfaceCmd(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size);
// Text: TESK_FIRMWARE_VERSION_TEXT_SIZE characters.
[[nodiscard]] KEP_STATUS _KepJ46GetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text);
// Corrupted: points to a u32 set to 0 (valid) or 1 (corrupted).
[[nodiscard]] KEP_STATUS _KepTeskGetFirmwareStatus(KEP_ADAPTER_HANDLE Handle, void *Corrupted);
[[nodiscard]] KEP_STATUS _KepTeskReadPbaNumber(KEP_ADAPTER_HANDLE Handle, uint32_t *PbaNumber);
// Size: in, the room of Buffer; out, TESK_PART_NUMBER_TEXT_SIZE when it is
// too small.
[[nodiscard]] KEP_STATUS _KepTeskReadPartNumberString(KEP_ADAPTER_HANDLE Handle, char *Buffer, uint32_t *Size);

// ---- Sensors ---------------------------------------------------------------------------


// Record: the 12-byte thermal-sensor block of the hardware record.
#define TESK_THERMAL_DATA_SIZE 12u
[[nodiscard]] KEP_STATUS _KepTeskReadThermalData(KEP_ADAPTER_HANDLE Handle, void *Record);
[[nodiscard]] KEP_STATUS _KepTeskCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated);
[[nodiscard]] KEP_STATUS _KepJ47EmTCheckOverheating(KEP_ADAPTER_HANDLE Handle, bool *Overheated);
[[nodiscard]] KEP_STATUS _KepTeskReadKwbxRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t DeviceType,
                                                  uint32_t *Value);
[[nodiscard]] KEP_STATUS _KepTeskWriteKwbxRegister(KEP_ADAPTER_HANDLE Handle, uint32_t Address, uint32_t DeviceType,
                                                   uint32_t Value);
// Version: points to a u16.
[[nodiscard]] KEP_STATUS _KepTeskGetPhyFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Version);
bool _KepTeskIsPhyResetBlocked(KEP_ADAPTER_HANDLE Handle);
