// The SerDes window of the simulated 40-gigabit MAC: the host writes a
// window address into 0xA4038 and then reads or writes the register behind
// it at 0xA403C; the address register reads back what was written. Every
// window register reads 0 until written and lives as long as the loaded
// host. The window writes, the lane registers' writes (0x8C260 + 4 x lane)
// and the PHY-debug commands are kept in order for the tests of the IEEE
// test modes. With serdes_window_address_stuck the address register reads
// back another address than the one written.
#include "sim_fw40_i.h"
#include "sim_fw_common.h"

namespace {
constexpr uint32_t kWindowAddress = 0xA4038u;
constexpr uint32_t kWindowData = 0xA403Cu;
constexpr uint32_t kLaneFirst = 0x8C260u;
constexpr uint32_t kLanes = 4;
// The log keeps at most this many writes (the oldest go first).
constexpr size_t kLogLimit = 65536;

bool IsLane(uint32_t offset) { return offset >= kLaneFirst && offset < kLaneFirst + 4 * kLanes && offset % 4 == 0; }
} // namespace

void SimFw40LogTestWrite(SimFw40 *fw, SimFw40TestWriteKind kind, uint32_t address, uint32_t value)
{
    if (fw->testWrites.size() >= kLogLimit) {
        fw->testWrites.erase(fw->testWrites.begin());
    }
    fw->testWrites.push_back({kind, address, value});
}

bool SimFw40WindowRead(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    if (offset == kWindowAddress) {
        constexpr uint32_t kOtherAddress = 0x4u;
        *value = SimFwFaultSet(fw->device, "serdes_window_address_stuck") ? fw->windowAddress ^ kOtherAddress
                                                                           : fw->windowAddress;
        return true;
    }
    if (offset == kWindowData) {
        auto found = fw->windowRegisters.find(fw->windowAddress);
        *value = found != fw->windowRegisters.end() ? found->second : 0u;
        return true;
    }
    return false;
}

bool SimFw40WindowWrite(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    if (offset == kWindowAddress) {
        fw->windowAddress = value;
        fw->windowAddressWrites++;
        return true;
    }
    if (offset == kWindowData) {
        fw->windowRegisters[fw->windowAddress] = value;
        SimFw40LogTestWrite(fw, SIM_FW40_WINDOW, fw->windowAddress, value);
        return true;
    }
    if (IsLane(offset)) {
        SimFw40LogTestWrite(fw, SIM_FW40_LANE, offset, value);
    }
    return false;
}

std::vector<SimFw40TestWrite> SimFw40TestWrites(SimDevice *device)
{
    SimFw40 *fw = SimFw40Of(device);
    return fw != nullptr ? fw->testWrites : std::vector<SimFw40TestWrite>();
}

uint32_t SimFw40WindowRegister(SimDevice *device, uint32_t address)
{
    SimFw40 *fw = SimFw40Of(device);
    if (fw == nullptr) {
        return 0;
    }
    auto found = fw->windowRegisters.find(address);
    return found != fw->windowRegisters.end() ? found->second : 0u;
}

uint64_t SimFw40WindowAddressWrites(SimDevice *device)
{
    SimFw40 *fw = SimFw40Of(device);
    return fw != nullptr ? fw->windowAddressWrites : 0;
}
