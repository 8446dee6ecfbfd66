// FCoE transmit CRC of the simulated 10-gigabit MAC (J23 and later): an
// FCoE frame (EtherType 0x8906, behind at most one VLAN tag) whose
// advanced data descriptor uses the queue's context (w3 bit 7, the FCoE
// offload's context) leaves with the Fibre Channel CRC of its FC header
// and payload appended, least significant byte first, and the four bytes
// of the end-of-frame trailer (zeros). The fault fcoe_crc_off sends the
// frame as the host handed it over.
#include "sim_fw10_offload.h"

#include "sim_fw10_i.h"
#include "sim_fw_common.h"
#include "tesk_devids.h"

namespace {
constexpr uint16_t kEthertypeFcoe = 0x8906u, kEthertypeVlan = 0x8100u;
constexpr size_t kEthertypeAt = 12, kVlanTag = 4, kFcoeHeader = 14;
constexpr uint32_t kUsesContext = 0x80u;  // data descriptor w3
constexpr size_t kTrailer = 4;

uint16_t Be16(const std::vector<uint8_t> &Frame, size_t At)
{
    return static_cast<uint16_t>(Frame[At] << 8 | Frame[At + 1]);
}

// Where the FC header starts, or 0 for a frame that is not FCoE.
size_t FibreChannelStart(const std::vector<uint8_t> &Frame)
{
    size_t at = kEthertypeAt;
    if (Frame.size() >= at + 2 && Be16(Frame, at) == kEthertypeVlan) {
        at += kVlanTag;
    }
    if (Frame.size() < at + 2 + kFcoeHeader || Be16(Frame, at) != kEthertypeFcoe) {
        return 0;
    }
    return at + 2 + kFcoeHeader;
}
} // namespace

uint32_t SimFw10FcCrc(const uint8_t *data, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; i++) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; bit++) {
            crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
        }
    }
    return ~crc;
}

void SimFw10FcoeTransmit(SimFw10 *fw, const uint32_t *w, std::vector<uint8_t> *frame)
{
    if (fw->facts->macType == tesk_mac_J21 || (w[3] & kUsesContext) == 0 ||
        SimFwFaultSet(fw->device, "fcoe_crc_off")) {
        return;
    }
    const size_t start = FibreChannelStart(*frame);
    if (start == 0) {
        return;
    }
    const uint32_t crc = SimFw10FcCrc(frame->data() + start, frame->size() - start);
    for (int i = 0; i < 4; i++) {
        frame->push_back(static_cast<uint8_t>(crc >> (8 * i)));
    }
    frame->insert(frame->end(), kTrailer, 0);
}
