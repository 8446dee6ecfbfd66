// The 40-gigabit firmware's dispatcher: one row per admin command it
// models; any other opcode answers "not supported" (code 3). The answer
// switches (fw_no_answer, fw_critical, fw_busy, fw_io_error) act before a
// command is looked at.
#include <cstring>

#include "sim_fw40_i.h"

namespace {
enum : uint16_t {
    kGetVersion = 0x0001,
    kQueueShutdown = 0x0003,
    kSetPfContext = 0x0004,
    kRequestResource = 0x0008,
    kReleaseResource = 0x0009,
    kFunctionCapabilities = 0x000A,
    kDeviceCapabilities = 0x000B,
    kNvmRead = 0x0701,
    kNvmErase = 0x0702,
    kNvmUpdate = 0x0703,
    kNvmConfigRead = 0x0704,
    kNvmConfigWrite = 0x0705,
    kNvmProgress = 0x0706,
    kMinRollbackRevision = 0x0707,
    kOemPostUpdate = 0x0720,
    kPeerMessage = 0x0803,
    kDebugReadRegister = 0xFF03,
    kDebugWriteRegister = 0xFF04,
};

constexpr uint32_t kCapabilitySize = 32;
constexpr uint16_t kFlatApiMinor = 10;

uint16_t Version(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    SimFwPut32(d, 20, SIM_FW40_FIRMWARE_BUILD);
    SimFwPut16(d, 24, static_cast<uint16_t>(fw->firmwareVersion >> 16));
    SimFwPut16(d, 26, static_cast<uint16_t>(fw->firmwareVersion));
    SimFwPut16(d, 28, SIM_FW40_API_MAJOR);
    // A flat NVM runs its bank's firmware, of an API without the minimal
    // security revisions in the Shadow RAM (the bank has no words for its own).
    SimFwPut16(d, 30, SimFw40FlatNvm(fw) ? kFlatApiMinor : SimFw40ApiMinor(fw->macType));
    return SIM_FW_RC_OK;
}

uint16_t Accept(SimFw40 *, SimFw40Call *) { return SIM_FW_RC_OK; }

uint16_t NoOemStep(SimFw40 *, SimFw40Call *) { return SIM_FW_RC_NOT_SUPPORTED; }

// One capability element: id, major revision, number, logical id, physical id.
struct Capability {
    uint16_t id;
    uint8_t major;
    uint32_t number;
    uint32_t logical;
    uint32_t physical;
};

// Capability ids the lists carry.
enum : uint16_t {
    kCapSwitchMode = 1,
    kCapManagementMode = 2,
    kCapValidFunctions = 5,
    kCapSriov = 18,
    kCapVfs = 19,
    kCapVsis = 23,
    kCapRss = 64,
    kCapRxQueues = 65,
    kCapTxQueues = 66,
    kCapMsix = 67,
    kCapIeee1588 = 70,
    kCapLed = 97, // one element per LED pin, the pin in the physical id
    kCapCem = 242, // revision 2: firmware lockdown support in the logical id (none here)
};

std::vector<Capability> Capabilities(SimFw40 *fw, bool device)
{
    uint32_t ports = SimFw40PortCount(fw);
    uint32_t pf = fw->device->adapter->function;
    uint32_t functions = (1u << ports) - 1u;
    if (device) {
        return {{kCapSwitchMode, 1, 0, 0, 0},   {kCapManagementMode, 1, 0, 0, 0}, {kCapValidFunctions, 1, functions, 0, 0},
                {kCapSriov, 1, 1, 0, 0},        {kCapVfs, 1, 64, 0, 0},           {kCapVsis, 1, 384, 0, 0},
                {kCapRss, 1, 512, 7, 0},        {kCapRxQueues, 1, 768, 0, 0},     {kCapTxQueues, 1, 768, 0, 0},
                {kCapMsix, 1, 129, 0, 0},       {kCapIeee1588, 1, 1, 0, 0},       {kCapCem, 2, 0, 0, 0}};
    }
    std::vector<Capability> function = {
        {kCapValidFunctions, 1, functions, 0, 0}, {kCapVfs, 1, 32, 32 * pf, 0}, {kCapVsis, 1, 96, 0, 0},
        {kCapRss, 1, 512, 7, 0},                  {kCapRxQueues, 1, 64, 0, 64 * pf},
        {kCapTxQueues, 1, 64, 0, 64 * pf},        {kCapMsix, 1, 129, 0, 0},     {kCapIeee1588, 1, 1, 0, 0}};
    // The LED pins of the four ports and the pin that belongs to none.
    for (uint32_t pin = SIM_FW40_LED_FIRST_PIN; pin <= SIM_FW40_LED_UNASSIGNED_PIN; pin++) {
        function.push_back({kCapLed, 1, 0, 0, pin});
    }
    return function;
}

uint16_t DiscoverCapabilities(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    std::vector<Capability> list = Capabilities(fw, SimFwDescOpcode(d) == kDeviceCapabilities);
    uint32_t needed = static_cast<uint32_t>(list.size()) * kCapabilitySize;
    SimFwPut32(d, 20, static_cast<uint32_t>(list.size()));
    SimFwDescSetDataLength(d, static_cast<uint16_t>(needed));
    if (call->buffer == nullptr || call->bufferSize < needed) {
        return SIM_FW_RC_ENOSPC;
    }
    std::memset(call->buffer, 0, needed);
    for (size_t i = 0; i < list.size(); i++) {
        uint8_t *element = call->buffer + i * kCapabilitySize;
        SimFwPut16(element, 0, list[i].id);
        element[2] = list[i].major;
        SimFwPut32(element, 4, list[i].number);
        SimFwPut32(element, 8, list[i].logical);
        SimFwPut32(element, 12, list[i].physical);
    }
    return SIM_FW_RC_OK;
}

// 0x0706 with byte 16 = 1 opens the firmware's update state and 0 closes
// it; 0 with no update open asks for the progress of a transition
// firmware, which only a transition firmware answers.
uint16_t UpdateInProcess(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t open = call->descriptor[16];
    if (open == 1) {
        fw->updateInProcess = true;
        return SIM_FW_RC_OK;
    }
    if (open == 0 && fw->updateInProcess) {
        fw->updateInProcess = false;
        return SIM_FW_RC_OK;
    }
    return open == 0 ? SimFw40NvmProgress(fw, call) : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t DebugReadRegister(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    uint32_t value = 0;
    // The firmware reads its own register file: a host that fails the
    // driver's register reads does not fail these.
    const uint32_t offset = SimFwGet32(d, 20);
    if (!SimFw40ReadRegister(fw->device, offset, &value)) {
        value = SimDeviceStoredRegister(fw->device, offset);
    }
    SimFwPut32(d, 24, 0);
    SimFwPut32(d, 28, value);
    return SIM_FW_RC_OK;
}

uint16_t DebugWriteRegister(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    return SimDeviceWriteRegister(fw->device, SimFwGet32(d, 20), SimFwGet32(d, 28)) ? SIM_FW_RC_OK : SIM_FW_RC_EIO;
}

struct Command {
    uint16_t opcode;
    uint16_t (*handler)(SimFw40 *fw, SimFw40Call *call);
};

// The answer switches apply to every command, or to the opcode named by
// fw_fault_opcode.
bool FaultApplies(SimFw40 *fw, uint16_t opcode)
{
    return !SimFwFaultSet(fw->device, "fw_fault_opcode") || SimFwFaultNumber(fw->device, "fw_fault_opcode", 0) == opcode;
}

// A message to the function's peer comes back to it as an event of the same
// opcode and parameters (the admin queue's loopback), unless
// no_completion_event (narrowed by fw_fault_opcode) withholds it.
uint16_t PeerMessage(SimFw40 *fw, SimFw40Call *call)
{
    if (FaultApplies(fw, kPeerMessage) && SimFwFaultCounted(fw->device, "no_completion_event")) {
        return SIM_FW_RC_OK;
    }
    SimFw40Event event;
    std::memcpy(event.descriptor, call->descriptor, SIM_FW_DESC_SIZE);
    SimFwDescSetReturnValue(event.descriptor, SIM_FW_RC_OK);
    call->events.push_back(event);
    return SIM_FW_RC_OK;
}

const Command kCommands[] = {
    {kGetVersion, Version},
    {kQueueShutdown, Accept},
    {kSetPfContext, Accept},
    {kRequestResource, SimFw40RequestResource},
    {kReleaseResource, SimFw40ReleaseResource},
    {kFunctionCapabilities, DiscoverCapabilities},
    {kDeviceCapabilities, DiscoverCapabilities},
    {kNvmRead, SimFw40NvmRead},
    {kNvmErase, SimFw40NvmErase},
    {kNvmUpdate, SimFw40NvmUpdate},
    {kNvmConfigRead, SimFw40NvmConfigRead},
    {kNvmConfigWrite, SimFw40NvmConfigWrite},
    {kNvmProgress, UpdateInProcess},
    {kMinRollbackRevision, Accept},
    {kOemPostUpdate, NoOemStep},
    {SIM_FW40_OPC_SET_PHY_DEBUG, SimFw40SetPhyDebug},
    {SIM_FW40_OPC_SET_PHY_REGISTER, SimFw40PhyRegister},
    {SIM_FW40_OPC_GET_PHY_REGISTER, SimFw40PhyRegister},
    {SIM_FW40_OPC_GET_LINK_INFO, SimFw40GetLinkInfo},
    {SIM_FW40_OPC_GET_PHY_CAPABILITIES, SimFw40GetPhyCapabilities},
    {SIM_FW40_OPC_SET_PHY_CONFIG, SimFw40SetPhyConfig},
    {SIM_FW40_OPC_SET_LOOPBACK_MODES, SimFw40SetLoopback},
    {SIM_FW40_OPC_SET_EVENT_MASK, SimFw40SetEventMask},
    {kPeerMessage, PeerMessage},
    {kDebugReadRegister, DebugReadRegister},
    {kDebugWriteRegister, DebugWriteRegister},
    {SIM_FW40_OPC_ALT_RAM_WRITE, SimFw40AltRamWrite},
    {SIM_FW40_OPC_ALT_RAM_WRITE_INDIRECT, SimFw40AltRamIndirect},
    {SIM_FW40_OPC_ALT_RAM_READ, SimFw40AltRamRead},
    {SIM_FW40_OPC_ALT_RAM_READ_INDIRECT, SimFw40AltRamIndirect},
    {SIM_FW40_OPC_ALT_RAM_DONE, SimFw40AltRamDone},
    {SIM_FW40_OPC_DEBUG_DUMP, SimFw40DebugDump},
    {SIM_FW40_OPC_GET_SWITCH_CONFIG, SimFw40GetSwitchConfig},
    {SIM_FW40_OPC_SET_PORT_PARAMETERS, SimFw40SetPortParameters},
    {SIM_FW40_OPC_RX_CTL_READ, SimFw40RxCtl},
    {SIM_FW40_OPC_RX_CTL_WRITE, SimFw40RxCtl},
    {SIM_FW40_OPC_UPDATE_VSI, SimFw40VsiParameters},
    {SIM_FW40_OPC_GET_VSI, SimFw40VsiParameters},
    {SIM_FW40_OPC_ADD_VSI, SimFw40AddVsi},
    {SIM_FW40_OPC_ADD_VEB, SimFw40AddVeb},
    {SIM_FW40_OPC_GET_VEB, SimFw40GetVeb},
    {SIM_FW40_OPC_DELETE_ELEMENT, SimFw40DeleteElement},
    {SIM_FW40_OPC_ADD_MACVLAN, SimFw40MacVlan},
    {SIM_FW40_OPC_REMOVE_MACVLAN, SimFw40MacVlan},
    {SIM_FW40_OPC_SET_PROMISCUOUS, SimFw40SetPromiscuous},
    {SIM_FW40_OPC_ADD_CONTROL_FILTER, SimFw40ControlPacketFilter},
    {SIM_FW40_OPC_REMOVE_CONTROL_FILTER, SimFw40ControlPacketFilter},
    {SIM_FW40_OPC_ADD_CLOUD_FILTERS, SimFw40CloudFilters},
    {SIM_FW40_OPC_REMOVE_CLOUD_FILTERS, SimFw40CloudFilters},
    {SIM_FW40_OPC_SET_MAC_CONFIG, SimFw40SetMacConfig},
    {SIM_FW40_OPC_STOP_LLDP, SimFw40Lldp},
    {SIM_FW40_OPC_START_LLDP, SimFw40Lldp},
    {SIM_FW40_OPC_ADD_UDP_TUNNEL, SimFw40UdpTunnel},
    {SIM_FW40_OPC_DEL_UDP_TUNNEL, SimFw40UdpTunnel},
    {SIM_FW40_OPC_SET_RSS_KEY, SimFw40Rss},
    {SIM_FW40_OPC_SET_RSS_LUT, SimFw40Rss},
    {SIM_FW40_OPC_GET_RSS_KEY, SimFw40Rss},
    {SIM_FW40_OPC_GET_RSS_LUT, SimFw40Rss},
    {SIM_FW40_OPC_WRITE_DDP, SimFw40WriteDdp},
    {SIM_FW40_OPC_MAC_ADDRESS_READ, SimFw40MacAddressRead},
    {SIM_FW40_OPC_SEND_MSG_TO_VF, SimFw40SendMessageToVf},
};
} // namespace

void SimFw40Dispatch(SimFw40 *fw, SimFw40Call *call)
{
    SimFw40Boot(fw);
    uint8_t *d = call->descriptor;
    uint16_t opcode = SimFwDescOpcode(d);
    SimFwLogCommand(fw->device, opcode);
    SimFw40Request &request = fw->lastRequests[opcode];
    std::memcpy(request.descriptor, d, SIM_FW_DESC_SIZE);
    request.buffer.assign(call->buffer, call->buffer + call->bufferSize);
    bool faulted = FaultApplies(fw, opcode);
    if (fw->powerCut || (faulted && SimFwFaultCounted(fw->device, "fw_no_answer"))) {
        call->noAnswer = true;
        return;
    }
    if (faulted && SimFwFaultCounted(fw->device, "fw_critical")) {
        call->critical = true;
        return;
    }
    uint16_t code = SIM_FW_RC_NOT_SUPPORTED;
    if (faulted && SimFwFaultCounted(fw->device, "fw_busy")) {
        code = SIM_FW_RC_EBUSY;
    } else if (faulted && SimFwFaultCounted(fw->device, "fw_io_error")) {
        code = SIM_FW_RC_EIO;
    } else {
        for (const Command &command : kCommands) {
            if (command.opcode == opcode) {
                code = command.handler(fw, call);
                break;
            }
        }
    }
    SimFwDescSetReturnValue(d, code);
}
