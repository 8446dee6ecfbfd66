// The helpers the families' open-time and service hooks share.
#include "broxfamilyhooks.h"

#include <cstring>

#include "kepdebugcategories.h"
#include "kepflash.h"
#include "keplink.h"
#include "kepos_debug.h"
#include "kepos_memory.h"
#include "keptxrx.h"

namespace {
// The link settings' value of "no forced speed".
constexpr uint32_t kNoForcedSpeed = 0xFFFFFFFFu;
constexpr uint32_t kFecModeAuto = 1;
}  // namespace

KEP_STATUS _BroxAllocateHwStatistics(BROX_ADAPTER_NODE *Node, uint32_t Size)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    // The open frees an earlier buffer before it runs this hook again.
    Node->HwStatistics = KEP_ALLOCATE(Size);
    return KEP_SUCCESS;
}

KEP_STATUS _BroxReadHwStatistics(BROX_ADAPTER_NODE *Node, uint32_t Size,
                                 const BROX_HW_STATISTIC_SOURCE (&Sources)[BROX_HW_STAT_COUNT], uint64_t *Counters)
{
    if (Node == nullptr || Counters == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Node->HwStatistics == nullptr ||
        KepGetAdapterStatistics(Node->AdapterHandle, Node->HwStatistics, Size) != KEP_SUCCESS) {
        return BROX_STATUS_OPERATOR_TERMINATION;
    }
    const uint64_t *record = static_cast<const uint64_t *>(Node->HwStatistics);
    const uint32_t entries = Size / sizeof(uint64_t);
    for (uint32_t counter = 0; counter < BROX_HW_STAT_COUNT; counter++) {
        uint64_t sum = 0;
        for (uint16_t entry : Sources[counter].Entries) {
            if (entry != BROX_NO_ENTRY && entry < entries) {
                sum += record[entry];
            }
        }
        Counters[counter] = sum;
    }
    return KEP_SUCCESS;
}

bool _BroxFillAutoNegotiatedLinkSettings(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *Settings, uint32_t Fallback)
{
    std::memset(Settings, 0, sizeof(*Settings));
    Settings->AutoNegEnabled = 1;
    Settings->AutoNegAdvertisedFlowControl = 0;
    Settings->ForcedSpeedDuplex = kNoForcedSpeed;
    Settings->FecMode = kFecModeAuto;
    uint32_t speeds = 0;
    if (KepGetLinkCapabilities(Node->AdapterHandle, &speeds) != KEP_SUCCESS) {
        Settings->AutoNegAdvertisedSpeedDuplex = Fallback;
        return false;
    }
    Settings->AutoNegAdvertisedSpeedDuplex = speeds;
    return true;
}

BROX_FLASH_WINDOW _BroxGetFlashWindow(BROX_ADAPTER_NODE *Node)
{
    KEP_FLASH_INFO info = {};
    if (Node == nullptr || KepGetFlashInfo(Node->AdapterHandle, &info) != KEP_SUCCESS) {
        return BROX_FLASH_INFO_UNAVAILABLE;
    }
    return info.WindowBase != nullptr ? BROX_FLASH_WINDOW_MAPPED : BROX_FLASH_WINDOW_NONE;
}
