// Preservation handlers of the 40-gigabit family: the EMP module's vendor
// bytes, the ETrack ID, the PHY sections whose bits change meaning between
// NVM structure versions, the PF allocations, port MAC addresses that follow
// the new image's PF-to-port mapping, the feature configuration and the
// read-only words, with the readers of the NVM structure versions and of the
// PF port table.
#pragma once

#include <cstdint>

#include "kephandle.h"
#include "vud_image.h"
#include "vud_preserve.h"

// Handlers (VUD_PRESERVE_HANDLER).
uint32_t _VudDorvPreserveModuleOuiBytes(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                        VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudDorvPreserveETrackId(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                                  VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudDorvPreservePhyCapability(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudDorvPreservePhyMapping(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                    VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudYthPreservePhyCapability(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                      VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudDorvPreserveFeatureConfig(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudDorvPreservePfAllocations(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudDorvPreserveCustom3(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_RECORD *ImageRecord,
                                 VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudDorvPreservePortMacAddress(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                        VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
uint32_t _VudDorvPreserveNvmRecord(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                   VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);
// The rules module's guarded record (function number 4): the same masked
// copy, left out under OEM flow 3.
uint32_t _VudDorvPreserveGuardedRecord(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                       VUD_PRESERVE_RECORD *ImageRecord, VUD_PRESERVE_RECORD *DeviceRecord);

// Preserves the device's read-only words in the image (40-gigabit image
// creation).
[[nodiscard]] uint32_t _VudDorvPreserveReadOnlyWords(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image);

// Word 0x2B of the device (8 when it cannot be read) or of an image.
[[nodiscard]] uint32_t _VudDorvGetNvmStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version);
[[nodiscard]] uint32_t _VudDorvGetNvmStructFromBuffer(VUD_IMAGE_HANDLE *Image, uint32_t *Version);
// Word 1 of the preservation rules module; 102 when its pointer is not set.
[[nodiscard]] uint32_t _VudDorvGetNvmModuleStruct(KEP_ADAPTER_HANDLE Adapter, uint32_t *Version);
[[nodiscard]] uint32_t _VudDorvGetNvmModuleStructFromBuffer(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                            uint32_t *Version);
// One entry (0 to 15) of the PF port table.
[[nodiscard]] uint32_t _VudDorvReadPfPortNumFromEeprom(KEP_ADAPTER_HANDLE Adapter, uint32_t Pf, uint32_t *Port);
[[nodiscard]] uint32_t _VudDorvReadPfPortNumFromBuffor(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image, uint32_t Pf,
                                                       uint32_t *Port);
[[nodiscard]] uint32_t _VudDorvWritePortMacAddressToImage(KEP_ADAPTER_HANDLE Adapter, VUD_IMAGE_HANDLE *Image,
                                                          const VUD_PRESERVE_RECORD *Record, uint32_t Port,
                                                          const uint8_t MacAddress[6]);
// Fills a type-0 record with the feature-configuration area, read from the
// word image when one is given (WordCount words), else from the device's
// EEPROM. 101 when both are missing; 109 for an area outside the word image.
[[nodiscard]] uint32_t _VudDorvGetFeatureConfigParameters(KEP_ADAPTER_HANDLE Adapter, const uint16_t *Words,
                                                          uint32_t WordCount, VUD_PRESERVE_RECORD *Record);
// The old word's high byte with the CRC in the low byte.
[[nodiscard]] uint32_t _VudDorvPrepareCalculatedNvmCrc(uint8_t Crc, uint16_t OldWord, uint16_t *NewWord);
