// Bit-banged I2C with checksummed register transactions: the line
// primitives on one copy of the port's I2C parameter register, and the
// combined read and write built on them.
#include "dorv_i2c_bitbang.h"

#include "device_priv_i.h"
#include "dorv_i.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kI2cParameter = 0x881ACu;
constexpr uint32_t kFlushRegister = 0xB612Cu;
constexpr uint32_t kBitBang = 1u << 8;
constexpr uint32_t kClockOut = 1u << 9;
constexpr uint32_t kDataOut = 1u << 10;
constexpr uint32_t kDataRelease = 1u << 11;
constexpr uint32_t kDataIn = 1u << 12;
constexpr uint32_t kClockRelease = 1u << 13;
constexpr uint32_t kClockIn = 1u << 14;
constexpr uint32_t kClockTries = 500;
constexpr uint32_t kAckTries = 10;
constexpr uint32_t kAttempts = 3;
constexpr uint32_t kClearClocks = 9;
constexpr uint16_t kBadRequestValue = 0xBADA;
constexpr uint8_t kBadRequestChecksum = 0xBD;
constexpr uint8_t kWriteAccepted = 0xFF;
constexpr uint8_t kReadBit = 0x01;

// One transaction's view of the lines: where they are and the last copy of
// the register.
struct Bus {
    KEP_ADAPTER_HANDLE Handle;
    uint32_t Offset;
    uint32_t Mask; // debug category of the messages
    uint32_t Lines;
};

Bus OpenBus(KEP_ADAPTER_HANDLE Handle, uint32_t Mask)
{
    const struct dorv_hw *hw = _KepDorvHw(Handle);
    uint32_t port = hw == nullptr ? 0u : hw->cortina_port & 3u;
    return Bus{Handle, kI2cParameter + 4 * port, Mask, 0};
}

void Read(Bus &bus)
{
    uint32_t value = 0;
    if (_KepDorvReadRegister32(bus.Handle, bus.Offset, &value) == KEP_SUCCESS) {
        bus.Lines = value;
    }
}

// Writes the copy, then reads a status register so the write has landed.
void WriteFlush(Bus &bus)
{
    (void)_KepDorvWriteRegister32(bus.Handle, bus.Offset, bus.Lines);
    uint32_t flushed = 0;
    (void)_KepDorvReadRegister32(bus.Handle, kFlushRegister, &flushed);
}

void _KepDorvI2CRaiseClock(Bus &bus)
{
    bus.Lines |= kClockRelease;
    (void)_KepDorvWriteRegister32(bus.Handle, bus.Offset, bus.Lines);
    for (uint32_t i = 0; i < kClockTries; i++) {
        bus.Lines |= kClockOut;
        WriteFlush(bus);
        KepDelayMicroseconds(1);
        Read(bus);
        if ((bus.Lines & kClockIn) != 0) {
            break; // a device stretching the clock holds it low
        }
    }
}

void LowerClock(Bus &bus)
{
    bus.Lines &= ~(kClockOut | kClockRelease);
    WriteFlush(bus);
    KepDelayMicroseconds(1);
}

// Releases the data line; the level is that of the copy read just before.
bool GetData(Bus &bus)
{
    bus.Lines |= kDataRelease;
    WriteFlush(bus);
    KepDelayMicroseconds(1);
    return (bus.Lines & kDataIn) != 0;
}

KEP_STATUS SetData(Bus &bus, uint32_t Value)
{
    bus.Lines &= ~(kDataOut | kDataRelease);
    if (Value == 0) {
        WriteFlush(bus);
        KepDelayMicroseconds(3);
        return KEP_SUCCESS;
    }
    bus.Lines |= kDataOut;
    WriteFlush(bus);
    KepDelayMicroseconds(3);
    bus.Lines |= kDataRelease;
    WriteFlush(bus);
    Read(bus);
    if (!GetData(bus)) {
        KepDebugPrint(bus.Mask, "ERROR: I2C data was not set to %X\n", Value);
        return KEP_STATUS_IO_FAILURE;
    }
    return KEP_SUCCESS;
}

