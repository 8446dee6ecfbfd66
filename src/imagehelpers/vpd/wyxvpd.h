// PCI Vital Product Data library: loads the VPD resource structure (identifier
// string, VPD-R and VPD-W keyword resources, RV checksum, end tag) into a
// caller-owned VPD_IMAGE, hands out, changes, adds and removes fields, and
// writes the result back to the EEPROM or into a word array. The operations
// return the small VPD result codes below, not KEP_STATUS.
#pragma once

#include <cstdint>

#include "kephandle.h"

#define VPD_MAX_BYTES 1024u
#define VPD_MAX_WORDS 512u
#define VPD_MAX_FIELDS 512u
#define VPD_POINTER_WORD 0x2Fu

// Field types.
#define VPD_TYPE_STRING 1u
#define VPD_TYPE_VPDR 2u
#define VPD_TYPE_VPDW 3u
#define VPD_TYPE_VPDR_KEY 4u
#define VPD_TYPE_VPDW_KEY 5u
#define VPD_TYPE_CHECKSUM 6u
#define VPD_TYPE_END 7u

// Result codes.
#define VPD_SUCCESS 0u
#define VPD_ERROR_EEPROM_READ 1u
#define VPD_ERROR_EEPROM_WRITE 2u
#define VPD_ERROR_NO_VPD 3u
#define VPD_ERROR_INTERNAL 4u
#define VPD_ERROR_OUT_OF_MEMORY 5u
#define VPD_ERROR_DECODING 6u
#define VPD_NO_ERROR_END 7u
#define VPD_NO_ERROR_DATA 8u
#define VPD_ERROR_NO_SPACE 9u
#define VPD_ERROR_POINTER_EXISTS 10u
#define VPD_ERROR_REGION_NOT_EMPTY 11u
#define VPD_ERROR_FIELD_EXISTS 12u
#define VPD_ERROR_BLANK 13u

// One field as the library hands it out and takes it in. Handed-out data is
// followed by a zero byte.
typedef struct {
    uint32_t Type;
    uint8_t Keyword[2];
    uint16_t Length;
    uint8_t Data[VPD_MAX_BYTES];
} VPD_FIELD;

// One entry of the field table that parsing builds.
typedef struct {
    uint32_t Type;
    uint8_t Keyword[2];
    uint16_t Length;
    uint16_t Offset;   // byte offset of the field's data in the stream
    uint8_t Checksum;  // RV entries: the checksum byte
} VPD_FIELD_ENTRY;

typedef struct {
    uint8_t Modified;
    uint8_t NotInEeprom;
    uint8_t Swapped;
    uint16_t PointerWord;
    uint16_t VpdOffset;
    KEP_ADAPTER_HANDLE Adapter;
    uint16_t Words[VPD_MAX_WORDS];
    VPD_FIELD_ENTRY Fields[VPD_MAX_FIELDS];
    uint16_t FieldCount;
    uint16_t End;       // byte length of the VPD through the end tag
    uint16_t Capacity;  // usable bytes of the stream
    uint16_t Cursor;    // next field index of GetNextVPDField
    uint8_t Checksum;
} VPD_IMAGE;

// Receives the library's trace lines (printf format); the update library
// installs its VPD debug hook here. Null (the start value) drops them.
typedef void (*VPD_TRACE_ROUTINE)(const char *Format, ...);
void SetVPDTraceRoutine(VPD_TRACE_ROUTINE Routine);

// Loading and parsing.
uint16_t LoadVPD(KEP_ADAPTER_HANDLE Adapter, VPD_IMAGE *Image);
uint16_t LoadVPDFromPointer(KEP_ADAPTER_HANDLE Adapter, uint16_t PointerWord, VPD_IMAGE *Image);
// The VPD as 256 groups of four flash bytes from FlashOffset on, each group
// stored in reverse order.
uint16_t LoadVPDFromFlash(KEP_ADAPTER_HANDLE Adapter, uint32_t FlashOffset, VPD_IMAGE *Image);
uint16_t LoadVPDFromBuffer(const uint16_t *Words, uint32_t WordCount, VPD_IMAGE *Image);
uint16_t DissectVPD(VPD_IMAGE *Image);

// Field access.
uint16_t GetVPDField(VPD_IMAGE *Image, uint32_t Index, VPD_FIELD *Field);
uint16_t GetFirstVPDField(VPD_IMAGE *Image, VPD_FIELD *Field);
uint16_t GetNextVPDField(VPD_IMAGE *Image, VPD_FIELD *Field);
uint16_t FindVPDField(VPD_IMAGE *Image, uint32_t Type, const uint8_t *Keyword, VPD_FIELD *Field);

// Changes (each re-encodes the VPD in normal byte order and parses it again).
uint16_t ModifyVPDField(VPD_IMAGE *Image, const VPD_FIELD *Field);
uint16_t CreateVPDField(VPD_IMAGE *Image, const VPD_FIELD *Field);
uint16_t DeleteVPDField(VPD_IMAGE *Image, const VPD_FIELD *Field);
uint16_t AddVPDHive(VPD_IMAGE *Image, uint32_t Type);
uint16_t AlignVPD(VPD_IMAGE *Image);
uint16_t CreateVPDInMemory(uint32_t Size, VPD_IMAGE *Image);

// Saving.
uint16_t SaveVPD(VPD_IMAGE *Image);
uint16_t SaveVPDToArray(VPD_IMAGE *Image, uint16_t *Words, uint32_t *WordCount);
uint16_t CreateVPDAtPointer(KEP_ADAPTER_HANDLE Adapter, uint16_t PointerWord, uint16_t VpdOffset, uint32_t Size,
                            VPD_IMAGE *Image);
uint16_t EraseVPD(VPD_IMAGE *Image);

// Queries and the process-wide alignment switch (on at start).
uint8_t GetVPDChecksum(const VPD_IMAGE *Image);
void SetVPDAlignment(uint32_t Enabled);
bool GetVPDAlignment(void);
const char *GetVPDErrorText(uint16_t Code);
uint8_t IsVPDModified(const VPD_IMAGE *Image);
uint8_t IsVPDByteSwapped(const VPD_IMAGE *Image);
uint16_t GetVPDWords(VPD_IMAGE *Image, uint16_t **Words, uint32_t *WordCount);

// Test support: puts the alignment switch and the trace routine back to their
// start values.
void _WyxResetVpdStateForTest(void);
