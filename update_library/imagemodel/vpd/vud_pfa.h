// PFA TLVs: the TLV records of the PFA area that devices of the 100-gigabit
// family and the newest 10-gigabit generation keep in their shadow RAM
// (VPD, feature configuration, part number, link overrides), found, read
// and written on the device (through its EEPROM word operations) and in
// image handles, and the two PFA updates of a two-bank NVM update: the
// TLV words the EEPROM map carries over and the flat VPD inside the PFA.
//
// A TLV in NVM (16-bit words): word 0 the type, word 1 the length L in
// words, words 2..L+1 the data; the next TLV starts L + 2 words on. In the
// device's PFA the walk starts after the PFA's own length word. Every walk
// stays inside the area it is given: a header whose length word would lie
// at or past the end fails with 101 before that word is read, a TLV that
// jumps past the end ends the walk (160), and the data of a TLV found is
// read or written only up to the end (101 at the first word past it).
#pragma once

#include <cstdint>

#include "vud_device.h"
#include "vud_eepmap_file.h"
#include "vud_image.h"
#include "vud_list.h"
#include "vud_nvm_location.h"

// The TLV searched for is not in the area.
#define VUD_TLV_NOT_FOUND 160u
// In a search over an image, matches the first TLV.
#define VUD_TLV_ANY_TYPE 0xFFFFu

// Carry-over modes of _VudModifyTlvInBuffer (the EEPROM map's selectors).
#define VUD_TLV_MODE_KEEP_DEVICE VUD_NVMMAP_ID_PRESERVE    // 1: the source's TLV whole
#define VUD_TLV_MODE_FROM_IMAGE VUD_NVMMAP_ID_OVERWRITE    // 3: the entry's words, or the source's

// A TLV in memory. Data holds Length words; a reader allocates it and the
// caller frees it with _VudFreeTlv.
typedef struct {
    uint16_t Type;
    uint32_t Length;
    uint16_t *Data;
} VUD_TLV;

// Frees the data and clears the pointer; null is ignored.
void _VudFreeTlv(VUD_TLV *Tlv);

// ---- Walks ------------------------------------------------------------------------
// Walk from Start while below End for the TLV of Tlv->Type; on a match the
// offset of its type word and its length (into Tlv->Length). 0; 160; 101
// for a null argument or a header cut by End; a read's status.
[[nodiscard]] uint32_t _VudGetTlvOffset(VUD_DEVICE *Device, uint32_t Start, uint32_t End, VUD_TLV *Tlv, uint32_t *Offset);
// The same walk over an image; type 0xFFFF takes the first TLV and writes
// its type into the record.
[[nodiscard]] uint32_t _VudGetTlvOffsetInBuffer(const VUD_IMAGE_HANDLE *Image, uint32_t Start, uint32_t End, VUD_TLV *Tlv,
                                                uint32_t *Offset);
// The walk over the device's PFA; failures other than 160 are logged.
[[nodiscard]] uint32_t _VudSearchTlv(VUD_DEVICE *Device, VUD_TLV *Tlv, uint32_t *Offset);

// ---- Reads and writes ---------------------------------------------------------------
// The TLV's length from the device's PFA and, when Tlv->Data is set, its
// Length words (the caller's buffer holds that many). 0; 160; 8 for a failed
// read; 101 for data that would run past the PFA.
[[nodiscard]] uint32_t VudReadTlv(VUD_DEVICE *Device, VUD_TLV *Tlv);
// Allocates and fills Tlv->Data from the TLV of Tlv->Type between Start and
// End of the image. 0; 160; 101; 103.
[[nodiscard]] uint32_t _VudReadTlvFromBuffer(const VUD_IMAGE_HANDLE *Image, uint32_t Start, uint32_t End, VUD_TLV *Tlv);
// Writes Tlv->Length words of data into the TLV of its type on the device
// (slot 77) or in the image. 0 (also for a length of 0); 160; 101 for a
// record without data, a TLV shorter than the data or data past End (the
// words before End are written); a write's status.
[[nodiscard]] uint32_t _VudWriteTlv(VUD_DEVICE *Device, uint32_t Start, uint32_t End, const VUD_TLV *Tlv);
[[nodiscard]] uint32_t _VudWriteTlvToBuffer(VUD_IMAGE_HANDLE *Image, uint32_t Start, uint32_t End, const VUD_TLV *Tlv);

// ---- The PFA as a whole --------------------------------------------------------------
// The device's PFA words (PFA length words from the PFA offset) into Buffer.
// 0; 101; 8.
[[nodiscard]] uint32_t _VudReadPfaData(VUD_DEVICE *Device, uint16_t *Buffer);
// Where the PFA lies in an image: for NVM images (kinds 1, 2, 4) at the
// word the PFA pointer word names, its length the word there (a zero length
// is logged and leaves *Length as it was); for a PFA image (kind 10) at
// word 0 with the handle's size in words. 0; 101; the resolution's status.
[[nodiscard]] uint32_t _VudGetPfaOffset(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image, VUD_NVM_OFFSET *Location,
                                        uint32_t *Length);
// The PFA pointer word through slot 34; 100 without device, slot or output.
[[nodiscard]] uint32_t _VudGetPfaPointer(VUD_DEVICE *Device, uint32_t *PointerWord);

// ---- PFA updates of a two-bank NVM update ----------------------------------------------
// One TLV word entry of the EEPROM map (the map's TLV body).
typedef VUD_NVMMAP_TLV_BODY VUD_TLV_WORDS;

// Carries one entry's TLV words into Target from Source (mode 1: the
// source PFA's TLV whole; mode 3: the entry's words, or the source's with a
// count of 0), then writes the TLV back into Target. 0; 109 for sizes that
// do not fit; a read's or write's status.
[[nodiscard]] uint32_t _VudModifyTlvInBuffer(VUD_DEVICE *Device, const VUD_TLV_WORDS *Entry, uint32_t Mode,
                                             VUD_IMAGE_HANDLE *Target, VUD_IMAGE_HANDLE *Source);
// Writes each TLV type of the list (items of uint16_t) from the image into
// the device: the feature-configuration types through _VudWriteConfig, the
// others into the PFA. The last failure, 0, or 114 for an empty list.
[[nodiscard]] uint32_t _VudWriteTlvListToDevice(VUD_DEVICE *Device, VUD_LIST *Types, VUD_IMAGE_HANDLE *Image);
// The PFA update from the EEPROM map's TLV entries (selector 1 from the
// PFA image, selector 3 from the new NVM image), written to the device.
[[nodiscard]] uint32_t _VudModifyPfa(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *PfaImage,
                                     VUD_IMAGE_HANDLE *NewImage, VUD_IMAGE_HANDLE *TargetImage);
// The flat VPD inside the PFA rewritten from the EEPROM map's VPD entries.
[[nodiscard]] uint32_t _VudModifyVpdFlat(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *DevicePfa,
                                         VUD_IMAGE_HANDLE *NewImage, VUD_IMAGE_HANDLE *BasePfa);
// 0 when both items begin with the same 16-bit type, 1 otherwise.
uint32_t _VudCompareTlvType(const void *Item, const void *Other);

// Writes the feature settings a feature-configuration TLV carries into the
// device (the ANVM feature configuration module).
[[nodiscard]] uint32_t _VudWriteConfig(VUD_DEVICE *Device, VUD_TLV *Tlv);