void Start(Bus &bus)
{
    Read(bus);
    bus.Lines |= kBitBang;
    (void)SetData(bus, 1);
    _KepDorvI2CRaiseClock(bus);
    KepDelayMicroseconds(5);
    (void)SetData(bus, 0);
    KepDelayMicroseconds(4);
    LowerClock(bus);
    KepDelayMicroseconds(5);
}

void Stop(Bus &bus)
{
    Read(bus);
    (void)SetData(bus, 0);
    _KepDorvI2CRaiseClock(bus);
    KepDelayMicroseconds(4);
    (void)SetData(bus, 1);
    KepDelayMicroseconds(5);
    bus.Lines &= ~kBitBang;
    bus.Lines |= kDataRelease | kClockRelease;
    WriteFlush(bus);
}

void ClockPulse(Bus &bus)
{
    _KepDorvI2CRaiseClock(bus);
    KepDelayMicroseconds(4);
    LowerClock(bus);
    KepDelayMicroseconds(5);
}

void BusClear(Bus &bus)
{
    Start(bus);
    Read(bus);
    (void)SetData(bus, 1);
    for (uint32_t i = 0; i < kClearClocks; i++) {
        ClockPulse(bus);
    }
    Start(bus);
    Stop(bus);
}

void ReleaseData(Bus &bus)
{
    Read(bus);
    bus.Lines |= kDataOut | kDataRelease;
    WriteFlush(bus);
}

KEP_STATUS ClockOutBit(Bus &bus, uint32_t Value)
{
    Read(bus);
    KEP_STATUS status = SetData(bus, Value);
    if (status != KEP_SUCCESS) {
        return status;
    }
    ClockPulse(bus);
    return KEP_SUCCESS;
}

uint32_t ClockInBit(Bus &bus)
{
    ReleaseData(bus);
    _KepDorvI2CRaiseClock(bus);
    KepDelayMicroseconds(4);
    Read(bus);
    uint32_t bit = GetData(bus) ? 1u : 0u;
    LowerClock(bus);
    KepDelayMicroseconds(5);
    return bit;
}

KEP_STATUS GetAck(Bus &bus)
{
    ReleaseData(bus);
    _KepDorvI2CRaiseClock(bus);
    KepDelayMicroseconds(4);
    for (uint32_t i = 0; i < kAckTries; i++) {
        Read(bus);
        bool high = GetData(bus);
        KepDelayMicroseconds(1);
        if (!high) {
            LowerClock(bus);
            KepDelayMicroseconds(5);
            return KEP_SUCCESS;
        }
    }
    KepDebugPrint(bus.Mask, "ERROR: I2C ACK was not received.\n");
    LowerClock(bus);
    KepDelayMicroseconds(5);
    return KEP_STATUS_IO_FAILURE;
}

