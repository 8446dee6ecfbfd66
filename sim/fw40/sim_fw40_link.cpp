// The 40-gigabit firmware's view of the port's link: the link status it
// reports (link up with a module in the cage, the host's "link" Up and the
// PHY enabled, or while a loopback closes the path), the PHY abilities (the
// factory ones, or the configuration in force), a new PHY configuration
// (refused when it names no PHY type or speed the port has), and the
// loopback command. With link status events asked for, a new
// configuration posts a link status event.
#include <cstring>

#include "sim_fw40_i.h"
#include "sim_fw_cable.h"

namespace {
constexpr uint32_t kRecordSize = 536;
// Factory abilities: XFI, CR4 (both types), SR4; 40 and 10 gigabit; both
// FEC kinds, no request.
constexpr uint32_t kFactoryPhyTypes = 1u << 6 | 1u << 10 | 1u << 24 | 1u << 25;
constexpr uint8_t kFactoryPhyTypeExt = 0;
constexpr uint8_t kFactorySpeeds = 0x10 | 0x08;
constexpr uint8_t kFactoryFec = 0x03;
constexpr uint16_t kEeeCapability = 0x0006;
constexpr uint8_t kCurrentPhyType = 6; // the factory report's type: outside both lists of the module-kind query
constexpr uint8_t kSpeed40G = 0x10;
constexpr uint8_t kLinkUp = 0x01;
constexpr uint8_t kMediaAvailable = 0x40;
constexpr uint8_t kAnComplete = 0x01;
constexpr uint8_t kAnTxPause = 0x20;
constexpr uint8_t kAnRxPause = 0x40;
constexpr uint8_t kAbilityTxPause = 0x01;
constexpr uint8_t kAbilityRxPause = 0x02;
constexpr uint8_t kAbilityLinkEnable = 0x08;
constexpr uint8_t kAbilityAutoneg = 0x10;
constexpr uint8_t kAbilityAtomic = 0x20;
constexpr uint8_t kLseEnable = 0x01;
constexpr uint8_t kFecMask = 0x1F;
// Loopback types and what the link status reports for them.
constexpr uint8_t kLoopbackOff = 0;
constexpr uint8_t kLoopbackMac = 1;
// The diagnostics' local loopback (the MAC at level 0, the PHY at level 1).
constexpr uint8_t kLoopbackLocal = 3;
constexpr uint8_t kLoopbackPhy = 5;
constexpr uint8_t kLoopbackExternal101F = 6;
constexpr uint8_t kLoopbackExternal = 8;
constexpr uint8_t kLoopbackExternalOff = 16;
constexpr uint8_t kReportMacFirst = 1;  // first MAC generation
constexpr uint8_t kReportMacSecond = 4; // second generation's code

bool HasModule(SimFw40 *fw) { return fw->device->adapter->moduleIdentifier != 0; }

bool PhyBoards(uint16_t deviceId) { return deviceId == 0x15FF || deviceId == 0x101F || deviceId == 0x0DD2; }

// The speeds in force.
uint8_t Speeds(SimFw40 *fw) { return fw->phyConfig.configured ? fw->phyConfig.linkSpeed : kFactorySpeeds; }

bool LoopbackCloses(SimFw40 *fw) { return fw->phyConfig.loopbackType != kLoopbackOff; }

bool LinkUp(SimFw40 *fw)
{
    const SimAdapter &adapter = *fw->device->adapter;
    bool partner = HasModule(fw) && SimFwCableLinkUp(adapter) && (fw->phyConfig.abilities & kAbilityLinkEnable) != 0;
    return partner || LoopbackCloses(fw);
}

// The PHY type the link runs: the lowest configured type, the factory
// report's with a module, or none.
uint8_t CurrentPhyType(SimFw40 *fw)
{
    if (!HasModule(fw) && !LoopbackCloses(fw)) {
        return 0;
    }
    if (!fw->phyConfig.configured) {
        return kCurrentPhyType;
    }
    for (uint8_t type = 0; type < 32; type++) {
        if ((fw->phyConfig.phyTypes & (1u << type)) != 0) {
            return type;
        }
    }
    for (uint8_t bit = 0; bit < 8; bit++) {
        if ((fw->phyConfig.phyTypeExt & (1u << bit)) != 0) {
            return static_cast<uint8_t>(bit < 4 ? 31 + bit : 42 + bit); // extended bits 6-7 are types 48-49
        }
    }
    return 0;
}

uint8_t CurrentSpeed(SimFw40 *fw)
{
    const uint8_t speeds = Speeds(fw) & kFactorySpeeds;
    if ((speeds & kSpeed40G) != 0) {
        return kSpeed40G;
    }
    return static_cast<uint8_t>(speeds & (0u - speeds)); // the lowest bit
}

uint8_t LoopbackReport(SimFw40 *fw)
{
    const uint8_t type = fw->phyConfig.loopbackType;
    if (type == kLoopbackOff && fw->phyConfig.boardLoopback != 0) {
        return fw->phyConfig.boardLoopback;
    }
    if (type == kLoopbackMac) {
        return fw->macType == SIM_FW40_MAC_FIRST ? kReportMacFirst : kReportMacSecond;
    }
    if (PhyBoards(fw->device->adapter->deviceId) && (type == kLoopbackPhy || type == kLoopbackExternal101F)) {
        return type;
    }
    return 0;
}

void PutLinkStatus(SimFw40 *fw, uint8_t *d)
{
    const bool up = LinkUp(fw);
    d[18] = CurrentPhyType(fw);
    d[19] = up ? CurrentSpeed(fw) : 0;
    d[20] = static_cast<uint8_t>((up ? kLinkUp : 0) | (HasModule(fw) ? kMediaAvailable : 0));
    uint8_t an = 0;
    if (up) {
        an |= (fw->phyConfig.abilities & kAbilityAutoneg) != 0 ? kAnComplete : 0;
        an |= (fw->phyConfig.abilities & kAbilityTxPause) != 0 ? kAnTxPause : 0;
        an |= (fw->phyConfig.abilities & kAbilityRxPause) != 0 ? kAnRxPause : 0;
    }
    d[21] = an;
    d[23] = LoopbackReport(fw);
}
} // namespace

