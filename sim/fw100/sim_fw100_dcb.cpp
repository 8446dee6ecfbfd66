// The simulated 100-gigabit firmware's LLDP agent and DCB commands: MIB
// get and set, TLV add, update and delete, MIB change events, the LLDP and
// DCBX agents, the CEE configuration, PFC mode and ignore, the DCB
// parameters and the port ETS query. The firmware reads the ETS
// configuration TLV of its local MIB with its own reading and places one
// traffic-class element under the port's root per class the priority
// table uses, with the class's bandwidth as its weight; the ETS query
// names those elements.
#include <algorithm>
#include <cstring>
#include <set>

#include "sim_fw100_i.h"

namespace {
constexpr uint32_t kParam = 16;
constexpr uint32_t kMibSize = SIM_FW100_LLDP_MIB_SIZE;
constexpr uint32_t kHeader = SIM_FW100_LLDP_HEADER;
constexpr uint8_t kDcbxDisabled = 7;
// TLVs as the firmware reads and writes them (offsets from the TLV header).
constexpr uint8_t kTypeOrg = 127;
constexpr uint32_t kIeeeOui = 0x0080C2;
constexpr uint8_t kEtsCfg = 9, kEtsRec = 10, kPfcCfg = 11, kAppPri = 12;
constexpr uint32_t kPrio = 7, kTcBw = 11;
[[maybe_unused]] constexpr uint32_t kTsa = 19;
// The CEE answer and the status of each application (operational, synchronized).
constexpr uint32_t kCeeSize = 32;
constexpr uint32_t kCeeAppsInUse = 0x3u << 8 | 0x3u << 11 | 0x3u << 16;
// Elements.
constexpr uint32_t kElem = SIM_FW100_SCHED_ELEM_SIZE;
constexpr uint8_t kTypeTc = 2;
constexpr uint32_t kCirWeight = 14;
constexpr uint32_t kEirWeight = 18;
constexpr uint32_t kSrlId = 20;
constexpr uint32_t kEtsTeids = 32;
constexpr uint32_t kEtsAnswerMin = kEtsTeids + 4 * 8;

uint16_t Be16(const uint8_t *at) { return static_cast<uint16_t>(at[0] << 8 | at[1]); }

SimFw100Dcb &Dcb(SimFw100Command *command) { return command->firmware->dcb; }

uint16_t TlvHeader(uint8_t type, uint16_t len) { return static_cast<uint16_t>(type << 9 | (len & 0x1FF)); }

// Appends an organisation TLV of the IEEE OUI to a frame.
void PutIeeeTlv(std::vector<uint8_t> *frame, uint8_t subtype, const std::vector<uint8_t> &info)
{
    const uint16_t len = static_cast<uint16_t>(4 + info.size());
    const uint16_t header = TlvHeader(kTypeOrg, len);
    const uint8_t start[] = {static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header), 0x00, 0x80, 0xC2,
                             subtype};
    frame->insert(frame->end(), std::begin(start), std::end(start));
    frame->insert(frame->end(), info.begin(), info.end());
}

// ETS information: flags, priority nibbles (even priority high), bandwidth, TSA.
std::vector<uint8_t> EtsInfo(uint8_t flags, const uint8_t (&prio)[8], const uint8_t (&bw)[8])
{
    std::vector<uint8_t> info = {flags};
    for (uint32_t i = 0; i < 4; i++) {
        info.push_back(static_cast<uint8_t>(prio[2 * i] << 4 | prio[2 * i + 1]));
    }
    info.insert(info.end(), std::begin(bw), std::end(bw));
    info.insert(info.end(), 8, 2); // ETS
    return info;
}

std::vector<uint8_t> Frame(const std::vector<uint8_t> &tlvs)
{
    std::vector<uint8_t> frame(kHeader, 0);
    frame[12] = 0x88; // LLDP ethertype
    frame[13] = 0xCC;
    frame.insert(frame.end(), tlvs.begin(), tlvs.end());
    frame.resize(kMibSize, 0);
    return frame;
}

// The firmware's own local MIB: willing, eight classes, every priority on
// class 0 with all the bandwidth, PFC capable of eight classes.
std::vector<uint8_t> DefaultLocalMib()
{
    const uint8_t prio[8] = {};
    const uint8_t bw[8] = {100};
    std::vector<uint8_t> tlvs;
    PutIeeeTlv(&tlvs, kEtsCfg, EtsInfo(0x88, prio, bw));
    PutIeeeTlv(&tlvs, kEtsRec, EtsInfo(0, prio, bw));
    PutIeeeTlv(&tlvs, kPfcCfg, {0x08, 0x00});
    return Frame(tlvs);
}

