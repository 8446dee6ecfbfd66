// The 10-gigabit external loopback test: 100 Mb/s half and full duplex, 1
// and 10 Gb/s, each through a loopback plug with its own packet count.
#include "tesk_d_external.h"

#include "broxdiag_engine.h"
#include "broxdiag_external_loopback.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepos_debug.h"

namespace {

constexpr uint64_t kPacketFormat = 0xFF020000ull;
constexpr uint32_t kCapability100MHalf = 0x2;
constexpr uint32_t kSpeedTop = 0x80000000u;

uint64_t PacketFormat(BROX_ADAPTER_NODE *) { return kPacketFormat; }

// As the 40-gigabit family's, but the retry lines count attempts 5 to 9.
constexpr BROX_EXTERNAL_LOOPBACK_FAMILY kTeskExternal = {false, 5, PacketFormat, nullptr, false,
                                                         "Extlb returns: %s\n"};

uint32_t AdvertisedFor(uint32_t Mbps)
{
    switch (Mbps) {
    case 100: return BROX_LINK_SPEED_100M;
    case 1000: return BROX_LINK_SPEED_1G;
    case 10000: return BROX_LINK_SPEED_10G;
    default: return kSpeedTop;
    }
}

// Both 100 Mb/s steps advertise the full-duplex speed bit.
constexpr BROX_EXTERNAL_LOOPBACK_STEP kSteps[] = {
    {BROX_EXTERNAL_LOOPBACK_100M_HALF, kCapability100MHalf, 100, BROX_LINK_SPEED_100M},
    {BROX_EXTERNAL_LOOPBACK_100M_FULL, BROX_LINK_SPEED_100M, 100, BROX_LINK_SPEED_100M},
    {BROX_EXTERNAL_LOOPBACK_1G, BROX_LINK_SPEED_1G, 1000, BROX_LINK_SPEED_1G},
    {BROX_EXTERNAL_LOOPBACK_10G, BROX_LINK_SPEED_10G, 10000, BROX_LINK_SPEED_10G},
};
constexpr uint32_t kStepCount = sizeof kSteps / sizeof kSteps[0];
constexpr BROX_EXTERNAL_LOOPBACK_SPEED kCounts[] = {BROX_EXTERNAL_LOOPBACK_100M_HALF, BROX_EXTERNAL_LOOPBACK_100M_FULL,
                                                    BROX_EXTERNAL_LOOPBACK_1G, BROX_EXTERNAL_LOOPBACK_10G};

} // namespace

KEP_STATUS _BroxTeskExternalLoopbackAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t Mbps, uint32_t PacketCount,
                                            char *ResultText, int32_t *StopFlag)
{
    return _BroxExternalLoopbackAtSpeed(kTeskExternal, Node, Mbps, AdvertisedFor(Mbps), PacketCount, ResultText,
                                        StopFlag);
}

KEP_STATUS _BroxTeskExternalLoopbackTest(BROX_ADAPTER_NODE *Node, void *Settings, char *ResultText,
                                         int32_t *StopFlag)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint32_t capabilities = 0;
    (void)KepGetLinkCapabilities(handle, &capabilities);
    if (KepGetMediaType(handle) == KEP_MEDIA_COPPER && (capabilities & BROX_LINK_SPEED_10G) != 0) {
        KepDebugPrint(BROX_DEBUG_ENGINE, "10G copper adapters support only 10G speed setting for External Loopback Test\n");
        capabilities = BROX_LINK_SPEED_10G;
    }
    const auto *settings = static_cast<const BROX_EXTERNAL_LOOPBACK_SETTINGS *>(Settings);
    if (settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (_BroxExternalLoopbackCountsAllZero(settings, kCounts, sizeof kCounts / sizeof kCounts[0])) {
        KepDebugPrint(BROX_EXTERNAL_LOOPBACK_NO_COUNT_CATEGORY, "Incorrect number of packets set for all supported speeds");
        return KEP_INVALID_PARAMETER;
    }
    return _BroxExternalLoopbackWalk(kTeskExternal, Node, settings, kSteps, kStepCount, capabilities, ResultText,
                                     StopFlag);
}
