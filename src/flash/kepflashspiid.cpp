// Identification of a serial flash: the JEDEC ID first, then the three
// legacy ID commands; the part found is applied to the flash description.
#include "kepflashspi.h"

namespace {
const uint8_t kLegacyIdWithAddress[] = {0x90, 0xAB};
const uint8_t kLegacyIdPlain = 0x15;

void Select(KEP_ADAPTER_STRUCTURE *Adapter) { _KepSerialFlashSetChipSelect(Adapter, 0); }
void Deselect(KEP_ADAPTER_STRUCTURE *Adapter) { _KepSerialFlashSetChipSelect(Adapter, 1); }

// One legacy ID transaction: the command, three zero address bytes when
// asked, and the two ID bytes.
uint16_t LegacyId(KEP_ADAPTER_STRUCTURE *Adapter, uint8_t Command, bool Address)
{
    Select(Adapter);
    _KepSerialFlashShiftOutByte(Adapter, Command);
    if (Address) {
        _KepSerialFlashShiftOutAddress(Adapter, 0);
    }
    uint8_t first = _KepSerialFlashReceiveFirstByte(Adapter);
    uint8_t second = _KepSerialFlashReceiveNextByte(Adapter);
    Deselect(Adapter);
    return static_cast<uint16_t>(first << 8 | second);
}

// Numonyx parts share their JEDEC ID across sizes; the capacity byte names
// the part.
bool RefineNumonyx(uint16_t *FlashId, uint8_t Capacity, const KEP_FLASH_PART **Record)
{
    uint16_t refined = 0;
    if (*FlashId == 0x2020) {
        if (Capacity == 0x10) {
            refined = 0x20FC;
        } else if (Capacity == 0x11) {
            refined = 0x20FD;
        } else if (Capacity >= 0x12 && Capacity <= 0x17) {
            refined = 0x20FE;
        }
    } else if (*FlashId == 0x2080 && Capacity == 0x15) {
        refined = 0x20FB;
    }
    if (refined == 0) {
        return true;
    }
    *FlashId = refined;
    return KepFindFlashPart(FlashId, Record);
}
} // namespace

bool _KepReadJedecFlashId(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *Size, uint16_t *FlashId,
                          const KEP_FLASH_PART **Record)
{
    _KepSerialFlashBeforeAccess(Adapter);
    Select(Adapter);
    _KepSerialFlashShiftOutByte(Adapter, KEP_SPI_READ_JEDEC_ID);
    uint8_t manufacturer = _KepSerialFlashReceiveFirstByte(Adapter);
    uint8_t type = _KepSerialFlashReceiveNextByte(Adapter);
    uint8_t capacity = _KepSerialFlashReceiveNextByte(Adapter);
    Deselect(Adapter);
    _KepSerialFlashAfterAccess(Adapter);
    *FlashId = static_cast<uint16_t>(manufacturer << 8 | type);
    if (!KepFindFlashPart(FlashId, Record) || !RefineNumonyx(FlashId, capacity, Record)) {
        return false;
    }
    if ((*Record)->FlashSize != 0) {
        *Size = (*Record)->FlashSize;
    } else if (manufacturer == 0x1F) {
        *Size = static_cast<uint32_t>(capacity) << 17;
    } else {
        *Size = capacity < 32 ? 1u << capacity : 0;
    }
    return true;
}

bool _KepReadLegacyFlashId(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *Size, uint16_t *FlashId,
                           const KEP_FLASH_PART **Record)
{
    bool found = false;
    _KepSerialFlashBeforeAccess(Adapter);
    for (uint8_t command : kLegacyIdWithAddress) {
        *FlashId = LegacyId(Adapter, command, true);
        found = KepFindFlashPart(FlashId, Record);
        if (found) {
            break;
        }
    }
    if (!found) {
        *FlashId = LegacyId(Adapter, kLegacyIdPlain, false);
        found = KepFindFlashPart(FlashId, Record);
    }
    _KepSerialFlashAfterAccess(Adapter);
    if (found) {
        *Size = (*Record)->FlashSize;
    }
    return found;
}

KEP_STATUS KepIdentifySerialFlash(KEP_ADAPTER_STRUCTURE *Adapter)
{
    if (Adapter == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    uint16_t id = 0;
    const KEP_FLASH_PART *record = nullptr;
    if (_KepReadJedecFlashId(Adapter, &size, &id, &record) || _KepReadLegacyFlashId(Adapter, &size, &id, &record)) {
        return KepApplyFlashPartInfo(Adapter, record, size);
    }
    Adapter->FlashInfo.FlashId = id;
    Adapter->FlashInfo.IdentifiedFlashId = id;
    return KEP_STATUS_FLASH_DOES_NOT_EXIST;
}
