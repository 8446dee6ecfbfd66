// The J63 board's timing parts as the firmware reaches them: the netlist
// of link-topology nodes (0x06E0: parameter byte 18 node type, 19 index;
// answer handle at 20, part number at 22), the clock generation unit with
// its ten inputs, six outputs and two DPLLs (0x0C61-0x0C6A), the PHY's
// recovered-clock outputs (0x0630/0x0631), and I2C transfers to a node
// addressed by its handle (0x06E2/0x06E3): the I/O expander, whose input
// register 0 carries the receiver's active-low presence line in bit 4, and
// the satellite receiver (sim_fw10_j63_gps.cpp); the unit and the receiver
// are the shared timing parts (sim_fw_timing.h). A board has the unit with
// "cgu = yes" and the receiver with "gps = present" (or "unplugged"). The
// state is the parts' RAM: it lasts while the process runs.
#include "sim_fw10_j63_i.h"

namespace {
constexpr uint8_t kNodeCgu = 9;
constexpr uint8_t kNodeGps = 11;
constexpr uint8_t kPartCgu = 0x24;
constexpr uint8_t kPartGps = 0x48;
constexpr uint8_t kByHandle = 0x40;
constexpr uint8_t kPresenceLine = 0x10;
constexpr uint32_t kParam = 16;

struct Node {
    uint8_t type;
    uint8_t part;
    uint16_t handle;
};
constexpr uint16_t kGpsHandle = 0x0B30;
constexpr Node kNodes[] = {
    {kNodeCgu, kPartCgu, 0x0920},
    {kNodeGps, kPartGps, kGpsHandle},
};

bool HasNode(const SimAdapter &a, uint8_t type)
{
    switch (type) {
    case kNodeCgu:
        return a.cgu;
    case kNodeGps:
        return a.gps != "none";
    default:
        return false;
    }
}

const SimAdapter &AdapterOf(SimFw10J63Command *command) { return *command->device->adapter; }

bool CguCommand(SimFw10J63Command *command) { return AdapterOf(command).cgu; }
} // namespace

bool SimFw10J63TimingNode(SimFw10J63Command *command, uint16_t *rc)
{
    uint8_t *d = command->descriptor;
    const uint8_t type = d[18] & 0x0F;
    if (type != kNodeCgu && type != kNodeGps) {
        return false;
    }
    *rc = SIM_FW_RC_ENOENT;
    if (d[19] != 0 || !HasNode(AdapterOf(command), type)) {
        return true;
    }
    for (const Node &node : kNodes) {
        if (node.type == type) {
            SimFwPut16(d, 20, node.handle);
            d[22] = node.part;
            *rc = SIM_FW_RC_OK;
        }
    }
    return true;
}

uint8_t SimFw10J63ExpanderInputs(SimFw10J63Command *command)
{
    const SimAdapter &a = AdapterOf(command);
    return a.gps != "none" && a.gps != "present" ? kPresenceLine : 0;
}

bool SimFw10J63TimingI2c(SimFw10J63Command *command, uint16_t *rc)
{
    uint8_t *d = command->descriptor;
    if (SimFwGet16(d, 20) != kGpsHandle) {
        return false;
    }
    const bool read = SimFwDescOpcode(d) == SIM_FW10_J63_OPC_READ_I2C;
    const uint16_t reg = SimFwGet16(d, 22);
    const uint32_t length = d[24] & 0x0Fu;
    const SimAdapter &a = AdapterOf(command);
    if (d[18] != kByHandle || (read ? length > 15 : length > 4) || a.gps == "none") {
        *rc = SIM_FW_RC_EINVAL;
        return true;
    }
    if (read) {
        SimFw10J63GpsRead(command->fw, static_cast<uint8_t>(reg), &d[kParam], length);
    } else {
        uint8_t bytes[5] = {static_cast<uint8_t>(reg)};
        for (uint32_t i = 0; i < length; i++) {
            bytes[1 + i] = d[28 + i];
        }
        SimFw10J63GpsWrite(command->fw, command->device, bytes, length + 1);
    }
    *rc = SIM_FW_RC_OK;
    return true;
}

uint16_t SimFw10J63RecoveredClock(SimFw10J63Command *command)
{
    return SimFwCguRecoveredClock(&SimFw10J63Of(command->fw)->cgu, command->descriptor);
}

uint16_t SimFw10J63CguAbilities(SimFw10J63Command *command)
{
    return CguCommand(command) ? SimFwCguAbilities(command->descriptor, &command->buffer, &command->answerLength)
                               : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw10J63CguInfo(SimFw10J63Command *command)
{
    return CguCommand(command) ? SimFwCguInfo(command->descriptor) : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw10J63CguInput(SimFw10J63Command *command)
{
    return CguCommand(command) ? SimFwCguInput(&SimFw10J63Of(command->fw)->cgu, command->descriptor)
                               : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw10J63CguOutput(SimFw10J63Command *command)
{
    return CguCommand(command) ? SimFwCguOutput(&SimFw10J63Of(command->fw)->cgu, command->descriptor)
                               : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw10J63CguPriority(SimFw10J63Command *command)
{
    return CguCommand(command) ? SimFwCguPriority(&SimFw10J63Of(command->fw)->cgu, command->descriptor)
                               : SIM_FW_RC_NOT_SUPPORTED;
}

uint16_t SimFw10J63CguDpllStatus(SimFw10J63Command *command)
{
    return CguCommand(command) ? SimFwCguDpllStatus(&SimFw10J63Of(command->fw)->cgu, command->descriptor)
                               : SIM_FW_RC_NOT_SUPPORTED;
}
