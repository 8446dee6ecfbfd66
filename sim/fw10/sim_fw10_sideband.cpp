// The KWBX sideband of the simulated J47EM_x and J47EM_a MACs: the host
// writes a target and an address into the control register, then reads or
// writes the data register, which reaches that register of the target. The
// fabric answers at once (never busy). Targets 0 to 2 (the KR PHY's ports
// and lanes) are modelled as plain register storage, zero until written;
// a target the fabric does not have answers with the error flag and an
// error code, and its data reads 0.
#include "sim_fw10_i.h"
#include "tesk_devids.h"

namespace {
constexpr uint32_t kTargetShift = 28u;
constexpr uint32_t kAddressMask = 0x0FFFFFFFu;
constexpr uint32_t kLastTarget = 2u;
constexpr uint32_t kErrorFlag = 0x00040000u;
constexpr uint32_t kErrorCodeShift = 20u;
constexpr uint32_t kNoSuchTarget = 0x5Au; // the error code of an unknown target

bool HasSideband(const SimFw10 *fw)
{
    return fw->facts->macType == tesk_mac_J47EM_x || fw->facts->macType == tesk_mac_J47EM_a;
}

uint32_t Target(const SimFw10 *fw) { return fw->sidebandControl >> kTargetShift; }

uint64_t Key(const SimFw10 *fw)
{
    return static_cast<uint64_t>(Target(fw)) << 32 | (fw->sidebandControl & kAddressMask);
}
} // namespace

bool SimFw10SidebandRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (!HasSideband(fw) || (offset != SIM_FW10_KWBX_CONTROL && offset != SIM_FW10_KWBX_DATA)) {
        return false;
    }
    const bool known = Target(fw) <= kLastTarget;
    if (offset == SIM_FW10_KWBX_CONTROL) {
        *value = known ? fw->sidebandControl
                       : (Target(fw) << kTargetShift) | (kNoSuchTarget << kErrorCodeShift) | kErrorFlag;
        return true;
    }
    auto entry = fw->sideband.find(Key(fw));
    *value = known && entry != fw->sideband.end() ? entry->second : 0u;
    return true;
}

bool SimFw10SidebandWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (!HasSideband(fw) || (offset != SIM_FW10_KWBX_CONTROL && offset != SIM_FW10_KWBX_DATA)) {
        return false;
    }
    if (offset == SIM_FW10_KWBX_CONTROL) {
        fw->sidebandControl = value;
    } else if (Target(fw) <= kLastTarget) {
        fw->sideband[Key(fw)] = value;
    }
    return true;
}
