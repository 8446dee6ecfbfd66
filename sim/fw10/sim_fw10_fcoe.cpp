// FCoE transmit CRC of the simulated 10-gigabit MAC (J23 and later): an
// FCoE frame (EtherType 0x8906, behind at most one VLAN tag) whose
// advanced data descriptor uses the queue's context (w3 bit 7, the FCoE
// offload's context) leaves with the Fibre Channel CRC of its FC header
// and payload appended, least significant byte first, and the four bytes
// of the end-of-frame trailer (zeros) (sim_fw_fcoe.h). The fault
// fcoe_crc_off sends the frame as the host handed it over, fcoe_crc_bad
// appends a wrong CRC.
//
// FCoE receive redirection (J23 and later): an FCoE frame that an EtherType
// filter (0x5128 + 4 f) holds with its FCoE bit (bit 27) while the
// redirection control (0xED00) has bit 0 goes to the queue of the
// redirection table entry (0xED10 + 4 e, bits 6-0) its exchange identifier
// selects: e = the identifier's low bits (8 entries, 64 from J47 on). The
// identifier is OX_ID in the default mode; in the legacy mode (the J23's
// only mode, and control bit 1 from J46 on) it is OX_ID for a frame of the
// exchange's responder (F_CTL bit 23 set) and RX_ID for the originator's.
// The fault fcoe_queue_wrong puts the frame on the next queue instead.
#include "sim_fw10_offload.h"

#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "sim_fw_fcoe.h"
#include "tesk_devids.h"

namespace {
constexpr uint16_t kEthertypeFcoe = 0x8906u;
constexpr uint32_t kUsesContext = 0x80u;  // data descriptor w3
constexpr uint32_t kEthertypeFilters = 0x5128, kEthertypeFilterCount = 8;
constexpr uint32_t kFilterOn = 0x80000000u, kFilterFcoe = 0x08000000u;
constexpr uint32_t kRedirectionControl = 0xED00, kRedirectionOn = 0x1u, kRedirectionLegacy = 0x2u;
constexpr uint32_t kRedirectionTable = 0xED10, kEntriesLow = 8, kEntriesJ47 = 64, kQueueBits = 0x7Fu;
} // namespace

uint32_t SimFw10FcCrc(const uint8_t *data, size_t length) { return SimFwFcCrc(data, length); }

void SimFw10FcoeTransmit(SimFw10 *fw, const uint32_t *w, std::vector<uint8_t> *frame)
{
    if (fw->facts->macType == tesk_mac_J21 || (w[3] & kUsesContext) == 0) {
        return;
    }
    SimFwFcoeComplete(fw->device, frame);
}

namespace {
bool FcoeFilterOn(SimFw10 *fw)
{
    for (uint32_t filter = 0; filter < kEthertypeFilterCount; filter++) {
        const uint32_t value = SimDeviceStoredRegister(fw->device, kEthertypeFilters + 4 * filter);
        if ((value & (kFilterOn | kFilterFcoe)) == (kFilterOn | kFilterFcoe) && (value & 0xFFFFu) == kEthertypeFcoe) {
            return true;
        }
    }
    return false;
}
} // namespace

uint32_t SimFw10FcoeRedirect(SimFw10 *fw, const std::vector<uint8_t> &frame)
{
    const uint32_t control = SimDeviceStoredRegister(fw->device, kRedirectionControl);
    const SimFwFcoeExchange exchange = SimFwFcoeExchangeOf(frame);
    if (fw->facts->macType == tesk_mac_J21 || (control & kRedirectionOn) == 0 || !exchange.valid ||
        !FcoeFilterOn(fw)) {
        return SIM_FW10_FCOE_NOT_REDIRECTED;
    }
    const bool legacy = fw->facts->macType == tesk_mac_J23 || (control & kRedirectionLegacy) != 0;
    const uint16_t identifier = legacy && !exchange.responder ? exchange.responderId : exchange.originatorId;
    const uint32_t entries = fw->facts->macType >= tesk_mac_J47 ? kEntriesJ47 : kEntriesLow;
    uint32_t queue = SimDeviceStoredRegister(fw->device, kRedirectionTable + 4 * (identifier % entries)) & kQueueBits;
    if (SimFwFaultSet(fw->device, "fcoe_queue_wrong")) {
        queue = (queue + 1) % kEntriesLow;
    }
    return queue;
}
