// Simulated adapters for the register screens: a host of its own with one
// adapter of each family on a bus of its own, the device state the test
// reads afterwards from the host directory (registers, NVM, configuration
// space, the 1-gigabit register write log), and, in the console's child
// process, the OS layer brought up and an adapter opened the way the
// access layer opens it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kepfunctiontable.h"
#include "sim_host_fixture.h"

namespace textconsole {

// Buses of the host's adapters, in PCI order.
constexpr uint8_t kSivoBus = 0x10;
constexpr uint8_t kDorvBus = 0x20;
constexpr uint8_t kTeskBus = 0x30;
constexpr uint8_t kOlviBus = 0x40;

class ConsoleHost {
public:
    // More lines for the [faults] section ("olvi.register_read_fail = 0x...").
    explicit ConsoleHost(const std::string &Faults = std::string());
    bool Ok() const { return Host && Host->Ok(); }
    std::string Error() const { return Host ? Host->Error() : std::string("no host"); }
    // A file of an adapter's state (sivo, dorv, tesk, olvi), whole; empty when absent.
    std::string StateFile(const std::string &Adapter, const std::string &Name) const;
    std::vector<uint8_t> Nvm(const std::string &Adapter) const;
    // The stored value of a register of the adapter; false when none.
    bool StoredRegister(const std::string &Adapter, uint32_t Offset, uint32_t *Value) const;

private:
    std::unique_ptr<TempSimHost> Host;
};

// In the child: the OS layer up on the virtual clock with fresh access-layer
// and adapter-list state; false when it does not come up.
bool StartOsLayer();
// A log's lines after its first Count bytes (the whole log when it is shorter).
inline std::string LogAfter(const std::string &Log, size_t Count) { return Log.size() < Count ? Log : Log.substr(Count); }

// In the child, with the OS layer up: the enumerated location on the bus.
bool LocationOnBus(uint8_t Bus, KEP_DEVICE_LOCATION *Location);
// In the child: the OS layer up and the adapter on the bus opened; null
// when that fails.
KEP_ADAPTER_HANDLE OpenAdapterOnBus(uint8_t Bus);
// In the child: the adapter released and the OS layer down.
void CloseAdapter(KEP_ADAPTER_HANDLE Handle);
// In the test itself (no console running): the adapter's EEPROM words as
// the access layer reads them after a fresh open, and whether its checksum
// is valid; empty when the adapter does not open.
std::vector<uint16_t> ReadEepromWords(uint8_t Bus, bool *ChecksumValid);

}  // namespace textconsole