// The link partner of the lldp_peer key: priorities 0-3 on class 0 and
// 4-7 on class 1 (60/40), PFC on priority 4, FCoE on priority 3.
std::vector<uint8_t> PeerMib()
{
    const uint8_t prio[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    const uint8_t bw[8] = {60, 40};
    std::vector<uint8_t> tlvs;
    PutIeeeTlv(&tlvs, kEtsCfg, EtsInfo(0x02, prio, bw));
    PutIeeeTlv(&tlvs, kPfcCfg, {0x08, 0x10});
    PutIeeeTlv(&tlvs, kAppPri, {0x00, 3 << 5 | 1, 0x89, 0x06});
    return Frame(tlvs);
}

SimFw100Dcb &Ready(SimFw100 *firmware)
{
    SimFw100Dcb &dcb = firmware->dcb;
    if (dcb.localMib.empty()) {
        dcb.localMib = DefaultLocalMib();
    }
    if (!dcb.remoteSeeded) {
        dcb.remoteSeeded = true;
        if (firmware->device->adapter->lldpPeer) {
            dcb.remoteMib = PeerMib();
        }
    }
    return dcb;
}

// The bytes of the TLVs of a frame up to its end TLV (or the end of the frame).
uint32_t TlvBytes(const std::vector<uint8_t> &frame)
{
    uint32_t at = kHeader;
    while (at + 2 <= frame.size()) {
        const uint16_t header = Be16(frame.data() + at);
        const uint32_t size = 2u + (header & 0x1FF);
        if ((header >> 9) == 0 || at + size > frame.size()) {
            break;
        }
        at += size;
    }
    return at - kHeader;
}

// The ETS configuration TLV of a frame, or null.
const uint8_t *FindEtsCfg(const std::vector<uint8_t> &frame)
{
    uint32_t at = kHeader;
    while (at + 2 <= frame.size()) {
        const uint8_t *tlv = frame.data() + at;
        const uint16_t header = Be16(tlv);
        const uint32_t size = 2u + (header & 0x1FF);
        if ((header >> 9) == 0 || at + size > frame.size()) {
            return nullptr;
        }
        const uint32_t oui = static_cast<uint32_t>(Be16(tlv + 2)) << 8 | tlv[4];
        if ((header >> 9) == kTypeOrg && size >= 2 + 25 && oui == kIeeeOui && tlv[5] == kEtsCfg) {
            return tlv;
        }
        at += size;
    }
    return nullptr;
}

// Places the traffic-class elements the local ETS configuration names.
void ApplyEts(SimFw100 *firmware)
{
    SimFw100SchedEnsureTree(firmware);
    SimFw100Sched &sched = firmware->sched;
    const uint8_t *ets = FindEtsCfg(Ready(firmware).localMib);
    std::set<uint8_t> classes = {0};
    uint8_t bw[8] = {100};
    if (ets != nullptr) {
        for (uint32_t i = 0; i < 4; i++) {
            classes.insert((ets[kPrio + i] >> 4) & 0x7);
            classes.insert(ets[kPrio + i] & 0x7);
        }
        std::memcpy(bw, ets + kTcBw, sizeof bw);
    }
    const SimFw100SchedElem &root = sched.elems[sched.rootTeid];
    if (sched.tcTeids.count(0) == 0 && !root.children.empty()) {
        sched.tcTeids[0] = root.children.front(); // the default topology's class
    }
    for (auto it = sched.tcTeids.begin(); it != sched.tcTeids.end();) {
        it = classes.count(it->first) == 0 || sched.elems.count(it->second) == 0 ? sched.tcTeids.erase(it) : ++it;
    }
    for (uint8_t tc : classes) {
        if (sched.tcTeids.count(tc) == 0) {
            if (!SimFw100SchedRoom(sched, sched.rootTeid, 1)) {
                continue; // no room under the root: the class stays without an element
            }
            uint8_t element[kElem] = {};
            element[8] = kTypeTc;
            element[9] = 0x07;
            SimFwPut16(element, kEirWeight, 4);
            SimFwPut16(element, kSrlId, 0xFFFF);
            sched.tcTeids[tc] = SimFw100SchedAddElem(sched, sched.rootTeid, element, 1);
        }
        SimFwPut16(sched.elems[sched.tcTeids[tc]].data, kCirWeight, bw[tc]);
    }
}

std::vector<uint8_t> &Mib(SimFw100Dcb &dcb, uint8_t type) { return type == 1 ? dcb.remoteMib : dcb.localMib; }

// The MIB lengths of the answer: data length the local MIB's.
void AnswerMibLength(SimFw100Command *command)
{
    SimFwDescSetDataLength(command->descriptor, static_cast<uint16_t>(kHeader + TlvBytes(Dcb(command).localMib)));
    command->answerLength = 0;
}

// The local MIB's TLVs after an edit, as a frame again.
void SetLocalTlvs(SimFw100 *firmware, const std::vector<uint8_t> &tlvs)
{
    firmware->dcb.localMib = Frame(tlvs);
    ApplyEts(firmware);
}

std::vector<uint8_t> LocalTlvs(SimFw100Dcb &dcb)
{
    return std::vector<uint8_t>(dcb.localMib.begin() + kHeader, dcb.localMib.begin() + kHeader + TlvBytes(dcb.localMib));
}
} // namespace

