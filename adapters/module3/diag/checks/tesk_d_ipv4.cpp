// The 10-gigabit receive-side IPv4 checksum check of the generic receive
// checksum test (tesk_d_checks.h).
#include "broxfeatures.h"
#include "tesk_d_checks.h"

namespace {
// Legacy write-back, word 3: the error byte's IPE.
constexpr uint32_t kIpChecksumError = 1u << 15;
}  // namespace

KEP_STATUS _BroxTeskReceiveAndCheckIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, int32_t *,
                                                uint8_t *ChecksumGood)
{
    return _BroxReceiveAndCheckLegacyIpv4Checksum(Node, Parameters, kIpChecksumError, ChecksumGood);
}
