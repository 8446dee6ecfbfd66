// The simulated 1-gigabit virtual function's mailbox and the PF driver that
// answers it (sim_fw1_vf.h).
#include "sim_fw1_vf.h"

#include <algorithm>
#include <cstring>

#include "sim_device.h"
#include "sim_fw1_i.h"
#include "sim_fw1_mdio.h"
#include "sim_fw_common.h"
#include "sim_host.h"
#include "sim_sriov.h"

struct SimFw1Vf {
    uint32_t buffer[SIM_FW1_VF_MAILBOX_DWORDS] = {};
    bool vfOwns = false;
    uint32_t readToClear = 0;     // bits 4-7 of the control register
    SimFw1VfState state = {};
};

namespace {

constexpr uint32_t kRequest = 0x1u;
constexpr uint32_t kVfOwns = 0x4u;
constexpr uint32_t kPfMessage = 0x10u;
constexpr uint32_t kPfAck = 0x20u;
constexpr uint32_t kPfResetDone = 0x80u;
constexpr uint32_t kCtrlReset = 0x04000000u;
constexpr uint32_t kAck = 0x80000000u;
constexpr uint32_t kNack = 0x40000000u;
constexpr uint32_t kCts = 0x20000000u;
constexpr uint32_t kTypeMask = 0xFFFFu;
constexpr uint32_t kInfoShift = 16;
constexpr uint32_t kInfoMask = 0xFFu;
constexpr uint32_t kMulticastCountMask = 0x7Fu;
constexpr uint32_t kMaxHashes = (SIM_FW1_VF_MAILBOX_DWORDS - 1) * 2;

enum : uint32_t { kReset = 1, kSetMac = 2, kMulticast = 3, kVlan = 4, kFrameLength = 5, kPromiscuous = 6 };

SimFw1Vf *Of(SimFw1 *fw) { return fw != nullptr ? fw->vf : nullptr; }

constexpr uint32_t kRal = 0x5400;
constexpr uint32_t kRah = 0x5404;
constexpr uint32_t kRahValid = 0x80000000u;
constexpr uint32_t kLowEntries = 16;

// A VF of a PF on the host: the PF's receive-address entry of its index
// when that is valid, else 02:00:00:00:<bus>:<device/function byte>.
bool ParentMac(const SimAdapter &adapter, uint8_t *mac)
{
    uint32_t index = 0;
    const SimAdapter *parent = SimSriovParentOf(adapter, &index);
    if (parent == nullptr) {
        return false;
    }
    SimDevice *pf = SimDeviceOf(*parent);
    uint32_t low = 0;
    uint32_t high = 0;
    if (index < kLowEntries && SimDeviceReadRegister(pf, kRal + 8 * index, &low) &&
        SimDeviceReadRegister(pf, kRah + 8 * index, &high) && (high & kRahValid) != 0) {
        const uint8_t bytes[6] = {static_cast<uint8_t>(low), static_cast<uint8_t>(low >> 8),
                                  static_cast<uint8_t>(low >> 16), static_cast<uint8_t>(low >> 24),
                                  static_cast<uint8_t>(high), static_cast<uint8_t>(high >> 8)};
        std::memcpy(mac, bytes, 6);
        return true;
    }
    const uint8_t fallback[6] = {0x02, 0, 0, 0, adapter.bus,
                                 static_cast<uint8_t>((adapter.device & 0x1F) | (adapter.function << 5))};
    std::memcpy(mac, fallback, 6);
    return true;
}

void DefaultMac(const SimDevice *device, uint8_t *mac)
{
    const SimAdapter &adapter = *device->adapter;
    if (ParentMac(adapter, mac)) {
        return;
    }
    if (!adapter.macAddresses.empty() && adapter.macAddresses[0].size() == 6) {
        std::memcpy(mac, adapter.macAddresses[0].data(), 6);
        return;
    }
    const uint8_t fallback[6] = {0x02, 0, 0, 0, 0, static_cast<uint8_t>(adapter.function)};
    std::memcpy(mac, fallback, 6);
}

uint8_t ByteOf(const uint32_t *Words, uint32_t Offset) { return static_cast<uint8_t>(Words[Offset / 4] >> (8 * (Offset % 4))); }

// The vf_mailbox fault of the VF's PF (the VF's own for a VF the host
// describes as an adapter).
std::string MailboxFault(const SimDevice *device)
{
    const SimAdapter *parent = SimSriovParentOf(*device->adapter);
    return SimHostFault(parent != nullptr ? parent->name : device->adapter->name, "vf_mailbox");
}

// The PF driver takes the buffer's message and answers it in place (a
// refusing driver with NACK, the VF no longer clear to send).
void Answer(SimFw1Vf *vf, const SimDevice *device, bool refuse)
{
    uint32_t *b = vf->buffer;
    const uint32_t word0 = b[0];
    vf->state.messages.push_back(word0);
    const uint32_t type = word0 & kTypeMask;
    const uint32_t info = (word0 >> kInfoShift) & kInfoMask;
    uint32_t reply = type | kNack;
    if (refuse) {
        vf->state.clearToSend = false;
        b[0] = reply;
        vf->readToClear |= kPfAck | kPfMessage;
        return;
    }
    if (type == kReset) {
        DefaultMac(device, vf->state.mac);
        std::memset(b, 0, sizeof vf->buffer);
        b[0] = kReset | kAck;
        for (uint32_t i = 0; i < 6; i++) {
            b[1 + i / 4] |= static_cast<uint32_t>(vf->state.mac[i]) << (8 * (i % 4));
        }
        vf->state.clearToSend = true;
        vf->readToClear |= kPfAck | kPfMessage;
        return;
    }
    if (vf->state.clearToSend) {
        reply = type | kAck | kCts;
        switch (type) {
        case kSetMac: {
            uint8_t mac[6];
            for (uint32_t i = 0; i < 6; i++) {
                mac[i] = ByteOf(b, 4 + i);
            }
            const bool zero = std::all_of(mac, mac + 6, [](uint8_t v) { return v == 0; });
            if ((mac[0] & 1u) != 0 || zero) {
                reply = type | kNack | kCts;
            } else {
                std::memcpy(vf->state.mac, mac, 6);
            }
            break;
        }
        case kMulticast: {
            const uint32_t count = std::min(info & kMulticastCountMask, kMaxHashes);
            vf->state.multicastHashes.clear();
            for (uint32_t i = 0; i < count; i++) {
                vf->state.multicastHashes.push_back(static_cast<uint16_t>(ByteOf(b, 4 + 2 * i) | ByteOf(b, 5 + 2 * i) << 8));
            }
            break;
        }
        case kVlan:
            if (info != 0) {
                vf->state.vlans.push_back(static_cast<uint16_t>(b[1]));
            } else {
                vf->state.vlans.erase(std::remove(vf->state.vlans.begin(), vf->state.vlans.end(), static_cast<uint16_t>(b[1])),
                                      vf->state.vlans.end());
            }
            break;
        case kFrameLength: vf->state.maxFrameLength = b[1]; break;
        case kPromiscuous:
            if (info > 3) {
                reply = type | kNack | kCts;
            } else {
                vf->state.promiscuousMode = info;
            }
            break;
        default: reply = type | kNack | kCts; break;
        }
    }
    b[0] = reply;
    vf->readToClear |= kPfAck | kPfMessage;
}

} // namespace