KEP_STATUS ClockOutByte(Bus &bus, uint8_t Byte)
{
    for (int bit = 7; bit >= 0; bit--) {
        KEP_STATUS status = ClockOutBit(bus, (Byte >> bit) & 1u);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    ReleaseData(bus);
    return KEP_SUCCESS;
}

uint8_t ClockInByte(Bus &bus)
{
    uint32_t byte = 0;
    for (int bit = 7; bit >= 0; bit--) {
        byte = byte << 1 | ClockInBit(bus);
    }
    return static_cast<uint8_t>(byte);
}

KEP_STATUS WriteByteWithAck(Bus &bus, uint8_t Byte)
{
    KEP_STATUS status = ClockOutByte(bus, Byte);
    return status != KEP_SUCCESS ? status : GetAck(bus);
}

KEP_STATUS ReadByteWithAck(Bus &bus, uint8_t *Byte)
{
    *Byte = ClockInByte(bus);
    return ClockOutBit(bus, 0);
}

// Logs the step's message when it failed.
KEP_STATUS Step(const Bus &bus, KEP_STATUS Status, const char *Message)
{
    if (Status != KEP_SUCCESS) {
        KepDebugPrint(bus.Mask, "%s", Message);
    }
    return Status;
}

uint8_t RegisterHigh(uint16_t Register, bool ForRead)
{
    return static_cast<uint8_t>((((Register >> 8) & 0x7Fu) << 1) | (ForRead ? kReadBit : 0u));
}

KEP_STATUS ReadAttempt(Bus &bus, uint8_t Device, const uint8_t Request[3], uint16_t *Value)
{
    Start(bus);
    KEP_STATUS status = Step(bus, WriteByteWithAck(bus, Device), "ERROR I2C read: clock out device address failed\n");
    if (status == KEP_SUCCESS) {
        status = Step(bus, WriteByteWithAck(bus, Request[0]), "ERROR I2C read: clock out offset high failed\n");
    }
    if (status == KEP_SUCCESS) {
        status = Step(bus, WriteByteWithAck(bus, Request[1]), "ERROR I2C read: clock out offset low failed\n");
    }
    if (status == KEP_SUCCESS) {
        status = Step(bus, WriteByteWithAck(bus, Request[2]), "ERROR I2C read: clock out XSUM failed\n");
    }
    if (status == KEP_SUCCESS) {
        Start(bus);
        status = Step(bus, WriteByteWithAck(bus, Device | kReadBit),
                      "ERROR I2C read: clock out device address on re-start failed\n");
    }
    uint8_t high = 0;
    uint8_t low = 0;
    uint8_t checksum = 0;
    if (status == KEP_SUCCESS) {
        status = Step(bus, ReadByteWithAck(bus, &high), "ERROR I2C read: clock in data high failed\n");
    }
    if (status == KEP_SUCCESS) {
        status = Step(bus, ReadByteWithAck(bus, &low), "ERROR I2C read: clock in data low failed\n");
    }
    if (status == KEP_SUCCESS) {
        checksum = ClockInByte(bus);
        status = Step(bus, ClockOutBit(bus, 1), "ERROR I2C read: clock out NACK failed\n");
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    Stop(bus);
    *Value = static_cast<uint16_t>(high << 8 | low);
    if (*Value == kBadRequestValue && checksum == kBadRequestChecksum) {
        KepDebugPrint(bus.Mask, "ERROR I2C read: invalid XSUM\n");
        return KEP_STATUS_IO_FAILURE;
    }
    return KEP_SUCCESS;
}

KEP_STATUS WriteAttempt(Bus &bus, uint8_t Device, const uint8_t Request[5])
{
    static const char *const kMessages[5] = {
        "ERROR I2C write: clock out offset high failed\n", "ERROR I2C write: clock out offset low failed\n",
        "ERROR I2C write: clock out data high failed\n", "ERROR I2C write: clock out data low failed\n",
        "ERROR I2C write: clock out XSUM failed\n"};
    Start(bus);
    KEP_STATUS status = Step(bus, WriteByteWithAck(bus, Device), "ERROR I2C write: clock out device address failed\n");
    for (uint32_t i = 0; i < 5 && status == KEP_SUCCESS; i++) {
        status = Step(bus, WriteByteWithAck(bus, Request[i]), kMessages[i]);
    }
    if (status == KEP_SUCCESS) {
        Start(bus);
        status = Step(bus, WriteByteWithAck(bus, Device | kReadBit),
                      "ERROR I2C write: clock out device address on re-start failed\n");
    }
    uint8_t reply = 0;
    if (status == KEP_SUCCESS) {
        reply = ClockInByte(bus);
        status = Step(bus, ClockOutBit(bus, 0), "ERROR I2C write: clock out ACK failed\n");
    }
    if (status != KEP_SUCCESS) {
        return status;
    }
    Stop(bus);
    if (reply != kWriteAccepted) {
        KepDebugPrint(bus.Mask, "ERROR I2C write: invalid XSUM\n");
        return KEP_STATUS_IO_FAILURE;
    }
    return KEP_SUCCESS;
}

// Up to three attempts with a bus clear before each retry; Attempt
// receives the number of failed attempts before the one that succeeded.
template <typename Operation> KEP_STATUS WithAttempts(Bus &bus, Operation Run, uint32_t *Attempt)
{
    KEP_STATUS status = KEP_SUCCESS;
    for (*Attempt = 0; *Attempt < kAttempts; (*Attempt)++) {
        if (*Attempt != 0) {
            BusClear(bus);
        }
        status = Run();
        if (status == KEP_SUCCESS) {
            return KEP_SUCCESS;
        }
    }
    return status;
}

// Runs the locked form of an operation: under the PHY interface, taken
// here unless the caller already holds it.
template <typename Operation> KEP_STATUS UnderPhyInterface(KEP_ADAPTER_HANDLE Handle, Operation Run)
{
    if (_KepGetAdapterStructure(Handle)->ApiState.PhyInterfaceHeld != 0) {
        return Run();
    }
    KEP_STATUS status = KepAcquirePhyInterface(Handle);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_READ | KEP_DEBUG_PHY_WRITE, "ERROR: Failed to acquire PHY NVM ownership\n");
        return status;
    }
    status = Run();
    (void)KepReleasePhyInterface(Handle);
    return status;
}
} // namespace

