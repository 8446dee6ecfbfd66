// The 100-gigabit family's firmware services: the firmware and API version
// text, the check that the firmware's admin-command API is one this tool
// understands, the device and function capabilities, and NVM feature
// configuration entries.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "kepstatus.h"

// Size of the firmware version text.
inline constexpr uint32_t SIVO_FW_VERSION_TEXT_SIZE = 64;
// The newest firmware API major version this tool understands.
inline constexpr uint8_t SIVO_SUPPORTED_API_MAJOR = 1;

[[nodiscard]] KEP_STATUS _KepSivoGetFirmwareVersion(KEP_ADAPTER_HANDLE Handle, void *Text);
[[nodiscard]] KEP_STATUS _KepSivoCheckFwApiSupport(KEP_ADAPTER_HANDLE Handle);
[[nodiscard]] KEP_STATUS _KepSivoReadCapabilities(KEP_ADAPTER_HANDLE Handle);

[[nodiscard]] KEP_STATUS _KepSivoWriteNvmConfig(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t EntryCount,
                                               uint16_t FieldCount, bool Immediate);
[[nodiscard]] KEP_STATUS _KepSivoWriteNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, void *Entries, uint16_t EntryCount,
                                                      uint16_t FieldCount);
[[nodiscard]] KEP_STATUS _KepSivoWriteNvmImmediateFields(KEP_ADAPTER_HANDLE Handle, void *Entries,
                                                        uint16_t EntryCount, uint16_t FieldCount);
[[nodiscard]] KEP_STATUS _KepSivoReadNvmConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Entries,
                                              uint16_t EntryCount, uint16_t *Length, bool Immediate);
[[nodiscard]] KEP_STATUS _KepSivoReadNvmFeatureConfig(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Entries,
                                                     uint16_t EntryCount, uint16_t *Length);
[[nodiscard]] KEP_STATUS _KepSivoReadNvmImmediateField(KEP_ADAPTER_HANDLE Handle, uint32_t FieldId, void *Entries,
                                                      uint16_t EntryCount, uint16_t *Length);

// ---- DDP packages ----------------------------------------------------------------------
// Package information: the four version bytes, the name and the 32-bit
// value that follows it.
struct SIVO_DDP_PACKAGE_INFO {
    uint8_t Major;
    uint8_t Minor;
    uint8_t Update;
    uint8_t Draft;
    char Name[32];
    uint32_t Value;
};

[[nodiscard]] KEP_STATUS _KepSivoWriteDdpPackage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepSivoReadDdpPackageSelected(KEP_ADAPTER_HANDLE Handle, void *Package, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepSivoTestDdpPackage(KEP_ADAPTER_HANDLE Handle, void *Data, uint32_t Size);
[[nodiscard]] KEP_STATUS _KepSivoGetDdpPackageInfo(KEP_ADAPTER_HANDLE Handle, void *Info);
[[nodiscard]] KEP_STATUS _KepSivoGetDdpPackageInfoFromBuffer(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t Size,
                                                             void *Info);
