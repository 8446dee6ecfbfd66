// The J63 board's timing parts as the firmware reaches them: the netlist
// of link-topology nodes (0x06E0: parameter byte 18 node type, 19 index;
// answer handle at 20, part number at 22), the clock generation unit with
// its ten inputs, six outputs and two DPLLs (0x0C61-0x0C6A), the PHY's
// recovered-clock outputs (0x0630/0x0631), and I2C transfers to a node
// addressed by its handle (0x06E2/0x06E3): the I/O expander, whose input
// register 0 carries the receiver's active-low presence line in bit 4, and
// the satellite receiver (sim_fw10_j63_gps.cpp). A board has the unit with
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

SimFw10J63Cgu &Cgu(SimFw10J63Command *command)
{
    SimFw10J63Cgu &cgu = SimFw10J63Of(command->fw)->cgu;
    if (!cgu.known) {
        cgu.known = true;
        for (uint32_t i = 0; i < SIM_FW10_J63_CGU_INPUTS; i++) {
            cgu.inputs[i].type = static_cast<uint8_t>(i < 4 ? 1 : 2);
            cgu.inputs[i].frequency = i == 8 ? 1u : 0u; // only the 1PPS input carries a signal at power-on
            for (uint32_t d = 0; d < SIM_FW10_J63_CGU_DPLLS; d++) {
                cgu.priority[d][i] = static_cast<uint8_t>(i);
            }
        }
        for (uint32_t o = 0; o < SIM_FW10_J63_CGU_OUTPUTS; o++) {
            cgu.outputs[o].source = static_cast<uint8_t>(o % SIM_FW10_J63_CGU_INPUTS);
            cgu.outputs[o].frequency = 10000000u;
        }
    }
    return cgu;
}

