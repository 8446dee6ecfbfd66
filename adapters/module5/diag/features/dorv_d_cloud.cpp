// The cloud filters of the library's tunnel filtering tests: one entry on
// the main VSI that steers every tunnelled frame to a broadcast inner
// address to queue 1, added by the first set-up and removed by the second.
#include <cstdint>
#include <cstring>

#include "broxdiag_engine.h"
#include "dorv_d_features.h"
#include "dorv_i.h"
#include "dorv_switch_cmds.h"
#include "kepbytes.h"
#include "kepos_debug.h"
#include "kepstatus.h"

namespace {

// Inner MAC address filtering, the entry naming its queue.
constexpr uint16_t kFilterFlags = 0x008A;
constexpr uint16_t kTunnelQueue = 1;
constexpr uint32_t kMacLength = 6;
// The debug category of the failure line.
constexpr uint32_t kCloudFailureCategory = 0x200;
constexpr const char kFailed[] = "_BroxDorvConfigureFiltersForTunneledPackets: Cloud filter enablement failed\n";

void BuildEntry(uint8_t (&Entry)[DORV_AQC_CLOUD_FILTER_SIZE])
{
    std::memset(Entry, 0, sizeof Entry);
    std::memset(Entry + DORV_AQC_CLOUD_FILTER_INNER_MAC_OFFSET, 0xFF, kMacLength);
    KepPutLe16(Entry + DORV_AQC_CLOUD_FILTER_FLAGS_OFFSET, kFilterFlags);
    KepPutLe16(Entry + DORV_AQC_CLOUD_FILTER_QUEUE_OFFSET, kTunnelQueue);
}

uint16_t MainVsi(const struct dorv_hw *Hw) { return static_cast<uint16_t>(Hw->main_vsi_seid); }

}  // namespace

KEP_STATUS _BroxDorvConfigureFiltersForTunneledPackets(BROX_ADAPTER_NODE *Node, uint8_t, void *)
{
    struct dorv_hw *hw = Node != nullptr ? _KepDorvHw(Node->AdapterHandle) : nullptr;
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t entry[DORV_AQC_CLOUD_FILTER_SIZE];
    BuildEntry(entry);
    if (dorv_aq_add_cloud_filters(hw, MainVsi(hw), entry, 1) != DORV_SUCCESS) {
        KepDebugPrint(kCloudFailureCategory, kFailed);
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxDorvRemoveFiltersForTunneledPackets(BROX_ADAPTER_NODE *Node, uint8_t, void *)
{
    struct dorv_hw *hw = Node != nullptr ? _KepDorvHw(Node->AdapterHandle) : nullptr;
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint8_t entry[DORV_AQC_CLOUD_FILTER_SIZE];
    BuildEntry(entry);
    if (dorv_aq_remove_cloud_filters(hw, MainVsi(hw), entry, 1) != DORV_SUCCESS) {
        KepDebugPrint(kCloudFailureCategory, kFailed);
        return BROX_STATUS_HW_CONFIGURATION_FAILURE;
    }
    // The removal is sent once more; its answer does not count.
    BuildEntry(entry);
    (void)dorv_aq_remove_cloud_filters(hw, MainVsi(hw), entry, 1);
    return KEP_SUCCESS;
}
