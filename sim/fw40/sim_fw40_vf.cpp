// The admin queues a 40-gigabit PF runs for its VFs: per VF, a send and a
// receive ring at the PF's per-VF registers (base low 0x81000 / 0x81400,
// base high 0x80800 / 0x80C00, length 0x81800 / 0x81C00, head 0x82000 /
// 0x82400, tail 0x82800 / 0x82C00, each plus 4 x VF index). The firmware
// carries messages between the two sides: a VF's message to its PF (0x0801
// on the VF's send ring) becomes an event on the PF's receive ring with the
// VF's cookie, its index at byte 16 and the message; the PF's message to a
// VF (0x0802 with the VF index at byte 16) becomes an event on that VF's
// receive ring. Writing 0 to a ring's length takes it down and resets the
// firmware's side of it.
#include <cstring>

#include "sim_fw40_i.h"
#include "sim_sriov.h"

namespace {
struct VfRegister {
    uint32_t base;
    int index;
};
const VfRegister kVfRegisters[] = {
    {0x81000, SIM_FW40_SEND_BASE_LOW},    {0x80800, SIM_FW40_SEND_BASE_HIGH}, {0x81800, SIM_FW40_SEND_LENGTH},
    {0x82000, SIM_FW40_SEND_HEAD},        {0x82800, SIM_FW40_SEND_TAIL},      {0x81400, SIM_FW40_RECEIVE_BASE_LOW},
    {0x80C00, SIM_FW40_RECEIVE_BASE_HIGH}, {0x81C00, SIM_FW40_RECEIVE_LENGTH}, {0x82400, SIM_FW40_RECEIVE_HEAD},
    {0x82C00, SIM_FW40_RECEIVE_TAIL},
};

// Only PFs have per-VF registers.
bool IsPf(SimFw40 *fw) { return SimSriovParentOf(*fw->device->adapter) == nullptr; }

bool Locate(SimFw40 *fw, uint32_t offset, uint32_t *vf, int *index)
{
    if (offset % 4 != 0) {
        return false;
    }
    // Asked at every register access: the address first, and only for a VF
    // register whether this device is a PF (a lookup by the adapter's name).
    for (const VfRegister &r : kVfRegisters) {
        if (offset >= r.base && offset < r.base + 4 * SIM_FW40_VF_QUEUES) {
            if (!IsPf(fw)) {
                return false;
            }
            *vf = (offset - r.base) / 4;
            *index = r.index;
            return true;
        }
    }
    return false;
}

// What the firmware answers on a VF's send ring: the message to the PF.
void AnswerVf(SimFw40 *fw, SimFw40Call *call, void *context)
{
    const uint32_t vf = *static_cast<const uint32_t *>(context);
    uint8_t *d = call->descriptor;
    SimFwLogCommand(fw->device, SimFwDescOpcode(d));
    if (SimFwDescOpcode(d) != SIM_FW40_OPC_SEND_MSG_TO_PF) {
        SimFwDescSetReturnValue(d, SIM_FW_RC_NOT_SUPPORTED);
        return;
    }
    SimFw40Event event;
    SimFwPut16(event.descriptor, 2, SIM_FW40_OPC_SEND_MSG_TO_PF);
    std::memcpy(event.descriptor + 8, d + 8, 8); // the VF's cookie
    SimFwPut32(event.descriptor, 16, vf);
    event.message.assign(call->buffer, call->buffer + call->bufferSize);
    SimFw40PostToPf(fw, event);
    SimFwDescSetReturnValue(d, SIM_FW_RC_OK);
}
} // namespace

bool SimFw40VfRingRead(SimFw40 *fw, uint32_t offset, uint32_t *value)
{
    uint32_t vf = 0;
    int index = 0;
    if (!Locate(fw, offset, &vf, &index)) {
        return false;
    }
    auto found = fw->vfRings.find(vf);
    *value = found != fw->vfRings.end() ? found->second.registers[index] : 0;
    return true;
}

bool SimFw40VfRingWrite(SimFw40 *fw, uint32_t offset, uint32_t value)
{
    uint32_t vf = 0;
    int index = 0;
    if (!Locate(fw, offset, &vf, &index)) {
        return false;
    }
    uint32_t *ring = fw->vfRings[vf].registers;
    SimFw40RingStore(ring, index, value);
    const bool send = index == SIM_FW40_SEND_LENGTH;
    if ((send || index == SIM_FW40_RECEIVE_LENGTH) && (value & SIM_FW40_LENGTH_ENABLE) == 0) {
        // A ring taken down starts again from slot 0.
        ring[send ? SIM_FW40_SEND_HEAD : SIM_FW40_RECEIVE_HEAD] = 0;
        ring[send ? SIM_FW40_SEND_TAIL : SIM_FW40_RECEIVE_TAIL] = 0;
    }
    if (index == SIM_FW40_SEND_TAIL) {
        SimFw40RingProcess(fw, ring, SIM_FW40_SET_VF, AnswerVf, &vf);
    }
    return true;
}

uint16_t SimFw40SendMessageToVf(SimFw40 *fw, SimFw40Call *call)
{
    uint8_t *d = call->descriptor;
    const uint32_t vf = SimFwGet32(d, 16) & 0xFFFFu;
    if (vf >= SIM_FW40_VF_QUEUES) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw40Event event;
    SimFwPut16(event.descriptor, 2, SIM_FW40_OPC_SEND_MSG_TO_VF);
    std::memcpy(event.descriptor + 8, d + 8, 8); // message opcode and return value
    if (call->buffer != nullptr) {
        event.message.assign(call->buffer, call->buffer + call->bufferSize);
    }
    SimFw40RingPost(fw->vfRings[vf].registers, event);
    return SIM_FW_RC_OK;
}
