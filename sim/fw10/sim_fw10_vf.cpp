// The PF side of the PF/VF mailbox of a simulated J23 or J46 PF, and the
// PF's driver answering the VFs' messages at once.
#include "sim_fw10_vf.h"

#include <cstring>

#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "tesk_mac_type.h"

namespace {
// VF mailbox control bits (as the VF sees them) and PF mailbox control bits.
constexpr uint32_t kVfReq = 0x01;
constexpr uint32_t kVfAck = 0x02;
constexpr uint32_t kVfOwns = 0x04;
constexpr uint32_t kPfOwns = 0x08;
constexpr uint32_t kPfStatus = 0x10;
constexpr uint32_t kPfAckToVf = 0x20;
constexpr uint32_t kResetDone = 0x80;
constexpr uint32_t kPfSts = 0x01;
constexpr uint32_t kPfAck = 0x02;
// Message word 0.
constexpr uint32_t kCts = 0x20000000u;
constexpr uint32_t kNack = 0x40000000u;
constexpr uint32_t kAck = 0x80000000u;
constexpr uint32_t kTypeMask = 0xFFFFu;
constexpr uint32_t kReset = 0x01;
constexpr uint32_t kSetMac = 0x02;
constexpr uint32_t kSetMulticast = 0x03;
constexpr uint32_t kSetVlan = 0x04;
constexpr uint32_t kSetMaxFrame = 0x05;
constexpr uint32_t kSetMacVlan = 0x06;
constexpr uint32_t kLinkState = 0x10;
// Reset events: J23 VFs 0-31 and 32-63; J46 0x700 + 4 (n / 32); cleared at
// 0x700 + 4 (n / 32) on both.
constexpr uint32_t kResetEventsJ23Low = 0x600;
constexpr uint32_t kResetEventsJ23High = 0x1C0;
constexpr uint32_t kResetEventsClear = 0x700;
// The receive-address table whose entry n + 1 names VF n's address.
constexpr uint32_t kRal = 0xA200;
constexpr uint32_t kRalAlias = 0x5400;
constexpr uint32_t kRalAliasedEntries = 16;
constexpr uint32_t kRahValid = 0x80000000u;
constexpr uint32_t kLinksUp = 0x40000000u;

struct VfMailbox {
    bool vfOwns = false;
    bool pfOwns = false;
    uint32_t pending = 0;     // read-to-clear bits the VF has not read yet
    uint32_t pfControl = 0;   // the PF control register as last written
    bool clearToSend = false; // the VF was reset through the mailbox
    bool macSet = false;
    SimFw10VfView view;
};
} // namespace

struct SimFw10Vf {
    VfMailbox vf[SIM_FW10_MAX_VFS];
    uint32_t cause[SIM_FW10_MAX_VFS / 16] = {};
    uint32_t resetEvents[2] = {};
};

