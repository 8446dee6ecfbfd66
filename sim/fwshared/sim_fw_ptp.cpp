// The PTP frame test and clock faults of the 1g and 10g clocks (sim_fw_ptp.h).
#include "sim_fw_ptp.h"

#include "sim_fw_common.h"

namespace {
constexpr uint16_t kPtpEthertype = 0x88F7;
constexpr uint16_t kVlanEthertype = 0x8100;
constexpr size_t kEthertypeOffset = 12;
constexpr size_t kVlanTagBytes = 4;
constexpr size_t kSequenceInMessage = 30;
constexpr uint8_t kMessageTypeMask = 0x0F;
constexpr uint8_t kFirstGeneralMessage = 8;

uint16_t Be16(const std::vector<uint8_t> &frame, size_t at)
{
    // A read past the end gives 0, which matches neither of the EtherTypes compared with it, so
    // short frames fall through to a false result.
    return frame.size() >= at + 2 ? static_cast<uint16_t>(frame[at] << 8 | frame[at + 1]) : 0;
}
} // namespace

bool SimFwPtpEventFrame(const std::vector<uint8_t> &frame, uint16_t *sequenceId)
{
    size_t type = kEthertypeOffset;
    if (Be16(frame, type) == kVlanEthertype) {
        type += kVlanTagBytes;
    }
    // The size test comes before the message type is read: an untagged frame needs 14 + 30 + 2 =
    // 46 bytes, a tagged one 50. Only the low four bits count as the type, so 0x18 is type 8 and
    // is refused. On false the sequence id stays unwritten.
    if (Be16(frame, type) != kPtpEthertype || frame.size() < type + 2 + kSequenceInMessage + 2 ||
        (frame[type + 2] & kMessageTypeMask) >= kFirstGeneralMessage) {
        return false;
    }
    *sequenceId = Be16(frame, type + 2 + kSequenceInMessage);
    return true;
}

bool SimFwPtpTxStampLost(const SimDevice *device) { return SimFwFaultSet(device, "ptp_no_tx_stamp"); }

bool SimFwPtpClockStuck(const SimDevice *device) { return SimFwFaultSet(device, "ptp_clock_stuck"); }
