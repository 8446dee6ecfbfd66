// The 100-gigabit offload bits (sim_fw100_offload.h).
#include "sim_fw100_offload.h"

#include "sim_fw_offload.h"

namespace {
constexpr uint32_t kIpTypeShift = 9;
constexpr uint32_t kL4TypeShift = 12;
constexpr uint32_t kTypeMask = 0x3u;
constexpr uint32_t kIpv4WithChecksum = 0x3u;
constexpr uint32_t kStatusIpError = 1u << 22;
constexpr uint32_t kStatusL4Error = 1u << 23;
} // namespace

void SimFw100TransmitOffloads(SimDevice *device, const SimDmaDescriptor &first, std::vector<uint8_t> *frame)
{
    const uint32_t command = first.w[2];
    SimFwTxOffload offload;
    offload.ipChecksum = (command >> kIpTypeShift & kTypeMask) == kIpv4WithChecksum;
    offload.l4Checksum = (command >> kL4TypeShift & kTypeMask) != 0;
    SimFwApplyTxOffloads(device, frame, offload);
}

uint32_t SimFw100ReceiveOffloads(SimDevice *device, std::vector<uint8_t> *frame)
{
    SimFwRxChecks checks;
    checks.ipChecksum = true;
    checks.l4Checksum = true;
    checks.sctpCrc = true;
    const SimFwRxReport report = SimFwCheckRxOffloads(device, frame, checks);
    uint32_t status = 0;
    status |= report.ipChecked && report.ipBad ? kStatusIpError : 0u;
    status |= (report.l4Checked && report.l4Bad) || (report.sctpChecked && report.sctpBad) ? kStatusL4Error : 0u;
    return status;
}
