// The 40-gigabit Qorvix set-up for the library's pool test: ten pools, one
// queue each, every pool a MAC/VLAN element of the main VSI that steers
// the pool's address to the pool's queue.
#include <cstring>
#include <vector>

#include "broxdiag_engine.h"
#include "broxfeatures.h"
#include "dorv_d_features.h"
#include "dorv_i.h"
#include "dorv_port_filters.h"
#include "dorv_switch_cmds.h"
#include "kepbytes.h"
#include "kepeeprom.h"
#include "kepfunctiontable.h"
#include "kepos_debug.h"
#include "kepstatus.h"
#include "keptxrx.h"

namespace {
constexpr uint32_t kPools = 10;
constexpr uint16_t kPoolVlan = 1;
// Perfect match, to the element's queue.
constexpr uint16_t kPoolFlags = DORV_MACVLAN_PERFECT_MATCH | DORV_MACVLAN_TO_QUEUE;
constexpr uint32_t kMacLength = 6;

// One element per pool: the adapter's address for the pool, to the pool's
// queue. The addresses are those the library's pool test sends to.
std::vector<uint8_t> PoolElements(const uint8_t *MacAddress)
{
    std::vector<uint8_t> elements(kPools * DORV_MACVLAN_ELEMENT_SIZE, 0);
    for (uint32_t pool = 0; pool < kPools; pool++) {
        uint8_t *element = elements.data() + pool * DORV_MACVLAN_ELEMENT_SIZE;
        _BroxQorvixPoolAddress(MacAddress, pool, element);
        KepPutLe16(element + DORV_MACVLAN_VLAN, kPoolVlan);
        KepPutLe16(element + DORV_MACVLAN_FLAGS, kPoolFlags);
        KepPutLe16(element + DORV_MACVLAN_QUEUE, static_cast<uint16_t>(pool));
    }
    return elements;
}

KEP_STATUS Failed(const char *Text)
{
    KepDebugPrint(BROX_DEBUG_ENGINE_FAILURE, "%s", Text);
    return BROX_STATUS_HW_CONFIGURATION_FAILURE;
}
} // namespace

KEP_STATUS _BroxDorvSetupQorvixForTest(BROX_ADAPTER_NODE *Node, uint32_t *PoolCount, uint32_t *QueueCount,
                                       uint32_t *Flag, bool *Enabled, uint8_t Enable)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(BROX_DEBUG_PARAMETERS, "Entering: %s\n", "_BroxDorvSetupQorvixForTest");
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    uint8_t mac[kMacLength] = {};
    if (KepReadAdapterMacAddress(handle, mac) != KEP_SUCCESS) {
        return Failed("Unable to get MAC address\n");
    }
    struct dorv_hw *hw = _KepDorvHw(handle);
    std::vector<uint8_t> elements = PoolElements(mac);
    const auto seid = static_cast<uint16_t>(hw != nullptr ? hw->main_vsi_seid : 0);
    if (Enable != 0) {
        if (PoolCount != nullptr) {
            *PoolCount = kPools;
        }
        if (QueueCount != nullptr) {
            *QueueCount = kPools;
        }
        if (Flag != nullptr) {
            *Flag = 1;
        }
        if (Enabled != nullptr) {
            *Enabled = true;
        }
        if (hw == nullptr ||
            dorv_aq_add_macvlan(hw, seid, elements.data(), static_cast<uint16_t>(kPools), nullptr) != DORV_SUCCESS) {
            return Failed("Unable to create MAC/VLAN filters\n");
        }
        for (uint32_t pool = 0; pool < kPools; pool++) {
            if (KepSetCurrentRxQueue(handle, pool) != KEP_SUCCESS) {
                return Failed("Unable to enable RX queue for Qorvix\n");
            }
        }
        return KEP_SUCCESS;
    }
    if (hw == nullptr ||
        dorv_aq_remove_macvlan(hw, seid, elements.data(), static_cast<uint16_t>(kPools), nullptr) != DORV_SUCCESS) {
        return Failed("Unable to remove MAC/VLAN filters\n");
    }
    (void)KepFreeReceiveResources(handle);
    (void)KepSetCurrentTxQueue(handle, 0);
    (void)KepSetCurrentRxQueue(handle, 0);
    return KEP_SUCCESS;
}