namespace {
bool Decodes(const SimFw10 *fw)
{
    return fw->facts->macType == tesk_mac_J23 || fw->facts->macType == tesk_mac_J46;
}

SimFw10Vf *Model(SimFw10 *fw)
{
    if (fw->vf == nullptr) {
        fw->vf = new SimFw10Vf();
    }
    return fw->vf;
}

// The index of an offset within a table of VF registers, or -1.
int32_t Index(uint32_t offset, uint32_t base, uint32_t stride, uint32_t count)
{
    if (offset < base || (offset - base) % stride != 0 || (offset - base) / stride >= count) {
        return -1;
    }
    return static_cast<int32_t>((offset - base) / stride);
}

uint32_t Word(SimFw10 *fw, uint32_t n, uint32_t i)
{
    return SimDeviceStoredRegister(fw->device, SIM_FW10_PFMBMEM(n) + 4 * i);
}

void PutWord(SimFw10 *fw, uint32_t n, uint32_t i, uint32_t value)
{
    (void)SimDeviceStoreRegister(fw->device, SIM_FW10_PFMBMEM(n) + 4 * i, value);
}

// Receive-address entry e as the PF last wrote it: the first 16 entries
// are one register at two addresses, and the PF's code writes them at the
// lower one.
void StoredAddressEntry(SimFw10 *fw, uint32_t e, uint32_t *low, uint32_t *high)
{
    if (e < kRalAliasedEntries) {
        *low = SimDeviceStoredRegister(fw->device, kRalAlias + 8 * e);
        *high = SimDeviceStoredRegister(fw->device, kRalAlias + 8 * e + 4);
        if ((*high & kRahValid) != 0) {
            return;
        }
    }
    *low = SimDeviceStoredRegister(fw->device, kRal + 8 * e);
    *high = SimDeviceStoredRegister(fw->device, kRal + 8 * e + 4);
}

// VF n's address: the PF's receive-address entry n + 1 when it is valid,
// an address the driver set for it, else 02:09:c0:<bus>:<device/function>:<n>.
void AddressOf(SimFw10 *fw, uint32_t n, VfMailbox &box, uint8_t *mac)
{
    if (box.macSet) {
        std::memcpy(mac, box.view.mac, 6);
        return;
    }
    uint32_t low = 0;
    uint32_t high = 0;
    StoredAddressEntry(fw, n + 1, &low, &high);
    if ((high & kRahValid) != 0) {
        const uint8_t bytes[6] = {static_cast<uint8_t>(low), static_cast<uint8_t>(low >> 8),
                                  static_cast<uint8_t>(low >> 16), static_cast<uint8_t>(low >> 24),
                                  static_cast<uint8_t>(high), static_cast<uint8_t>(high >> 8)};
        std::memcpy(mac, bytes, 6);
        return;
    }
    const SimAdapter &adapter = *fw->device->adapter;
    const uint8_t bytes[6] = {0x02, 0x09, 0xC0, adapter.bus,
                              static_cast<uint8_t>((adapter.device & 0x1F) | (adapter.function << 5)),
                              static_cast<uint8_t>(n)};
    std::memcpy(mac, bytes, 6);
}

// The PF's driver programs the address it gives VF n into the PF's
// receive-address entry n + 1, where the VF reads it and the switch finds it.
void ProgramAddress(SimFw10 *fw, uint32_t n, const uint8_t *mac)
{
    const uint32_t low = static_cast<uint32_t>(mac[0]) | static_cast<uint32_t>(mac[1]) << 8 |
                         static_cast<uint32_t>(mac[2]) << 16 | static_cast<uint32_t>(mac[3]) << 24;
    const uint32_t high = static_cast<uint32_t>(mac[4]) | static_cast<uint32_t>(mac[5]) << 8 | kRahValid;
    (void)SimDeviceStoreRegister(fw->device, kRal + 8 * (n + 1), low);
    (void)SimDeviceStoreRegister(fw->device, kRal + 8 * (n + 1) + 4, high);
    // The first 16 entries answer at their second address too.
    if (n + 1 < kRalAliasedEntries) {
        (void)SimDeviceStoreRegister(fw->device, kRalAlias + 8 * (n + 1), low);
        (void)SimDeviceStoreRegister(fw->device, kRalAlias + 8 * (n + 1) + 4, high);
    }
}

// The PF's driver serving VFs lets every frame past the port's address
// filter (unicast and multicast promiscuous, broadcast accept), so that the
// frames a VF sends and gets back reach its pool whatever their destination.
void OpenPortFilter(SimFw10 *fw)
{
    constexpr uint32_t kFilterControl = 0x5080, kPromiscuousAndBroadcast = 0x700u;
    (void)SimDeviceStoreRegister(fw->device, kFilterControl,
                                 SimDeviceStoredRegister(fw->device, kFilterControl) | kPromiscuousAndBroadcast);
}

bool LinkUp(SimFw10 *fw)
{
    uint32_t links = 0;
    return SimFw10LinksRead(fw, SIM_FW10_LINKS, &links) && (links & kLinksUp) != 0;
}

// The driver's answer to the message in VF n's buffer, written over it.
void Answer(SimFw10 *fw, uint32_t n, VfMailbox &box, bool refuse)
{
    const uint32_t word0 = Word(fw, n, 0);
    const uint32_t type = word0 & kTypeMask;
    box.view.messages++;
    box.view.lastMessage = word0;
    if (type == kReset) {
        box.clearToSend = !refuse;
        box.view.resetDone = !refuse;
        uint8_t mac[6] = {};
        AddressOf(fw, n, box, mac);
        std::memcpy(box.view.mac, mac, 6);
        if (!refuse) {
            ProgramAddress(fw, n, mac);
            OpenPortFilter(fw);
        }
        uint32_t words[2] = {};
        std::memcpy(words, mac, 6);
        PutWord(fw, n, 0, kReset | (refuse ? kNack : kAck));
        PutWord(fw, n, 1, words[0]);
        PutWord(fw, n, 2, words[1]);
        PutWord(fw, n, 3, 0); // multicast filter type
        return;
    }
    if (!box.clearToSend || refuse) {
        PutWord(fw, n, 0, (word0 & ~(kAck | kCts)) | kNack | (box.clearToSend ? kCts : 0u));
        return;
    }
    bool accepted = true;
    switch (type) {
    case kSetMac: {
        uint32_t words[2] = {Word(fw, n, 1), Word(fw, n, 2)};
        uint8_t mac[6] = {};
        std::memcpy(mac, words, 6);
        static const uint8_t zero[6] = {};
        accepted = (mac[0] & 1u) == 0 && std::memcmp(mac, zero, 6) != 0;
        if (accepted) {
            std::memcpy(box.view.mac, mac, 6);
            box.macSet = true;
        }
        break;
    }
    case kLinkState:
        PutWord(fw, n, 1, LinkUp(fw) ? 1u : 0u);
        break;
    case kSetMulticast:
    case kSetVlan:
    case kSetMaxFrame:
    case kSetMacVlan:
        break;
    default:
        accepted = false; // a message the driver does not know
        break;
    }
    PutWord(fw, n, 0, (word0 & ~(kAck | kNack)) | kCts | (accepted ? kAck : kNack));
}

// VF n posted a message (its request bit).
void Request(SimFw10 *fw, uint32_t n, VfMailbox &box)
{
    const std::string fault = SimFwFaultValue(fw->device, "vf_mailbox");
    if (fault == "silent") {
        Model(fw)->cause[n / 16] |= 1u << (n % 16); // the request stays for whoever serves it
        return;
    }
    box.pending |= kPfAckToVf;
    Answer(fw, n, box, fault == "refuse");
    box.pending |= kPfStatus;
}

void VfControlWrite(SimFw10 *fw, uint32_t n, uint32_t value)
{
    VfMailbox &box = Model(fw)->vf[n];
    box.vfOwns = (value & kVfOwns) != 0 && !box.pfOwns;
    if ((value & kVfAck) != 0 && SimFwFaultValue(fw->device, "vf_mailbox") == "silent") {
        Model(fw)->cause[n / 16] |= 1u << (16 + n % 16);
    }
    if ((value & kVfReq) != 0) {
        Request(fw, n, box);
    }
}

uint32_t VfControlRead(SimFw10 *fw, uint32_t n)
{
    VfMailbox &box = Model(fw)->vf[n];
    const uint32_t value = (box.vfOwns ? kVfOwns : 0u) | (box.pfOwns ? kPfOwns : 0u) | box.pending;
    box.pending = 0;
    return value;
}

void PfControlWrite(SimFw10 *fw, uint32_t n, uint32_t value)
{
    VfMailbox &box = Model(fw)->vf[n];
    box.pfControl = value & ~(kPfSts | kPfAck);
    box.pfOwns = (value & kPfOwns) != 0 && !box.vfOwns;
    if ((value & kPfSts) != 0) {
        box.pending |= kPfStatus;
    }
    if ((value & kPfAck) != 0) {
        box.pending |= kPfAckToVf;
    }
}

// A VF's function-level reset through its control register: the reset is
// over at once and the VF sees its reset-done bit; the PF sees the event.
void VfReset(SimFw10 *fw, uint32_t n)
{
    SimFw10Vf *model = Model(fw);
    VfMailbox &box = model->vf[n];
    box.vfOwns = false;
    box.pfOwns = false;
    box.clearToSend = false;
    box.pending = kResetDone;
    model->resetEvents[n / 32] |= 1u << (n % 32);
}

uint32_t ResetEventsRead(SimFw10 *fw, uint32_t offset)
{
    SimFw10Vf *model = Model(fw);
    if (fw->facts->macType == tesk_mac_J23) {
        return offset == kResetEventsJ23Low ? model->resetEvents[0] : model->resetEvents[1];
    }
    return model->resetEvents[(offset - kResetEventsClear) / 4];
}
} // namespace