bool SimFw100DcbRead(SimFw100 *firmware, uint32_t offset, uint32_t *value)
{
    if (offset != SIM_FW100_REG_DCBX_STATUS) {
        return false;
    }
    const SimFw100Dcb &dcb = firmware->dcb;
    *value = dcb.lldpAgent && dcb.dcbxAgent ? firmware->device->adapter->dcbxStatus & 0x7u : kDcbxDisabled;
    return true;
}

uint16_t SimFw100LldpGetMib(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Ready(command->firmware);
    const uint8_t param = SimFwGet8(command->descriptor, kParam);
    const uint8_t type = param & 0x3;
    if (type > 1 || (param >> 2 & 0x3) != 0) {
        return SIM_FW_RC_EINVAL; // only the nearest bridge's local and remote MIBs
    }
    if (!dcb.lldpAgent) {
        return SIM_FW_RC_EPERM;
    }
    const std::vector<uint8_t> &mib = Mib(dcb, type);
    if (mib.empty()) {
        return SIM_FW_RC_ENOENT;
    }
    const size_t length = std::min(command->buffer.size(), mib.size());
    std::copy(mib.begin(), mib.begin() + static_cast<long>(length), command->buffer.begin());
    SimFwPut16(command->descriptor, 18, static_cast<uint16_t>(kHeader + TlvBytes(dcb.localMib)));
    SimFwPut16(command->descriptor, 20,
               static_cast<uint16_t>(dcb.remoteMib.empty() ? 0 : kHeader + TlvBytes(dcb.remoteMib)));
    command->answerLength = static_cast<uint32_t>(length);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100LldpMibChangeEvents(SimFw100Command *command)
{
    const uint8_t how = SimFwGet8(command->descriptor, kParam);
    if (how != 1 && how != 2) {
        return SIM_FW_RC_EINVAL;
    }
    Dcb(command).mibChangeEvents = how == 2;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100LldpAddDeleteTlv(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Ready(command->firmware);
    const uint16_t len = SimFwGet16(command->descriptor, 18);
    if (len == 0 || len > command->buffer.size()) {
        return SIM_FW_RC_EINVAL;
    }
    std::vector<uint8_t> tlvs = LocalTlvs(dcb);
    const std::vector<uint8_t> tlv(command->buffer.begin(), command->buffer.begin() + len);
    if (SimFwDescOpcode(command->descriptor) == 0x0A02) {
        if (tlvs.size() + tlv.size() > kMibSize - kHeader) {
            return SIM_FW_RC_ENOSPC;
        }
        tlvs.insert(tlvs.end(), tlv.begin(), tlv.end());
    } else {
        auto at = std::search(tlvs.begin(), tlvs.end(), tlv.begin(), tlv.end());
        if (at == tlvs.end()) {
            return SIM_FW_RC_ENOENT;
        }
        tlvs.erase(at, at + len);
    }
    SetLocalTlvs(command->firmware, tlvs);
    AnswerMibLength(command);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100LldpUpdateTlv(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Ready(command->firmware);
    const uint16_t old_len = SimFwGet16(command->descriptor, 18);
    const uint16_t offset = SimFwGet16(command->descriptor, 20);
    const uint16_t new_len = SimFwGet16(command->descriptor, 22);
    if (old_len == 0 || new_len == 0 || old_len > command->buffer.size() ||
        static_cast<size_t>(offset) + new_len > command->buffer.size()) {
        return SIM_FW_RC_EINVAL;
    }
    std::vector<uint8_t> tlvs = LocalTlvs(dcb);
    const auto old_begin = command->buffer.begin();
    auto at = std::search(tlvs.begin(), tlvs.end(), old_begin, old_begin + old_len);
    if (at == tlvs.end()) {
        return SIM_FW_RC_ENOENT;
    }
    if (tlvs.size() - old_len + new_len > kMibSize - kHeader) {
        return SIM_FW_RC_ENOSPC;
    }
    at = tlvs.erase(at, at + old_len);
    tlvs.insert(at, command->buffer.begin() + offset, command->buffer.begin() + offset + new_len);
    SetLocalTlvs(command->firmware, tlvs);
    AnswerMibLength(command);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100LldpStop(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Dcb(command);
    const uint8_t how = SimFwGet8(command->descriptor, kParam);
    if (!dcb.lldpAgent) {
        return SIM_FW_RC_EPERM; // already stopped
    }
    dcb.lldpAgent = false;
    dcb.lldpStopPersistent = (how & 0x2) != 0;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100LldpStart(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Dcb(command);
    const uint8_t how = SimFwGet8(command->descriptor, kParam);
    if (how != 1 && how != 3) {
        return SIM_FW_RC_EINVAL;
    }
    if (dcb.lldpAgent) {
        return SIM_FW_RC_EEXIST;
    }
    dcb.lldpAgent = true;
    dcb.lldpStopPersistent = false;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100GetCeeDcbCfg(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Ready(command->firmware);
    if (command->device->adapter->dcbxMode != "cee" || !dcb.lldpAgent) {
        return SIM_FW_RC_ENOENT;
    }
    if (command->buffer.size() < kCeeSize) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t *cee = command->buffer.data();
    std::fill(cee, cee + kCeeSize, 0);
    const uint8_t *ets = FindEtsCfg(dcb.localMib);
    if (ets != nullptr) {
        cee[0] = ets[6] & 0x7;
        // The operational groups: the even priority in the low nibble here.
        for (uint32_t i = 0; i < 4; i++) {
            cee[1 + i] = static_cast<uint8_t>((ets[kPrio + i] >> 4 & 0xF) | (ets[kPrio + i] & 0xF) << 4);
        }
        std::memcpy(cee + 5, ets + kTcBw, 8);
    }
    SimFwPut32(cee, 16, kCeeAppsInUse);
    command->answerLength = kCeeSize;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SetLocalMib(SimFw100Command *command)
{
    Ready(command->firmware);
    if (command->buffer.empty() || command->buffer.size() > kMibSize - kHeader) {
        return SIM_FW_RC_EINVAL;
    }
    SimFw100Dcb &dcb = Dcb(command);
    dcb.localMibType = SimFwGet8(command->descriptor, kParam);
    dcb.localSets++;
    SetLocalTlvs(command->firmware, command->buffer);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100StartStopDcbx(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Dcb(command);
    dcb.dcbxAgent = SimFwGet8(command->descriptor, kParam) == 1;
    SimFwPut8(command->descriptor, kParam, dcb.dcbxAgent ? 1 : 0);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100PfcIgnore(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Dcb(command);
    const uint8_t map = SimFwGet8(command->descriptor, kParam);
    const bool set = (SimFwGet8(command->descriptor, 17) & 0x80) != 0;
    dcb.pfcIgnore = static_cast<uint8_t>(set ? dcb.pfcIgnore | map : dcb.pfcIgnore & ~map);
    SimFwPut8(command->descriptor, kParam, dcb.pfcIgnore);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100QueryPfcMode(SimFw100Command *command)
{
    SimFwPut8(command->descriptor, kParam, Dcb(command).pfcMode);
    return SIM_FW_RC_OK;
}

// Modes 0 (VLAN priority) and 1 (DSCP) are taken; mode 2 is answered with
// the mode that stays.
uint16_t SimFw100SetPfcMode(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Dcb(command);
    const uint8_t mode = SimFwGet8(command->descriptor, kParam);
    if (mode > 2) {
        return SIM_FW_RC_EINVAL;
    }
    if (mode < 2) {
        dcb.pfcMode = mode;
    }
    SimFwPut8(command->descriptor, kParam, dcb.pfcMode);
    return SIM_FW_RC_OK;
}

uint16_t SimFw100SetDcbParams(SimFw100Command *command)
{
    SimFw100Dcb &dcb = Dcb(command);
    if (SimFwGet8(command->descriptor, 17) != 1) {
        return SIM_FW_RC_EINVAL;
    }
    dcb.dcbOnLinkUp = SimFwGet8(command->descriptor, kParam);
    dcb.dcbParamSets++;
    return SIM_FW_RC_OK;
}

uint16_t SimFw100QueryPortEts(SimFw100Command *command)
{
    ApplyEts(command->firmware);
    SimFw100Sched &sched = command->firmware->sched;
    if (SimFwGet32(command->descriptor, kParam) != sched.rootTeid) {
        return SIM_FW_RC_ENOENT;
    }
    if (command->buffer.size() < kEtsAnswerMin) {
        return SIM_FW_RC_EINVAL;
    }
    uint8_t *answer = command->buffer.data();
    std::fill(command->buffer.begin(), command->buffer.end(), 0);
    SimFwPut32(answer, 0, sched.rootTeid);
    for (uint8_t tc = 0; tc < 8; tc++) {
        auto it = sched.tcTeids.find(tc);
        SimFwPut32(answer, kEtsTeids + 4u * tc, it != sched.tcTeids.end() ? it->second : 0xFFFFFFFFu);
        answer[4] = static_cast<uint8_t>(answer[4] | (it != sched.tcTeids.end() ? 1u << tc : 0u));
    }
    command->answerLength = static_cast<uint32_t>(command->buffer.size());
    return SIM_FW_RC_OK;
}
