// The module I2C bus behind the MAC's I2C control register, bit-banged by
// the host: the clock and data lines as the host's bits and the devices
// drive them (open drain: a line is low when anyone pulls it low), and the
// devices on the bus, which see starts, stops and bits on the clock's
// edges like any I2C slave. On the bus: the plugged module's ID EEPROM
// (pages 0xA0 and 0xA2, a one-byte address pointer) and, on J47EM_x
// boards, the link device at 0xBE with its combined 16-bit registers,
// which refuses (no ACK) a command whose checksum byte does not match.
#include <cstdio>

#include "sim_device.h"
#include "sim_fw10_i.h"
#include "tesk_mac_type.h"

namespace {

// The control register's bits: J21 to J46 have the clock and data lines
// only; the J47 family adds the output enables (set: released) and the
// bit-bang enable (clear: the host drives neither line).
struct LineBits {
    uint32_t clockIn, clockOut, dataIn, dataOut, dataOutputEnable, bitBangEnable, clockOutputEnable;
};
constexpr LineBits kBase = {0x1, 0x2, 0x4, 0x8, 0, 0, 0};
constexpr LineBits kJ47 = {0x4000, 0x200, 0x1000, 0x400, 0x800, 0x100, 0x2000};

constexpr uint8_t kModulePage = 0xA0;
constexpr uint8_t kDiagnosticsPage = 0xA2;
constexpr uint8_t kReadBit = 0x01;
constexpr size_t kTransactionsKept = 256;

constexpr uint16_t kRetimerScratch = 0x0002;
constexpr uint16_t kRetimerResetDone = 0x5AA5;
constexpr uint16_t kRetimerEfuseStatus = 0x0181;
constexpr uint16_t kRetimerEepromStatus = 0x5001;
constexpr uint16_t kRetimerLoaded = 1;

enum class State : uint8_t { Idle, Address, Writing, AckOut, Reading, AckIn, Ignore };

} // namespace

struct SimFw10I2c {
    uint32_t control = 0; // as the host wrote it
    bool scl = true;      // the lines as last seen
    bool sda = true;
    bool deviceSda = true; // the addressed device releases (true) or pulls the data line low
    State state = State::Idle;
    uint8_t shift = 0;
    uint32_t bits = 0;
    uint8_t device = 0; // the address byte of the transaction
    bool acked = false; // the device acknowledges the byte just taken
    bool hostAck = false;
    uint8_t pointer = 0;
    bool pointerSet = false;
    std::vector<uint8_t> command; // bytes written to the link device since the start
    std::vector<uint8_t> reply;   // what the link device sends
    size_t replyIndex = 0;
    uint8_t sending = 0;
    bool modulePresent = false;
    std::vector<uint8_t> a0;
    std::vector<uint8_t> a2;
    std::map<uint16_t, uint16_t> link; // the link device's registers
    std::string trace;
    std::vector<std::string> transactions;
};

namespace {

const LineBits &BitsOf(const SimFw10 *fw) { return fw->facts->macType >= tesk_mac_J47 ? kJ47 : kBase; }

uint32_t ControlOffset(const SimFw10 *fw)
{
    return fw->facts->macType >= tesk_mac_J47 ? SIM_FW10_I2CCTL_J47 : SIM_FW10_I2CCTL;
}

bool HasLinkDevice(const SimFw10 *fw) { return fw->facts->macType == tesk_mac_J47EM_x; }

SimFw10I2c *BusOf(SimFw10 *fw)
{
    if (fw->i2c == nullptr) {
        fw->i2c = new SimFw10I2c();
        fw->i2c->modulePresent = SimFw10ModulePages(*fw->device->adapter, &fw->i2c->a0, &fw->i2c->a2);
        if (HasLinkDevice(fw)) {
            // The link device is the board's retimer, out of its reset: the
            // scratch register shows the reset done, eFuse and EEPROM loaded.
            fw->i2c->link[kRetimerScratch] = kRetimerResetDone;
            fw->i2c->link[kRetimerEfuseStatus] = kRetimerLoaded;
            fw->i2c->link[kRetimerEepromStatus] = kRetimerLoaded;
        }
        // Lines released until the host drives them.
        const LineBits &bits = BitsOf(fw);
        fw->i2c->control = bits.dataOut | bits.clockOut | bits.dataOutputEnable | bits.clockOutputEnable;
    }
    return fw->i2c;
}

void Trace(SimFw10I2c *bus, const char *format, unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof(text), format, value);
    if (!bus->trace.empty()) {
        bus->trace += ' ';
    }
    bus->trace += text;
}

