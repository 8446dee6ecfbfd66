// The fields of a function's iSCSI record: every setter reads the record,
// changes one field and writes it back; every getter reads it.
#include <cstring>

#include "drevkep.h"
#include "drevkep_i.h"
#include "kepbytes.h"
#include "wyxsupport.h"

namespace {

#define DREV_FLAGS 0u
#define DREV_CODE 1u
#define DREV_BYTE_VALUE 14u
#define DREV_PORT 20u
#define DREV_VALUE 424u
#define DREV_STATE_SHIFT 2u
#define DREV_MODE_SHIFT 4u
#define DREV_IP_TEXT_SIZE 16u

struct DrevRecord {
    uint8_t Bytes[DREV_ISCSI_RECORD_BYTES];
};

uint16_t DrevGetU16(const DrevRecord &Record, uint32_t Offset) { return KepGetLe16(Record.Bytes + Offset); }

void DrevPutU16(DrevRecord &Record, uint32_t Offset, uint16_t Value) { KepPutLe16(Record.Bytes + Offset, Value); }

uint32_t DrevGetU32(const DrevRecord &Record, uint32_t Offset) { return KepGetLe32(Record.Bytes + Offset); }

void DrevPutU32(DrevRecord &Record, uint32_t Offset, uint32_t Value) { KepPutLe32(Record.Bytes + Offset, Value); }

// Reads the record, lets Change alter it (a non-zero answer stops without
// writing) and writes it back.
template <typename CHANGE>
uint32_t DrevChangeRecord(const DREV_ADAPTER *Adapter, CHANGE Change)
{
    DrevRecord record;
    uint32_t code = DrevReadIscsiRecord(Adapter, record.Bytes);
    if (code != DREV_SUCCESS) {
        return code;
    }
    code = Change(record);
    return code != DREV_SUCCESS ? code : DrevWriteIscsiRecord(Adapter, record.Bytes);
}

uint32_t DrevReadRecord(const DREV_ADAPTER *Adapter, DrevRecord *Record)
{
    return DrevReadIscsiRecord(Adapter, Record->Bytes);
}

// Reads the record and stores what Get takes from it in *Out.
template <typename T, typename GET>
uint32_t DrevGetField(const DREV_ADAPTER *Adapter, T *Out, GET Get)
{
    if (Out == nullptr) {
        return DREV_INVALID_ARGUMENT;
    }
    DrevRecord record;
    uint32_t code = DrevReadRecord(Adapter, &record);
    if (code == DREV_SUCCESS) {
        *Out = Get(record);
    }
    return code;
}

uint32_t DrevSetFlagBit(const DREV_ADAPTER *Adapter, uint8_t Bit, bool Value)
{
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        r.Bytes[DREV_FLAGS] = Value ? (uint8_t)(r.Bytes[DREV_FLAGS] | Bit) : (uint8_t)(r.Bytes[DREV_FLAGS] & ~Bit);
        return DREV_SUCCESS;
    });
}

uint32_t DrevGetFlagBit(const DREV_ADAPTER *Adapter, uint8_t Bit, bool *Value)
{
    return DrevGetField(Adapter, Value, [&](const DrevRecord &r) { return (r.Bytes[DREV_FLAGS] & Bit) != 0; });
}

uint8_t DrevStateOf(const DrevRecord &Record) { return (Record.Bytes[DREV_FLAGS] >> DREV_STATE_SHIFT) & 3u; }

void DrevPutState(DrevRecord &Record, uint32_t State)
{
    Record.Bytes[DREV_FLAGS] =
        (uint8_t)((Record.Bytes[DREV_FLAGS] & ~(3u << DREV_STATE_SHIFT)) | (State & 3u) << DREV_STATE_SHIFT);
}

uint32_t DrevIsState(const DREV_ADAPTER *Adapter, uint8_t State, bool *Result)
{
    return DrevGetField(Adapter, Result, [&](const DrevRecord &r) { return DrevStateOf(r) == State; });
}

