// VLAN handling of what the main VSI receives. Its VLAN pruning (security
// flags, context byte 4, bit 1) drops a tagged frame whose identifier no
// MAC/VLAN filter of the VSI names for its destination (identifier 0, a
// priority tag, always passes); its port VLAN flags (context byte 8) strip
// the tag into the write-back when they allow tagged frames (bits 1-0 not
// 0) and show the tag in the descriptor only (bits 4-3 clear). A context
// whose VLAN section was never written strips nothing.
#include <cstring>

#include "sim_fw40_i.h"
#include "sim_fw_offload.h"

namespace {
constexpr uint32_t kSecurityFlags = 4;
constexpr uint8_t kVlanPruning = 0x02;
constexpr uint32_t kPortVlanId = 6;
constexpr uint32_t kPortVlanFlags = 8;
constexpr uint8_t kInsertPortVlan = 0x04;
constexpr uint8_t kAllowModeBits = 0x03;
constexpr uint8_t kShowModeBits = 0x18;
constexpr uint16_t kVlanIdBits = 0x0FFF;
} // namespace

bool SimFw40StripsVlan(SimFw40 *fw)
{
    const uint8_t flags = fw->sw.vsiContext[kPortVlanFlags];
    return (flags & kAllowModeBits) != 0 && (flags & kShowModeBits) == 0;
}

namespace {
bool PortVlanInForce(SimFw40 *fw) { return (fw->sw.vsiContext[kPortVlanFlags] & kInsertPortVlan) != 0; }
} // namespace

void SimFw40InsertPortVlan(SimFw40 *fw, std::vector<uint8_t> *frame)
{
    uint16_t tag = 0;
    if (!PortVlanInForce(fw) || SimFwTaggedFrame(*frame, &tag) || SimFwFaultSet(fw->device, "port_vlan_insert_off")) {
        return;
    }
    SimFwTxOffload offload;
    offload.insertVlan = true;
    offload.vlanTag = static_cast<uint16_t>((fw->sw.vsiContext[kPortVlanId] | fw->sw.vsiContext[kPortVlanId + 1] << 8) &
                                            kVlanIdBits);
    SimFwApplyTxOffloads(fw->device, frame, offload);
}

bool SimFw40VlanFilterPasses(SimFw40 *fw, const std::vector<uint8_t> &frame)
{
    uint16_t tag = 0;
    const bool portVlan = PortVlanInForce(fw);
    if ((!portVlan && (fw->sw.vsiContext[kSecurityFlags] & kVlanPruning) == 0) || !SimFwTaggedFrame(frame, &tag)) {
        return true;
    }
    const uint16_t id = tag & kVlanIdBits;
    bool named = id == 0 && !portVlan;
    const uint16_t vsi = SimFw40MainVsiSeid(fw);
    for (const SimFw40MacFilter &filter : fw->sw.macFilters) {
        named = named || (filter.seid == vsi && filter.vlan == id && std::memcmp(filter.address, frame.data(), 6) == 0);
    }
    return SimFwVlanFilterPasses(fw->device, named);
}
