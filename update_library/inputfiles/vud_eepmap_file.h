// The EEPROM map file (configuration keyword EEPROM MAP): which NVM words,
// VPD fields and PFA TLVs of a device to keep, to leave out of the
// verification after a write, and to overwrite, read through the markup
// engine into a list of VUD_NVMMAP_ITEM records.
//
// Format (one keyword per line, ";" starts a comment; data lines inside the
// innermost sections, numbers hexadecimal except the decimal word count):
//   EEPROM MAP FILE VERSION: 1.1.0
//   BEGIN PRESERVE                    (or VERIFICATION EXCLUDED, OVERWRITE)
//     BEGIN DIRECT                    offset mask count   (OVERWRITE: offset [: value])
//     BEGIN POINTER                   pointer offset mask count
//     BEGIN DOUBLE POINTER            pointer pointer offset mask count
//     BEGIN VPD                       PN, or ALL; BEGIN READ / BEGIN WRITE inside
//     BEGIN TLV                       type  (OVERWRITE: type offset : v1 v2 ... v16)
//   END PRESERVE
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "vud_list.h"

// Sections.
#define VUD_NVMMAP_ID_NONE 0u
#define VUD_NVMMAP_ID_PRESERVE 1u
#define VUD_NVMMAP_ID_EXCLUDE 2u
#define VUD_NVMMAP_ID_OVERWRITE 3u

// Record types.
#define VUD_NVMMAP_RECORD_NVM 0u
#define VUD_NVMMAP_RECORD_VPD 1u
#define VUD_NVMMAP_RECORD_TLV 2u

// Location kinds of an NVM record.
#define VUD_NVMMAP_LOCATION_DIRECT 0u
#define VUD_NVMMAP_LOCATION_POINTER 1u
#define VUD_NVMMAP_LOCATION_DOUBLE_POINTER 2u

// Access of a VPD record.
#define VUD_VPD_READ 1u
#define VUD_VPD_WRITE 2u
#define VUD_VPD_READ_WRITE 3u
#define VUD_VPD_ALL 4u

#define VUD_NVMMAP_TLV_VALUES 16u

// An NVM record, laid out as the image model's preservation record.
typedef struct {
    uint32_t LocationKind;
    uint32_t FirstOffset;
    uint32_t SecondOffset;
    uint32_t ThirdOffset;
    uint32_t Reserved;
    uint32_t Size;  // number of words
    uint16_t Overwrite;  // 1 when a value was given
    uint16_t OverwriteValue;
    uint32_t Mask;
    uint32_t Id;
    uint32_t Attributes;
    void *Handler;
} VUD_NVMMAP_NVM_BODY;

typedef struct {
    uint32_t Access;
    char Keyword[2];    // zero for ALL
    char *ValueText;    // heap copy owned by the item, or null
} VUD_NVMMAP_VPD_BODY;

typedef struct {
    uint16_t Type;
    uint8_t Count;
    uint8_t Reserved;
    uint16_t Offset;
    uint16_t Values[VUD_NVMMAP_TLV_VALUES];
} VUD_NVMMAP_TLV_BODY;

typedef struct {
    uint32_t Id;
    uint32_t Type;
    union {
        VUD_NVMMAP_NVM_BODY Nvm;
        VUD_NVMMAP_VPD_BODY Vpd;
        VUD_NVMMAP_TLV_BODY Tlv;
        uint8_t Raw[48];
    } Body;
} VUD_NVMMAP_ITEM;

static_assert(sizeof(void *) != 8 || sizeof(VUD_NVMMAP_NVM_BODY) == 48, "the NVM body is 48 bytes");

// Parses the file. With a list, it receives every item parsed, also when
// the parse failed part way; with null the items are freed. 0; 12 for an
// unopenable, unversioned or malformed file; 103 when memory runs out.
[[nodiscard]] uint32_t _VudReadNvmMapFile(const char *Path, VUD_LIST *List);
// The same parse over an open stream (left open), which the file reader
// uses after opening the file; the fuzz target feeds it from memory.
[[nodiscard]] uint32_t _VudReadNvmMapStream(FILE *File, VUD_LIST *List);
// The version pass over an open file with the private copy of the top table.
[[nodiscard]] uint32_t _VudGetNvmMapVersion(FILE *File, void *TableCopy);
// Frees the value text of every VPD item, then the items.
void _VudFreeNvmMapList(VUD_LIST *List);