uint8_t _KepDorvI2CChecksum(const uint8_t *Bytes, uint32_t Count)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < Count; i++) {
        sum += Bytes[i];
        sum = (sum & 0xFFu) + (sum >> 8);
    }
    return static_cast<uint8_t>(~sum);
}

KEP_STATUS _KepDorvReadI2CCombinedUnlocked(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t *Value,
                                           uint8_t DeviceAddress)
{
    KepDebugPrint(KEP_DEBUG_PHY_READ, "I2C read: device 0x%X, offset: 0x%X, value ptr:%p.\n", DeviceAddress, Register,
                  static_cast<void *>(Value));
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t request[3] = {RegisterHigh(Register, true), static_cast<uint8_t>(Register & 0xFFu), 0};
    request[2] = _KepDorvI2CChecksum(request, 2);
    Bus bus = OpenBus(Handle, KEP_DEBUG_PHY_READ);
    uint32_t attempt = 0;
    KEP_STATUS status = WithAttempts(bus, [&] { return ReadAttempt(bus, DeviceAddress, request, Value); }, &attempt);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_READ, "I2C read: success - 0x%X (atempt %d)\n", *Value, static_cast<int>(attempt));
    }
    return status;
}

KEP_STATUS _KepDorvWriteI2CCombinedUnlocked(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t Value,
                                            uint8_t DeviceAddress)
{
    KepDebugPrint(KEP_DEBUG_PHY_WRITE, "I2C write: device 0x%X, offset: 0x%X, value 0x%X.\n", DeviceAddress, Register, Value);
    uint8_t request[5] = {RegisterHigh(Register, false), static_cast<uint8_t>(Register & 0xFFu),
                          static_cast<uint8_t>(Value >> 8), static_cast<uint8_t>(Value & 0xFFu), 0};
    request[4] = _KepDorvI2CChecksum(request, 4);
    Bus bus = OpenBus(Handle, KEP_DEBUG_PHY_WRITE);
    uint32_t attempt = 0;
    KEP_STATUS status = WithAttempts(bus, [&] { return WriteAttempt(bus, DeviceAddress, request); }, &attempt);
    if (status == KEP_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_PHY_WRITE, "I2C write: success (atempt %d)\n", static_cast<int>(attempt));
    }
    return status;
}

KEP_STATUS _KepDorvReadI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t *Value,
                                   uint8_t DeviceAddress)
{
    return UnderPhyInterface(Handle,
                             [&] { return _KepDorvReadI2CCombinedUnlocked(Handle, Register, Value, DeviceAddress); });
}

KEP_STATUS _KepDorvWriteI2CCombined(KEP_ADAPTER_HANDLE Handle, uint16_t Register, uint16_t Value,
                                    uint8_t DeviceAddress)
{
    return UnderPhyInterface(Handle,
                             [&] { return _KepDorvWriteI2CCombinedUnlocked(Handle, Register, Value, DeviceAddress); });
}

// The access layer's combined I2C operations put the device address first
// and carry the register in the value (read) or beside an 8-bit value
// (write).
KEP_STATUS _KepDorvReadI2CCombinedSlot(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress, uint16_t *Value,
                                       uint8_t)
{
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return _KepDorvReadI2CCombined(Handle, *Value, Value, static_cast<uint8_t>(DeviceAddress));
}

KEP_STATUS _KepDorvWriteI2CCombinedSlot(KEP_ADAPTER_HANDLE Handle, uint16_t DeviceAddress, uint16_t Register,
                                        uint8_t Value)
{
    return _KepDorvWriteI2CCombined(Handle, Register, Value, static_cast<uint8_t>(DeviceAddress));
}
