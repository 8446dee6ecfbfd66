// The 8-bit analog registers of the simulated J21 and J23 MACs behind
// their core-control register (J21 0x4800, J23 0x14F00): a write of
// register << 8 | value sets the register, one with bit 16 requests a read
// whose value the next read of the control register carries in its low
// byte. On J23 analog register 1 selects the page (0-14) the other
// registers are on. Every register reads 0 until written; they live as
// long as the loaded host. With serial_link_centi_db the start of the
// lane's eye measurement fills its result registers.
#include <cmath>

#include "sim_fw10_i.h"
#include "sim_fw_common.h"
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

// The eye measurement: started by 0xA9 in page 1 register 0x42, its noise
// count in registers 0x5E (low) and 0x5F (bits 5-0) and its signal level in
// register 0x86 of page 1.
constexpr uint32_t kLanePage = 1;
constexpr uint32_t kLaneControl = 0x42;
constexpr uint8_t kLaneMeasure = 0xA9;
constexpr uint32_t kNoiseLow = 0x5E;
constexpr uint32_t kNoiseHigh = 0x5F;
constexpr uint32_t kSignal = 0x86;
constexpr double kSignalLevel = 100;
constexpr double kMaxNoise = 0x3FFF;

void Measure(SimFw10 *fw)
{
    const double db = static_cast<double>(SimFwFaultNumber(fw->device, "serial_link_centi_db", 0)) / 100;
    const double amplitude = 5 * kSignalLevel;
    const double noise = std::fmin(kMaxNoise, std::fmax(1, std::round(amplitude * amplitude / 6.25 / std::pow(10, db / 10))));
    const uint32_t count = static_cast<uint32_t>(noise);
    const uint32_t page = (Paged(fw) ? kLanePage : 0) << kRegisterShift;
    fw->analog[page | kNoiseLow] = static_cast<uint8_t>(count);
    fw->analog[page | kNoiseHigh] = static_cast<uint8_t>(count >> 8);
    fw->analog[page | kSignal] = static_cast<uint8_t>(kSignalLevel);
}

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
    if (reg == kLaneControl && byte == kLaneMeasure && (!Paged(fw) || fw->analogPage == kLanePage) &&
        SimFwFaultSet(fw->device, "serial_link_centi_db")) {
        Measure(fw);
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
