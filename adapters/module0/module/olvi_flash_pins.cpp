// The serial-flash pins the generic flash layer bit-bangs (which register
// and bits carry clock, chip select and data on each MAC id), the select
// and deselect steps around each access, and the FLSW register addresses of
// MAC ids 70 and 72.
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_flash.h"
#include "olvi_i.h"

namespace {

constexpr uint32_t kMac7Control = 0x18;   // extended control: the old MAC's pins and its flash enables
constexpr uint32_t kMac7Data = 0x00;      // device control: its data lines and the flash select bits
constexpr uint32_t kMac7FlashEnables = 0xC00;  // bits 11-10 of register 0x18
constexpr uint32_t kMac7Request = 0x10;        // bit 4 of register 0x18
constexpr uint32_t kMac7DataClear = 0x400000;  // bit 22 of register 0x00
constexpr uint32_t kMac7DataSet = 0x800000;    // bit 23 of register 0x00
constexpr uint32_t kRequest = 0x10;            // bit 4 of the clock/CS register
constexpr uint32_t kGrant = 0x20;              // bit 5
constexpr uint32_t kGrantPolls = 10000;
constexpr uint32_t kGrantPollMicroseconds = 100;
constexpr uint32_t kQ7xPins = 0x1201C;
constexpr uint32_t kPins = 0x1C;
constexpr uint32_t kFlswControl = 0x12048;
constexpr uint32_t kFlswData = 0x1204C;
constexpr uint32_t kFlswCount = 0x12050;

struct PinLayout {
    uint32_t Control;
    uint32_t Clock;
    uint32_t Select;
    uint32_t Data;
    uint32_t DataOut;
    uint32_t DataIn;
    uint8_t Shift;
};
const PinLayout kMac7Pins = {kMac7Control, 0x40, 0x80, kMac7Data, 0x80000, 0x40000, 18};
const PinLayout kQ7xPinLayout = {kQ7xPins, 0x1, 0x2, kQ7xPins, 0x4, 0x8, 3};
const PinLayout kDefaultPins = {kPins, 0x1, 0x2, kPins, 0x4, 0x8, 3};

uint32_t Read(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset)
{
    uint32_t value = 0;
    (void)KepReadMacRegister32(Adapter, Offset, &value);
    return value;
}
void Write(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint32_t Value)
{
    (void)KepWriteMacRegister32(Adapter, Offset, Value);
}
void Update(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t Offset, uint32_t Set, uint32_t Clear)
{
    Write(Adapter, Offset, (Read(Adapter, Offset) & ~Clear) | Set);
}

// Chip select 1 (deselected), data out 0 and clock low on the pin register.
void IdleLines(KEP_ADAPTER_STRUCTURE *Adapter)
{
    const KEP_FLASH_INFO &info = Adapter->FlashInfo;
    if (info.BitBangControlRegister == info.BitBangDataRegister) {
        Update(Adapter, info.BitBangControlRegister, info.ChipSelectMask, info.DataOutMask | info.ClockMask);
        return;
    }
    Update(Adapter, info.BitBangControlRegister, info.ChipSelectMask, info.ClockMask);
    Update(Adapter, info.BitBangDataRegister, 0, info.DataOutMask);
}

} // namespace

KEP_STATUS _KepOlviSetSerialFlashPins(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    const uint64_t mac = adapter->MacType;
    const PinLayout &pins = mac == KEP_MAC_TYPE_1G_7 ? kMac7Pins
                            : (mac == KEP_MAC_TYPE_1G_70 || mac == KEP_MAC_TYPE_1G_72) ? kQ7xPinLayout
                                                                                         : kDefaultPins;
    KEP_FLASH_INFO &info = adapter->FlashInfo;
    info.BitBangControlRegister = pins.Control;
    info.ClockMask = pins.Clock;
    info.ChipSelectMask = pins.Select;
    info.BitBangDataRegister = pins.Data;
    info.DataOutMask = pins.DataOut;
    info.DataInMask = pins.DataIn;
    info.DataInShift = pins.Shift;
    info.BeforeAccess = _KepOlviSelectSerialFlash;
    info.AfterAccess = _KepOlviDeselectSerialFlash;
    return KEP_SUCCESS;
}

void _KepOlviSelectSerialFlash(void *Record)
{
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Record);
    if (adapter == nullptr) {
        return;
    }
    if (adapter->MacType == KEP_MAC_TYPE_1G_7) {
        IdleLines(adapter);
        Update(adapter, kMac7Control, kMac7FlashEnables, 0);
        Update(adapter, kMac7Data, kMac7DataSet, kMac7DataClear);
        Update(adapter, kMac7Control, kMac7Request, 0);
        return;
    }
    const uint32_t control = adapter->FlashInfo.BitBangControlRegister;
    Update(adapter, control, kRequest, 0);
    for (uint32_t poll = 0; poll < kGrantPolls; poll++) {
        if ((Read(adapter, control) & kGrant) != 0) {
            break;
        }
        KepDelayMicroseconds(kGrantPollMicroseconds);
    }
    IdleLines(adapter);
}

void _KepOlviDeselectSerialFlash(void *Record)
{
    auto *adapter = static_cast<KEP_ADAPTER_STRUCTURE *>(Record);
    if (adapter == nullptr) {
        return;
    }
    if (adapter->MacType == KEP_MAC_TYPE_1G_7) {
        IdleLines(adapter);
        Update(adapter, kMac7Control, 0, kMac7Request);
        Update(adapter, kMac7Control, 0, kMac7FlashEnables);
        Update(adapter, kMac7Data, 0, kMac7DataSet);
        return;
    }
    Update(adapter, adapter->FlashInfo.BitBangControlRegister, 0, kRequest);
}

KEP_STATUS _KepOlviSetFlswRegisters(KEP_ADAPTER_HANDLE Handle)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_FLASH_INFO &info = adapter->FlashInfo;
    info.FlashSoftwareControlRegister = 0;
    info.FlashSoftwareDataRegister = 0;
    info.FlashSoftwareCountRegister = 0;
    if (adapter->MacType == KEP_MAC_TYPE_1G_70 || adapter->MacType == KEP_MAC_TYPE_1G_72) {
        info.FlashSoftwareControlRegister = kFlswControl;
        info.FlashSoftwareDataRegister = kFlswData;
        info.FlashSoftwareCountRegister = kFlswCount;
    }
    return KEP_SUCCESS;
}