// The host's drive of a line: false pulls it low.
bool HostLine(const LineBits &bits, uint32_t control, uint32_t out, uint32_t outputEnable)
{
    if (bits.bitBangEnable != 0 && (control & bits.bitBangEnable) == 0) {
        return true;
    }
    if (outputEnable != 0 && (control & outputEnable) != 0) {
        return true;
    }
    return (control & out) != 0;
}

uint8_t OnesComplementSum(uint8_t a, uint8_t b)
{
    const uint32_t sum = static_cast<uint32_t>(a) + b;
    return static_cast<uint8_t>((sum & 0xFF) + (sum >> 8));
}

uint8_t Checksum(const std::vector<uint8_t> &bytes, size_t count)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < count; i++) {
        sum = OnesComplementSum(sum, bytes[i]);
    }
    return static_cast<uint8_t>(~sum);
}

uint16_t LinkRegisterOf(const std::vector<uint8_t> &command)
{
    return static_cast<uint16_t>((command[0] >> 1) << 8 | command[1]);
}

// Whether a device answers at this address byte.
bool Answers(SimFw10 *fw, SimFw10I2c *bus, uint8_t address)
{
    const uint8_t device = address & static_cast<uint8_t>(~kReadBit);
    if (device == kModulePage || device == kDiagnosticsPage) {
        return bus->modulePresent;
    }
    return device == SIM_FW10_LINK_DEVICE && HasLinkDevice(fw);
}

// A byte the host wrote to the addressed device: whether the device takes it.
bool TakeByte(SimFw10I2c *bus, uint8_t byte)
{
    const uint8_t device = bus->device & static_cast<uint8_t>(~kReadBit);
    if (device != SIM_FW10_LINK_DEVICE) {
        if (!bus->pointerSet) {
            bus->pointer = byte;
            bus->pointerSet = true;
        } else {
            (device == kModulePage ? bus->a0 : bus->a2)[bus->pointer++] = byte;
        }
        return true;
    }
    // Link device: a read command is register high (bit 0 set), low and
    // checksum; a write command register high, low, value high, low and
    // checksum.
    bus->command.push_back(byte);
    const bool read = (bus->command[0] & kReadBit) != 0;
    const size_t length = read ? 3 : 5;
    if (bus->command.size() < length) {
        return true;
    }
    if (bus->command.size() > length || Checksum(bus->command, length - 1) != bus->command[length - 1]) {
        return false;
    }
    const uint16_t reg = LinkRegisterOf(bus->command);
    if (read) {
        const uint16_t value = bus->link[reg];
        bus->reply = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
        bus->reply.push_back(Checksum(bus->reply, 2));
        bus->replyIndex = 0;
    } else {
        bus->link[reg] = static_cast<uint16_t>(bus->command[2] << 8 | bus->command[3]);
    }
    return true;
}

// The next byte the addressed device sends.
uint8_t NextByte(SimFw10I2c *bus)
{
    const uint8_t device = bus->device & static_cast<uint8_t>(~kReadBit);
    if (device == SIM_FW10_LINK_DEVICE) {
        return bus->replyIndex < bus->reply.size() ? bus->reply[bus->replyIndex++] : 0xFF;
    }
    return (device == kModulePage ? bus->a0 : bus->a2)[bus->pointer++];
}

void Start(SimFw10I2c *bus)
{
    if (bus->state == State::Idle && !bus->trace.empty()) {
        bus->transactions.push_back(bus->trace);
        bus->trace.clear();
    }
    Trace(bus, "S", 0);
    bus->state = State::Address;
    bus->shift = 0;
    bus->bits = 0;
    bus->deviceSda = true;
    bus->command.clear();
}

void Stop(SimFw10I2c *bus)
{
    Trace(bus, "P", 0);
    bus->transactions.push_back(bus->trace);
    if (bus->transactions.size() > kTransactionsKept) {
        bus->transactions.erase(bus->transactions.begin());
    }
    bus->trace.clear();
    bus->state = State::Idle;
    bus->deviceSda = true;
    bus->pointerSet = false;
}

void ClockRises(SimFw10I2c *bus, bool sda)
{
    if (bus->state == State::Address || bus->state == State::Writing) {
        bus->shift = static_cast<uint8_t>(bus->shift << 1 | (sda ? 1 : 0));
        bus->bits++;
    } else if (bus->state == State::AckIn) {
        bus->hostAck = !sda;
    }
}

void SendNext(SimFw10I2c *bus)
{
    bus->sending = NextByte(bus);
    Trace(bus, "<%02X", bus->sending);
    bus->bits = 0;
    bus->deviceSda = (bus->sending & 0x80) != 0;
    bus->state = State::Reading;
}

