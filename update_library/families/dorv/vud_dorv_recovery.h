// The 40-gigabit recovery of manufacturing data: the recovery entries of
// the operation table and the recovery preservation handlers, which take
// the ETrack ID, PBA, MAC addresses and PCI subsystem IDs from the secure
// area of a device whose firmware runs in recovery mode.
#pragma once

#include <cstdint>

#include "vud_device.h"

#define VUD_DORV_RECOVERY_LOG_TAG "adapters/vud_dorv_recovery.c"

// The shadow-RAM pointer word of the secure area and its words.
#define VUD_DORV_SECURE_AREA_POINTER 0x59u
#define VUD_DORV_SECURE_HEADER_WORD 1u
#define VUD_DORV_SECURE_ETRACK_WORD 2u
#define VUD_DORV_SECURE_PBA_WORD 4u
#define VUD_DORV_SECURE_MAC_WORD 10u
// Bits of the secure section header.
#define VUD_DORV_SECURE_DEVICE_ID 0x01u
#define VUD_DORV_SECURE_IMAGE_VERSION 0x02u
#define VUD_DORV_SECURE_PBA_VALID 0x04u
#define VUD_DORV_SECURE_MACS_VALID 0x08u
#define VUD_DORV_SECURE_MNG_MACS_VALID 0x10u

// ---- Table entries (slots 14, 36, 38, 43, 44) ---------------------------------------
[[nodiscard]] uint32_t _VudDorvRecoveryNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress,
                                                VUD_IMAGE_HANDLE *Image);
[[nodiscard]] uint32_t _VudDorvReadETrackIdFromSecureArea(VUD_DEVICE *Device);
[[nodiscard]] uint32_t _VudDorvReadMacAddressFromSecureArea(VUD_FUNCTION *Function);
// 0 when the header holds the device identification and the image version;
// 124 otherwise; 8 without an adapter handle.
[[nodiscard]] uint32_t _VudDorvValidateManufacturingData(VUD_DEVICE *Device, VUD_LIST *, VUD_IMAGE_HANDLE *);
[[nodiscard]] uint32_t _VudDorvReadPbaFromSecureArea(VUD_DEVICE *Device);

// ---- Preservation handlers of the recovery tables -----------------------------------
[[nodiscard]] uint32_t _VudDorvRecoverySubIds(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                              VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
[[nodiscard]] uint32_t _VudDorvRecoveryPba(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                           VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
[[nodiscard]] uint32_t _VudDorvRecoveryMacAddresses(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                    VUD_PRESERVE_RECORD *ImageRecord,
                                                    VUD_PRESERVE_RECORD *DeviceRecord);
[[nodiscard]] uint32_t _VudDorvRecoveryMngMacAddresses(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                       VUD_PRESERVE_RECORD *ImageRecord,
                                                       VUD_PRESERVE_RECORD *DeviceRecord);

// ---- Supporting operations -------------------------------------------------------------
[[nodiscard]] uint32_t _VudDorvCheckSecureSectionHeaderBit(KEP_ADAPTER_HANDLE Adapter, uint16_t Mask, bool *Set);
// Copies MAC address Index: device words Base + 3 Index .. + 2 into image
// words ImageBase + Stride x Index .. + 2. 6 on a device read failure.
[[nodiscard]] uint32_t _VudDorvRecoveryMacAddress(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                  uint32_t DeviceBase, uint32_t ImageBase, uint32_t Stride,
                                                  uint32_t Index);
// The per-PF MAC table of the image from the device's MAC list at DeviceBase.
[[nodiscard]] uint32_t _VudDorvRecoveryPortMacAddresses(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                        uint32_t DeviceBase);
// 16 for MAC type 0x50001, 4 for 0x50003, else 8.
[[nodiscard]] uint32_t _VudDorvDetermineNumberOfPfs(KEP_ADAPTER_HANDLE Adapter, uint32_t *Count);
