// The 8-bit analog registers of the simulated J21 and J23 MACs behind
// their core-control register (J21 0x4800, J23 0x14F00): a write of
// register << 8 | value sets the register, one with bit 16 requests a read
// whose value the next read of the control register carries in its low
// byte. On J23 analog register 1 selects the page (0-14) the other
// registers are on. Every register reads 0 until written; they live as
// long as the loaded host.
#include "sim_fw10_i.h"
#include "tesk_mac_type.h"

namespace {
constexpr uint32_t kControlJ21 = 0x04800u;
constexpr uint32_t kControlJ23 = 0x14F00u;
constexpr uint32_t kReadRequest = 0x00010000u;
constexpr uint32_t kRegisterShift = 8u;
constexpr uint32_t kPageRegister = 1u;

bool IsControl(const SimFw10 *fw, uint32_t offset)
{
    return (fw->facts->macType == tesk_mac_J21 && offset == kControlJ21) ||
           (fw->facts->macType == tesk_mac_J23 && offset == kControlJ23);
}

bool Paged(const SimFw10 *fw) { return fw->facts->macType == tesk_mac_J23; }

uint32_t Key(const SimFw10 *fw, uint32_t reg)
{
    return reg == kPageRegister || !Paged(fw) ? reg : (fw->analogPage << kRegisterShift) | reg;
}
} // namespace

bool SimFw10AnalogRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (!IsControl(fw, offset)) {
        return false;
    }
    *value = fw->analogControl;
    return true;
}

bool SimFw10AnalogWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (!IsControl(fw, offset)) {
        return false;
    }
    const uint32_t reg = (value >> kRegisterShift) & 0xFFu;
    if ((value & kReadRequest) != 0) {
        auto found = fw->analog.find(Key(fw, reg));
        const uint8_t byte = found != fw->analog.end() ? found->second : 0;
        fw->analogControl = (value & ~0xFFu) | byte;
        return true;
    }
    const uint8_t byte = static_cast<uint8_t>(value);
    fw->analog[Key(fw, reg)] = byte;
    if (Paged(fw) && reg == kPageRegister) {
        fw->analogPage = byte;
    }
    fw->analogControl = value;
    return true;
}

uint8_t SimFw10AnalogRegister(SimDevice *device, uint32_t page, uint32_t reg)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr) {
        return 0;
    }
    const uint32_t key = reg == kPageRegister || !Paged(fw) ? reg : (page << kRegisterShift) | reg;
    auto found = fw->analog.find(key);
    return found != fw->analog.end() ? found->second : 0;
}