void ClockFalls(SimFw10 *fw, SimFw10I2c *bus)
{
    switch (bus->state) {
    case State::Address:
    case State::Writing:
        if (bus->bits < 8) {
            return;
        }
        if (bus->state == State::Address) {
            bus->device = bus->shift;
            bus->acked = Answers(fw, bus, bus->shift);
        } else {
            bus->acked = TakeByte(bus, bus->shift);
        }
        Trace(bus, bus->acked ? "%02X+" : "%02X-", bus->shift);
        bus->deviceSda = !bus->acked;
        bus->state = bus->acked ? State::AckOut : State::Ignore;
        return;
    case State::AckOut:
        bus->deviceSda = true;
        if ((bus->device & kReadBit) != 0) {
            SendNext(bus);
        } else {
            bus->state = State::Writing;
            bus->shift = 0;
            bus->bits = 0;
        }
        return;
    case State::Reading:
        if (++bus->bits < 8) {
            bus->deviceSda = ((bus->sending >> (7 - bus->bits)) & 1) != 0;
        } else {
            bus->deviceSda = true;
            bus->state = State::AckIn;
        }
        return;
    case State::AckIn:
        if (bus->hostAck) {
            SendNext(bus);
        } else {
            bus->state = State::Ignore;
        }
        return;
    case State::Idle:
    case State::Ignore:
        return;
    }
}

// The lines after a host write: clock edges first, then a data edge while
// the clock is high (start or stop).
void Settle(SimFw10 *fw, SimFw10I2c *bus)
{
    const LineBits &bits = BitsOf(fw);
    const bool scl = HostLine(bits, bus->control, bits.clockOut, bits.clockOutputEnable);
    if (scl != bus->scl) {
        bus->scl = scl;
        const bool sda = HostLine(bits, bus->control, bits.dataOut, bits.dataOutputEnable) && bus->deviceSda;
        if (scl) {
            ClockRises(bus, sda);
        } else {
            ClockFalls(fw, bus);
        }
    }
    const bool sda = HostLine(bits, bus->control, bits.dataOut, bits.dataOutputEnable) && bus->deviceSda;
    if (sda != bus->sda) {
        bus->sda = sda;
        if (bus->scl) {
            if (sda) {
                Stop(bus);
            } else {
                Start(bus);
            }
        }
    }
}

SimFw10I2c *BusOfAdapter(const std::string &adapterName)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.name != adapterName) {
            continue;
        }
        SimFw10 *fw = SimFw10Of(SimDeviceOf(adapter));
        return fw != nullptr && fw->facts->physical ? BusOf(fw) : nullptr;
    }
    return nullptr;
}

} // namespace

bool SimFw10I2cRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (offset != ControlOffset(fw)) {
        return false;
    }
    SimFw10I2c *bus = BusOf(fw);
    const LineBits &bits = BitsOf(fw);
    *value = bus->control & ~(bits.clockIn | bits.dataIn);
    *value |= (bus->scl ? bits.clockIn : 0) | (bus->sda ? bits.dataIn : 0);
    return true;
}

bool SimFw10I2cWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (offset != ControlOffset(fw)) {
        return false;
    }
    SimFw10I2c *bus = BusOf(fw);
    const LineBits &bits = BitsOf(fw);
    bus->control = value & ~(bits.clockIn | bits.dataIn);
    Settle(fw, bus);
    return true;
}

void SimFw10I2cRelease(SimFw10 *fw)
{
    delete fw->i2c;
    fw->i2c = nullptr;
}

std::vector<std::string> SimFw10I2cTransactions(const std::string &adapterName)
{
    SimFw10I2c *bus = BusOfAdapter(adapterName);
    if (bus == nullptr) {
        return {};
    }
    std::vector<std::string> all = bus->transactions;
    if (!bus->trace.empty()) {
        all.push_back(bus->trace);
    }
    return all;
}

uint16_t SimFw10LinkRegister(const std::string &adapterName, uint16_t reg)
{
    SimFw10I2c *bus = BusOfAdapter(adapterName);
    return bus != nullptr ? bus->link[reg] : 0;
}

void SimFw10SetLinkRegister(const std::string &adapterName, uint16_t reg, uint16_t value)
{
    SimFw10I2c *bus = BusOfAdapter(adapterName);
    if (bus != nullptr) {
        bus->link[reg] = value;
    }
}

uint8_t SimFw10ModuleByte(const std::string &adapterName, uint8_t page, uint8_t offset)
{
    SimFw10I2c *bus = BusOfAdapter(adapterName);
    if (bus == nullptr || !bus->modulePresent) {
        return 0xFF;
    }
    return (page == kModulePage ? bus->a0 : bus->a2)[offset];
}
