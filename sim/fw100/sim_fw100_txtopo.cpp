// The simulated 100-gigabit firmware's transmit topology: the get and set
// topology commands and the core reset that takes a change. The firmware
// runs the default topology (the adapter's sched_layers layers) until a
// set with a package's topology data asks for the 5-layer one; a set
// without data asks for the 9-layer default. Either takes effect at the
// next core reset, which builds the scheduler tree again.
#include "sim_fw100_i.h"

namespace {
constexpr uint32_t kParamFlags = 16;
constexpr uint32_t kParamGetSel = 17;
constexpr uint8_t kSetFromBuffer = 0x32;
constexpr uint8_t kSetDefault = 0x20;
constexpr uint8_t kGetInUse = 2;
constexpr uint8_t kFlagFromPackage = 0x10;
constexpr uint8_t kFlagIssued = 0x20;
constexpr uint32_t kMaxTopologyData = 4084;

// Whether the road of the command holds the global configuration lock.
bool HoldsGlobalLock(SimFw100Command *command)
{
    const SimFw100Resource &lock = command->firmware->resources[SIM_FW100_RESOURCE_GLOBAL_CONFIG];
    return lock.holder == static_cast<uint32_t>(command->road) + 1 && lock.deadline > SimFw100NowMilliseconds();
}
} // namespace

uint32_t SimFw100SchedLayers(SimFw100 *firmware)
{
    return firmware->txTopo.layers != 0 ? firmware->txTopo.layers : firmware->device->adapter->schedLayers;
}

void SimFw100ApplyTxTopo(SimFw100 *firmware)
{
    SimFw100TxTopo &topo = firmware->txTopo;
    if (!topo.issued) {
        return;
    }
    topo.issued = false;
    topo.fromPackage = topo.pendingFromPackage;
    topo.layers = topo.fromPackage ? SIM_FW100_SCHED_PKG_LAYERS : SIM_FW100_SCHED_LAYERS;
    topo.data = topo.fromPackage ? topo.pending : std::vector<uint8_t>();
    topo.pending.clear();
    firmware->sched = SimFw100Sched(); // the tree is built again over the new layers
}

uint16_t SimFw100GetTxTopo(SimFw100Command *command)
{
    if (SimFwGet8(command->descriptor, kParamGetSel) != kGetInUse) {
        return SIM_FW_RC_EINVAL;
    }
    const SimFw100TxTopo &topo = command->firmware->txTopo;
    SimFwPut8(command->descriptor, kParamFlags,
              static_cast<uint8_t>((topo.fromPackage ? kFlagFromPackage : 0) | (topo.issued ? kFlagIssued : 0)));
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SetTxTopo(SimFw100Command *command)
{
    if (!command->device->adapter->txSchedTopology) {
        return SIM_FW_RC_NOT_SUPPORTED;
    }
    const uint8_t how = SimFwGet8(command->descriptor, kParamFlags);
    const bool with_data = !command->buffer.empty();
    if ((how == kSetFromBuffer) != with_data || (how != kSetFromBuffer && how != kSetDefault) ||
        command->buffer.size() > kMaxTopologyData) {
        return SIM_FW_RC_EINVAL;
    }
    if (!HoldsGlobalLock(command)) {
        return SIM_FW_RC_EPERM;
    }
    SimFw100TxTopo &topo = command->firmware->txTopo;
    topo.sets++;
    topo.issued = true;
    topo.pendingFromPackage = with_data;
    topo.pending = command->buffer;
    return SIM_FW_RC_OK;
}
