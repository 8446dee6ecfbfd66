// Application of the EEPROM map (the parsed list of VUD_NVMMAP_ITEM records)
// to a new image: the entries of one kind taken out of the list, NVM words
// overwritten from the entries' values or from a reference image, and VPD
// fields overwritten, restored or created, with the VPD area copied
// between images and the VPD library. The preserve and exclude entries
// are applied by the preservation engine, the TLV entries by the PFA
// module (vud_pfa.h).
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_eepmap_file.h"
#include "vud_image_handle.h"
#include "vud_list.h"
#include "vud_preserve_record.h"
#include "vud_status.h"
#include "wyxvpd.h"

// A VPD field in neither area, or one that could not be added, gives
// VUD_VPD_DIFFERENCE; a change of a VPD field or of the NVM words that
// failed gives VUD_IMAGE_NOT_USABLE.

// Extracted VPD entries: copies of the VPD body (the value text stays the
// list's).
typedef VUD_NVMMAP_VPD_BODY VUD_VPD_WORDS;

// New arrays of the NVM entries (as preserve records) or of the VPD entries
// of that kind, in list order; the caller frees them with KEP_FREE. With
// none the array is null and the count 0. 0; 101 for a node without data;
// 103.
[[nodiscard]] uint32_t _VudGetEepromOffsetsFromList(const VUD_LIST *List, uint32_t Kind, VUD_PRESERVE_RECORD **Records,
                                                    uint32_t *Count);
[[nodiscard]] uint32_t _VudGetVpdWordsFromList(const VUD_LIST *List, uint32_t Kind, VUD_VPD_WORDS **Entries, uint32_t *Count);
// Counts the TLV entries of that kind and, with Entries, copies them into
// the caller's array (room for the count a first call gave). 0; 101.
[[nodiscard]] uint32_t _VudGetTlvWordsFromList(const VUD_LIST *List, uint32_t Kind, VUD_NVMMAP_TLV_BODY *Entries,
                                               uint32_t *Count);

// One word per overwrite entry: its value, or without one the reference
// image's word at the same location. 0; 107; a word access's status.
[[nodiscard]] uint32_t _VudOverwriteNvm(KEP_ADAPTER_HANDLE Adapter, const VUD_LIST *List, const VUD_IMAGE_HANDLE *Reference,
                                        VUD_IMAGE_HANDLE *Target);

// The size in bytes of the device's VPD area. 0; 8 without an access-layer
// handle; the size service's status.
[[nodiscard]] uint32_t _VudGetDeviceVpdAreaSize(VUD_DEVICE *Device, uint32_t *Bytes);
// Count words of the image's VPD area (slot 19 gives its word offset). 0;
// 101; 110 for an image without VPD; a read's status.
[[nodiscard]] uint32_t _VudCopyVpdFromNvmImage(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image, uint16_t *Words,
                                               uint32_t WordCount);
// Serializes the VPD record into the image's VPD area (kinds 1 and 2).
// 0; 8 without adapter or when the record cannot be serialized; 101; 103.
[[nodiscard]] uint32_t _VudCopyVpdToNvmImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, VPD_IMAGE *Vpd);

// Applies one VPD entry (kinds 1, 2 and 3; others change nothing) with the
// value text (empty: restore from Reference). 0; 107; 111.
[[nodiscard]] uint32_t _VudModifyVpd(const VUD_VPD_WORDS *Entry, const char *Value, VPD_IMAGE *Vpd, VPD_IMAGE *Reference);
// Replaces (or adds) one field of FieldType (VPD_TYPE_VPDR_KEY or
// VPD_TYPE_VPDW_KEY). 0; 107; 111.
[[nodiscard]] uint32_t _VudModifyVpdField(VPD_IMAGE *Vpd, VPD_IMAGE *Reference, uint32_t FieldType, const char *Keyword,
                                          const char *Value);
// The EEPROM map's VPD overwrite entries applied to the target image's VPD
// area, restoring from the reference image's. 0 (also when an image has no
// or a blank VPD); 8; 103; 107; 111; a copy's status.
[[nodiscard]] uint32_t _VudOverwriteVpdFields(VUD_DEVICE *Device, const VUD_LIST *List, const VUD_IMAGE_HANDLE *Reference,
                                              VUD_IMAGE_HANDLE *Target);

// The NVM-version operation of a device in recovery mode: clears the
// device's NVM version. 0; 101.
[[nodiscard]] uint32_t _VudClearNvmVersion(VUD_DEVICE *Device);