bool SimFw10VfRead(SimFw10 *fw, uint32_t offset, uint32_t *value)
{
    if (!Decodes(fw)) {
        return false;
    }
    int32_t n = Index(offset, SIM_FW10_VFMAILBOX(0), 4, SIM_FW10_MAX_VFS);
    if (n >= 0) {
        *value = VfControlRead(fw, static_cast<uint32_t>(n));
        return true;
    }
    if ((n = Index(offset, SIM_FW10_PFMAILBOX(0), 4, SIM_FW10_MAX_VFS)) >= 0) {
        const VfMailbox &box = Model(fw)->vf[n];
        *value = box.pfControl | (box.pfOwns ? kPfOwns : 0u) | (box.vfOwns ? kVfOwns : 0u);
        return true;
    }
    if ((n = Index(offset, SIM_FW10_MBVFICR(0), 4, SIM_FW10_MAX_VFS / 16)) >= 0) {
        *value = Model(fw)->cause[n];
        return true;
    }
    const bool j23Events = fw->facts->macType == tesk_mac_J23 &&
                           (offset == kResetEventsJ23Low || offset == kResetEventsJ23High);
    const bool laterEvents = fw->facts->macType != tesk_mac_J23 && Index(offset, kResetEventsClear, 4, 2) >= 0;
    if (j23Events || laterEvents) {
        *value = ResetEventsRead(fw, offset);
        return true;
    }
    return false;
}