bool DrevIsIpField(uint32_t Field)
{
    return Field == DREV_IP_ADDRESS_A || Field == DREV_IP_MASK || Field == DREV_IP_ADDRESS_B ||
           Field == DREV_IP_ADDRESS_C;
}

// The size of a text field and whether it holds a short (12-16 character) text.
bool DrevTextField(uint32_t Field, uint32_t *Size, bool *Short)
{
    switch (Field) {
    case DREV_TEXT_NAME_A:
        *Size = 224;
        *Short = false;
        return true;
    case DREV_TEXT_SHORT_A:
    case DREV_TEXT_SHORT_B:
        *Size = 17;
        *Short = true;
        return true;
    case DREV_TEXT_NAME_B:
        *Size = 128;
        *Short = false;
        return true;
    default:
        return false;
    }
}

}  // namespace

uint32_t DrevSetRecordFlag0(const DREV_ADAPTER *Adapter, bool Value) { return DrevSetFlagBit(Adapter, 0x01, Value); }
uint32_t DrevGetRecordFlag0(const DREV_ADAPTER *Adapter, bool *Value) { return DrevGetFlagBit(Adapter, 0x01, Value); }
uint32_t DrevSetRecordFlag1(const DREV_ADAPTER *Adapter, bool Value) { return DrevSetFlagBit(Adapter, 0x02, Value); }
uint32_t DrevGetRecordFlag1(const DREV_ADAPTER *Adapter, bool *Value) { return DrevGetFlagBit(Adapter, 0x02, Value); }

uint32_t DrevSetRecordState(const DREV_ADAPTER *Adapter, uint32_t Value)
{
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        DrevPutState(r, Value);
        return DREV_SUCCESS;
    });
}

uint32_t DrevIsRecordState1(const DREV_ADAPTER *Adapter, bool *Result) { return DrevIsState(Adapter, 1, Result); }
uint32_t DrevIsRecordState2(const DREV_ADAPTER *Adapter, bool *Result) { return DrevIsState(Adapter, 2, Result); }

uint32_t DrevStepRecordState(const DREV_ADAPTER *Adapter, bool Value)
{
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        switch (DrevStateOf(r)) {
        case 0:
            if (Value) {
                DrevPutState(r, 1);
            }
            break;
        case 1:
            if (Value) {
                DrevPutState(r, 2);
            }
            break;
        case 2:
            if (!Value) {
                DrevPutState(r, 1);
            }
            break;
        default:
            DrevPutState(r, 2);
            break;
        }
        return DREV_SUCCESS;
    });
}

uint32_t DrevSetRecordMode(const DREV_ADAPTER *Adapter, uint32_t Value)
{
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        r.Bytes[DREV_FLAGS] = (uint8_t)((r.Bytes[DREV_FLAGS] & ~(3u << DREV_MODE_SHIFT)) |
                                        ((Value - 1u) & 3u) << DREV_MODE_SHIFT);
        return DREV_SUCCESS;
    });
}

uint32_t DrevSetRecordCode(const DREV_ADAPTER *Adapter, uint32_t Value)
{
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        r.Bytes[DREV_CODE] = (uint8_t)(Value * 4u + 1u);
        return DREV_SUCCESS;
    });
}

uint32_t DrevSetRecordIp(const DREV_ADAPTER *Adapter, uint32_t Field, const char *Text)
{
    bool valid = Field == DREV_IP_MASK ? DrevIsMaskText(Text) : DrevIsIpText(Text);
    if (!DrevIsIpField(Field) || !valid) {
        return DREV_INVALID_ARGUMENT;
    }
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        DrevPutU32(r, Field, WyxTextToIp(Text));
        return DREV_SUCCESS;
    });
}

uint32_t DrevGetRecordIp(const DREV_ADAPTER *Adapter, uint32_t Field, char *Buffer, uint32_t Size)
{
    if (!DrevIsIpField(Field) || Buffer == nullptr || Size < DREV_IP_TEXT_SIZE) {
        return DREV_INVALID_ARGUMENT;
    }
    DrevRecord record;
    uint32_t code = DrevReadRecord(Adapter, &record);
    if (code == DREV_SUCCESS) {
        WyxIpToText(Buffer, DrevGetU32(record, Field));
    }
    return code;
}

