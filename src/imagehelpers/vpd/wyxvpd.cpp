// VPD library: the parser, field access, loading from a buffer, creation in
// memory, result texts and the library's switches.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "wyxvpd_i.h"

static VPD_TRACE_ROUTINE VpdTraceRoutine = nullptr;
static bool VpdAlignment = true;

void SetVPDTraceRoutine(VPD_TRACE_ROUTINE Routine) { VpdTraceRoutine = Routine; }

void _VpdTrace(const char *Format, ...)
{
    if (VpdTraceRoutine == nullptr) {
        return;
    }
    char line[1024];
    va_list arguments;
    va_start(arguments, Format);
    vsnprintf(line, sizeof(line), Format, arguments);
    va_end(arguments);
    VpdTraceRoutine("%s", line);
}

void SetVPDAlignment(uint32_t Enabled) { VpdAlignment = (Enabled & 0xFFu) != 0; }

bool GetVPDAlignment(void) { return VpdAlignment; }

void _WyxResetVpdStateForTest(void)
{
    VpdAlignment = true;
    VpdTraceRoutine = nullptr;
}

uint8_t _VpdGetByte(const VPD_IMAGE *Image, uint32_t Index)
{
    if (Index >= VPD_MAX_BYTES) {
        return 0;
    }
    uint16_t word = Image->Words[Index / 2];
    uint32_t high = (Index & 1u) ^ (Image->Swapped ? 1u : 0u);
    return (uint8_t)(high ? word >> 8 : word & 0xFF);
}

static uint32_t VpdUsableBytes(const VPD_IMAGE *Image)
{
    return Image->Capacity < VPD_MAX_BYTES ? Image->Capacity : VPD_MAX_BYTES;
}

static bool VpdIsTag(uint8_t Byte) { return Byte == 0x78 || Byte == 0x82 || Byte == 0x90 || Byte == 0x91; }

static bool VpdAddEntry(VPD_IMAGE *Image, uint32_t Type, uint8_t Key0, uint8_t Key1, uint32_t Length,
                        uint32_t Offset)
{
    if (Image->FieldCount >= VPD_MAX_FIELDS) {
        _VpdTrace("Error: too many VPD fields\n");
        return false;
    }
    VPD_FIELD_ENTRY *entry = &Image->Fields[Image->FieldCount++];
    memset(entry, 0, sizeof(*entry));
    entry->Type = Type;
    entry->Keyword[0] = Key0;
    entry->Keyword[1] = Key1;
    entry->Length = (uint16_t)Length;
    entry->Offset = (uint16_t)Offset;
    return true;
}

