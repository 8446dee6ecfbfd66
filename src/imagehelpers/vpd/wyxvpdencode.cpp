// VPD library: the encoder and the changes built on it (modify, create and
// delete a field, add a missing resource, the alignment pass, save to an
// array). Every change encodes a new stream in normal byte order into local
// storage; the caller's record is replaced only when the encoding succeeded.
#include <cstring>

#include "wyxvpd_i.h"

namespace {

struct VpdBuilder {
    uint8_t Bytes[VPD_MAX_BYTES];
    uint32_t Used;
    uint32_t Capacity;
};

void VpdBuilderInit(VpdBuilder *Builder, const VPD_IMAGE *Image)
{
    memset(Builder, 0, sizeof(*Builder));
    Builder->Capacity = Image->Capacity < VPD_MAX_BYTES ? Image->Capacity : VPD_MAX_BYTES;
}

void VpdPutByte(VpdBuilder *Builder, uint32_t Value) { Builder->Bytes[Builder->Used++] = (uint8_t)Value; }

// Appends one field. Data holds at least Length bytes for types 1, 4 and 5.
uint16_t EncodeVPDField(VpdBuilder *Builder, uint32_t Type, const uint8_t *Keyword, uint32_t Length,
                        const uint8_t *Data)
{
    if (Type == 0 || Type > VPD_TYPE_END) {
        return VPD_ERROR_INTERNAL;
    }
    uint32_t needed = Type == VPD_TYPE_END ? 1 : Length + 3;
    if (Builder->Used + needed > Builder->Capacity) {
        return VPD_ERROR_NO_SPACE;
    }
    bool keyword = Type == VPD_TYPE_VPDR_KEY || Type == VPD_TYPE_VPDW_KEY || Type == VPD_TYPE_CHECKSUM;
    if (keyword && Length > 0xFF) {
        return VPD_ERROR_NO_SPACE;  // a keyword's length is one byte
    }
    switch (Type) {
    case VPD_TYPE_STRING: {
        VpdPutByte(Builder, 0x82);
        VpdPutByte(Builder, Length & 0xFF);
        VpdPutByte(Builder, Length >> 8);
        bool ended = false;
        for (uint32_t i = 0; i < Length; i++) {
            ended = ended || Data[i] == 0;
            VpdPutByte(Builder, ended ? 0 : Data[i]);
        }
        break;
    }
    case VPD_TYPE_VPDR:
    case VPD_TYPE_VPDW:
        VpdPutByte(Builder, Type == VPD_TYPE_VPDR ? 0x90 : 0x91);
        VpdPutByte(Builder, Length & 0xFF);
        VpdPutByte(Builder, Length >> 8);
        break;
    case VPD_TYPE_VPDR_KEY:
    case VPD_TYPE_VPDW_KEY:
        VpdPutByte(Builder, Keyword[0]);
        VpdPutByte(Builder, Keyword[1]);
        VpdPutByte(Builder, Length);
        for (uint32_t i = 0; i < Length; i++) {
            VpdPutByte(Builder, Data[i]);
        }
        break;
    case VPD_TYPE_CHECKSUM: {
        if (Length == 0) {
            return VPD_ERROR_INTERNAL;  // RV carries at least its checksum byte
        }
        VpdPutByte(Builder, 'R');
        VpdPutByte(Builder, 'V');
        VpdPutByte(Builder, Length);
        uint8_t sum = 0;
        for (uint32_t i = 0; i < Builder->Used; i++) {
            sum = (uint8_t)(sum + Builder->Bytes[i]);
        }
        VpdPutByte(Builder, (uint8_t)(0u - sum));
        for (uint32_t i = 1; i < Length; i++) {
            VpdPutByte(Builder, 0);
        }
        break;
    }
    default:  // end tag
        VpdPutByte(Builder, 0x78);
        break;
    }
    return VPD_SUCCESS;
}

// Re-encodes table entry Index with a new length; data bytes past the old
// length are zeros.
uint16_t VpdEncodeEntry(VpdBuilder *Builder, const VPD_IMAGE *Image, uint32_t Index, uint32_t Length)
{
    const VPD_FIELD_ENTRY *entry = &Image->Fields[Index];
    static const uint8_t noKeyword[2] = {0, 0};
    uint8_t data[VPD_MAX_BYTES];
    if (Length > VPD_MAX_BYTES) {
        return VPD_ERROR_NO_SPACE;
    }
    memset(data, 0, sizeof(data));
    uint32_t copied = entry->Length < Length ? entry->Length : Length;
    for (uint32_t i = 0; i < copied; i++) {
        data[i] = _VpdGetByte(Image, (uint32_t)entry->Offset + i);
    }
    const uint8_t *keyword = entry->Type == VPD_TYPE_STRING ? noKeyword : entry->Keyword;
    return EncodeVPDField(Builder, entry->Type, keyword, Length, data);
}

// Length of a header after adding Delta; false when it leaves 0..0xFFFF.
bool VpdAdjustLength(uint32_t Length, int32_t Delta, uint32_t *Adjusted)
{
    int64_t value = (int64_t)Length + Delta;
    if (value < 0 || value > 0xFFFF) {
        return false;
    }
    *Adjusted = (uint32_t)value;
    return true;
}

// Index of the entry that Find would hand out for the field, or -1.
int32_t VpdFindIndex(const VPD_IMAGE *Image, uint32_t Type, const uint8_t *Keyword)
{
    for (uint32_t i = 0; i < Image->FieldCount; i++) {
        const VPD_FIELD_ENTRY *entry = &Image->Fields[i];
        if (Type == VPD_TYPE_STRING && entry->Type == VPD_TYPE_STRING) {
            return (int32_t)i;
        }
        if ((Type == VPD_TYPE_VPDR_KEY || Type == VPD_TYPE_VPDW_KEY) && entry->Type == Type &&
            entry->Keyword[0] == Keyword[0] && entry->Keyword[1] == Keyword[1]) {
            return (int32_t)i;
        }
    }
    return -1;
}

// The resource header of a keyword type: VPD-R for type 4, VPD-W for type 5.
uint32_t VpdHeaderTypeOf(uint32_t Type)
{
    if (Type == VPD_TYPE_VPDR_KEY) {
        return VPD_TYPE_VPDR;
    }
    return Type == VPD_TYPE_VPDW_KEY ? VPD_TYPE_VPDW : 0;
}

// Index of the last header of HeaderType before entry Index, or -1.
int32_t VpdOwnerHeader(const VPD_IMAGE *Image, uint32_t Index, uint32_t HeaderType)
{
    for (int32_t i = (int32_t)Index - 1; i >= 0; i--) {
        if (Image->Fields[i].Type == HeaderType) {
            return i;
        }
    }
    return -1;
}

int32_t VpdFirstOfType(const VPD_IMAGE *Image, uint32_t Type)
{
    for (uint32_t i = 0; i < Image->FieldCount; i++) {
        if (Image->Fields[i].Type == Type) {
            return (int32_t)i;
        }
    }
    return -1;
}

// One planned change of a rebuild: the entry to replace, skip or lengthen,
// and the field to insert before an entry.
struct VpdPlan {
    int32_t Replace = -1;          // entry encoded from Field instead
    int32_t Skip = -1;             // entry left out
    int32_t InsertBefore = -1;     // entry before which Field is inserted
    int32_t Header = -1;           // header whose length changes by HeaderDelta
    int32_t HeaderDelta = 0;
    const VPD_FIELD *Field = nullptr;
};

uint16_t VpdEncodeCaller(VpdBuilder *Builder, const VPD_FIELD *Field)
{
    return EncodeVPDField(Builder, Field->Type, Field->Keyword, Field->Length, Field->Data);
}

// Re-encodes every entry with the plan applied and installs the result.
uint16_t VpdRebuild(VPD_IMAGE *Image, const VpdPlan &Plan)
{
    VpdBuilder builder;
    VpdBuilderInit(&builder, Image);
    uint16_t result = VPD_SUCCESS;
    for (uint32_t i = 0; i < Image->FieldCount && result == VPD_SUCCESS; i++) {
        if ((int32_t)i == Plan.InsertBefore) {
            result = VpdEncodeCaller(&builder, Plan.Field);
            if (result != VPD_SUCCESS) {
                break;
            }
        }
        if ((int32_t)i == Plan.Skip) {
            continue;
        }
        if ((int32_t)i == Plan.Replace) {
            result = VpdEncodeCaller(&builder, Plan.Field);
            continue;
        }
        uint32_t length = Image->Fields[i].Length;
        if ((int32_t)i == Plan.Header && !VpdAdjustLength(length, Plan.HeaderDelta, &length)) {
            result = VPD_ERROR_NO_SPACE;
            break;
        }
        result = VpdEncodeEntry(&builder, Image, i, length);
    }
    if (result != VPD_SUCCESS) {
        return result;
    }
    return _VpdInstallStream(Image, builder.Bytes, builder.Used);
}

uint16_t VpdCheckChange(VPD_IMAGE *Image, const VPD_FIELD *Field, bool NewContent = true)
{
    if (Image == nullptr || Field == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    if (Field->Length >= VPD_MAX_BYTES) {
        return VPD_ERROR_INTERNAL;
    }
    if (!_VpdIsParsed(Image)) {
        return VPD_ERROR_DECODING;
    }
    // A keyword the parser would refuse would leave a VPD that cannot be read back.
    bool keyword = Field->Type == VPD_TYPE_VPDR_KEY || Field->Type == VPD_TYPE_VPDW_KEY;
    if (NewContent && keyword && !_VpdIsKnownKeyword(Field->Keyword[0], Field->Keyword[1])) {
        return VPD_ERROR_INTERNAL;
    }
    return VPD_SUCCESS;
}

}  // namespace

bool _VpdIsParsed(const VPD_IMAGE *Image)
{
    return Image->FieldCount > 0 && Image->FieldCount <= VPD_MAX_FIELDS &&
           Image->Fields[Image->FieldCount - 1].Type == VPD_TYPE_END;
}

uint16_t ModifyVPDField(VPD_IMAGE *Image, const VPD_FIELD *Field)
{
    uint16_t result = VpdCheckChange(Image, Field);
    if (result != VPD_SUCCESS) {
        return result;
    }
    int32_t index = VpdFindIndex(Image, Field->Type, Field->Keyword);
    if (index < 0) {
        return VPD_NO_ERROR_END;
    }
    VpdPlan plan;
    plan.Replace = index;
    plan.Field = Field;
    uint32_t headerType = VpdHeaderTypeOf(Field->Type);
    if (headerType != 0) {
        plan.Header = VpdOwnerHeader(Image, (uint32_t)index, headerType);
        plan.HeaderDelta = (int32_t)Field->Length - (int32_t)Image->Fields[index].Length;
    }
    return VpdRebuild(Image, plan);
}

uint16_t AddVPDHive(VPD_IMAGE *Image, uint32_t Type)
{
    if (Image == nullptr || (Type != VPD_TYPE_VPDR && Type != VPD_TYPE_VPDW)) {
        return VPD_ERROR_INTERNAL;
    }
    if (VpdFirstOfType(Image, Type) >= 0) {
        return VPD_SUCCESS;
    }
    if (!_VpdIsParsed(Image)) {
        return VPD_ERROR_DECODING;
    }
    int32_t before = VpdFirstOfType(Image, VPD_TYPE_END);
    if (Type == VPD_TYPE_VPDR) {
        int32_t vpdw = VpdFirstOfType(Image, VPD_TYPE_VPDW);
        if (vpdw >= 0 && vpdw < before) {
            before = vpdw;
        }
        _VpdTrace("VPDR header doesn't exist: creating it and RV checksum now\n");
    } else {
        _VpdTrace("VPDW header doesn't exist: creating it now\n");
    }
    VpdBuilder builder;
    VpdBuilderInit(&builder, Image);
    uint16_t result = VPD_SUCCESS;
    for (uint32_t i = 0; i < Image->FieldCount && result == VPD_SUCCESS; i++) {
        if ((int32_t)i == before) {
            if (Type == VPD_TYPE_VPDR) {
                static const uint8_t rv[2] = {'R', 'V'};
                result = EncodeVPDField(&builder, VPD_TYPE_VPDR, nullptr, 4, nullptr);
                if (result == VPD_SUCCESS) {
                    result = EncodeVPDField(&builder, VPD_TYPE_CHECKSUM, rv, 1, nullptr);
                }
            } else {
                result = EncodeVPDField(&builder, VPD_TYPE_VPDW, nullptr, 0, nullptr);
            }
            if (result != VPD_SUCCESS) {
                break;
            }
        }
        result = VpdEncodeEntry(&builder, Image, i, Image->Fields[i].Length);
    }
    if (result != VPD_SUCCESS) {
        return result;
    }
    return _VpdInstallStream(Image, builder.Bytes, builder.Used);
}

// Where a new keyword of the given type goes: before RV inside VPD-R, at the
// end of its resource otherwise (the entry after its last keyword).
static int32_t VpdInsertionPoint(const VPD_IMAGE *Image, uint32_t Type, int32_t Header)
{
    uint32_t i = (uint32_t)Header + 1;
    while (i < Image->FieldCount && Image->Fields[i].Type == Type) {
        i++;
    }
    return (int32_t)i;
}

uint16_t CreateVPDField(VPD_IMAGE *Image, const VPD_FIELD *Field)
{
    uint16_t result = VpdCheckChange(Image, Field);
    if (result != VPD_SUCCESS) {
        return result;
    }
    uint32_t type = Field->Type;
    if (type != VPD_TYPE_STRING && type != VPD_TYPE_VPDR_KEY && type != VPD_TYPE_VPDW_KEY) {
        return VPD_ERROR_INTERNAL;
    }
    if (VpdFindIndex(Image, type, Field->Keyword) >= 0) {
        return VPD_ERROR_FIELD_EXISTS;
    }
    VpdPlan plan;
    plan.Field = Field;
    if (type == VPD_TYPE_STRING) {
        plan.InsertBefore = 0;
        return VpdRebuild(Image, plan);
    }
    uint32_t headerType = VpdHeaderTypeOf(type);
    result = AddVPDHive(Image, headerType);
    if (result != VPD_SUCCESS) {
        return result;
    }
    plan.Header = VpdFirstOfType(Image, headerType);
    plan.HeaderDelta = (int32_t)Field->Length + 3;
    plan.InsertBefore = VpdInsertionPoint(Image, type, plan.Header);
    return VpdRebuild(Image, plan);
}

uint16_t DeleteVPDField(VPD_IMAGE *Image, const VPD_FIELD *Field)
{
    uint16_t result = VpdCheckChange(Image, Field, false);
    if (result != VPD_SUCCESS) {
        return result;
    }
    int32_t index = VpdFindIndex(Image, Field->Type, Field->Keyword);
    if (index < 0) {
        return VPD_NO_ERROR_END;
    }
    VpdPlan plan;
    plan.Skip = index;
    uint32_t headerType = VpdHeaderTypeOf(Field->Type);
    if (headerType != 0) {
        plan.Header = VpdOwnerHeader(Image, (uint32_t)index, headerType);
        plan.HeaderDelta = -((int32_t)Image->Fields[index].Length + 3);
    }
    return VpdRebuild(Image, plan);
}

// The smallest length at or above Length that is 1 modulo 4.
static uint32_t VpdRoundToOneModFour(uint32_t Length) { return Length + ((5u - (Length % 4u)) % 4u); }

// Whether a VPD-R header at Header is followed by its RV keyword.
static bool VpdHiveHasChecksum(const VPD_IMAGE *Image, uint32_t Header)
{
    for (uint32_t i = Header + 1; i < Image->FieldCount; i++) {
        if (Image->Fields[i].Type == VPD_TYPE_CHECKSUM) {
            return true;
        }
        if (Image->Fields[i].Type != VPD_TYPE_VPDR_KEY) {
            return false;
        }
    }
    return false;
}

uint16_t AlignVPD(VPD_IMAGE *Image)
{
    if (Image == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    if (!_VpdIsParsed(Image)) {
        return VPD_ERROR_DECODING;
    }
    uint32_t count = Image->FieldCount;
    // Only the keyword right before the end tag can absorb the VPD-W fill.
    bool lastIsVpdwKey = count >= 2 && Image->Fields[count - 2].Type == VPD_TYPE_VPDW_KEY;
    uint32_t vpdrFill = 0;
    uint32_t vpdwFill = 0;
    VpdBuilder builder;
    VpdBuilderInit(&builder, Image);
    uint16_t result = VPD_SUCCESS;
    for (uint32_t i = 0; i < count && result == VPD_SUCCESS; i++) {
        const VPD_FIELD_ENTRY *entry = &Image->Fields[i];
        uint32_t length = entry->Length;
        switch (entry->Type) {
        case VPD_TYPE_STRING:
            length = VpdRoundToOneModFour(length);
            break;
        case VPD_TYPE_VPDR:
            // The RV keyword absorbs the fill; a resource without one keeps its length.
            if (length % 4u != 1u && VpdHiveHasChecksum(Image, i)) {
                vpdrFill = VpdRoundToOneModFour(length) - length;
                length += vpdrFill;
            }
            break;
        case VPD_TYPE_CHECKSUM:
            length += vpdrFill;
            break;
        case VPD_TYPE_VPDW:
            if (length != 0 && length % 2u == 0 && lastIsVpdwKey) {
                vpdwFill = 1;
                length += 1;
            }
            break;
        case VPD_TYPE_VPDW_KEY:
            if (i == count - 2) {
                length += vpdwFill;
            }
            break;
        default:
            break;
        }
        result = VpdEncodeEntry(&builder, Image, i, length);
    }
    if (result != VPD_SUCCESS) {
        return result;
    }
    return _VpdInstallStream(Image, builder.Bytes, builder.Used);
}

uint16_t SaveVPDToArray(VPD_IMAGE *Image, uint16_t *Words, uint32_t *WordCount)
{
    if (Image == nullptr || Words == nullptr || WordCount == nullptr) {
        return VPD_ERROR_INTERNAL;
    }
    if (GetVPDAlignment()) {
        uint16_t result = AlignVPD(Image);
        if (result != VPD_SUCCESS) {
            return result;
        }
    }
    if (!_VpdIsParsed(Image)) {
        return VPD_ERROR_DECODING;  // never hand out a VPD the parser refused
    }
    uint32_t needed = ((uint32_t)Image->End + 1) / 2;
    if (*WordCount < needed) {
        return VPD_ERROR_NO_SPACE;
    }
    *WordCount = needed;
    memcpy(Words, Image->Words, needed * sizeof(uint16_t));
    return VPD_SUCCESS;
}