bool SimFw10VfWrite(SimFw10 *fw, uint32_t offset, uint32_t value)
{
    if (!Decodes(fw)) {
        return false;
    }
    int32_t n = Index(offset, SIM_FW10_VFMAILBOX(0), 4, SIM_FW10_MAX_VFS);
    if (n >= 0) {
        VfControlWrite(fw, static_cast<uint32_t>(n), value);
        return true;
    }
    if ((n = Index(offset, SIM_FW10_PFMAILBOX(0), 4, SIM_FW10_MAX_VFS)) >= 0) {
        PfControlWrite(fw, static_cast<uint32_t>(n), value);
        return true;
    }
    if ((n = Index(offset, SIM_FW10_MBVFICR(0), 4, SIM_FW10_MAX_VFS / 16)) >= 0) {
        Model(fw)->cause[n] &= ~value; // write 1 to clear
        return true;
    }
    if ((n = Index(offset, kResetEventsClear, 4, 2)) >= 0) {
        Model(fw)->resetEvents[n] &= ~value;
        return true;
    }
    if ((n = Index(offset, SIM_FW10_VFCTRL(0), 4, SIM_FW10_MAX_VFS)) >= 0) {
        (void)SimDeviceStoreRegister(fw->device, offset, value & ~SIM_FW10_VFCTRL_RESET);
        if ((value & SIM_FW10_VFCTRL_RESET) != 0) {
            VfReset(fw, static_cast<uint32_t>(n));
        }
        return true;
    }
    return false;
}

void SimFw10VfRelease(SimFw10 *fw)
{
    delete fw->vf;
    fw->vf = nullptr;
}

SimFw10VfView SimFw10VfOf(SimDevice *device, uint32_t vf)
{
    SimFw10 *fw = SimFw10Of(device);
    if (fw == nullptr || fw->vf == nullptr || vf >= SIM_FW10_MAX_VFS) {
        return {};
    }
    return fw->vf->vf[vf].view;
}

uint32_t SimFw10VfOfAddress(SimFw10 *fw, const uint8_t *mac)
{
    if (fw == nullptr || fw->vf == nullptr) {
        return SIM_FW10_MAX_VFS;
    }
    for (uint32_t n = 0; n < SIM_FW10_MAX_VFS; n++) {
        const SimFw10VfView &view = fw->vf->vf[n].view;
        if (view.resetDone && std::memcmp(view.mac, mac, SIM_FW10_ADDRESS_BYTES) == 0) {
            return n;
        }
    }
    return SIM_FW10_MAX_VFS;
}