SimFw1Vf *SimFw1VfCreate(SimDevice *, uint32_t macType)
{
    return macType == fumo_Q61_vf || macType == fumo_Q73_vf ? new SimFw1Vf() : nullptr;
}

void SimFw1VfRelease(SimFw1Vf *vf) { delete vf; }

bool SimFw1VfRead(SimFw1 *fw, uint32_t offset, uint32_t *value)
{
    SimFw1Vf *vf = Of(fw);
    if (vf == nullptr) {
        return false;
    }
    if (offset == SIM_FW1_VF_V2PMAILBOX) {
        *value = (vf->vfOwns ? kVfOwns : 0u) | vf->readToClear;
        vf->readToClear = 0;
        return true;
    }
    if (offset >= SIM_FW1_VF_VMBMEM && offset < SIM_FW1_VF_VMBMEM + 4 * SIM_FW1_VF_MAILBOX_DWORDS) {
        *value = vf->buffer[(offset - SIM_FW1_VF_VMBMEM) / 4];
        return true;
    }
    return false;
}

bool SimFw1VfWrite(SimFw1 *fw, uint32_t offset, uint32_t value)
{
    SimFw1Vf *vf = Of(fw);
    if (vf == nullptr) {
        // The physical function's side of its VFs' mailboxes: under
        // pf_mailbox_lost the memory keeps none of the PF's words.
        return fw != nullptr && offset >= SIM_FW1_PF_VMBMEM && offset < SIM_FW1_PF_VMBMEM_END &&
               SimFwFaultSet(fw->device, "pf_mailbox_lost");
    }
    if (offset == SIM_FW1_VF_V2PMAILBOX) {
        vf->vfOwns = (value & kVfOwns) != 0;
        if ((value & kRequest) != 0) {
            // A silent driver takes no message: no acknowledgement, no answer.
            const std::string fault = MailboxFault(fw->device);
            if (fault != "silent") {
                Answer(vf, fw->device, fault == "refuse");
            }
        }
        return true;
    }
    if (offset >= SIM_FW1_VF_VMBMEM && offset < SIM_FW1_VF_VMBMEM + 4 * SIM_FW1_VF_MAILBOX_DWORDS) {
        vf->buffer[(offset - SIM_FW1_VF_VMBMEM) / 4] = value;
        return true;
    }
    if (offset == SIM_FW1_CTRL && (value & kCtrlReset) != 0) {
        std::memset(vf->buffer, 0, sizeof vf->buffer);
        vf->vfOwns = false;
        vf->state.clearToSend = false;
        vf->readToClear = kPfResetDone;
        (void)SimDeviceStoreRegister(fw->device, SIM_FW1_CTRL, value & ~kCtrlReset);
        return true;
    }
    return false;
}

bool SimFw1VfStateOf(SimDevice *device, SimFw1VfState *state)
{
    SimFw1Vf *vf = Of(SimFw1Of(device));
    if (vf == nullptr || state == nullptr) {
        return false;
    }
    *state = vf->state;
    return true;
}
