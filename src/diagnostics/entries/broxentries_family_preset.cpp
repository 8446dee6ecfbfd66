// The families' preconfigured loopback parameter set.
#include "broxentries_family_preset.h"

#include "broxentries.h"

namespace {

// The random packet sizes of the families' preconfigured set.
constexpr uint32_t kMinRandomPacketSize = 64;
constexpr uint32_t kMaxRandomPacketSize = 4096;

}  // namespace

BROX_TXRX_PARAMETERS BroxFamilyPreconfiguredLoopbackPreset(void)
{
    BROX_TXRX_PARAMETERS parameters = BroxGenericLoopbackPreset();
    parameters.MinRandomPacketSize = kMinRandomPacketSize;
    parameters.MaxRandomPacketSize = kMaxRandomPacketSize;
    parameters.ContinueOnMissingPacket = 0;
    return parameters;
}
