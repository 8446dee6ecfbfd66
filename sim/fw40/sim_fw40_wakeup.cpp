// The wake-up filters of the 40-gigabit PF. While the PF's wake-up is
// enabled (0xB8080 + 4 x PF, bit 0), its filter select register (0x6B400
// + 4 x PF) names the magic packet filter (bit 1) and the address filters
// (bit 0: directed, multicast and broadcast); a received frame that one of
// them matches sets the PF's wake-up status (0x6B600 + 4 x PF): bit 2 valid,
// bit 1 a magic packet to the PF's LAN address, bit 0 an address filter.
// Fault switch wol_no_match: no filter ever reports a match.
#include "sim_fw40_i.h"
#include "sim_fw40_nvm_image.h"
#include "sim_fw_common.h"
#include "sim_fw_wakeup.h"

namespace {
constexpr uint32_t kEnable = 0xB8080u;
constexpr uint32_t kEnableBit = 0x1u;
constexpr uint32_t kSelect = 0x6B400u;
constexpr uint32_t kSelectAddress = 0x1u;
constexpr uint32_t kSelectMagic = 0x2u;
constexpr uint32_t kStatus = 0x6B600u;
constexpr uint32_t kStatusValid = 0x4u;
constexpr uint32_t kStatusMagic = 0x2u;
constexpr uint32_t kStatusAddress = 0x1u;
constexpr uint32_t kPorts = 4;
constexpr uint32_t kLanKind = 0;
} // namespace

void SimFw40WakeUpReceive(SimFw40 *fw, const std::vector<uint8_t> &frame)
{
    const SimAdapter &adapter = *fw->device->adapter;
    const uint32_t pf = 4 * (adapter.function % kPorts);
    const uint32_t select = SimDeviceStoredRegister(fw->device, kSelect + pf);
    if ((SimDeviceStoredRegister(fw->device, kEnable + pf) & kEnableBit) == 0 || select == 0 ||
        SimFwFaultSet(fw->device, "wol_no_match")) {
        return;
    }
    uint32_t filters = (select & kSelectMagic) != 0 ? SIM_FW_WAKE_MAGIC : 0u;
    filters |= (select & kSelectAddress) != 0 ? SIM_FW_WAKE_DIRECTED | SIM_FW_WAKE_MULTICAST | SIM_FW_WAKE_BROADCAST : 0u;
    const SimMac lan = SimFw40NvmImageMac(SimFw40FactoryNvmImageSpec(adapter), kLanKind, adapter.function);
    const uint32_t found = SimFwWakeUpMatch(fw->device, frame, lan.data(), filters);
    if (found == 0) {
        return;
    }
    uint32_t status = kStatusValid;
    status |= (found & SIM_FW_WAKE_MAGIC) != 0 ? kStatusMagic : 0u;
    status |= (found & ~SIM_FW_WAKE_MAGIC) != 0 ? kStatusAddress : 0u;
    (void)SimDeviceStoreRegister(fw->device, kStatus + pf, SimDeviceStoredRegister(fw->device, kStatus + pf) | status);
}