// A DPLL follows the valid input of the best (lowest) priority; without
// one it runs free.
int32_t CurrentReference(const SimFw10J63Cgu &cgu, uint32_t dpll)
{
    int32_t best = -1;
    for (uint32_t i = 0; i < SIM_FW10_J63_CGU_INPUTS; i++) {
        if (cgu.inputs[i].frequency != 0 && (best < 0 || cgu.priority[dpll][i] < cgu.priority[dpll][best])) {
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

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
    uint8_t *d = command->descriptor;
    const uint8_t output = d[16];
    if (output >= SIM_FW10_J63_RECOVERED_CLOCKS) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw10J63Cgu &cgu = Cgu(command);
    if (SimFwDescOpcode(d) == SIM_FW10_J63_OPC_SET_RECOVERED_CLOCK) {
        cgu.recoveredClock[output] = d[18] != 0;
    } else {
        d[17] = 0; // the port that feeds the output
        d[18] = cgu.recoveredClock[output] ? 1u : 0u;
        SimFwPut32(d, 20, 0);
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63CguAbilities(SimFw10J63Command *command)
{
    if (!CguCommand(command) || command->buffer.size() < 24) {
        return CguCommand(command) ? SIM_FW_RC_EINVAL : SIM_FW_RC_NOT_SUPPORTED;
    }
    for (uint32_t i = 0; i < 24; i++) {
        command->buffer[i] = static_cast<uint8_t>(0xA0 + i);
    }
    command->buffer[0] = SIM_FW10_J63_CGU_INPUTS;
    command->buffer[1] = SIM_FW10_J63_CGU_OUTPUTS;
    command->buffer[2] = SIM_FW10_J63_CGU_DPLLS;
    command->answerLength = 24;
    SimFwDescSetDataLength(command->descriptor, 24);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63CguInfo(SimFw10J63Command *command)
{
    if (!CguCommand(command)) {
        return SIM_FW_RC_NOT_SUPPORTED;
    }
    SimFwPut32(command->descriptor, 16, SIM_FW10_J63_CGU_ID);
    SimFwPut32(command->descriptor, 20, SIM_FW10_J63_CGU_CONFIG_VERSION);
    SimFwPut32(command->descriptor, 24, SIM_FW10_J63_CGU_FW_VERSION);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63CguInput(SimFw10J63Command *command)
{
    uint8_t *d = command->descriptor;
    const uint8_t index = d[16];
    if (!CguCommand(command)) {
        return SIM_FW_RC_NOT_SUPPORTED;
    }
    if (index >= SIM_FW10_J63_CGU_INPUTS) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw10J63ClockInput &input = Cgu(command).inputs[index];
    if (SimFwDescOpcode(d) == SIM_FW10_J63_OPC_SET_CGU_INPUT) {
        if ((d[17] & 0x40) != 0) {
            input.frequency = SimFwGet32(d, 20);
        }
        if ((d[17] & 0x80) != 0) {
            input.phaseDelay = SimFwGet32(d, 24);
        }
        input.flags2 = d[18];
        return SIM_FW_RC_OK;
    }
    // Status 0 is a valid signal; 0x1E (loss of signal and the monitors'
    // failures) an input without one.
    d[17] = input.frequency != 0 ? 0x00 : 0x1E;
    d[18] = input.type;
    d[19] = static_cast<uint8_t>(0x01 | (index == 8 ? 0x80 : 0));
    SimFwPut32(d, 20, input.frequency);
    SimFwPut32(d, 24, input.phaseDelay);
    d[28] = input.flags2;
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63CguOutput(SimFw10J63Command *command)
{
    uint8_t *d = command->descriptor;
    const uint8_t index = d[16];
    if (!CguCommand(command)) {
        return SIM_FW_RC_NOT_SUPPORTED;
    }
    if (index >= SIM_FW10_J63_CGU_OUTPUTS) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw10J63ClockOutput &output = Cgu(command).outputs[index];
    if (SimFwDescOpcode(d) == SIM_FW10_J63_OPC_SET_CGU_OUTPUT) {
        output.flags = static_cast<uint8_t>(d[17] & 0x07);
        output.source = d[18];
        output.frequency = SimFwGet32(d, 20);
        output.phaseDelay = SimFwGet32(d, 24);
        return SIM_FW_RC_OK;
    }
    d[17] = output.flags;
    d[18] = output.source;
    SimFwPut32(d, 20, output.frequency);
    SimFwPut32(d, 24, output.phaseDelay);
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63CguPriority(SimFw10J63Command *command)
{
    uint8_t *d = command->descriptor;
    if (!CguCommand(command)) {
        return SIM_FW_RC_NOT_SUPPORTED;
    }
    if (d[16] >= SIM_FW10_J63_CGU_DPLLS || d[17] >= SIM_FW10_J63_CGU_INPUTS) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t &priority = Cgu(command).priority[d[16]][d[17]];
    if (SimFwDescOpcode(d) == SIM_FW10_J63_OPC_SET_CGU_PRIORITY) {
        priority = d[18];
    } else {
        d[18] = priority;
    }
    return SIM_FW_RC_OK;
}

uint16_t SimFw10J63CguDpllStatus(SimFw10J63Command *command)
{
    uint8_t *d = command->descriptor;
    const uint8_t dpll = d[16];
    if (!CguCommand(command)) {
        return SIM_FW_RC_NOT_SUPPORTED;
    }
    if (dpll >= SIM_FW10_J63_CGU_DPLLS) {
        return SIM_FW_RC_EINVAL;
    }
    const SimFw10J63Cgu &cgu = Cgu(command);
    const int32_t reference = CurrentReference(cgu, dpll);
    uint8_t refState = 0;
    for (uint32_t i = 0; i < 7; i++) {
        refState = static_cast<uint8_t>(refState | (cgu.inputs[i].frequency == 0 ? 1u << i : 0u));
    }
    // Locked (bits 0 and 1, mode 3) on a reference, else free-running (mode 1).
    const uint16_t state = reference >= 0
                               ? static_cast<uint16_t>(0x3 | 0x80 | (reference & 0x1F) << 8 | 3u << 13)
                               : static_cast<uint16_t>(1u << 13);
    d[17] = refState;
    SimFwPut16(d, 18, state);
    // The phase offset in picoseconds x 1000 as a signed 48-bit number:
    // bits 32-47 in parameter bytes 4-7, bits 0-31 in bytes 8-11.
    const int64_t offset = reference >= 0 ? SIM_FW10_J63_DPLL_PHASE_OFFSET[dpll] * 1000 : 0;
    const uint64_t raw = static_cast<uint64_t>(offset) & 0xFFFFFFFFFFFFull;
    SimFwPut32(d, 20, static_cast<uint32_t>(raw >> 32));
    SimFwPut32(d, 24, static_cast<uint32_t>(raw));
    d[28] = dpll == 0 ? 10 : 11;
    return SIM_FW_RC_OK;
}