uint32_t DrevSetRecordByteValue(const DREV_ADAPTER *Adapter, uint32_t Value)
{
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        DrevPutU16(r, DREV_BYTE_VALUE, (uint16_t)(Value & 0xFFu));
        return DREV_SUCCESS;
    });
}

uint32_t DrevGetRecordByteValue(const DREV_ADAPTER *Adapter, uint8_t *Value)
{
    return DrevGetField(Adapter, Value,
                        [](const DrevRecord &r) { return (uint8_t)(DrevGetU16(r, DREV_BYTE_VALUE) & 0xFFu); });
}

uint32_t DrevSetRecordPort(const DREV_ADAPTER *Adapter, uint32_t Port)
{
    if (!DrevIsPortValid(Port) || Port > 0xFFFFu) {
        return DREV_INVALID_ARGUMENT;
    }
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        DrevPutU16(r, DREV_PORT, (uint16_t)Port);
        return DREV_SUCCESS;
    });
}

uint32_t DrevGetRecordPort(const DREV_ADAPTER *Adapter, uint16_t *Port)
{
    return DrevGetField(Adapter, Port, [](const DrevRecord &r) { return DrevGetU16(r, DREV_PORT); });
}

uint32_t DrevSetRecordText(const DREV_ADAPTER *Adapter, uint32_t Field, const char *Text)
{
    uint32_t size = 0;
    bool shortText = false;
    if (!DrevTextField(Field, &size, &shortText) || Text == nullptr || !WyxIsNameText(Text)) {
        return DREV_INVALID_ARGUMENT;
    }
    size_t length = strlen(Text);
    if (length >= size || (shortText && length != 0 && length < 12)) {
        return DREV_INVALID_ARGUMENT;
    }
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        memset(&r.Bytes[Field], 0, size);
        memcpy(&r.Bytes[Field], Text, length);
        return DREV_SUCCESS;
    });
}

uint32_t DrevGetRecordText(const DREV_ADAPTER *Adapter, uint32_t Field, char *Buffer, uint32_t Size)
{
    uint32_t fieldSize = 0;
    bool shortText = false;
    if (!DrevTextField(Field, &fieldSize, &shortText) || Buffer == nullptr || Size == 0) {
        return DREV_INVALID_ARGUMENT;
    }
    memset(Buffer, 0, Size);
    DrevRecord record;
    uint32_t code = DrevReadRecord(Adapter, &record);
    if (code != DREV_SUCCESS) {
        return code;
    }
    const char *text = (const char *)&record.Bytes[Field];
    // An unwritten field (0xFF) is empty; a field without its terminator ends with the field.
    size_t length = record.Bytes[Field] == 0xFF ? 0 : strnlen(text, fieldSize);
    if (length >= Size) {
        return DREV_INVALID_ARGUMENT;
    }
    memcpy(Buffer, text, length);
    return DREV_SUCCESS;
}

uint32_t DrevSetRecordValue(const DREV_ADAPTER *Adapter, uint16_t Value)
{
    return DrevChangeRecord(Adapter, [&](DrevRecord &r) {
        DrevPutU16(r, DREV_VALUE, Value);
        return DREV_SUCCESS;
    });
}

uint32_t DrevGetRecordValue(const DREV_ADAPTER *Adapter, uint16_t *Value)
{
    return DrevGetField(Adapter, Value, [](const DrevRecord &r) { return DrevGetU16(r, DREV_VALUE); });
}

uint32_t DrevClearRecordValue(const DREV_ADAPTER *Adapter) { return DrevSetRecordValue(Adapter, 0); }

bool DrevIsRecordValueSet(const DREV_ADAPTER *Adapter)
{
    uint16_t value = 0;
    return DrevGetRecordValue(Adapter, &value) == DREV_SUCCESS && value != 0;
}
