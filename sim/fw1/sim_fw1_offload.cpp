// The 1-gigabit offload bits (sim_fw1_offload.h).
#include "sim_fw1_offload.h"

#include "sim_fw1_i.h"
#include "sim_fw1_queues.h"
#include "sim_fw1_ipsec.h"
#include "sim_fw_macsec.h"
#include "sim_fw_offload.h"

namespace {
// Bridges the frame path and the shared offload code: it reads this controller's registers, turns
// them into the shared helpers' settings, and packs their findings into descriptor bits. Nothing
// is cached here, so a register write takes effect with the next frame. Transmit applies the data
// offloads and then MAC security; receive undoes security first, so that the VLAN filter and the
// checksum checks see the frame it leaves.
constexpr uint32_t kRxChecksum = 0x5000u;
constexpr uint32_t kRxChecksumIp = 1u << 8;
constexpr uint32_t kRxChecksumL4 = 1u << 9;
constexpr uint32_t kRxChecksumSctp = 1u << 11;
constexpr uint32_t kDeviceControl = 0x0u;
constexpr uint32_t kVlanMode = 1u << 30;
constexpr uint32_t kRctlVlanFilter = 1u << 18;
constexpr uint32_t kVlanTable = 0x5600u;
constexpr uint32_t kVlanIdMask = 0xFFFu;
// The error bits: legacy TCPE 0x20 and IPE 0x40 of the error byte (w3 bits
// 15-8), advanced L4E bit 29 and IPE bit 30 (w2).
constexpr SimFwRxErrorBits kErrorBits = {0x20u << 8, 0x40u << 8, 1u << 29, 1u << 30};
// The MAC security registers of the server MACs (sim_fw_macsec.h).
constexpr SimFwMacsecRegisters kMacsec = {0xB004u, 0xB008u, 0xB00Cu, 0xB018u, 0xB020u, 0xB304u, 0xB350u};

uint32_t Stored(SimFw1 *fw, uint32_t offset) { return SimDeviceStoredRegister(fw->device, offset); }

// Masks off the priority bits before the lookup: tag 0x6064 gives identifier 100, which is bit 4
// of the table dword at 0x560C.
bool VlanEnabled(SimFw1 *fw, uint16_t tag)
{
    const uint32_t id = tag & kVlanIdMask;
    return (Stored(fw, kVlanTable + 4u * (id / 32u)) >> (id % 32u) & 1u) != 0;
}

} // namespace

void SimFw1TransmitOffloads(SimFw1 *fw, const SimDmaDescriptor &first, std::vector<uint8_t> *frame)
{
    SimFwApplyTxOffloads(fw->device, frame, SimFwDataDescriptorOffload(first.w));
    SimFwMacsecTransmit(fw->device, kMacsec, first.w, frame);
}

SimFw1RxResult SimFw1ReceiveOffloads(SimFw1 *fw, bool advanced, std::vector<uint8_t> *frame)
{
    SimFw1RxResult result;
    // Legacy descriptors skip both security steps, so their security words stay 0.
    uint32_t security = advanced ? SimFwMacsecReceive(fw->device, kMacsec, frame) : 0u;
    uint32_t securityFirstWord = 0;
    if (advanced) {
        SimFw1IpsecReceive(fw, frame, &security, &securityFirstWord);
    }
    const uint32_t rxcsum = Stored(fw, kRxChecksum);
    SimFwRxChecks checks;
    checks.ipChecksum = (rxcsum & kRxChecksumIp) != 0;
    checks.l4Checksum = (rxcsum & kRxChecksumL4) != 0;
    checks.sctpCrc = (rxcsum & kRxChecksumSctp) != 0;
    checks.stripVlan = (Stored(fw, kDeviceControl) & kVlanMode) != 0;
    uint16_t tag = 0;
    // The tag is valid only once SimFwTaggedFrame has returned true, so the order of these tests
    // matters; an untagged frame is never dropped here.
    if ((Stored(fw, SIM_FW1_RCTL) & kRctlVlanFilter) != 0 && SimFwTaggedFrame(*frame, &tag) &&
        !SimFwVlanFilterPasses(fw->device, VlanEnabled(fw, tag))) {
        result.drop = true;
        return result;
    }
    const SimFwRxReport report = SimFwCheckRxOffloads(fw->device, frame, checks);
    // The bits are built from the frame as the checks left it, possibly with its tag stripped.
    const SimFwRxDescriptorBits bits = SimFwRxReportBits(report, *frame, advanced, kErrorBits);
    result.statusBits = bits.statusBits | security;
    result.lengthWordBits = bits.lengthWordBits;
    result.firstWordBits = bits.firstWordBits | securityFirstWord;
    return result;
}