static bool VpdIsAlphanumeric(uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool _VpdIsKnownKeyword(uint8_t Key0, uint8_t Key1)
{
    static const char *const named[] = {"MN", "PN", "SN", "EC", "CP", "RW", "FG", "LC", "PG"};
    for (const char *name : named) {
        if (Key0 == (uint8_t)name[0] && Key1 == (uint8_t)name[1]) {
            return true;
        }
    }
    return (Key0 == 'V' || Key0 == 'Y' || Key0 == 'Z') && VpdIsAlphanumeric(Key1);
}

static uint32_t VpdGetLength16(const VPD_IMAGE *Image, uint32_t Offset)
{
    return (uint32_t)_VpdGetByte(Image, Offset) | (uint32_t)_VpdGetByte(Image, Offset + 1) << 8;
}

// Parses one VPD-R or VPD-W resource at *Offset; on success *Offset is the
// resource's end.
static uint16_t DissectHive(VPD_IMAGE *Image, uint32_t *Offset, uint32_t Capacity)
{
    uint32_t start = *Offset;
    bool readOnly = _VpdGetByte(Image, start) == 0x90;
    const char *name = readOnly ? "VPDR" : "VPDW";
    if (start + 3 > Capacity) {
        _VpdTrace("Error: SIZE\n");
        return VPD_ERROR_DECODING;
    }
    _VpdTrace("Found %s Hive at offset %d\n", name, (int)start);
    uint32_t length = VpdGetLength16(Image, start + 1);
    uint32_t hiveEnd = start + 3 + length;
    if (hiveEnd > Capacity) {
        _VpdTrace("Error: DissectString: SIZE (1)\n");
        return VPD_ERROR_DECODING;
    }
    if (!VpdAddEntry(Image, readOnly ? VPD_TYPE_VPDR : VPD_TYPE_VPDW, 0, 0, length, start + 3)) {
        return VPD_ERROR_DECODING;
    }
    uint32_t position = start + 3;
    while (position < hiveEnd) {
        if (position + 3 > Capacity) {
            _VpdTrace("Error: DissectKey:SIZE\n");
            return VPD_ERROR_DECODING;
        }
        uint8_t key0 = _VpdGetByte(Image, position);
        uint8_t key1 = _VpdGetByte(Image, position + 1);
        uint32_t keyLength = _VpdGetByte(Image, position + 2);
        if (position + 3 + keyLength > Capacity) {
            _VpdTrace("Error: DissectString: SIZE (1)\n");
            return VPD_ERROR_DECODING;
        }
        if (key0 == 'R' && key1 == 'V') {
            if (!readOnly) {
                _VpdTrace("Checksum encountered in VPDW!\n");
                return VPD_ERROR_DECODING;
            }
            if (keyLength == 0) {
                // RV must carry at least its checksum byte.
                _VpdTrace("Error: DissectString: SIZE (1)\n");
                return VPD_ERROR_DECODING;
            }
            if (!VpdAddEntry(Image, VPD_TYPE_CHECKSUM, key0, key1, keyLength, position + 3)) {
                return VPD_ERROR_DECODING;
            }
            uint8_t checksum = _VpdGetByte(Image, position + 3);
            Image->Fields[Image->FieldCount - 1].Checksum = checksum;
            Image->Checksum = checksum;
            _VpdTrace("Checksum decoded as %02X\n", checksum);
        } else if (_VpdIsKnownKeyword(key0, key1)) {
            if (!VpdAddEntry(Image, readOnly ? VPD_TYPE_VPDR_KEY : VPD_TYPE_VPDW_KEY, key0, key1, keyLength,
                             position + 3)) {
                return VPD_ERROR_DECODING;
            }
        } else {
            _VpdTrace("Error: DissectVPDKey: Unknown '%c%c' at offset %d\n", key0, key1, (int)position);
            return VPD_ERROR_DECODING;
        }
        _VpdTrace("Dissected %s Key at offset %d: %c%c Len=%d\n", name, (int)position, key0, key1, (int)keyLength);
        position += 3 + keyLength;
    }
    if (position != hiveEnd) {
        _VpdTrace("byteoffset does not match hive_end (%d %d)\n", (int)position, (int)hiveEnd);
        return VPD_ERROR_DECODING;
    }
    *Offset = hiveEnd;
    return VPD_SUCCESS;
}

// Traces the stream below the record's end as rows of 16 bytes.
static void VpdTraceRawView(const VPD_IMAGE *Image)
{
    uint32_t end = Image->End < VPD_MAX_BYTES ? Image->End : VPD_MAX_BYTES;
    _VpdTrace("\n");
    _VpdTrace("   Raw VPD view\n");
    _VpdTrace("   ------------\n");
    for (uint32_t row = 0; row < end; row += 16) {
        char line[128];
        int used = snprintf(line, sizeof(line), "   %02X: ", row / 2);
        for (uint32_t w = 0; w < 8; w++) {
            used += snprintf(line + used, sizeof(line) - (size_t)used, "%04X ", Image->Words[row / 2 + w]);
        }
        used += snprintf(line + used, sizeof(line) - (size_t)used, "  ");
        for (uint32_t b = 0; b < 16; b++) {
            uint8_t c = _VpdGetByte(Image, row + b);
            line[used++] = (c >= 0x20 && c < 0x7F) ? (char)c : '.';
        }
        line[used] = '\0';
        _VpdTrace("%s\n", line);
    }
}

static uint16_t VpdDissectStream(VPD_IMAGE *Image)
{
    uint32_t capacity = VpdUsableBytes(Image);
    uint32_t offset = 0;
    for (;;) {
        if (offset >= capacity) {
            _VpdTrace("Error: reached VPD end without seeing SMALL_RESOURCE_END\n");
            return VPD_ERROR_DECODING;
        }
        uint8_t tag = _VpdGetByte(Image, offset);
        if (tag == 0x82) {
            if (offset + 3 > capacity) {
                _VpdTrace("Error: DissectString: SIZE\n");
                return VPD_ERROR_DECODING;
            }
            uint32_t length = VpdGetLength16(Image, offset + 1);
            if (offset + 3 + length > capacity) {
                _VpdTrace("Error: DissectString: SIZE (1)\n");
                return VPD_ERROR_DECODING;
            }
            if (!VpdAddEntry(Image, VPD_TYPE_STRING, 0, 0, length, offset + 3)) {
                return VPD_ERROR_DECODING;
            }
            _VpdTrace("Dissected String at offset %d\n", (int)offset);
            offset += 3 + length;
        } else if (tag == 0x90 || tag == 0x91) {
            uint16_t result = DissectHive(Image, &offset, capacity);
            if (result != VPD_SUCCESS) {
                return result;
            }
        } else if (tag == 0x78) {
            if (!VpdAddEntry(Image, VPD_TYPE_END, 0, 0, 0, offset + 1)) {
                return VPD_ERROR_DECODING;
            }
            _VpdTrace("Dissected END at offset %d\n", (int)offset);
            Image->End = (uint16_t)(offset + 1);
            return VPD_SUCCESS;
        } else {
            _VpdTrace("In DissectField, byteoffset %d, tag is %d\n", (int)offset, tag);
            return VPD_ERROR_DECODING;
        }
    }
}

uint16_t DissectVPD(VPD_IMAGE *Image)
{
    if (Image == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    uint16_t word0 = Image->Words[0];
    if (word0 == Image->Words[1] && word0 % 0x1111u == 0) {
        return VPD_ERROR_BLANK;
    }
    uint8_t low = (uint8_t)(word0 & 0xFF);
    uint8_t high = (uint8_t)(word0 >> 8);
    Image->Swapped = (!VpdIsTag(low) && VpdIsTag(high)) ? 1 : 0;
    Image->FieldCount = 0;
    if (Image->Capacity == 0) {
        _VpdTrace("Error: reached VPD end without seeing SMALL_RESOURCE_END\n");
        return VPD_ERROR_DECODING;
    }
    uint16_t result = VpdDissectStream(Image);
    if (result == VPD_ERROR_DECODING) {
        VpdTraceRawView(Image);
    }
    return result;
}

uint16_t LoadVPDFromBuffer(const uint16_t *Words, uint32_t WordCount, VPD_IMAGE *Image)
{
    if (Words == nullptr || Image == nullptr || WordCount == 0 || WordCount > VPD_MAX_WORDS) {
        return VPD_ERROR_INTERNAL;
    }
    memset(Image, 0, sizeof(*Image));
    Image->NotInEeprom = 1;
    Image->Capacity = VPD_MAX_BYTES;
    memcpy(Image->Words, Words, WordCount * sizeof(uint16_t));
    return DissectVPD(Image);
}

uint16_t _VpdInstallStream(VPD_IMAGE *Image, const uint8_t *Stream, uint32_t Length)
{
    memset(Image->Words, 0, sizeof(Image->Words));
    for (uint32_t i = 0; i < Length && i < VPD_MAX_BYTES; i++) {
        Image->Words[i / 2] = (uint16_t)(Image->Words[i / 2] | (uint16_t)Stream[i] << ((i & 1u) * 8));
    }
    Image->Swapped = 0;
    Image->Modified = 1;
    return DissectVPD(Image);
}

uint16_t CreateVPDInMemory(uint32_t Size, VPD_IMAGE *Image)
{
    if (Image == nullptr || Size > VPD_MAX_BYTES) {
        return VPD_ERROR_INTERNAL;
    }
    if (Size < 14) {
        return VPD_ERROR_NO_SPACE;
    }
    uint8_t stream[14] = {0x82, 0x00, 0x00, 0x90, 0x04, 0x00, 'R', 'V', 0x01, 0x00, 0x91, 0x00, 0x00, 0x78};
    uint8_t sum = 0;
    for (int i = 0; i < 9; i++) {
        sum = (uint8_t)(sum + stream[i]);
    }
    stream[9] = (uint8_t)(0u - sum);
    memset(Image, 0, sizeof(*Image));
    Image->NotInEeprom = 1;
    Image->Capacity = (uint16_t)Size;
    return _VpdInstallStream(Image, stream, sizeof(stream));
}

uint16_t GetVPDField(VPD_IMAGE *Image, uint32_t Index, VPD_FIELD *Field)
{
    if (Image == nullptr || Field == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    if (Index >= Image->FieldCount || Index >= VPD_MAX_FIELDS) {
        return VPD_NO_ERROR_END;
    }
    const VPD_FIELD_ENTRY *entry = &Image->Fields[Index];
    if (entry->Length >= VPD_MAX_BYTES || (uint32_t)entry->Offset + entry->Length > VPD_MAX_BYTES) {
        return VPD_ERROR_INTERNAL;
    }
    Field->Type = entry->Type;
    Field->Keyword[0] = entry->Keyword[0];
    Field->Keyword[1] = entry->Keyword[1];
    Field->Length = entry->Length;
    for (uint32_t i = 0; i < entry->Length; i++) {
        Field->Data[i] = _VpdGetByte(Image, entry->Offset + i);
    }
    Field->Data[entry->Length] = 0;
    switch (entry->Type) {
    case VPD_TYPE_VPDR:
    case VPD_TYPE_VPDW:
    case VPD_TYPE_CHECKSUM:
    case VPD_TYPE_END:
        return VPD_NO_ERROR_DATA;
    default:
        return VPD_SUCCESS;
    }
}

static uint16_t VpdGetFieldFrom(VPD_IMAGE *Image, uint32_t Start, VPD_FIELD *Field)
{
    if (Image == nullptr || Field == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    for (uint32_t i = Start; i < Image->FieldCount; i++) {
        uint16_t result = GetVPDField(Image, i, Field);
        if (result != VPD_NO_ERROR_DATA) {
            Image->Cursor = (uint16_t)(i + 1);
            return result;
        }
    }
    Image->Cursor = Image->FieldCount;
    return VPD_NO_ERROR_END;
}

uint16_t GetFirstVPDField(VPD_IMAGE *Image, VPD_FIELD *Field) { return VpdGetFieldFrom(Image, 0, Field); }

uint16_t GetNextVPDField(VPD_IMAGE *Image, VPD_FIELD *Field)
{
    return VpdGetFieldFrom(Image, Image == nullptr ? 0 : Image->Cursor, Field);
}

uint16_t FindVPDField(VPD_IMAGE *Image, uint32_t Type, const uint8_t *Keyword, VPD_FIELD *Field)
{
    if (Image == nullptr || Field == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    for (uint32_t i = 0; i < Image->FieldCount && i < VPD_MAX_FIELDS; i++) {
        const VPD_FIELD_ENTRY *entry = &Image->Fields[i];
        bool match = false;
        if (Type == VPD_TYPE_STRING) {
            match = entry->Type == VPD_TYPE_STRING;
        } else if (Type == VPD_TYPE_VPDR_KEY || Type == VPD_TYPE_VPDW_KEY) {
            match = Keyword != nullptr && entry->Type == Type && entry->Keyword[0] == Keyword[0] &&
                    entry->Keyword[1] == Keyword[1];
        }
        if (match) {
            return GetVPDField(Image, i, Field);
        }
    }
    return VPD_NO_ERROR_END;
}

uint8_t GetVPDChecksum(const VPD_IMAGE *Image) { return Image == nullptr ? 0 : Image->Checksum; }

uint8_t IsVPDModified(const VPD_IMAGE *Image) { return Image == nullptr ? 0 : Image->Modified; }

uint8_t IsVPDByteSwapped(const VPD_IMAGE *Image) { return Image == nullptr ? 0 : Image->Swapped; }

uint16_t GetVPDWords(VPD_IMAGE *Image, uint16_t **Words, uint32_t *WordCount)
{
    if (Image == nullptr || Words == nullptr || WordCount == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    *Words = Image->Words;
    *WordCount = ((uint32_t)Image->End + 1) / 2;
    return VPD_SUCCESS;
}

const char *GetVPDErrorText(uint16_t Code)
{
    static const char *const texts[] = {
        "No error",
        "EEPROM read",
        "EEPROM write",
        "No VPD found",
        "Internal logic error",
        "Out of memory",
        "VPD decoding error",
        "No error [End]",
        "No error [Data]",
        "Not enough space in VPD",
        "VPD pointer already exists",
        "VPD data region not empty",
        "VPD field already exists",
        "VPD is blank/empty",
    };
    if (Code < sizeof(texts) / sizeof(texts[0])) {
        return texts[Code];
    }
    return "Unknown error code";
}