uint16_t SimFw40GetLinkInfo(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    fw->phyConfig.linkEvents = (d[16] & kLseEnable) != 0;
    PutLinkStatus(fw, d);
    return SIM_FW_RC_OK;
}

uint16_t SimFw40GetPhyCapabilities(SimFw40 *fw, SimFw40Call *call)
{
    constexpr uint8_t kReportDefault = 0x02;
    if (call->buffer == nullptr || call->bufferSize < kRecordSize) {
        return SIM_FW_RC_EINVAL;
    }
    const bool factory = (call->descriptor[16] & kReportDefault) != 0 || !fw->phyConfig.configured;
    const SimFw40PhyConfig &c = fw->phyConfig;
    uint8_t *b = call->buffer;
    SimFwPut32(b, 0, factory ? kFactoryPhyTypes : c.phyTypes);
    b[4] = factory ? kFactorySpeeds : c.linkSpeed;
    b[5] = c.abilities;
    SimFwPut16(b, 6, factory ? kEeeCapability : c.eeeCapability);
    SimFwPut32(b, 8, factory ? 0u : c.eeer);
    b[12] = factory ? 0 : c.lowPower;
    b[13] = factory ? kFactoryPhyTypeExt : c.phyTypeExt;
    b[14] = factory ? kFactoryFec : static_cast<uint8_t>(kFactoryFec | (c.fec & ~kFactoryFec));
    return SIM_FW_RC_OK;
}

uint16_t SimFw40SetPhyConfig(SimFw40 *fw, SimFw40Call *call)
{
    const uint8_t *d = call->descriptor;
    std::memcpy(fw->phyConfig.lastRequest, d + 16, sizeof fw->phyConfig.lastRequest);
    const uint32_t types = SimFwGet32(d, 16);
    const uint8_t ext = d[29];
    const uint8_t speed = d[20];
    if (((types & kFactoryPhyTypes) == 0 && (ext & kFactoryPhyTypeExt) == 0) || (speed & kFactorySpeeds) == 0) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw40PhyConfig &c = fw->phyConfig;
    c.configured = true;
    c.phyTypes = types;
    c.phyTypeExt = ext;
    c.linkSpeed = speed;
    c.abilities = static_cast<uint8_t>(d[21] & ~kAbilityAtomic); // the atomic-link bit is a request
    c.eeeCapability = SimFwGet16(d, 22);
    c.eeer = SimFwGet32(d, 24);
    c.lowPower = d[28];
    c.fec = static_cast<uint8_t>(d[30] & kFecMask);
    if (c.linkEvents) {
        SimFw40Event event;
        SimFwDescSetOpcode(event.descriptor, SIM_FW40_OPC_GET_LINK_INFO);
        PutLinkStatus(fw, event.descriptor);
        call->events.push_back(event);
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw40SetLoopback(SimFw40 *fw, SimFw40Call *call)
{
    const uint8_t type = call->descriptor[16];
    const uint16_t deviceId = fw->device->adapter->deviceId;
    switch (type) {
    case kLoopbackOff:
    case kLoopbackExternalOff:
        fw->phyConfig.loopbackType = kLoopbackOff;
        fw->phyConfig.loopbackLevel = 0;
        return SIM_FW_RC_OK;
    case kLoopbackMac:
    case kLoopbackLocal:
        break;
    case kLoopbackPhy:
    case kLoopbackExternal101F:
        if (!PhyBoards(deviceId)) {
            return SIM_FW_RC_NOT_SUPPORTED;
        }
        break;
    case kLoopbackExternal:
        if (deviceId != 0x37D1 && deviceId != 0x37D2) {
            return SIM_FW_RC_NOT_SUPPORTED;
        }
        break;
    default:
        return SIM_FW_RC_EINVAL;
    }
    fw->phyConfig.loopbackType = type;
    fw->phyConfig.loopbackLevel = call->descriptor[18];
    return SIM_FW_RC_OK;
}

uint16_t SimFw40SetEventMask(SimFw40 *fw, SimFw40Call *call)
{
    fw->phyConfig.eventMask = SimFwGet16(call->descriptor, 24);
    return SIM_FW_RC_OK;
}
