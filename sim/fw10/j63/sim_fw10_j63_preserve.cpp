// What the J63 firmware keeps of the device's own data when an EMP reset
// brings a new NVM bank into use, by the preservation value of the
// activation (bits 2-1 of its flags):
//   2 (an ordinary update): the device's identity (its PBA, LAN MAC table
//     and serial MAC address TLVs) and its settings (the NVM configuration
//     fields it was given);
//   4 (the update of a device in recovery) and 6 (settings back to their
//     defaults): the identity alone; the configuration fields are dropped;
//   0 (no preservation): nothing, the new bank's words and no configuration
//     fields.
// A kept TLV lands where the new bank's PFA has the same TLV with the same
// length; the PFA's checksum TLV is made right afterwards.
#include <algorithm>

#include "sim_fw10_j63_i.h"

namespace {
constexpr uint16_t kPreserveNothing = 0;
constexpr uint16_t kPreserveSettings = 2;
constexpr uint16_t kIdentityTlvs[] = {SIM_FW10_J63_TLV_PBA, SIM_FW10_J63_TLV_LAN_MAC, SIM_FW10_J63_TLV_SERIAL_MAC};

// The first data word and the length of PFA TLV Type in Shadow RAM words.
bool FindTlv(const std::vector<uint16_t> &words, uint16_t type, uint32_t *data, uint32_t *length)
{
    const uint32_t pfa = words.size() > SIM_FW10_J63_SR_PFA_POINTER ? words[SIM_FW10_J63_SR_PFA_POINTER] : 0;
    if (pfa == 0 || pfa >= words.size()) {
        return false;
    }
    const uint32_t end = pfa + words[pfa];
    for (uint32_t at = pfa + 1; at + 1 < end && at + 1 < words.size();) {
        const uint32_t size = words[at + 1];
        if (words[at] == type) {
            if (at + 2 + size > words.size()) {
                return false;
            }
            *data = at + 2;
            *length = size;
            return true;
        }
        at += 2 + size;
    }
    return false;
}

} // namespace

// The PFA's checksum TLV: its word makes the PFA's words sum to 0xBABA.
void SimFw10J63FixPfaChecksum(std::vector<uint16_t> *words)
{
    uint32_t at = 0, length = 0;
    const uint32_t pfa = (*words)[SIM_FW10_J63_SR_PFA_POINTER];
    if (!FindTlv(*words, SIM_FW10_J63_TLV_CHECKSUM, &at, &length) || length == 0 ||
        pfa + (*words)[pfa] > words->size()) {
        return;
    }
    (*words)[at] = 0;
    uint16_t sum = 0;
    for (uint32_t i = pfa; i < pfa + (*words)[pfa]; i++) {
        sum = static_cast<uint16_t>(sum + (*words)[i]);
    }
    (*words)[at] = static_cast<uint16_t>(SIM_FW10_J63_CHECKSUM_GOOD - sum);
}
std::vector<SimFwKeptTlv> SimFw10J63KeptTlvs(void)
{
    constexpr uint32_t kPbaLengthWord = 1;
    return {{SIM_FW10_J63_TLV_PBA, kPbaLengthWord}, {SIM_FW10_J63_TLV_LAN_MAC, 0}, {SIM_FW10_J63_TLV_SERIAL_MAC, 0}};
}

uint16_t SimFw10J63Preservation(uint16_t activateFlags)
{
    return activateFlags & SIM_FW10_J63_ACTIVATE_PRESERVATION;
}

bool SimFw10J63KeepsSettings(uint16_t preservation) { return preservation == kPreserveSettings; }

void SimFw10J63KeepDeviceData(const std::vector<uint16_t> &device, uint16_t preservation,
                              std::vector<uint16_t> *fresh)
{
    if (preservation == kPreserveNothing) {
        return;
    }
    bool kept = false;
    for (uint16_t type : kIdentityTlvs) {
        uint32_t from = 0, to = 0, length = 0, freshLength = 0;
        if (FindTlv(device, type, &from, &length) && FindTlv(*fresh, type, &to, &freshLength) &&
            length == freshLength) {
            std::copy(device.begin() + from, device.begin() + from + length, fresh->begin() + to);
            kept = true;
        }
    }
    if (kept) {
        SimFw10J63FixPfaChecksum(fresh);
    }
}
